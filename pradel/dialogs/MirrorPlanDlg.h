#pragma once
// The mirror dialog ("Mirror Plan"), modeless while the mirror tool is used: the axis ("x-Axis":
// mirror about a line parallel to x at the y value; "y-Axis": parallel to y at the x value), the
// offset, and the grid node under the cursor. "확인" reads and checks the fields and closes with
// Accepted only when every field is a number (a bad field keeps the dialog open); "취소" and the
// cancel key close with Rejected. The dialog deletes itself when it closes; its view connects to
// accepted, rejected, finished and AxisClicked.
#include "platform/qt/Ddx.h"
#include "pradel/views/EstViewState.h"

class QLabel;
class QLineEdit;
class QRadioButton;

class CMirrorPlanDlg : public platform::DataDialog, public IMirrorAxisSource {
    Q_OBJECT
public:
    explicit CMirrorPlanDlg(QWidget* parent = nullptr);

    int m_nAxis = 1;       // 0 "x-Axis", 1 "y-Axis"
    float m_x = 0.0f;      // x value (with "y-Axis")
    float m_y = 0.0f;      // y value (with "x-Axis")
    float m_offset = 0.0f; // offset between the copy and the source, cm

    // IMirrorAxisSource: the axis as the radio buttons show it now.
    int MirrorAxis() const override;
    void ShowCursorNode(float x, float y) override;
    void SetMirrorNode(float x, float y) override;

    void accept() override;

signals:
    // Either axis radio button was clicked.
    void AxisClicked();

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    QRadioButton* m_xAxis = nullptr;
    QRadioButton* m_yAxis = nullptr;
    QLineEdit* m_xEdit = nullptr;
    QLineEdit* m_yEdit = nullptr;
    QLineEdit* m_offsetEdit = nullptr;
    QLabel* m_cursorX = nullptr;
    QLabel* m_cursorY = nullptr;
};
