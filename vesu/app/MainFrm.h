#pragma once
// Vesu's main frame: the MDI main window with the menus, the framework's accelerators and three
// toolbars side by side at the top: "기본 도구모음" (standard), "보기 도구모음" (view) and
// "선택 도구모음" (selection). It has no status bar. It shows itself maximised the first time it is
// shown. With no view active, the view and selection buttons stay enabled and do nothing.
#include "platform/qt/MainWindow.h"

class QToolBar;

class CMainFrame : public platform::MainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the menus, the accelerators and the toolbars. A toolbar that cannot be made is only
    // traced and start-up goes on.
    bool LoadFrame();

    QToolBar* StandardBar() const { return m_wndToolBar; }
    QToolBar* ViewBar() const { return m_wndViewBar; }
    QToolBar* SelectBar() const { return m_wndSelectBar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolBar* CreateBar(const char* title, const char* name, const std::vector<int>& ids);
    void CreateMenus();

    QToolBar* m_wndToolBar = nullptr;   // standard toolbar
    QToolBar* m_wndViewBar = nullptr;   // view toolbar
    QToolBar* m_wndSelectBar = nullptr; // selection toolbar
    bool m_bFirstShow = true;
};
