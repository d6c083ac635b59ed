#pragma once
// The main window: a QMainWindow whose central widget is the MDI area holding the child frames.
// It owns the document templates, one QAction per command id, the recent-file list and the menus,
// routes commands (active view -> document -> child frame -> main window, see Commands.h) and keeps
// the actions' states fresh when a menu opens and when the active view or child frame changes.
//
// The main window handles the framework's application commands itself: New, Open, the recent
// files, Exit, New Window, Cascade, Tile, Arrange Icons, Toolbar and Status Bar. Documents handle
// Save, Save As and Close.
#include "platform/qt/Commands.h"

#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;

namespace platform {

class ChildFrame;
class DocTemplate;
class Document;
class RecentFileList;
class Settings;
class View;

class MainWindow : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    // appName names the settings store of the program (recent files).
    explicit MainWindow(const std::string& appName, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The most recently created main window that still exists, or null.
    static MainWindow* Instance();

    QMdiArea* MdiArea() const { return mdi_; }
    // Caption: "<base>" alone, or "<base> - <active document title>".
    void SetBaseTitle(const std::string& title);

    DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> t);
    DocTemplate* GetDocTemplate(int index = 0) const;
    std::vector<Document*> Documents() const;
    // Through the first template.
    Document* OpenDocumentFile(const std::string& path);

    // The action of a command id (created on first use, routed to Execute when triggered).
    QAction* Action(int id);
    // Creates or updates the action of id with a menu text ("&Open...\tCtrl+O": the part after the
    // tab is shown as the accelerator) and an optional shortcut.
    QAction* AddCommand(int id, const std::string& text, const QKeySequence& shortcut = {});
    // Runs the command along the route; false when no target handles it.
    bool Execute(int id);
    // The state the route gives the command (disabled when nobody handles it).
    CmdUI QueryCommand(int id);
    void RefreshCommands();
    // The framework's standard accelerators: Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+Z and Alt+Backspace,
    // Ctrl+X and Shift+Delete, Ctrl+C and Ctrl+Insert, Ctrl+V and Shift+Insert, F6 and Shift+F6.
    void SetStandardAccelerators();

    // A menu whose actions are refreshed each time it opens.
    QMenu* CreateMenu(const std::string& title);
    // Adds the recent-file entries at the current end of the menu (shown as "Recent File", disabled,
    // when the list is empty), followed by a separator.
    void AddRecentFileItems(QMenu* menu);
    // Adds the list of open child windows at the end of the menu ("&1 title", the active one checked),
    // rebuilt each time the menu opens; choosing an entry activates that window.
    void AddWindowListItems(QMenu* menu);
    // The top-level menus shown with no document open and with one open.
    void SetMenuSets(std::vector<QMenu*> noDocument, std::vector<QMenu*> withDocument);
    void SetToolBar(QToolBar* toolbar) { toolbar_ = toolbar; }

    ChildFrame* ActiveChildFrame() const;
    QWidget* ActiveViewWidget() const;
    View* ActiveView() const;
    Document* ActiveDocument() const;

    Settings& GetSettings() { return *settings_; }
    RecentFileList& RecentFiles() { return *recent_; }

    // Turns on the framework's printing: File Print (57607), Print Preview (57609) and Print Setup
    // (57606) print the active view's picture on one page; without an active view they are disabled.
    void EnablePrinting();

    // The size of a child window that is neither maximised nor minimised: two thirds of the MDI area.
    QSize NormalChildSize() const;
    // Window > Cascade: every child window at the normal size, each offset by a caption bar.
    void Cascade();

    // Adds a new child frame to the MDI area (used by the document templates).
    QMdiSubWindow* AddChildFrame(ChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kMinNormalWidth = 200, kMinNormalHeight = 150;
    std::vector<CommandTarget*> Route() const;
    void UpdateTitle();
    void UpdateMenuSet();
    void RebuildRecentItems(QMenu* menu);
    void RebuildWindowItems(QMenu* menu);
    void OpenRecent(int index);
    void OnSubWindowActivated();

    QMdiArea* mdi_;
    std::string baseTitle_;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::map<int, QAction*> actions_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<RecentFileList> recent_;
    struct RecentSlot {
        QPointer<QMenu> menu;
        QAction* placeholder;
        QAction* separator;
    };
    std::vector<RecentSlot> recentSlots_;
    struct WindowListSlot {
        QPointer<QMenu> menu;
        QAction* separator;
        std::vector<QAction*> entries;
    };
    std::vector<WindowListSlot> windowSlots_;
    std::vector<QMenu*> noDocMenus_, docMenus_;
    int shownMenuSet_ = -1;
    QPointer<QToolBar> toolbar_;
    QPointer<ChildFrame> watchedFrame_;
    std::unique_ptr<QPrinter> printer_; // kept between prints, so that page setup holds
};

} // namespace platform
