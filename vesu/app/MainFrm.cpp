/*
 * Builds the main window around command ids: menu items and toolbar buttons are actions known by
 * their id, and handlers are attached to the same ids. LoadFrame runs before the frame is shown
 * and keeps an order: the frame's empty handlers first, then the menus, the shortcuts and the
 * toolbars, and a command refresh once all of them exist. CreateBar makes the toolbars and has
 * BarIcon draw a picture for an action without one. The first show event maximises the window.
 */
#include "vesu/app/MainFrm.h"

#include "platform/qt/GlViewBase.h"
#include "vesu/VesuView.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QToolBar>

#include <cstdio>

namespace {
using namespace platform::cmd;
using namespace vesucmd;

// The menu and toolbar texts hold Korean as UTF-8 bytes, so they are decoded as UTF-8 whatever the
// locale.
QString Q(const char* s) { return QString::fromUtf8(s); }

// Toolbar pictures drawn here: a short label on a light face.
QIcon BarIcon(int id)
{
    // An id without a case below keeps the question mark, so a new button shows a picture before
    // it has a label of its own.
    const char* label = "?";
    switch (id) {
    case FileNew: label = "N"; break;
    case FileOpen: label = "O"; break;
    case FileSave: label = "S"; break;
    case EditCut: label = "X"; break;
    case EditCopy: label = "C"; break;
    case EditPaste: label = "V"; break;
    case FilePrint: label = "P"; break;
    case AppAbout: label = "?"; break;
    case ViewXYPlane: label = "XY"; break;
    case ViewXZPlane: label = "XZ"; break;
    case ViewXYZVolume: label = "3D"; break;
    case ModelRotate: label = "R"; break;
    case ModelMove: label = "M"; break;
    case ZoomWindow: label = "W"; break;
    case ZoomIn: label = "+"; break;
    case ZoomOut: label = "-"; break;
    case ZoomAll: label = "A"; break;
    case WireModel: label = "#"; break;
    case WirelessModel: label = "[]"; break;
    case Orthographic: label = "Or"; break;
    case Perspective: label = "Pe"; break;
    case PointSelect: label = "."; break;
    case RectSelect: label = "[.]"; break;
    case DeselectAll: label = "x"; break;
    default: break;
    }
    // The size matches the icon size that CreateBar sets. The font is sized in pixels for the same
    // reason: a point size would change with the screen's resolution and could outgrow the 15
    // pixels.
    QPixmap pm(16, 15);
    pm.fill(QColor(236, 236, 236));
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    p.drawText(pm.rect(), Qt::AlignCenter, Q(label));
    return QIcon(pm);
}

// Commands whose buttons and menu items stay enabled with no view; a view or its document handles
// them first when there is one.
const int kFrameNoOps[] = {PointSelect, RectSelect, DeselectAll, ZoomAll,       Orthographic, Perspective,
                           ModelRotate, ModelMove,  WireModel,   WirelessModel, ViewXYPlane,  ViewXYZVolume,
                           ViewXZPlane, ZoomWindow, ZoomIn,      ZoomOut};

} // namespace

CMainFrame::CMainFrame() : MainWindow("Vesu")
{
    SetBaseTitle("Vesu");
    // The model's view joins the frame after its first showing; it must not cost the frame the
    // maximised state that showing gave it.
    platform::PrepareWindowForGlViews(this);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame()
{
    // The list holds exactly the 16 commands of the view and selection bars below; a button added
    // to either bar needs its id there too, or the frame has no handler for it when no view is
    // active.
    for (int id : kFrameNoOps) OnCommand(id, [] {});
    CreateMenus();
    SetStandardAccelerators();
    Action(FilePrint)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    EnablePrinting();

    setDockOptions(dockOptions() | QMainWindow::AllowNestedDocks);
    m_wndToolBar = CreateBar("기본 도구모음", "toolbar128",
                             {FileNew, FileOpen, FileSave, 0, EditCut, EditCopy, EditPaste, 0, FilePrint, AppAbout});
    if (!m_wndToolBar) std::fputs("Failed to create toolbar\n", stderr);
    m_wndViewBar = CreateBar("보기 도구모음", "toolbar141",
                             {ViewXYPlane, ViewXZPlane, ViewXYZVolume, 0, ModelRotate, ModelMove, ZoomWindow, ZoomIn,
                              ZoomOut, ZoomAll, 0, WireModel, WirelessModel, 0, Orthographic, Perspective});
    if (!m_wndViewBar) std::fputs("Failed to create definiton toolbar\n", stderr);
    m_wndSelectBar = CreateBar("선택 도구모음", "toolbar152", {PointSelect, RectSelect, DeselectAll});
    if (!m_wndSelectBar) std::fputs("Failed to create definiton toolbar\n", stderr);
    // Side by side on the top row, in this order.
    for (QToolBar* bar : {m_wndToolBar, m_wndViewBar, m_wndSelectBar})
        if (bar) addToolBar(Qt::TopToolBarArea, bar);
    SetToolBar(m_wndToolBar);
    RefreshCommands();
    return true;
}

// The bar is a child of the frame, which deletes it; the m_wnd pointers only refer to it. It gets
// its place later, through addToolBar in LoadFrame. Qt's saveState and restoreState tell toolbars
// apart by object name, so each bar needs a name of its own.
QToolBar* CMainFrame::CreateBar(const char* title, const char* name, const std::vector<int>& ids)
{
    auto* bar = new QToolBar(Q(title), this);
    bar->setObjectName(Q(name));
    bar->setIconSize(QSize(16, 15));
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    for (int id : ids) {
        // Id 0 is no command: FileSave, 0, EditCut puts a separator between the two buttons.
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = Action(id);
        if (a->icon().isNull()) a->setIcon(BarIcon(id));
        bar->addAction(a);
    }
    return bar;
}

void CMainFrame::CreateMenus()
{
    QMenu* file = CreateMenu("파일(&F)");
    file->addAction(AddCommand(FileNew, "&New\tCtrl+N"));
    file->addAction(AddCommand(FileOpen, "&Open...\tCtrl+O"));
    file->addAction(AddCommand(FileClose, "&Close"));
    file->addSeparator();
    file->addAction(AddCommand(FilePrintSetup, "P&rint Setup..."));
    file->addSeparator();
    AddRecentFileItems(file);
    file->addAction(AddCommand(AppExit, "E&xit"));

    QMenu* view = CreateMenu("보기(&V)");
    view->addAction(AddCommand(ViewXYPlane, "X-Y평면(&X)"));
    view->addAction(AddCommand(ViewXZPlane, "X-Z평면(&Z)"));
    view->addAction(AddCommand(ViewXYZVolume, "X-Y-Z공간(&A)"));
    view->addSeparator();
    // These two ids are not Orthographic and Perspective (32779 and 32780 against 32771 and
    // 32773); those two have buttons on the view bar and no menu item.
    view->addAction(AddCommand(Projection, "투상도"));
    view->addAction(AddCommand(PerspectiveMenu, "투시도"));
    view->addSeparator();
    view->addAction(AddCommand(ModelRotate, "모델회전(&R)"));
    view->addAction(AddCommand(ModelMove, "모델이동(&M)"));
    view->addSeparator();
    view->addAction(AddCommand(ZoomWindow, "줌 윈도우(&W)"));
    view->addAction(AddCommand(ZoomIn, "줌 확대(&P)"));
    view->addAction(AddCommand(ZoomOut, "줌 축소(&O)"));
    view->addAction(AddCommand(ZoomAll, "줌 ALL(&F)"));
    view->addSeparator();
    view->addAction(AddCommand(WireModel, "Wire Model"));
    view->addAction(AddCommand(WirelessModel, "Wireless Model"));
    view->addSeparator();
    view->addAction(AddCommand(platform::cmd::ViewToolbar, "&Toolbar"));

    QMenu* select = CreateMenu("선택(&S)");
    select->addAction(AddCommand(PointSelect, "포인트 선택(&P)"));
    select->addAction(AddCommand(RectSelect, "사각형 선택(&R)"));
    select->addAction(AddCommand(DeselectAll, "모두 선택해제(&U)"));
    select->addSeparator();
    // Unlike the three items above it, this command is not in kFrameNoOps, so the frame adds no
    // empty handler for it.
    select->addAction(AddCommand(WriteNodeDisp, "선택절점변위"));

    QMenu* window = CreateMenu("윈도우(&W)");
    window->addAction(AddCommand(WindowNew, "&New Window"));
    window->addAction(AddCommand(WindowCascade, "&Cascade"));
    window->addAction(AddCommand(WindowTile, "&Tile"));
    window->addAction(AddCommand(WindowArrange, "&Arrange Icons"));
    AddWindowListItems(window);

    QMenu* help = CreateMenu("도움말(&H)");
    help->addAction(AddCommand(AppAbout, "Vesu 정보(&A)..."));

    const std::vector<QMenu*> all = {file, view, select, window, help};
    SetMenuSets(all, all);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    MainWindow::showEvent(event);
    if (m_bFirstShow) {
        // Cleared before the state changes, so a show event raised by the change finds it false.
        // Later showings leave the window state alone.
        m_bFirstShow = false;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}
