#pragma once
// The main frame: the MDI main window with the menus (128 with no model open, 129 while a model
// window is open), the accelerators, toolbar 128, the status bar with the panes "Tonf" and "Cm",
// the caption "Drova", and the recent-file list of 4 entries. It shows the splash while it is built
// and shows itself maximised the first time it is shown. Closing it closes the model's auxiliary
// windows as well, so that the program ends.
#include "platform/qt/MainWindow.h"

#include <string>
#include <vector>

class QLabel;
class QMenu;

class CMainFrame : public platform::MainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the frame (splash, toolbar, status bar, menus); false when a part cannot be made.
    bool LoadFrame();

    QToolBar* ToolBar() const { return m_wndToolBar; }
    // The text of a status-bar pane (0 is the message pane).
    std::string StatusPaneText(int index) const;
    bool IsStatusPaneVisible(int index) const;
    // The top-level menus of menu 128 (no model open) and 129 (a model window open).
    const std::vector<QMenu*>& NoDocumentMenus() const { return m_menu128; }
    const std::vector<QMenu*>& ModelMenus() const { return m_menu129; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool CreateToolBar();
    bool CreateStatusBar();
    void CreateMenus();

    QToolBar* m_wndToolBar = nullptr;
    std::vector<QLabel*> m_panes; // panes 1 to 4
    std::vector<QMenu*> m_menu128, m_menu129;
    bool m_bFirstShow = true;
};
