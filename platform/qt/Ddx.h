#pragma once
// Dialog data exchange: moving numbers between dialog fields (QLineEdit) and variables, with the
// validation messages the programs have always shown and the "C" locale regardless of the user's.
//
// A dialog derives from DataDialog and lists its fields once:
//     void DoDataExchange(platform::DataExchange& dx) override {
//         dx.Text(ui.modes, m_nModes);      // int
//         dx.Text(ui.height, m_height);     // float, shown with "%.6g"
//     }
// The fields are filled when the dialog is first shown (UpdateData(false)); OK reads and checks them
// (UpdateData(true)) and closes the dialog only when every field is valid. A bad field shows its
// message through platform::Messages(), gets the focus with its text selected, and the dialog stays.
#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace platform {

// Text <-> number conversions. Leading and trailing blanks are allowed; nothing else may follow.
namespace ddx {
inline constexpr const char* kIntMessage = "Please enter an integer.";
inline constexpr const char* kUnsignedMessage = "Please enter a positive integer.";
inline constexpr const char* kNumberMessage = "Please enter a number.";

bool ParseInt(const std::string& text, int& value);           // range of int
bool ParseUnsigned(const std::string& text, unsigned& value); // no sign '-', range of unsigned
bool ParseDouble(const std::string& text, double& value);     // finite
bool ParseFloat(const std::string& text, float& value);       // finite within float's range
std::string FormatInt(int value);
std::string FormatUnsigned(unsigned value);
std::string FormatFloat(float value);   // "%.6g" in the C locale
std::string FormatDouble(double value); // "%.15g" in the C locale
} // namespace ddx

class DataExchange {
public:
    // saveAndValidate: fields -> variables (with checks); otherwise variables -> fields.
    explicit DataExchange(bool saveAndValidate) : saving_(saveAndValidate) {}

    bool Saving() const { return saving_; }
    // True after a field failed; later exchanges then do nothing.
    bool Failed() const { return failed_ != nullptr; }
    QWidget* FailedField() const { return failed_; }

    void Text(QLineEdit* field, int& value);
    void Text(QLineEdit* field, unsigned& value);
    void Text(QLineEdit* field, float& value);
    void Text(QLineEdit* field, double& value);
    void Text(QLineEdit* field, std::string& value);
    void Check(QCheckBox* box, bool& value);

private:
    template <class T, class Parse, class Format>
    void Number(QLineEdit* field, T& value, Parse parse, Format format, const char* message);
    void Fail(QWidget* field, const char* message);

    bool saving_;
    QWidget* failed_ = nullptr;
};

class DataDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataDialog(QWidget* parent = nullptr) : QDialog(parent) {}

    // Exchanges every field; false when a field failed (its message already shown).
    bool UpdateData(bool saveAndValidate = true);
    // OK: closes with Accepted only when UpdateData(true) succeeds.
    void accept() override;

protected:
    virtual void DoDataExchange(DataExchange& dx) = 0;
    void showEvent(QShowEvent* event) override;

private:
    bool initialised_ = false;
};

} // namespace platform
