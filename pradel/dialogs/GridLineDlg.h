#pragma once
// The grid dialog ("Grid Lines"): absolute or relative mode and the x and y grid texts. Built anew
// for every grid command, so it starts empty in relative mode; the caller reads the fields after OK.
// Texts that are not numbers and spacings that fold back are refused at OK, as the other dialogs
// refuse bad values.
#include "platform/qt/Ddx.h"

#include <string>

class QLineEdit;
class QRadioButton;

class CGridLineDlg : public platform::DataDialog {
    Q_OBJECT
public:
    explicit CGridLineDlg(QWidget* parent = nullptr);

    int m_nMode = 1;    // 0 "Absolute", 1 "Relative"
    std::string m_strX; // x grid text
    std::string m_strY; // y grid text

    // OK: a text that is not a list of numbers, or a relative spacing that is not above 0, is refused
    // with a message naming the field and the item; the dialog stays open on that field.
    void accept() override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    QRadioButton* m_absolute = nullptr;
    QRadioButton* m_relative = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
};
