/*
 * Runs an MDI main window in which commands, not widgets, carry the behaviour. A triggered action
 * goes to Execute, which offers its id to the targets of Route in turn; QueryCommand walks the
 * same route for the state, and RefreshCommands copies that state to the actions, the caption and
 * the menu bar. Activating a sub-window, opening a menu made by CreateMenu, or running a command
 * leads to such a refresh. Menus keep slots that mark where recent files and open windows are
 * listed, and these are rebuilt before the refresh when the menu opens.
 */
#include "platform/qt/MainWindow.h"

#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/DocTemplate.h"
#include "platform/qt/Document.h"
#include "platform/qt/Frames.h"
#include "platform/qt/Printing.h"
#include "platform/qt/Settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <initializer_list>

namespace platform {

namespace {
// The QPointer turns null by itself when the window it holds is destroyed, so Instance never
// returns a dangling pointer.
QPointer<MainWindow>& Current()
{
    static QPointer<MainWindow> current;
    return current;
}
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

// The recent-file list is built on *settings_, so settings_ has to stay declared before recent_ in
// the class: members are constructed in that order and destroyed in reverse. The limit of 4
// matches the four recent-file commands registered below.
MainWindow::MainWindow(const std::string& appName, QWidget* parent)
    : QMainWindow(parent), mdi_(new QMdiArea(this)), baseTitle_(appName),
      settings_(std::make_unique<Settings>(appName)), recent_(std::make_unique<RecentFileList>(*settings_, 4))
{
    setCentralWidget(mdi_);
    setWindowTitle(Q(baseTitle_));
    Current() = this;
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { OnSubWindowActivated(); });

    OnCommand(cmd::FileNew, [this] {
        if (DocTemplate* t = GetDocTemplate()) t->NewDocument();
    });
    OnCommand(cmd::FileOpen, [this] {
        DocTemplate* t = GetDocTemplate();
        if (!t) return;
        if (auto path = FileDialogs().OpenFileName(this, t->FileFilter())) t->OpenDocumentFile(*path);
    });
    // The four recent-file ids must be consecutive, since slot i is addressed as FileMru1 + i.
    // With two entries, slots 0 and 1 are enabled and 2 and 3 disabled.
    for (int i = 0; i < 4; ++i) {
        OnCommand(cmd::FileMru1 + i, [this, i] { OpenRecent(i); });
        OnUpdate(cmd::FileMru1 + i,
                 [this, i](CmdUI& ui) { ui.enabled = i < static_cast<int>(recent_->Entries().size()); });
    }
    OnCommand(cmd::AppExit, [this] { close(); });
    OnCommand(cmd::WindowNew, [this] {
        if (Document* d = ActiveDocument())
            if (d->GetDocTemplate()) d->GetDocTemplate()->OpenNewWindow(d);
    });
    OnUpdate(cmd::WindowNew, [this](CmdUI& ui) { ui.enabled = ActiveDocument() != nullptr; });
    OnCommand(cmd::WindowCascade, [this] { Cascade(); });
    OnCommand(cmd::WindowTile, [this] {
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (s->isMaximized() || s->isMinimized()) s->showNormal();
        mdi_->tileSubWindows();
    });
    // The MDI keys: next and previous window, close the active one.
    auto key = [this](const QKeySequence& seq, auto act) {
        auto* a = new QAction(this);
        a->setShortcut(seq);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, act);
        addAction(a);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_F6), [this] { mdi_->activateNextSubWindow(); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), [this] { mdi_->activatePreviousSubWindow(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { mdi_->closeActiveSubWindow(); });
    OnCommand(cmd::WindowArrange, [] {});
    OnCommand(cmd::ViewToolbar, [this] {
        if (toolbar_) toolbar_->setVisible(!toolbar_->isVisible());
    });
    OnUpdate(cmd::ViewToolbar, [this](CmdUI& ui) {
        ui.enabled = toolbar_ != nullptr;
        ui.checked = toolbar_ && toolbar_->isVisible();
    });
    OnCommand(cmd::ViewStatusBar, [this] {
        // The bar is looked up with findChild because statusBar() would create one in a window
        // that has none.
        if (auto* sb = findChild<QStatusBar*>()) sb->setVisible(!sb->isVisible());
    });
    OnUpdate(cmd::ViewStatusBar, [this](CmdUI& ui) {
        auto* sb = findChild<QStatusBar*>();
        ui.enabled = sb != nullptr;
        ui.checked = sb && sb->isVisible();
    });
}

MainWindow::~MainWindow()
{
    // Frames go before the templates and their documents, so that views detach from live documents.
    for (QMdiSubWindow* s : mdi_->subWindowList()) {
        // subWindowList returns a list of its own, so deleting the sub-windows does not disturb
        // the loop.
        if (auto* f = qobject_cast<FrameWnd*>(s->widget())) f->NotifyDestroy();
        delete s;
    }
    templates_.clear();
}

MainWindow* MainWindow::Instance() { return Current().data(); }

void MainWindow::SetBaseTitle(const std::string& title)
{
    baseTitle_ = title;
    UpdateTitle();
}

DocTemplate* MainWindow::AddDocTemplate(std::unique_ptr<DocTemplate> t)
{
    t->main_ = this;
    templates_.push_back(std::move(t));
    return templates_.back().get();
}

// An index outside the list gives null, so callers can ask for template 0 before one has been
// added.
DocTemplate* MainWindow::GetDocTemplate(int index) const
{
    return index >= 0 && index < static_cast<int>(templates_.size()) ? templates_[index].get() : nullptr;
}

std::vector<Document*> MainWindow::Documents() const
{
    std::vector<Document*> out;
    for (const auto& t : templates_)
        for (Document* d : t->Documents()) out.push_back(d);
    return out;
}

Document* MainWindow::OpenDocumentFile(const std::string& path)
{
    DocTemplate* t = GetDocTemplate();
    return t ? t->OpenDocumentFile(path) : nullptr;
}

// There is one action per id, parented to the window and shared by the menus that show it, so a
// change of text or state appears in all of them.
QAction* MainWindow::Action(int id)
{
    auto it = actions_.find(id);
    if (it != actions_.end()) return it->second;
    auto* a = new QAction(this);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { Execute(id); });
    addAction(a); // shortcuts work whether or not a menu shows the action
    actions_[id] = a;
    return a;
}

QAction* MainWindow::AddCommand(int id, const std::string& text, const QKeySequence& shortcut)
{
    QAction* a = Action(id);
    a->setText(Q(text));
    // An empty shortcut leaves the action's existing one in place, so a call can change the text
    // alone.
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

// The order decides who handles a command when several targets know it: the first wins. The
// document comes from the active view if it has one, otherwise from the frame. Without a child
// frame the route is the main window alone.
std::vector<CommandTarget*> MainWindow::Route() const
{
    std::vector<CommandTarget*> route;
    if (ChildFrame* f = ActiveChildFrame()) {
        View* v = f->GetActiveViewObject();
        if (v) route.push_back(v);
        Document* d = v && v->GetDocument() ? v->GetDocument() : f->GetDocument();
        if (d) route.push_back(d);
        route.push_back(f);
    }
    route.push_back(const_cast<MainWindow*>(this));
    return route;
}

bool MainWindow::Execute(int id)
{
    // A handler may destroy this window, so the refresh runs only if the guarded pointer still
    // holds it. No other target is touched after one has handled the command.
    QPointer<MainWindow> self(this);
    for (CommandTarget* t : Route())
        if (t->Execute(id)) {
            if (self) RefreshCommands();
            return true;
        }
    return false;
}

// The first target whose Update returns true decides the state. If none does, the command is
// disabled.
CmdUI MainWindow::QueryCommand(int id)
{
    CmdUI ui;
    ui.id = id;
    for (CommandTarget* t : Route())
        if (t->Update(ui)) return ui;
    ui.enabled = false;
    return ui;
}

void MainWindow::RefreshCommands()
{
    for (auto& [id, a] : actions_) {
        CmdUI ui = QueryCommand(id);
        a->setEnabled(ui.enabled);
        // A handler that leaves checked or text unset leaves the action as it was. An action
        // becomes checkable the first time a state is reported.
        if (ui.checked) {
            a->setCheckable(true);
            a->setChecked(*ui.checked);
        }
        if (ui.text) a->setText(Q(*ui.text));
    }
    UpdateTitle();
    UpdateMenuSet();
}

// The window is the menu's parent, so a menu taken off the menu bar by UpdateMenuSet stays alive.
// On opening, the lists are rebuilt first, so that the refresh then sets the state of the
// recent-file actions just inserted.
QMenu* MainWindow::CreateMenu(const std::string& title)
{
    auto* m = new QMenu(Q(title), this);
    QPointer<QMenu> guard(m);
    connect(m, &QMenu::aboutToShow, this, [this, guard] {
        if (guard) {
            RebuildRecentItems(guard);
            RebuildWindowItems(guard);
        }
        RefreshCommands();
    });
    return m;
}

// The placeholder and the separator mark the place in the menu: the entries are later inserted
// directly before the separator, whatever is added behind it.
void MainWindow::AddRecentFileItems(QMenu* menu)
{
    QAction* placeholder = menu->addAction(QStringLiteral("Recent File"));
    placeholder->setEnabled(false);
    QAction* sep = menu->addSeparator();
    recentSlots_.push_back({menu, placeholder, sep});
    RebuildRecentItems(menu);
}

void MainWindow::RebuildRecentItems(QMenu* menu)
{
    for (RecentSlot& slot : recentSlots_) {
        if (slot.menu != menu) continue;
        // The actions are only taken out of the menu, not deleted: they belong to the window and
        // go back in below. Removing all four first keeps the order right and drops slots that the
        // list no longer fills.
        for (int i = 0; i < 4; ++i) menu->removeAction(Action(cmd::FileMru1 + i));
        const auto& entries = recent_->Entries();
        slot.placeholder->setVisible(entries.empty());
        for (size_t i = 0; i < entries.size() && i < 4; ++i) {
            QAction* a = Action(cmd::FileMru1 + static_cast<int>(i));
            // The path is filled in last, so a percent sign in a file name is not taken for a
            // place marker. The first entry reads "&1 " and its path.
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(Q(entries[i])));
            menu->insertAction(slot.separator, a);
        }
    }
}

void MainWindow::EnablePrinting()
{
    // The handlers below dereference printer_, so it must exist before they are registered. A
    // second call keeps the printer and its page setup.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    auto hasView = [this](CmdUI& ui) { ui.enabled = ActiveViewWidget() != nullptr; };
    OnCommand(cmd::FilePrintSetup, [this] { PrintDialogs().PageSetup(*printer_, this); });
    OnCommand(cmd::FilePrint, [this] {
        QWidget* view = ActiveViewWidget();
        if (!view || !PrintDialogs().Print(*printer_, this)) return;
        if (!PrintImage(*printer_, ViewPicture(view))) Messages().Show("Failed to print the view.", Buttons::Ok);
    });
    OnUpdate(cmd::FilePrint, hasView);
    OnCommand(cmd::FilePrintPreview, [this] {
        QWidget* view = ActiveViewWidget();
        if (!view) return;
        const QImage picture = ViewPicture(view);
        // The picture is taken once, before the preview opens. The callback holds it by reference
        // and may therefore run only while this handler has not returned.
        PrintDialogs().Preview(*printer_, this, [&picture](QPrinter* p) { PrintImage(*p, picture); });
    });
    OnUpdate(cmd::FilePrintPreview, hasView);
}

// A lower limit of twice the minimum size applies: an area of 1200 x 900 gives 800 x 600, while
// 450 x 300 gives 400 x 300 instead of 300 x 200.
QSize MainWindow::NormalChildSize() const
{
    const QSize area = mdi_->viewport()->size();
    return {std::max(kMinNormalWidth * 2, area.width() * 2 / 3), std::max(kMinNormalHeight * 2, area.height() * 2 / 3)};
}

void MainWindow::Cascade()
{
    // Each window at its normal size, one caption bar lower and to the right of the one before,
    // the active window last (on top).
    QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::StackingOrder);
    QMdiSubWindow* active = mdi_->currentSubWindow();
    if (active) {
        windows.removeAll(active);
        windows.push_back(active);
    }
    const QSize size = NormalChildSize();
    int step = 0;
    for (int k = 0; k < windows.size(); ++k) {
        QMdiSubWindow* s = windows[k];
        if (s->isMaximized() || s->isMinimized()) s->showNormal();
        // The step is measured once, on the first window after it is restored, and used for all of
        // them: the top of the inner widget plus 4, at least 20, or 24 without a widget. A top of
        // 26 gives 30, so the third window lands at 60, 60.
        if (!step) step = std::max(20, s->widget() ? s->widget()->geometry().top() + 4 : 24);
        s->setGeometry(k * step, k * step, size.width(), size.height());
        s->raise();
    }
    if (active) mdi_->setActiveSubWindow(active);
}

// Rebuilding appends the entries at the end of the menu, so this has to be the last thing added.
// Items added later would end up between the separator and the list.
void MainWindow::AddWindowListItems(QMenu* menu)
{
    windowSlots_.push_back({menu, menu->addSeparator(), {}});
    RebuildWindowItems(menu);
}

void MainWindow::RebuildWindowItems(QMenu* menu)
{
    for (WindowListSlot& slot : windowSlots_) {
        if (slot.menu != menu) continue;
        for (QAction* a : slot.entries) {
            menu->removeAction(a);
            // The entries are children of the menu and would live on after removal. Deletion waits
            // for the event loop, so that an action still in use is not pulled away.
            a->deleteLater();
        }
        slot.entries.clear();
        const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
        QMdiSubWindow* active = mdi_->currentSubWindow();
        // Stopping at nine keeps each mnemonic to a single digit, &1 to &9.
        for (int i = 0; i < windows.size() && i < 9; ++i) {
            // A window can close while its entry still exists; the guarded pointer then makes the
            // entry do nothing.
            QPointer<QMdiSubWindow> w = windows[i];
            QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()));
            a->setCheckable(true);
            a->setChecked(w == active);
            connect(a, &QAction::triggered, this, [this, w] {
                if (w) mdi_->setActiveSubWindow(w);
            });
            slot.entries.push_back(a);
        }
        slot.separator->setVisible(!windows.isEmpty());
    }
}

void MainWindow::OpenRecent(int index)
{
    const auto& entries = recent_->Entries();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    // The path is copied because opening a file may change the list and leave the reference or the
    // index pointing at something else. For the same reason a failed path is searched for again by
    // value before it is removed.
    const std::string path = entries[index];
    if (!OpenDocumentFile(path)) {
        const auto& now = recent_->Entries();
        auto it = std::find(now.begin(), now.end(), path);
        if (it != now.end()) recent_->Remove(static_cast<int>(it - now.begin()));
    }
}

void MainWindow::SetMenuSets(std::vector<QMenu*> noDocument, std::vector<QMenu*> withDocument)
{
    noDocMenus_ = std::move(noDocument);
    docMenus_ = std::move(withDocument);
    // -1 matches neither set, so the bar is rebuilt even if the same kind of set was showing.
    shownMenuSet_ = -1;
    UpdateMenuSet();
}

void MainWindow::UpdateMenuSet()
{
    if (noDocMenus_.empty() && docMenus_.empty()) return;
    // The choice depends on sub-windows, not documents: 0 without any, 1 otherwise. The early
    // return below matters because each menu opening comes through here, and the bar must not be
    // cleared under a menu that is about to show.
    const int want = mdi_->subWindowList().isEmpty() ? 0 : 1;
    if (want == shownMenuSet_) return;
    shownMenuSet_ = want;
    menuBar()->clear();
    for (QMenu* m : want ? docMenus_ : noDocMenus_) menuBar()->addMenu(m);
}

ChildFrame* MainWindow::ActiveChildFrame() const
{
    QMdiSubWindow* s = mdi_->currentSubWindow();
    // The current sub-window normally remains set while the application is inactive, when
    // activeSubWindow gives null; that is why it is asked first. A sub-window holding something
    // other than a ChildFrame counts as none.
    if (!s) s = mdi_->activeSubWindow();
    return s ? qobject_cast<ChildFrame*>(s->widget()) : nullptr;
}

QWidget* MainWindow::ActiveViewWidget() const
{
    ChildFrame* f = ActiveChildFrame();
    return f ? f->GetActiveView() : nullptr;
}

View* MainWindow::ActiveView() const
{
    ChildFrame* f = ActiveChildFrame();
    return f ? f->GetActiveViewObject() : nullptr;
}

Document* MainWindow::ActiveDocument() const
{
    ChildFrame* f = ActiveChildFrame();
    return f ? f->GetActiveDocument() : nullptr;
}

QMdiSubWindow* MainWindow::AddChildFrame(ChildFrame* frame)
{
    QMdiSubWindow* s = mdi_->addSubWindow(frame);
    s->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ChildFrame> guard(frame);
    connect(frame, &FrameWnd::ActiveViewChanged, this, [this, guard] {
        // A view change in a background frame does not alter the route, so only the active frame
        // causes a refresh.
        if (guard && ActiveChildFrame() == guard) RefreshCommands();
    });
    // Queued, so that the refresh runs after the sub-window's destruction has finished and counts
    // only the windows that remain.
    connect(
        s, &QObject::destroyed, this, [this] { RefreshCommands(); }, Qt::QueuedConnection);
    // A window maximised from its first show has no normal size of its own yet: restoring gives it
    // the normal size. Maximising or restoring also moves the document title between the caption
    // and the sub-window.
    QPointer<QMdiSubWindow> sub(s);
    connect(s, &QMdiSubWindow::windowStateChanged, this, [this, sub](Qt::WindowStates was, Qt::WindowStates now) {
        // Only a change from maximised or minimised to normal counts, and only if a side is too
        // small: a window restored at 120 x 400 is resized because 120 is below 200.
        if (sub && (was & (Qt::WindowMaximized | Qt::WindowMinimized)) &&
            !(now & (Qt::WindowMaximized | Qt::WindowMinimized)) &&
            (sub->width() < kMinNormalWidth || sub->height() < kMinNormalHeight))
            sub->resize(NormalChildSize());
        UpdateTitle();
    });
    return s;
}

void MainWindow::OnSubWindowActivated() { RefreshCommands(); }

void MainWindow::UpdateTitle()
{
    Document* d = ActiveDocument();
    // A maximised sub-window whose title bar sits in the menu bar adds " - [title]" to the caption
    // itself; adding the document title here as well would show it twice.
    QMdiSubWindow* s = mdi_->currentSubWindow();
    // menuWidget is asked rather than menuBar, which would create a menu bar where there is none.
    const bool childAddsTitle = s && s->isMaximized() && menuWidget() && menuWidget()->isVisible();
    setWindowTitle(Q(d && !childAddsTitle ? baseTitle_ + " - " + d->GetTitle() : baseTitle_));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The first template that returns false cancels the close, and the templates after it are not
    // asked.
    for (const auto& t : templates_)
        if (!t->CloseAllDocuments()) {
            event->ignore();
            return;
        }
    event->accept();
}

} // namespace platform

namespace platform {

void MainWindow::SetStandardAccelerators()
{
    using namespace cmd;
    auto keys = [this](int id, std::initializer_list<QKeySequence> seqs) {
        // setShortcuts replaces the action's whole list, so a shortcut set earlier through
        // AddCommand is lost. In turn, a later AddCommand with a shortcut leaves only that one,
        // dropping alternatives such as Alt+Backspace for Undo.
        Action(id)->setShortcuts(QList<QKeySequence>(seqs));
    };
    keys(FileNew, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    keys(FileOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    keys(FileSave, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    keys(EditUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    keys(EditCut, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    keys(EditCopy, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    keys(EditPaste, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    keys(NextPane, {QKeySequence(Qt::Key_F6)});
    keys(PrevPane, {QKeySequence(Qt::SHIFT | Qt::Key_F6)});
}

} // namespace platform
