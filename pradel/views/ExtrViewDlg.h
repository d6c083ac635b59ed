#pragma once
// The extruded building view's window: a top-level window, at most one in the program, opened by a
// model window (command 32802 or after storey raising). This is its shell: title, placement and the
// one-window rule; the OpenGL view and its button bar come with the view itself.
#include "pradel/views/AuxWindow.h"

class CExtrViewDlg : public CAuxWindow {
    Q_OBJECT
public:
    static constexpr const char* kKind = "CExtrViewDlg";
    // Whether the window draws the building yet; while it does not, its menu command stays disabled.
    static constexpr bool kDrawsBuilding = false;

    explicit CExtrViewDlg(QWidget* opener = nullptr);

    // Creates and shows the window; false without doing anything while an extruded view is open.
    bool ShowExtrudedView();
    // Whether an extruded-view window exists anywhere in the program.
    static bool IsAnyOpen() { return OpenWindow(kKind) != nullptr; }
};
