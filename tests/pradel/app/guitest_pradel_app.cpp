// The modeller's shell under Xvfb (its model windows hold the OpenGL structure view): start-up,
// splash, menus and their command states, the model window's layout and hotkeys, the structure
// tree's click rule, the recent files, a damaged model file, the auxiliary windows' one-window
// rules, and a screenshot of the main window with a model window open.
#include "PradelShell.h"
#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/DocTemplate.h"
#include "platform/qt/GlViewBase.h"
#include "platform/qt/Settings.h"
#include "pradel/app/ChildFrm.h"
#include "pradel/app/MainFrm.h"
#include "pradel/app/ModelDocument.h"
#include "pradel/app/PradelApp.h"
#include "pradel/app/Splash.h"
#include "pradel/doc/AdsFile.h"
#include "pradel/views/DummyTree.h"
#include "pradel/views/ELEViewDlg.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ExtrViewDlg.h"
#include "pradel/views/ModeTree.h"
#include "pradel/views/PostForm.h"
#include "tests/platform/GuiTestGuard.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace {

std::vector<std::string> MenuTitles(QMainWindow* w)
{
    std::vector<std::string> out;
    for (QAction* a : w->menuBar()->actions()) out.push_back(Utf8(a->text()));
    return out;
}

// Writes a valid model file: an empty model with one plan point.
void WriteModel(const std::string& path, float x = 0)
{
    CPradelDoc doc;
    doc.m_planPoints.push_back(PlanPoint{1, x, 0, 0, {}});
    std::ofstream out(path, std::ios::binary);
    ASSERT_TRUE(WriteAds(out, doc, ViewBlock{}).ok);
}

} // namespace

TEST_F(PradelShell, StartsWithTheMainFrameAloneWhateverTheCommandLine)
{
    const std::string file = Path("given.ads");
    WriteModel(file);
    CMainFrame* main = Start({QStringLiteral("-Embedding"), QString::fromStdString(file), QStringLiteral("/p")});
    EXPECT_TRUE(main->Documents().empty());
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(Utf8(main->windowTitle()), "Drova");
    EXPECT_EQ(Utf8(QApplication::applicationName()), "Pradel");
    EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(MenuTitles(main), (std::vector<std::string>{"&File", "&View", "&Help"}));
    // The status bar's panes: "Tonf" and "Cm", both shown.
    EXPECT_EQ(main->StatusPaneText(2), "Tonf");
    EXPECT_EQ(main->StatusPaneText(3), "Cm");
    EXPECT_TRUE(main->IsStatusPaneVisible(2));
    EXPECT_TRUE(main->IsStatusPaneVisible(3));
    // Toolbar 128: sixteen buttons in four groups plus About, each with a drawn picture.
    std::vector<int> ids;
    for (QAction* a : main->ToolBar()->actions())
        if (!a->isSeparator()) {
            ids.push_back(a->data().toInt());
            EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();
        }
    EXPECT_EQ(ids, (std::vector<int>{57600, 57601, 57603, 57635, 57634, 57637, 57607, 57664, 32776, 32789, 32772, 32774,
                                     32773, 32778, 32779, 32803}));
    EXPECT_EQ(Utf8(main->Action(32772)->toolTip()), "회전");
    EXPECT_EQ(Utf8(main->Action(32772)->statusTip()), "회전");
    EXPECT_EQ(Utf8(main->Action(32803)->toolTip()), "단위블럭 보기");
    EXPECT_EQ(main->Action(cmd::EditUndo)->shortcuts().size(), 2);
    EXPECT_EQ(main->Action(cmd::NextPane)->shortcut(), QKeySequence(Qt::Key_F6));
}

TEST_F(PradelShell, SplashTakesTheFirstPressAndNothingBelowSeesIt)
{
    CMainFrame* main = Start({});
    CSplashScreen* splash = CSplashScreen::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(458, 368));
    EXPECT_TRUE(splash->isVisible());

    // A click on the toolbar's New button only closes the splash: no model window opens.
    auto* newButton = qobject_cast<QToolButton*>(main->ToolBar()->widgetForAction(main->Action(cmd::FileNew)));
    ASSERT_NE(newButton, nullptr);
    QTest::mouseClick(newButton, Qt::LeftButton);
    EXPECT_EQ(CSplashScreen::Current(), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(main->Documents().empty());
    // The next click does what it says.
    QTest::mouseClick(newButton, Qt::LeftButton);
    EXPECT_EQ(main->Documents().size(), 1u);

    // A key press is taken the same way: F6 (next pane) with a splash up leaves the active view.
    // The model window's panes must be shown before F6 can step through them.
    auto* frame = ActiveFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    auto* tree = frame->m_Framework.GetWnd(CChildFrame::TreeTab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree && tree->isVisible() && frame->GetActiveView(); }));
    QWidget* active = frame->GetActiveView();
    CSplashScreen::ShowSplashScreen(main);
    ASSERT_NE(CSplashScreen::Current(), nullptr);
    QTest::keyClick(main, Qt::Key_F6);
    EXPECT_EQ(CSplashScreen::Current(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(frame->GetActiveView(), active);
    QTest::keyClick(main, Qt::Key_F6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetActiveView() != active; }));
}

TEST_F(PradelShell, FileNewOpensAModelWindowWithTheLayoutAndTheStructureViewActive)
{
    CMainFrame* main = Start();
    CChildFrame* f = NewModel();
    ASSERT_NE(f, nullptr);
    auto* doc = dynamic_cast<CModelDocument*>(f->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "View1");
    EXPECT_EQ(Utf8(main->windowTitle()), "Drova - [View1]");
    EXPECT_EQ(MenuTitles(main), (std::vector<std::string>{"파일(&F)", "편집(&E)", "모델링(&M)", "뷰(&V)", "해석(&A)",
                                                          "후처리(&P)", "윈도우(&W)", "도움말(&H)"}));
    EXPECT_TRUE(f->SubWindow()->isMaximized());

    TVisualFramework& fw = f->m_Framework;
    EXPECT_EQ(fw.GetCount(), 7);
    EXPECT_EQ(fw.GetElement(1)->GetTitle(), "Torvan");
    auto* est = dynamic_cast<CEstView*>(fw.GetWnd(CChildFrame::StructureView));
    ASSERT_NE(est, nullptr);
    // The structure view is the document's first view, the active view, and draws the model.
    EXPECT_EQ(doc->FirstView(), static_cast<View*>(est));
    EXPECT_EQ(f->GetActiveView(), est);
    EXPECT_EQ(est->GetModel(), &doc->Model());
    EXPECT_EQ(GetActiveModelDoc(), &doc->Model());
    QTRY_VERIFY(est->IsGlReady());
    EXPECT_EQ(est->width(), 850);

    TPradel* tabs = Tabs(f);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetTabCount(), 2);
    EXPECT_EQ(tabs->GetTabLabel(0), "구조물 정보");
    EXPECT_EQ(tabs->GetTabLabel(1), "후처리");
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_EQ(tabs->GetTabPosition(), 1); // tabs at the bottom
    EXPECT_NE(dynamic_cast<CDummyTree*>(fw.GetWnd(CChildFrame::TreeTab)), nullptr);
    auto* form = dynamic_cast<CPostForm*>(fw.GetWnd(CChildFrame::PostForm));
    ASSERT_NE(form, nullptr);
    EXPECT_NE(dynamic_cast<CModeTree*>(fw.GetWnd(CChildFrame::ModeTree)), nullptr);
    // The post-processing panel is 250 pixels high once its tab shows.
    ASSERT_TRUE(tabs->SetActiveTab(1, false));
    QTRY_COMPARE(form->height(), 250);
}

TEST_F(PradelShell, AltDigitsActivateTheLayoutElementsFromAnyFocus)
{
    Start();
    CChildFrame* f = NewModel();
    ASSERT_NE(f, nullptr);
    TVisualFramework& fw = f->m_Framework;
    TPradel* tabs = Tabs(f);

    AltKey(f, Qt::Key_3);
    EXPECT_EQ(tabs->GetActiveTab(), 1);
    EXPECT_EQ(f->GetActiveView(), fw.GetWnd(CChildFrame::PostForm));
    AltKey(f, Qt::Key_4);
    EXPECT_EQ(f->GetActiveView(), fw.GetWnd(CChildFrame::ModeTree));
    // From a child control of the tree's tab the key still reaches the layout.
    AltKey(f, Qt::Key_2);
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_EQ(f->GetActiveView(), fw.GetWnd(CChildFrame::TreeTab));
    AltKey(f, Qt::Key_1);
    EXPECT_EQ(f->GetActiveView(), fw.GetWnd(CChildFrame::StructureView));
    EXPECT_EQ(tabs->GetActiveTab(), 0);
}

TEST_F(PradelShell, ModelMenuCommandsWithoutAHandlerAreDisabled)
{
    CMainFrame* main = Start();
    ASSERT_NE(NewModel(), nullptr);
    main->RefreshCommands();
    for (int id : {57643, 57635, 57634, 57637, 57607, 32775, 32782, 32784, 32819})
        EXPECT_FALSE(main->Action(id)->isEnabled()) << id;
    // The structure view's, the child frame's and the framework's commands are on.
    for (int id : {32772, 32802, 57600, 57601, 57602, 57603, 57604, 57664, 57665})
        EXPECT_TRUE(main->Action(id)->isEnabled()) << id;
    // Every menu entry of menu 129 carries its text.
    EXPECT_EQ(Utf8(main->Action(32802)->text()), "구조물 뷰 보조창(&X)...");
    EXPECT_EQ(Utf8(main->Action(32830)->text()), "고유치해석(&E)...");
    EXPECT_EQ(Utf8(main->Action(cmd::FileSave)->text()), "&Save\tCtrl+S");
}

TEST_F(PradelShell, AboutBoxShowsTheVersion)
{
    CMainFrame* main = Start();
    std::string title, text;
    SetModalHook([&](QDialog& d) {
        title = Utf8(d.windowTitle());
        if (auto* l = d.findChild<QLabel*>(QStringLiteral("version"))) text = Utf8(l->text());
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(main->Execute(cmd::AppAbout));
    EXPECT_EQ(title, "About Pradel");
    EXPECT_EQ(text, "Pradel Version 1.0");
}

TEST_F(PradelShell, TreeClickSetsTheDisplayOfItsOwnModelsStructureView)
{
    Start();
    CChildFrame* first = NewModel();
    ASSERT_NE(first, nullptr);
    auto* tree = dynamic_cast<CDummyTree*>(first->m_Framework.GetWnd(CChildFrame::TreeTab));
    auto* est = dynamic_cast<CEstView*>(first->m_Framework.GetWnd(CChildFrame::StructureView));
    ASSERT_TRUE(tree && est);
    EXPECT_EQ(tree->GetItemLabel(tree->Root()), "DEFINITION");
    tree->AddMaterialItem("C240");
    tree->AddSubstructureItem(tree::WallSubstructureLabel(2, 1));
    tree->AddSubstructureItem(tree::SlabSubstructureLabel(5));
    tree->AddSuperElementItem(tree::WallSuperElementLabel(3));
    QApplication::processEvents();

    // A second model window becomes the active one; the first one's tree still acts on its own view.
    CChildFrame* second = NewModel();
    ASSERT_NE(second, nullptr);
    auto* otherEst = dynamic_cast<CEstView*>(second->m_Framework.GetWnd(CChildFrame::StructureView));
    auto click = [&](QTreeWidgetItem* item) {
        QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    // The tree's own window must show for clicks to land: bring the first model window back up but
    // leave the frame's active document alone by clicking directly.
    first->SubWindow()->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree));
    click(tree->Substructures()->child(0));
    EXPECT_EQ(est->m_nDisplayKind, 300);
    EXPECT_EQ(est->m_nSelectedItem, 2);
    click(tree->Substructures()->child(1));
    EXPECT_EQ(est->m_nSelectedItem, 0);
    click(tree->SuperElements()->child(0));
    EXPECT_EQ(est->m_nDisplayKind, 301);
    EXPECT_EQ(est->m_nSelectedItem, 3);
    click(tree->Materials()->child(0));
    EXPECT_EQ(est->m_nDisplayKind, 302);
    EXPECT_EQ(est->m_nSelectedItem, 3);
    click(tree->Sections());
    click(tree->Root());
    EXPECT_EQ(est->m_nDisplayKind, 302);
    EXPECT_EQ(otherEst->m_nDisplayKind, 0);
    EXPECT_EQ(otherEst->m_nSelectedItem, 0);
    click(tree->Materials()->child(0));
    EXPECT_EQ(tree->HitItem(), tree->Materials()->child(0));

    tree->ClearItems();
    EXPECT_EQ(tree->Materials()->childCount(), 0);
    EXPECT_EQ(tree->Substructures()->childCount(), 0);
    EXPECT_EQ(tree->SuperElements()->childCount(), 0);
    EXPECT_EQ(tree->HitItem(), nullptr);
}

TEST_F(PradelShell, RecentFileListKeepsTheLastFourFilesOpened)
{
    CMainFrame* main = Start();
    std::vector<std::string> files;
    for (int i = 1; i <= 5; ++i) {
        files.push_back(Path(("m" + std::to_string(i) + ".ads").c_str()));
        WriteModel(files.back(), float(i));
        dialogs.openAnswers.push_back(files.back());
        ASSERT_TRUE(main->Execute(cmd::FileOpen));
    }
    EXPECT_EQ(main->Documents().size(), 5u);
    const auto& recent = main->RecentFiles().Entries();
    ASSERT_EQ(recent.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(recent[i], Utf8(QFileInfo(QString::fromStdString(files[4 - i])).canonicalFilePath()));
    // The model read back is the one written.
    auto* doc = dynamic_cast<CModelDocument*>(main->ActiveDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Model().m_planPoints.size(), 1u);
    EXPECT_EQ(doc->Model().m_planPoints[0].x, 5.0f);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PradelShell, DamagedModelFileIsRefusedWithTheFormatMessage)
{
    CMainFrame* main = Start();
    const std::string bad = Path("bad.ads");
    {
        std::ofstream out(bad, std::ios::binary);
        out << "this is not a model";
    }
    dialogs.openAnswers.push_back(bad);
    main->Execute(cmd::FileOpen);
    EXPECT_TRUE(messages.Contains("Unexpected file format."));
    EXPECT_TRUE(main->Documents().empty());
    EXPECT_TRUE(main->RecentFiles().Entries().empty());
}

TEST_F(PradelShell, SavedModelChangesReachTheFileAndTheModifiedFlag)
{
    CMainFrame* main = Start();
    CChildFrame* f = NewModel();
    ASSERT_NE(f, nullptr);
    auto* doc = dynamic_cast<CModelDocument*>(f->GetDocument());
    doc->Model().m_planPoints.push_back(PlanPoint{1, 12.5f, 3.0f, 0, {}});
    doc->Model().MarkModified();
    EXPECT_TRUE(doc->IsModified());
    // The structure view's part of the file travels with it.
    auto* est = dynamic_cast<CEstView*>(f->m_Framework.GetWnd(CChildFrame::StructureView));
    est->m_rotX = -30.0;
    est->m_gridX = {0.0f, 500.0f};
    est->m_gridY = {0.0f, 400.0f};
    const std::string file = Path("saved.ads");
    dialogs.saveAnswers.push_back(file);
    ASSERT_TRUE(main->Execute(cmd::FileSaveAs));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->Model().IsModified());

    CPradelDoc back;
    ViewBlock block;
    ASSERT_TRUE(LoadAdsFile(file, back, block).ok);
    ASSERT_EQ(back.m_planPoints.size(), 1u);
    EXPECT_EQ(back.m_planPoints[0].x, 12.5f);
    EXPECT_EQ(block.m_rotX, -30.0);

    // Opened again in a new window, the view gets its block back.
    ASSERT_TRUE(main->GetDocTemplate()->CloseDocument(doc));
    ASSERT_NE(main->OpenDocumentFile(file), nullptr);
    auto* again = dynamic_cast<CEstView*>(ActiveFrame()->m_Framework.GetWnd(CChildFrame::StructureView));
    EXPECT_EQ(again->m_rotX, -30.0);
    EXPECT_EQ(again->m_gridX, (std::vector<float>{0.0f, 500.0f}));
}

TEST_F(PradelShell, OneExtrudedViewAndOneWallEditorInTheProgram)
{
    CMainFrame* main = Start();
    CChildFrame* first = NewModel();
    ASSERT_NE(first, nullptr);

    // 32802 twice gives one window; the second time only focuses it.
    ASSERT_TRUE(main->Execute(kCmdExtrudedView));
    QPointer<CExtrViewDlg> view = first->ExtrudedView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Utf8(view->windowTitle()), "Extruded View DialogBox");
    main->Execute(kCmdExtrudedView);
    EXPECT_EQ(first->ExtrudedView(), view);
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CExtrViewDlg*>(w) && w->isVisible()) ++windows;
    EXPECT_EQ(windows, 1);

    // A second model window's 32802 changes nothing while the first one's view is open.
    CChildFrame* second = NewModel();
    ASSERT_NE(second, nullptr);
    main->Execute(kCmdExtrudedView);
    EXPECT_EQ(second->ExtrudedView(), nullptr);
    // After the window is closed, 32802 opens a new one.
    view->close();
    EXPECT_EQ(first->ExtrudedView(), nullptr);
    main->Execute(kCmdExtrudedView);
    ASSERT_NE(second->ExtrudedView(), nullptr);
    EXPECT_NE(second->ExtrudedView(), view.data());

    // The wall editor: the opening frame gets it, another frame gets none while it is open.
    CELEViewDlg* editor = first->OpenWallEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Utf8(editor->windowTitle()), "SuperElement View Dialog");
    EXPECT_EQ(first->OpenWallEditor(), editor);
    EXPECT_EQ(second->OpenWallEditor(), nullptr);

    // Closing the first model window leaves its editor open and safe to close afterwards.
    QPointer<CELEViewDlg> guardedEditor = editor;
    QPointer<CChildFrame> guardedFirst = first;
    first->SubWindow()->close();
    QTRY_VERIFY(!guardedFirst);
    ASSERT_TRUE(guardedEditor);
    EXPECT_EQ(guardedEditor->Opener(), nullptr);
    EXPECT_TRUE(guardedEditor->isVisible());
    guardedEditor->close();
    QTRY_VERIFY(!guardedEditor);
    EXPECT_NE(second->OpenWallEditor(), nullptr);

    // Closing the main frame closes the auxiliary windows too.
    QPointer<CExtrViewDlg> lastView = second->ExtrudedView();
    QPointer<CELEViewDlg> lastEditor = second->WallEditor();
    ASSERT_TRUE(lastView && lastEditor);
    main->close();
    EXPECT_FALSE(CExtrViewDlg::IsAnyOpen());
    EXPECT_FALSE(CELEViewDlg::IsAnyOpen());
    QTRY_VERIFY(!lastView && !lastEditor);
}

TEST_F(PradelShell, AuxiliaryWindowsAreFreedWhenTheProgramEnds)
{
    Start();
    CChildFrame* f = NewModel();
    ASSERT_NE(f, nullptr);
    f->ShowExtrudedViewWindow();
    QPointer<CExtrViewDlg> view = f->ExtrudedView();
    QPointer<CELEViewDlg> editor = f->OpenWallEditor();
    ASSERT_TRUE(view && editor);
    // The program's end runs after its event loop: nothing is left for a loop to delete.
    app->ExitInstance();
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(editor.isNull());
}

TEST_F(PradelShell, ScreenshotOfTheMainWindowWithAModelWindow)
{
    CMainFrame* main = Start();
    CChildFrame* f = NewModel();
    ASSERT_NE(f, nullptr);
    auto* tree = dynamic_cast<CDummyTree*>(f->m_Framework.GetWnd(CChildFrame::TreeTab));
    tree->AddMaterialItem("C240");
    tree->AddSubstructureItem(tree::WallSubstructureLabel(1, 1));
    tree->AddSuperElementItem(tree::WallSuperElementLabel(1));
    auto* est = dynamic_cast<CEstView*>(f->m_Framework.GetWnd(CChildFrame::StructureView));
    QTRY_VERIFY(est->IsGlReady());
    QTest::qWait(200);
    const QImage shot = main->screen()->grabWindow(main->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    // The structure view's black background fills the middle of its pane, and the tree on the right
    // is light.
    const QPoint viewCentre = est->mapTo(main, est->rect().center());
    const QPoint treeCentre = tree->mapTo(main, tree->rect().center());
    auto dark = [](QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; };
    EXPECT_TRUE(dark(shot.pixelColor(viewCentre))) << viewCentre.x() << "," << viewCentre.y();
    EXPECT_GT(shot.pixelColor(treeCentre).lightness(), 150);
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("pradel_main_window.png"));
    ASSERT_TRUE(shot.save(file));
    std::printf("screenshot: %s\n", qPrintable(file));
}

SUITE_GL_GUI_TEST_MAIN()
