#pragma once
// The wall-opening editor's window: a top-level window, at most one in the program, opened by a
// model window when a wall is picked with the super-element tool. This is its shell: title,
// placement and the one-window rule; the editor view and its bar come with the editor itself.
#include "pradel/views/AuxWindow.h"
#include "pradel/doc/Records.h"

#include <optional>

class CELEViewDlg : public CAuxWindow {
    Q_OBJECT
public:
    static constexpr const char* kKind = "CELEViewDlg";

    explicit CELEViewDlg(QWidget* opener = nullptr);

    // Creates and shows the window; false without creating anything while an editor is open.
    bool CreateEditorWindow();
    static bool IsAnyOpen() { return OpenWindow(kKind) != nullptr; }

    // The wall picked in the structure view, handed over when the editor is opened on it.
    void SetWallRecord(const WallEditRecord& record) { m_wall = record; }
    const std::optional<WallEditRecord>& WallRecord() const { return m_wall; }

private:
    std::optional<WallEditRecord> m_wall;
};
