// The structure view's mouse tools through real mouse events under Xvfb: the line tool's chain,
// rectangle selection with its drag overlay, selection-mode picking, and the modeless mirror dialog
// (its round trip, a bad number, and two views with dialogs of their own).
#include "GlViewFixture.h"
#include "ModelFixture.h"
#include "platform/Messages.h"
#include "platform/qt/GlViewBase.h"
#include "pradel/dialogs/MirrorPlanDlg.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstPlanCommands.h"
#include "tests/platform/GuiTestGuard.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using fixture::ClickAt;
using fixture::Move;
using fixture::ShowView;
using fixture::WidgetPixel;

Point3f At(const PlanPoint& p) { return {p.x, p.y, p.z}; }

// A relative grid of three lines each way at -100, 0 and 100.
void SmallGrid(CEstView& view)
{
    view.m_nGridMode = 1;
    view.m_gridX = {-100, 0, 100};
    view.m_gridY = {-100, 0, 100};
    ASSERT_TRUE(view.UpdateProjection());
}

class EstTools : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessages(&messages); }
    void TearDown() override { platform::SetMessages(nullptr); }
    platform::ScriptedMessages messages;
};

TEST_F(EstTools, ClicksOnGridNodesChainLinesAndTheRightButtonEndsTheChain)
{
    CPradelDoc doc;
    auto view = ShowView(&doc, 400, 400);
    SmallGrid(*view);
    ASSERT_TRUE(view->Execute(estcmd::DrawLine));
    // Clicks a few pixels off the nodes snap onto them.
    ClickAt(view.get(), WidgetPixel(*view, -100, -100) + QPoint(3, -2));
    EXPECT_EQ(view->m_bRubberBand, 1);
    ClickAt(view.get(), WidgetPixel(*view, 100, -100) + QPoint(-4, 1));
    ClickAt(view.get(), WidgetPixel(*view, 100, 100));
    ClickAt(view.get(), WidgetPixel(*view, 0, 100), Qt::RightButton);
    EXPECT_EQ(view->m_bRubberBand, 0);
    EXPECT_EQ(view->m_nLineStage, kLineStageFirstPoint);
    ASSERT_EQ(doc.m_planLines.size(), 2u);
    EXPECT_EQ(At(doc.m_planLines[0].start), (Point3f{-100, -100, 0}));
    EXPECT_EQ(At(doc.m_planLines[0].end), (Point3f{100, -100, 0}));
    EXPECT_EQ(At(doc.m_planLines[1].end), (Point3f{100, 100, 0}));
    EXPECT_EQ(doc.m_planLines[1].start.id, doc.m_planLines[0].end.id);
    // After the right button a click starts a new chain and draws nothing.
    ClickAt(view.get(), WidgetPixel(*view, 0, 0));
    EXPECT_EQ(doc.m_planLines.size(), 2u);
    EXPECT_EQ(view->m_bRubberBand, 1);
}

TEST_F(EstTools, RectangleDragSelectsWithTheOverlayShownOnlyDuringTheDrag)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {-100, -100}, {100, -100});
    fixture::AddLine(doc, {100, -100}, {100, 100});
    auto view = ShowView(&doc, 400, 400);
    SmallGrid(*view);
    ASSERT_TRUE(view->Execute(estcmd::SelectRect));
    QWidget* overlay = view->DragOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());

    // From below right of (100, -100) to above left of (-100, -100): line 1 and its two points.
    const QPoint from = WidgetPixel(*view, 105, -105), to = WidgetPixel(*view, -105, -90);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_TRUE(overlay->isVisible());
    Move(view.get(), to, Qt::LeftButton);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), view->rect());
    // The rectangle is drawn in orange over the picture, along its top edge.
    const QImage shot = view->grab().toImage();
    int orange = 0;
    for (int x = to.x() + 2; x < from.x() - 2; ++x) {
        const QRgb c = shot.pixel(x, to.y());
        if (qRed(c) > 200 && qGreen(c) > 90 && qGreen(c) < 160 && qBlue(c) < 60) ++orange;
    }
    EXPECT_GT(orange, (from.x() - to.x()) / 2);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(doc.m_selLines, std::vector<int>{1});
    EXPECT_EQ(doc.m_selPoints.size(), 2u);
}

TEST_F(EstTools, PickingTakesTheNearestWallOfEqualDepthsTheLaterAndReversedTheFarthest)
{
    // Walls 1 and 2 on the same line y = 0, wall 3 behind them at y = 200 (seen in the X-Z plane).
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {400, 0});
    fixture::AddLine(doc, {0, 0}, {400, 0});
    fixture::AddLine(doc, {0, 200}, {400, 200});
    fixture::Raise(doc, {300}, false);
    ASSERT_EQ(doc.m_unitPlanesIdx.size(), 3u);
    auto view = ShowView(&doc, 400, 400);
    ASSERT_TRUE(view->Execute(estcmd::ViewXZ));
    ASSERT_TRUE(view->Execute(estcmd::SuperElement));
    const QPoint centre = WidgetPixel(*view, 200, 0, 150);
    auto sourceOfPick = [&] {
        for (const UnitPlane& u : doc.m_unitPlanesIdx)
            if (u.id == view->m_nPickedName) return u.sourceLine;
        return 0;
    };
    Move(view.get(), centre);
    EXPECT_EQ(sourceOfPick(), 2);
    ASSERT_TRUE(view->Execute(estcmd::ReversePick));
    Move(view.get(), centre + QPoint(1, 0));
    EXPECT_EQ(sourceOfPick(), 3);
    // Beside the walls nothing is hit.
    Move(view.get(), WidgetPixel(*view, 200, 0, 600));
    EXPECT_EQ(view->m_nPickedName, 0);

    // Far more hits than the first selection buffer holds: the pick is made again with a larger one.
    CPradelDoc many;
    for (int k = 0; k < 200; ++k) fixture::AddLine(many, {0, static_cast<float>(k)}, {400, static_cast<float>(k)});
    fixture::Raise(many, {300}, false);
    view->SetModel(&many);
    view->m_bReversePick = 0;
    view->m_nPickedName = 0;
    view->PickObject({centre.x(), centre.y()});
    EXPECT_EQ(view->m_nPickedName, many.m_unitPlanesIdx.front().id) << "the wall at y = 0 is the nearest";
    view->SetModel(&doc);
}

TEST_F(EstTools, MirrorDialogRoundTrip)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {-100, -100}, {0, -100});
    fixture::AddLine(doc, {0, -100}, {0, 100});
    auto view = ShowView(&doc, 400, 400);
    SmallGrid(*view);
    doc.m_selLines = {1, 2};
    ASSERT_TRUE(view->Execute(estcmd::MirrorCopy));
    CMirrorPlanDlg* dlg = view->MirrorDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(view->m_pMirrorDlg, dlg);
    EXPECT_EQ(view->m_nToolMode, esttool::Mirror);
    EXPECT_EQ(dlg->MirrorAxis(), 1);
    // The command again focuses the same dialog.
    ASSERT_TRUE(view->Execute(estcmd::MirrorCopy));
    EXPECT_EQ(view->MirrorDialog(), dlg);

    // The cursor's node shows in the dialog; a click takes the node as the mirror coordinate.
    Move(view.get(), WidgetPixel(*view, 100, -100) + QPoint(2, 2));
    EXPECT_EQ(dlg->findChild<QLabel*>("cursorX")->text(), "100");
    EXPECT_EQ(dlg->findChild<QLabel*>("cursorY")->text(), "-100");
    ClickAt(view.get(), WidgetPixel(*view, 100, 0));
    EXPECT_EQ(view->m_bMirrorPicked, 1);
    EXPECT_EQ(dlg->findChild<QLineEdit*>("x")->text(), "100");

    // A bad number: its message, the dialog stays, nothing is copied.
    auto* offset = dlg->findChild<QLineEdit*>("offset");
    offset->clear();
    QTest::keyClicks(offset, "4O");
    QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Please enter a number."});
    EXPECT_EQ(view->MirrorDialog(), dlg);
    EXPECT_EQ(doc.m_planLines.size(), 2u);

    // Clicking an axis button drops the picked node; 확인 then mirrors about x = 100 + 40 / 2.
    QTest::mouseClick(dlg->findChild<QRadioButton*>("yAxis"), Qt::LeftButton);
    EXPECT_EQ(view->m_bMirrorPicked, 0);
    offset->clear();
    QTest::keyClicks(offset, "40");
    QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_EQ(view->MirrorDialog(), nullptr);
    EXPECT_EQ(view->m_pMirrorDlg, nullptr);
    ASSERT_EQ(doc.m_planLines.size(), 4u);
    EXPECT_EQ(At(doc.m_planLines[2].start), (Point3f{340, -100, 0}));
    EXPECT_EQ(At(doc.m_planLines[3].end), (Point3f{240, 100, 0}));
    EXPECT_TRUE(doc.m_selLines.empty());
    EXPECT_TRUE(doc.IsModified());

    // 취소 empties the selections and copies nothing.
    doc.m_selLines = {1};
    doc.m_selPoints = {1};
    ASSERT_TRUE(view->Execute(estcmd::MirrorCopy));
    QTest::mouseClick(view->MirrorDialog()->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    EXPECT_EQ(view->m_pMirrorDlg, nullptr);
    EXPECT_TRUE(doc.m_selLines.empty() && doc.m_selPoints.empty());
    EXPECT_EQ(doc.m_planLines.size(), 4u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(EstTools, EachMirrorDialogBelongsToItsOwnView)
{
    CPradelDoc docA, docB;
    auto a = ShowView(&docA);
    auto b = ShowView(&docB);
    SmallGrid(*a);
    SmallGrid(*b);
    ASSERT_TRUE(a->Execute(estcmd::MirrorCopy));
    ASSERT_TRUE(b->Execute(estcmd::MirrorCopy));
    QPointer<CMirrorPlanDlg> dlgA = a->MirrorDialog();
    // Closing B's dialog leaves A's open and known to A.
    QTest::mouseClick(b->MirrorDialog()->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    EXPECT_EQ(b->m_pMirrorDlg, nullptr);
    EXPECT_EQ(a->m_pMirrorDlg, dlgA.data());
    // Closing model window A while its dialog is open takes the dialog with it; B repaints.
    a.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlgA.isNull());
    ASSERT_TRUE(b->Execute(estcmd::MirrorCopy));
    Move(b.get(), WidgetPixel(*b, 0, 0));
    const QImage img = b->grabFramebuffer();
    EXPECT_FALSE(img.isNull());
    EXPECT_NE(b->m_pMirrorDlg, nullptr);
    b.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
