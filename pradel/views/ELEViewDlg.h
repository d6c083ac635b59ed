#pragma once
// The wall-opening editor's window: a top-level window, at most one in the program, opened by a
// model window when a wall is picked with the super-element tool. The wall face-on on the left, a bar
// on the right taking the position and size of one opening ("Draw Openings", "Undo", "Exit"), and
// the wall's size in the status bar. The rules of the openings are those of pradel/mesh/Openings.h;
// "Exit" commits them to the model of the window that opened the editor.
#include "pradel/doc/Records.h"
#include "pradel/views/AuxWindow.h"

#include <optional>
#include <vector>

class CELEView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class CELEViewDlg : public CAuxWindow {
    Q_OBJECT
public:
    static constexpr const char* kKind = "CELEViewDlg";
    // Control ids of the bar.
    enum Control {
        kEditX = 1036,
        kEditY = 1035,
        kEditH = 1037,
        kEditW = 1038,
        kDrawOpenings = 1039,
        kUndo = 1031,
        kExit = 1025,
    };

    explicit CELEViewDlg(QWidget* opener = nullptr);

    // Creates and shows the window; false without creating anything while an editor is open.
    bool CreateEditorWindow();
    static bool IsAnyOpen() { return OpenWindow(kKind) != nullptr; }

    // The wall picked in the structure view, handed over when the editor is opened on it.
    void SetWallRecord(const WallEditRecord& record);
    const std::optional<WallEditRecord>& WallRecord() const { return m_wall; }

    CELEView* View() const { return m_pView; }
    QLineEdit* Edit(int control) const;
    QPushButton* Button(int control) const;
    // The text of the status bar's size pane.
    QString StatusText() const;
    const std::vector<OpeningRecord>& Openings() const { return m_openings; }

    // The bar's commands.
    void OnDrawOpening();
    void OnUndoOpening();
    void OnExitEditor();

private:
    CELEView* m_pView = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    QLabel* m_sizePane = nullptr;
    std::vector<OpeningRecord> m_openings; // drawn since the editor opened, relative to the wall's centre
    QWidget* m_wndDlgBar = nullptr;
    float m_x = 0, m_y = 0, m_h = 0, m_w = 0; // values last read by "Draw Openings", cm
    std::optional<WallEditRecord> m_wall;
};
