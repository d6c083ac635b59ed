#pragma once
// The extruded building view's window: a top-level window, at most one in the program, opened by a
// model window (command 32802 or after storey raising). The OpenGL view fills it; a column of
// buttons on the right carries the view's commands.
#include "pradel/views/AuxWindow.h"

class CExtrView;
class QPushButton;

class CExtrViewDlg : public CAuxWindow {
    Q_OBJECT
public:
    static constexpr const char* kKind = "CExtrViewDlg";
    // Command ids of the button column.
    enum Command {
        kRefreshView = 1024,
        kExit = 1025,
        kRotate = 1027,
        kZoom = 1028,
        kLightOnOff = 1040,
        kPan = 1068,
        kFloorView = 1072,
    };

    explicit CExtrViewDlg(QWidget* opener = nullptr);

    // Creates and shows the window; false without doing anything while an extruded view is open.
    bool ShowExtrudedView();
    // Whether an extruded-view window exists anywhere in the program.
    static bool IsAnyOpen() { return OpenWindow(kKind) != nullptr; }

    CExtrView* View() const { return m_pView; }
    // The button of a command of the column (null for another id).
    QPushButton* Button(int command) const;
    // Runs a command of the column as its button does.
    void OnCommand(int command);

private:
    CExtrView* m_pView = nullptr;
    QWidget* m_wndDlgBar = nullptr;
};
