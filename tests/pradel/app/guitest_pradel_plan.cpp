// Drawing a plan in the modeller with the mouse, through its menus, toolbar, dialogs and structure
// view under Xvfb: a relative grid, a closed rectangle of four lines, its mirror copy, saving, and
// the same plan after opening the file again; the super-element tool handing a picked wall to the
// model window's wall-opening editor.
#include "PradelShell.h"
#include "pradel/dialogs/MirrorPlanDlg.h"
#include "pradel/views/ELEViewDlg.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstView.h"
#include "tests/platform/GuiTestGuard.h"
#include "tests/pradel/views/GlViewFixture.h"
#include "tests/pradel/views/ModelFixture.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using fixture::ClickAt;
using fixture::Move;
using fixture::WidgetPixel;

// Clicks the main toolbar's button of a command.
void ClickToolbar(CMainFrame* main, int id)
{
    QWidget* button = main->ToolBar()->widgetForAction(main->Action(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

CEstView* StructureView(CChildFrame* f)
{
    return dynamic_cast<CEstView*>(f->m_Framework.GetWnd(CChildFrame::StructureView));
}

struct PlanLineShape {
    int id;
    Point3f start, end;
    int sourceLine, drawn, signX, signY;
    bool operator==(const PlanLineShape&) const = default;
};

std::vector<PlanLineShape> Shapes(const CPradelDoc& doc)
{
    std::vector<PlanLineShape> out;
    for (const PlanLine& l : doc.m_planLines)
        out.push_back({l.id,
                       {l.start.x, l.start.y, l.start.z},
                       {l.end.x, l.end.y, l.end.z},
                       l.sourceLine,
                       l.drawn,
                       l.signX,
                       l.signY});
    return out;
}

TEST_F(PradelShell, PlanByMouseSavedAndOpenedAgain)
{
    CMainFrame* main = Start();
    CChildFrame* f = NewModel();
    ASSERT_NE(f, nullptr);
    CEstView* view = StructureView(f);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsGlReady(); }, 5000));

    // The grid: x spacings 300 and 300, y spacing 200, typed into the dialog and confirmed with OK.
    platform::SetModalHook([](QDialog& d) {
        d.show();
        auto* x = d.findChild<QLineEdit*>("xGrid");
        auto* y = d.findChild<QLineEdit*>("yGrid");
        if (!x || !y) return int(QDialog::Rejected);
        QTest::keyClicks(x, "300, 300");
        QTest::keyClicks(y, "200");
        QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton);
        return d.result();
    });
    main->Action(estcmd::GridLines)->trigger();
    platform::SetModalHook({});
    ASSERT_EQ(view->m_gridX, (std::vector<float>{-300, 0, 300}));
    ASSERT_EQ(view->m_gridY, (std::vector<float>{-100, 100}));

    // A closed rectangle of four lines from the toolbar's line tool, ended with the right button.
    ClickToolbar(main, estcmd::DrawLine);
    ASSERT_EQ(view->m_nToolMode, esttool::DrawLines);
    const Point2f corners[] = {{-300, -100}, {0, -100}, {0, 100}, {-300, 100}, {-300, -100}};
    for (Point2f c : corners) ClickAt(view, WidgetPixel(*view, c.x, c.y) + QPoint(2, -1));
    ClickAt(view, WidgetPixel(*view, -300, -100), Qt::RightButton);
    ASSERT_EQ(view->GetModel()->m_planLines.size(), 4u);
    EXPECT_EQ(view->GetModel()->m_planPoints.size(), 4u);

    // Everything selected by a rectangle drag, then mirrored about the clicked node's x = 0.
    ClickToolbar(main, estcmd::SelectRect);
    const QPoint from = WidgetPixel(*view, -320, -120), to = WidgetPixel(*view, 10, 120);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    Move(view, to, Qt::LeftButton);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(view->GetModel()->m_selLines, (std::vector<int>{1, 2, 3, 4}));
    main->Action(estcmd::MirrorCopy)->trigger();
    CMirrorPlanDlg* dlg = view->MirrorDialog();
    ASSERT_NE(dlg, nullptr);
    ClickAt(view, WidgetPixel(*view, 0, 100));
    QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->MirrorDialog(), nullptr);
    // The line on the mirror axis itself is not copied: three copies.
    const std::vector<PlanLineShape> plan = Shapes(*view->GetModel());
    ASSERT_EQ(plan.size(), 7u);
    EXPECT_EQ(plan[4], (PlanLineShape{5, {300, -100, 0}, {0, -100, 0}, -1, 0, -1, 1}));
    EXPECT_EQ(plan[6], (PlanLineShape{7, {300, 100, 0}, {300, -100, 0}, -4, 0, -1, 1}));

    // Save, close, open again: the same plan and grid.
    const std::string file = Path("plan.ads");
    dialogs.saveAnswers.push_back(file);
    ASSERT_TRUE(main->Execute(platform::cmd::FileSaveAs));
    ASSERT_TRUE(main->Execute(platform::cmd::FileClose));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ActiveFrame(), nullptr);
    dialogs.openAnswers.push_back(file);
    ASSERT_TRUE(main->Execute(platform::cmd::FileOpen));
    CChildFrame* reopened = ActiveFrame();
    ASSERT_NE(reopened, nullptr);
    CEstView* again = StructureView(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Shapes(*again->GetModel()), plan);
    EXPECT_EQ(again->m_gridX, (std::vector<float>{-300, 0, 300}));
    EXPECT_EQ(again->m_gridY, (std::vector<float>{-100, 100}));
    EXPECT_FALSE(again->GetModel()->IsModified());
    EXPECT_TRUE(messages.All().empty()) << messages.Texts().front();
}

TEST_F(PradelShell, SuperElementToolHandsThePickedWallToTheEditor)
{
    Start();
    CChildFrame* f = NewModel();
    ASSERT_NE(f, nullptr);
    CEstView* view = StructureView(f);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsGlReady(); }, 5000));
    CPradelDoc& doc = *view->GetModel();
    fixture::AddLine(doc, {0, 0}, {400, 0});
    fixture::Raise(doc, {300}, false);
    OpeningRecord o;
    doc.m_unitPlanesIdx[0].openings = {o};
    view->m_nOpeningCount = 1;
    ASSERT_TRUE(view->Execute(estcmd::ViewXZ));
    ASSERT_TRUE(view->Execute(estcmd::SuperElement));

    ClickAt(view, WidgetPixel(*view, 200, 0, 150));
    CELEViewDlg* editor = f->WallEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->WallRecord().has_value());
    EXPECT_EQ(editor->WallRecord()->id, doc.m_unitPlanesIdx[0].id);
    EXPECT_EQ(editor->WallRecord()->centre, (Point3f{200, 0, 150}));
    EXPECT_EQ(view->m_nOpeningCount, 0);
    EXPECT_EQ(view->m_bShowArrow, 1);
    // While the editor is open the tool neither picks nor hands over another wall.
    view->m_nPickedName = 0;
    Move(view, WidgetPixel(*view, 200, 0, 150));
    EXPECT_EQ(view->m_nPickedName, 0);
    editor->close();
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
