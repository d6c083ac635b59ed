/*
 * Builds the program's main window: toolbar, status bar and the two menu sets, one for no open
 * model and one for model windows. The menus are tables walked by one recursive routine, and
 * commands are tied together by their numeric id, so a toolbar button and a menu entry with the
 * same id act as one command. The toolbar comes first and asks for its actions by id; the menu
 * pass then gives them their texts and prompts. Showing the window for the first time maximises it
 * and lifts the splash above it, and an accepted close also ends the auxiliary windows.
 */
#include "pradel/app/MainFrm.h"

#include "pradel/app/Splash.h"
#include "pradel/app/ToolbarIcons.h"
#include "pradel/views/AuxWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <QRegularExpression>

#include <functional>
#include <initializer_list>
#include <map>

namespace {
using namespace platform::cmd;

// The literals hold Korean text, so they are decoded as UTF-8 explicitly.
QString Q(const char* s) { return QString::fromUtf8(s); }

// One entry of a menu table: a command (id > 0), a submenu (id 0, with items), a separator, the
// place of the recent files or the place of the open windows' list.
constexpr int kSeparator = -1;
// Negative, so that these markers cannot meet a command id (above 0) or the 0 of a submenu.
constexpr int kRecentFiles = -2;
constexpr int kWindowList = -3;
// The type contains a vector of itself, which lets a table nest submenus to any depth.
struct MenuItem {
    // Decides how the entry is read: items matter only for id 0, and the text is ignored for the
    // negative markers.
    int id;
    const char* text;
    std::vector<MenuItem> items = {};
};

const MenuItem kSep{kSeparator, ""};
const MenuItem kRecent{kRecentFiles, ""};
const MenuItem kWindows{kWindowList, ""};

// Menu 128: the main frame with no model open.
const std::vector<MenuItem>& Menu128()
{
    // Built on the first call and kept for the life of the program. The texts are string literals,
    // so pointers to them stay valid while the menus are built.
    static const std::vector<MenuItem> menu = {
        {0, "&File", {{FileNew, "&New\tCtrl+N"}, {FileOpen, "&Open...\tCtrl+O"}, kSep, kRecent, {AppExit, "E&xit"}}},
        {0, "&View", {{ViewToolbar, "&Toolbar"}, {ViewStatusBar, "&Status Bar"}}},
        {0, "&Help", {{AppAbout, "&About Pradel..."}}},
    };
    return menu;
}

// Menu 129: shared by every model window.
const std::vector<MenuItem>& Menu129()
{
    // An id may appear in both tables. With the same text it is one shared action; with another
    // text, as "Toolbar" here against "&Toolbar" in menu 128, it becomes a separate entry.
    static const std::vector<MenuItem> menu = {
        {0,
         "파일(&F)",
         {{FileNew, "&New\tCtrl+N"},
          {FileOpen, "&Open...\tCtrl+O"},
          {FileClose, "&Close"},
          {FileSave, "&Save\tCtrl+S"},
          {FileSaveAs, "Save &As..."},
          kSep,
          kRecent,
          {AppExit, "E&xit"}}},
        {0,
         "편집(&E)",
         {{EditUndo, "&Undo\tCtrl+Z"},
          kSep,
          {EditCut, "Cu&t\tCtrl+X"},
          {EditCopy, "&Copy\tCtrl+C"},
          {EditPaste, "&Paste\tCtrl+V"}}},
        {0,
         "모델링(&M)",
         {{32771, "선 그리드(&G)"},
          {0, "생성(&N)", {{32775, "점(&N)"}, {32776, "선(&L)"}}},
          {0,
           "복사(&C)",
           {{0, "이동복사(&C)", {{32782, "점(&N)"}, {32781, "선(&L)"}}},
            {0, "대칭복사(&M)", {{32784, "점(&N)"}, {32785, "선(&L)..."}}}}},
          {32777, "층 올리기(&X)..."},
          {32839, "재료(&M)..."},
          {0, "슈퍼요소(&E)", {{32789, "생성(&G)"}, {32799, "픽킹 반대로(&I)"}}},
          {0,
           "메쉬(&S)",
           {{32811, "생성(&G)..."}, {32817, "스위치(&S)"}, {32824, "바닥판 스위치(&F)"}, {32836, "벽면 스위치(&W)"}}},
          {0, "하중(&L)", {{32822, "정적지진하중(&S)..."}, {32827, "절점하중(&N)"}}}}},
        {0,
         "뷰(&V)",
         {{32772, "회전(&R)"},
          {0, "줌(&Z)", {{32774, "줌 +/-"}, {32792, "줌 초기화"}}},
          {32773, "이동(&T)"},
          kSep,
          {32786, "X-Y 평면보기"},
          {32787, "X-Z 평면보기"},
          {32788, "Y-Z 평면보기"},
          kSep,
          {0, "선택(&S)", {{32778, "사각형(&W)"}}},
          {0, "선택 해제(&U)", {{32780, "사각형(&W)"}, {32779, "모두 해제(&A)"}}},
          kSep,
          {32802, "구조물 뷰 보조창(&X)..."},
          {0, "번호 스위치(&N)", {{32790, "점(&N)"}, {32791, "선(&L)"}}},
          {0,
           "모델 뷰 옵션(&M)",
           {{32798, "모델링 사각형만 보기(&Q)"},
            {32800, "건물윤곽 스위치(&H)"},
            {32803, "단위평면 스위치(&U)"},
            {32823, "바닥판 스위치(&F)"},
            {32796, "선 그리드(&L)"},
            {32795, "점(&N)"},
            {32819, "쉘절점(&S)"}}}}},
        {0,
         "해석(&A)",
         {{32828, "정적해석(&S)"},
          {32818, "등가정적해석(&E)"},
          {0,
           "동적해석(&D)",
           {{32830, "고유치해석(&E)..."}, {32831, "응답스펙트럼해석(&R)"}, {32832, "시간이력해석(&T)"}}},
          kSep,
          {32834, "해석옵션(&O)..."}}},
        {0,
         "후처리(&P)",
         {{32825, "변위(&D)"},
          {32833, "응력 컨투어(&C)..."},
          {32835, "모드 형상(&M)"},
          kSep,
          {32821, "전처리 모드(&R)"},
          {32838, "후처리 모드(&O)"},
          {0, "층절점 정보(&S)", {{32840, "층절점 선택(&V)..."}, {32841, "층절점 스위치(&S)"}}},
          {32842, "와이어 프레임(&W)"}}},
        {0,
         "윈도우(&W)",
         {{WindowNew, "&New Window"},
          {WindowCascade, "&Cascade"},
          {WindowTile, "&Tile"},
          {WindowArrange, "&Arrange Icons"},
          kSep,
          {ViewStatusBar, "Status Bar"},
          {ViewToolbar, "Toolbar"},
          kWindows}},
        {0, "도움말(&H)", {{AppAbout, "&About Pradel..."}}},
    };
    return menu;
}

// Status-bar prompts of the framework's commands ("prompt\ntool tip").
const char* FrameworkPrompt(int id)
{
    // Null for an id without a prompt of its own tells the caller to derive one from the menu
    // text.
    switch (id) {
    case FileNew: return "Create a new document\nNew";
    case FileOpen: return "Open an existing document\nOpen";
    case FileClose: return "Close the active document\nClose";
    case FileSave: return "Save the active document\nSave";
    case FileSaveAs: return "Save the active document with a new name\nSave As";
    case FilePrint: return "Print the active document\nPrint";
    case EditUndo: return "Undo the last action\nUndo";
    case EditCut: return "Cut the selection and put it on the Clipboard\nCut";
    case EditCopy: return "Copy the selection and put it on the Clipboard\nCopy";
    case EditPaste: return "Insert Clipboard contents\nPaste";
    case AppAbout: return "Display program information, version number and copyright\nAbout";
    case AppExit: return "Quit the application; prompts to save documents\nExit";
    case WindowNew: return "Open another window for the active document\nNew Window";
    case WindowCascade: return "Arrange windows so they overlap\nCascade Windows";
    case WindowTile: return "Arrange windows as non-overlapping tiles\nTile Windows";
    case WindowArrange: return "Arrange icons at the bottom of the window\nArrange Icons";
    case ViewToolbar: return "Show or hide the toolbar\nToggle ToolBar";
    case ViewStatusBar: return "Show or hide the status bar\nToggle StatusBar";
    case 32811: return "메쉬 생성\n메쉬 생성";
    case 32803: return "단위블럭 보기\n단위블럭 보기";
    default: return nullptr;
    }
}

// A menu text without its mnemonic, accelerator and ellipsis: "회전(&R)" gives "회전".
QString PlainText(const char* menuText)
{
    QString s = Q(menuText);
    // The accelerator follows a tab, so the part before the first tab is the label: "&New\tCtrl+N"
    // leaves "&New".
    s = s.section('\t', 0, 0);
    // The bracketed mnemonic must go before the plain ampersands. In the other order "회전(&R)"
    // would become "회전(R)" and no longer match the pattern.
    s.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    s.remove('&');
    // Looked for after the mnemonic and accelerator are gone: "재료(&M)..." is "재료..." by now and
    // ends as "재료".
    if (s.endsWith(QStringLiteral("..."))) s.chop(3);
    return s.trimmed();
}

// A prompt from the table wins over the menu text: 32803 shows "단위블럭 보기" although its menu entry
// reads "단위평면 스위치(&U)". Without a table entry the plain menu text serves as both status prompt and
// tool tip.
void SetPrompt(QAction* a, int id, const char* menuText)
{
    QString prompt, tip;
    if (const char* p = FrameworkPrompt(id)) {
        prompt = Q(p).section('\n', 0, 0);
        tip = Q(p).section('\n', 1, 1);
    } else {
        prompt = tip = PlainText(menuText);
    }
    a->setStatusTip(prompt);
    a->setToolTip(tip);
}
} // namespace

CMainFrame::CMainFrame() : MainWindow("Pradel")
{
    SetBaseTitle("Drova");
    setWindowIcon(PradelIcon());
}

CMainFrame::~CMainFrame() = default;

// The splash is made first, so it exists while the rest is built. False means the toolbar or
// status bar failed, and the menus are then not made.
bool CMainFrame::LoadFrame()
{
    CSplashScreen::ShowSplashScreen(this);
    if (!CreateToolBar() || !CreateStatusBar()) return false;
    CreateMenus();

    // Accelerators 128.
    SetStandardAccelerators();
    // Needs the toolbar and menu actions to exist, so that their first states are set here.
    RefreshCommands();
    return true;
}

bool CMainFrame::CreateToolBar()
{
    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    // Qt's saveState and restoreState identify a toolbar by its object name, so a changed name
    // would no longer match a layout saved under the old one.
    m_wndToolBar->setObjectName(QStringLiteral("toolbar128"));
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    // Button ids from left to right; 0 is a separator. An id added here needs an icon, and also a
    // prompt if no menu lists it, as is done for FilePrint at the end of CreateMenus.
    static const int kButtons[] = {FileNew, FileOpen,  FileSave, 0,        EditCut, EditCopy, EditPaste,
                                   0,       FilePrint, 0,        AppAbout, 0,       32776,    32789,
                                   0,       32772,     32774,    32773,    32778,   32779,    32803};
    for (int id : kButtons) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* a = Action(id);
        a->setIcon(ToolbarIcon(id));
        m_wndToolBar->addAction(a);
    }
    // Adds one flag to the options already set instead of replacing them.
    setDockOptions(dockOptions() | QMainWindow::AllowNestedDocks);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    SetToolBar(m_wndToolBar);
    return true;
}

// The four labels are panes 1 to 4; pane 0 has no label because the status bar's own message
// serves as it. Being permanent widgets, the labels are not covered by temporary messages.
bool CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    // Pane 0 is the message pane; 1 an empty separator pane; 2 "Tonf" (30 px); 3 "Cm", shown always
    // (the platform has no Num Lock state to tie it to); 4 the Scroll Lock indicator, never lit.
    const char* texts[] = {"", "Tonf", "Cm", ""};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(Q(texts[i]), bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Here i counts labels, not panes: i 1 is pane 2, "Tonf", and gets the wider minimum.
        label->setMinimumWidth(i == 1 ? 30 : 24);
        bar->addPermanentWidget(label);
        m_panes.push_back(label);
    }
    return true;
}

// Pane numbers are one above the label's position, so index 2 reads m_panes[1], "Tonf". An index
// outside 0 to 4 gives an empty text.
std::string CMainFrame::StatusPaneText(int index) const
{
    if (index == 0) return statusBar()->currentMessage().toStdString();
    if (index < 1 || index > static_cast<int>(m_panes.size())) return {};
    return m_panes[index - 1]->text().toStdString();
}

bool CMainFrame::IsStatusPaneVisible(int index) const
{
    // Pane 0 is as visible as the whole status bar; other indexes without a label, such as -1 or
    // 5, give false.
    if (index < 1 || index > static_cast<int>(m_panes.size())) return index == 0 && statusBar()->isVisible();
    return m_panes[index - 1]->isVisible();
}

void CMainFrame::CreateMenus()
{
    // A command text set once per id; the two ids whose texts differ between the menus get an own
    // entry in menu 129 that mirrors the shared command's state.
    std::map<int, const char*> firstText;
    // Held in a std::function because the lambda calls itself for submenus. It captures locals by
    // reference, so it must not outlive this method.
    std::function<void(QMenu*, const std::vector<MenuItem>&)> fill = [&](QMenu* menu,
                                                                         const std::vector<MenuItem>& items) {
        for (const MenuItem& it : items) {
            if (it.id == kSeparator) {
                menu->addSeparator();
            } else if (it.id == kRecentFiles) {
                AddRecentFileItems(menu);
            } else if (it.id == kWindowList) {
                AddWindowListItems(menu);
            } else if (it.id == 0) {
                // The submenu becomes a child of this menu, which is how the search for submenus
                // further down finds it at any depth.
                fill(menu->addMenu(Q(it.text)), it.items);
            } else if (auto f = firstText.find(it.id); f != firstText.end() && std::string(f->second) != it.text) {
                // Reached when the id is known under another text; the texts are compared by
                // content, not by address. Renaming the shared action would change the first menu
                // as well, so this menu gets an action of its own that runs the same command by
                // id.
                auto* mirror = menu->addAction(Q(it.text));
                const int id = it.id;
                connect(mirror, &QAction::triggered, this, [this, id] { Execute(id); });
                // The state is copied afresh each time the menu opens, so any check mark a click
                // toggled on the mirror itself is replaced by the shared one.
                connect(menu, &QMenu::aboutToShow, mirror, [this, mirror, id] {
                    QAction* shared = Action(id);
                    mirror->setEnabled(shared->isEnabled());
                    // Must come before setChecked, which Qt ignores on an action that is not
                    // checkable.
                    mirror->setCheckable(shared->isCheckable());
                    mirror->setChecked(shared->isChecked());
                });
                SetPrompt(mirror, id, it.text);
            } else {
                // The first text met for an id is the one later entries are compared with; emplace
                // leaves it unchanged when the same text comes again.
                firstText.emplace(it.id, it.text);
                QAction* a = AddCommand(it.id, it.text);
                SetPrompt(a, it.id, it.text);
                menu->addAction(a);
            }
        }
    };
    auto build = [&](const std::vector<MenuItem>& table, std::vector<QMenu*>& out) {
        for (const MenuItem& top : table) {
            QMenu* m = CreateMenu(top.text);
            fill(m, top.items);
            out.push_back(m);
        }
    };
    // Menu 128 goes first, so its texts become those of the shared commands and the mirrors land
    // in menu 129. Swapping the two calls would move the mirrors.
    build(Menu128(), m_menu128);
    build(Menu129(), m_menu129);
    // Submenus refresh the command states too when they open.
    for (auto* list : {&m_menu128, &m_menu129})
        for (QMenu* top : *list)
            for (QMenu* sub : top->findChildren<QMenu*>())
                connect(sub, &QMenu::aboutToShow, this, [this] { RefreshCommands(); });
    // Toolbar buttons without a menu entry still get their prompts.
    SetPrompt(Action(FilePrint), FilePrint, "");
    // Handed over once both lists are filled; each holds top-level menus only, in table order.
    SetMenuSets(m_menu128, m_menu129);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    MainWindow::showEvent(event);
    // Later shows, such as after minimising, skip this block and keep the state the user chose.
    if (m_bFirstShow) {
        m_bFirstShow = false;
        // Adds the maximised flag and keeps the other state flags.
        setWindowState(windowState() | Qt::WindowMaximized);
        // The splash was made before the frame was shown; bring it above the frame once the frame
        // has its place, so that it is seen whenever it takes the user's input.
        if (CSplashScreen* s = CSplashScreen::Current()) s->RaiseOverParent();
        // A zero timer fires once control is back in the event loop, which raises the splash again
        // after the events already waiting. The splash is looked up anew because it may have gone
        // by then, and the timer is dropped if the frame is destroyed first.
        QTimer::singleShot(0, this, [] {
            if (CSplashScreen* s = CSplashScreen::Current()) s->RaiseOverParent();
        });
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The base class decides first whether the window may close. If it refuses the event, the
    // auxiliary windows and the splash stay as they are.
    MainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    // The auxiliary windows are top-level windows of their own: they end with the program.
    CAuxWindow::CloseAll();
    if (CSplashScreen* s = CSplashScreen::Current()) s->HideSplashScreen();
}
