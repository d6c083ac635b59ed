// The structure view's mouse tools without a window: projection and unprojection against the closed
// form of an orthographic view, the navigation arithmetic, snapping, rectangle selection, the hit
// rule of a pick, and the dispatch of the mouse messages.
#include "ModelFixture.h"
#include "MouseFixture.h"
#include "pradel/views/EstMouse.h"
#include "pradel/views/EstPlanCommands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fixture::Pixel;
using fixture::RecordingHost;
using fixture::SquareProjection;

TEST(EstProjection, AgreesWithTheClosedFormOfTheView)
{
    // Pan, zoom and a turn of 90 degrees about z: model (x, y) goes to (-s y + tx, s x + ty).
    EstViewState s;
    s.m_transX = 10;
    s.m_transY = -20;
    s.m_scale = 0.5;
    s.m_rotZ = 90;
    const Projection p = ComputeProjection(s, 400, 300); // half extent 400, wider than high
    struct Case {
        float x, y, z;
    };
    for (Case c : {Case{0, 0, 0}, Case{100, 40, 0}, Case{-250, 300, 77}}) {
        const double vx = -0.5 * c.y + 10, vy = 0.5 * c.x - 20;
        const double wx = (vx - p.left) / (p.right - p.left) * p.width;
        const double wy = (vy - p.bottom) / (p.top - p.bottom) * p.height;
        const WinPoint w = ProjectPoint(s, p, c.x, c.y, c.z);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        EXPECT_EQ(w.x, static_cast<int>(wx));
        EXPECT_EQ(w.y, p.height - static_cast<int>(wy));
    }
    // What was used is left in the state, as a file stores it.
    EXPECT_EQ(s.m_viewport, (std::array<int, 4>{0, 0, 400, 300}));
    EXPECT_NEAR(s.m_projMatrix[0], 2.0 / (p.right - p.left), 1e-15);
    EXPECT_NEAR(s.m_modelMatrix[12], 10.0, 1e-12);

    // Looking at the X-Z plane (-90 about x), height goes up the screen.
    EstViewState front;
    front.m_rotX = -90;
    const Projection fp = SquareProjection();
    EXPECT_EQ(ProjectPoint(front, fp, 50, 999, 30), Pixel(50, 30));

    // Unprojection ignores the view transform and inverts the projection alone.
    const auto u = UnprojectPoint(s, p, {200, 150});
    ASSERT_TRUE(u);
    EXPECT_NEAR((*u)[0], 0.0, 1e-9);
    EXPECT_NEAR((*u)[1], 0.0, 1e-9);
    EXPECT_NEAR((*u)[2], -p.zNear, 1e-6); // depth 0 is the near plane, at eye z = -near
    EXPECT_EQ(s.m_modelMatrix, Mat4::Identity().m);
}

TEST(EstProjection, InverseOfARotatedViewUndoesIt)
{
    EstViewState s;
    s.m_rotX = -60;
    s.m_rotZ = -30;
    s.m_scale = 0.8;
    s.m_transX = -32;
    const Mat4 m = ProjectionMatrix(ComputeProjection(s, 300, 500)) * ModelViewMatrix(s);
    const std::optional<Mat4> inv = m.Inverse();
    ASSERT_TRUE(inv);
    const Mat4 id = *inv * m;
    for (size_t k = 0; k < 16; ++k) EXPECT_NEAR(id.m[k], Mat4::Identity().m[k], 1e-12) << k;
    Mat4 singular = Mat4::Identity();
    singular.m[10] = 0;
    EXPECT_FALSE(singular.Inverse());
}

TEST(EstNavigation, RotationInFifthsOfAPixelDragWrappingWithItsSign)
{
    struct Case {
        const char* what;
        double rotX, rotZ;
        WinPoint to; // from (100, 100)
        double wantX, wantZ;
    };
    const Case cases[] = {
        {"4 pixels each way turn nothing", 10, 20, {104, 96}, 10, 20},
        {"5 pixels up and right", 10, 20, {105, 95}, 9, 21},
        {"9 pixels down truncate to one step", 0, 0, {100, 109}, 1, 0},
        {"wraps to 0 at 360", 359, 0, {100, 105}, 0, 0},
        {"wraps past 360", 355, -350, {100, 150}, 5, -350},
        {"wraps below -360 keeping the sign", -355, 0, {100, 50}, -5, 0},
        {"fraction dropped", 12.7, -3.9, {100, 100}, 12, -3},
        {"large drag", 0, 0, {100, 100 - 5 * 725}, -5, 0},
    };
    for (const Case& c : cases) {
        EstViewState s;
        s.m_rotX = c.rotX;
        s.m_rotZ = c.rotZ;
        s.m_ptDown = {100, 100};
        RotateStep(s, c.to);
        EXPECT_DOUBLE_EQ(s.m_rotX, c.wantX) << c.what;
        EXPECT_DOUBLE_EQ(s.m_rotZ, c.wantZ) << c.what;
        EXPECT_EQ(s.m_ptDown, c.to) << c.what;
        EXPECT_LT(std::fabs(s.m_rotX), 360.0);
    }
    // A slow drag of 4 pixels per message never turns the view.
    EstViewState slow;
    for (int k = 1; k <= 20; ++k) RotateStep(slow, {0, -4 * k});
    EXPECT_EQ(slow.m_rotX, 0.0);
}

TEST(EstNavigation, ZoomGrowsUpShrinksOtherwiseDownToATenth)
{
    EstViewState s;
    s.m_ptDown = {50, 50};
    ZoomStep(s, {50, 49}); // up
    EXPECT_NEAR(s.m_scale, 1.1, 1e-12);
    ZoomStep(s, {60, 49}); // sideways
    EXPECT_NEAR(s.m_scale, 1.07, 1e-12);
    ZoomStep(s, {60, 80}); // down
    EXPECT_NEAR(s.m_scale, 1.04, 1e-12);
    for (int k = 0; k < 100; ++k) ZoomStep(s, {61 + k, 80});
    EXPECT_EQ(s.m_scale, 0.1);
    s.m_scale = 0.12;
    ZoomStep(s, {0, 80});
    EXPECT_EQ(s.m_scale, 0.1);
}

TEST(EstNavigation, PanAsTheFirstActionMovesByTheModelDistance)
{
    // Nothing projected or unprojected before: the stored projection matrix is all zeros.
    EstViewState s;
    const Projection p = SquareProjection();
    PanView(s, p, {100, 100}, {130, 90});
    EXPECT_NEAR(s.m_transX, 30.0, 1e-9);
    EXPECT_NEAR(s.m_transY, 10.0, 1e-9); // up the screen is +y
    EXPECT_EQ(s.m_transZ, 0.0);
    const double x = s.m_transX, y = s.m_transY;
    PanView(s, p, {5, 5}, {5, 5});
    EXPECT_EQ(s.m_transX, x);

    // A projection that cannot be inverted skips the step instead of adding undefined values.
    Projection flat = p;
    flat.right = flat.left;
    PanView(s, flat, {100, 100}, {130, 90});
    EXPECT_EQ(s.m_transX, x);
    EXPECT_EQ(s.m_transY, y);
}

TEST(EstSnap, NearestNodeOnScreenLastOfEqualsNoneWithoutGrid)
{
    const Projection p = SquareProjection();
    EstViewState s;
    EXPECT_FALSE(SnapToGrid(s, p, {100, 100})) << "no grid entered";
    s.m_nGridMode = 1;
    s.m_gridX = {-50, 0, 50};
    s.m_gridY = {-50, 50};
    struct Case {
        WinPoint at;
        Point3f want;
    };
    const Case cases[] = {
        {Pixel(-48, 45), {-50, 50, 0}}, {Pixel(3, -60), {0, -50, 0}},
        {Pixel(25, 0), {50, 50, 0}},  // four nodes equally near: the last in x-then-y order
        {Pixel(-25, 10), {0, 50, 0}}, // (-50, 50) and (0, 50) equally near: the later
        {{-500, 900}, {-50, -50, 0}}, // far outside the window
    };
    for (const Case& c : cases) {
        const std::optional<Point3f> g = SnapToGrid(s, p, c.at);
        ASSERT_TRUE(g);
        EXPECT_EQ(*g, c.want) << c.at.x << "," << c.at.y;
    }
    // The zoomed and panned view snaps where the nodes are shown.
    s.m_scale = 2;
    s.m_transX = -40;
    EXPECT_EQ(*SnapToGrid(s, p, Pixel(60, 100)), (Point3f{50, 50, 0}));
}

TEST(EstRectSelection, InsideRuleDirectionsAndBothEnds)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {50, 0});   // line 1, points 1, 2
    fixture::AddLine(doc, {50, 0}, {50, 50}); // line 2, point 3
    fixture::AddLine(doc, {0, 0}, {-60, 0});  // line 3, point 4
    const Projection p = SquareProjection();
    // The rectangle from pixel (100, 50) to (150, 101): x 0..50 and y -1..50 of the model, the right
    // edge x = 50 and the bottom edge y = -1 outside; so point 1 (0, 0) alone is inside.
    const WinPoint a = Pixel(0, 50), b = {150, 101};
    for (bool reversed : {false, true}) {
        doc.m_selLines.clear();
        doc.m_selPoints.clear();
        EstViewState s;
        s.m_nToolMode = esttool::SelectRect;
        SelectLinesInRect(doc, s, p, reversed ? b : a, reversed ? a : b);
        SelectPointsInRect(doc, s, p, reversed ? b : a, reversed ? a : b);
        EXPECT_TRUE(doc.m_selLines.empty()) << "line 1 ends on the right edge";
        EXPECT_EQ(doc.m_selPoints, std::vector<int>{1});
    }
    // A larger rectangle holds lines 1 and 2 and their three points; selecting twice adds nothing.
    EstViewState s;
    s.m_nToolMode = esttool::SelectRect;
    doc.m_selPoints = {1};
    for (int k = 0; k < 2; ++k) {
        SelectLinesInRect(doc, s, p, Pixel(60, -10), Pixel(-10, 60));
        SelectPointsInRect(doc, s, p, Pixel(60, -10), Pixel(-10, 60));
    }
    EXPECT_EQ(doc.m_selLines, (std::vector<int>{1, 2}));
    EXPECT_EQ(doc.m_selPoints, (std::vector<int>{1, 2, 3}));
    // Unselecting a rectangle around line 2 only: the rest keep their order; unselecting again is harmless.
    s.m_nToolMode = esttool::UnselectRect;
    for (int k = 0; k < 2; ++k) {
        SelectLinesInRect(doc, s, p, Pixel(40, -10), Pixel(60, 60));
        SelectPointsInRect(doc, s, p, Pixel(40, 40), Pixel(60, 60));
    }
    EXPECT_EQ(doc.m_selLines, (std::vector<int>{1}));
    EXPECT_EQ(doc.m_selPoints, (std::vector<int>{1, 2}));
    EXPECT_FALSE(doc.IsModified()) << "a selection is not a change of the model";
}

TEST(EstPicking, SelectHitNearestOrFarthestLaterOfEquals)
{
    // Records: name count, minimum depth, maximum depth, name. Greater depth is nearer.
    const unsigned buffer[] = {1, 500, 900, 11, //
                               1, 800, 800, 12, //
                               1, 800, 950, 13, //
                               1, 100, 200, 14, //
                               1, 100, 100, 15};
    struct Case {
        const char* what;
        int hits;
        bool reverse;
        int want;
    };
    const Case cases[] = {
        {"one hit", 1, false, 11},
        {"nearest", 2, false, 12},
        {"nearest, equal depth: the later", 5, false, 13},
        {"reverse: farthest", 4, true, 14},
        {"reverse, equal depth: the later", 5, true, 15},
        {"no hits", 0, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectHit(buffer, std::size(buffer), c.hits, c.reverse), c.want) << c.what;

    // A record without a name is passed over; one cut off by the end of the buffer is not read.
    const unsigned odd[] = {0, 900, 900, 1, 700, 700, 21, 1, 600, 600};
    EXPECT_EQ(SelectHit(odd, std::size(odd), 3, false), 21);
    EXPECT_EQ(SelectHit(odd, std::size(odd), 3, true), 21);
    const unsigned huge[] = {4000000000u, 1, 1, 7};
    EXPECT_EQ(SelectHit(huge, std::size(huge), 1, false), 0);
}

TEST(EstMouseDispatch, NavigationNeedsTheLeftButtonAlone)
{
    CPradelDoc doc;
    const Projection p = SquareProjection();
    RecordingHost host;
    EstViewState s;
    s.m_nToolMode = esttool::Rotate;
    OnLButtonDown(doc, s, p, host, {100, 100});
    OnMouseMove(doc, s, p, host, {100, 50}, false); // Shift, Control or another button held
    EXPECT_EQ(s.m_rotX, 0.0);
    EXPECT_EQ(host.invalidations, 0);
    OnMouseMove(doc, s, p, host, {100, 50}, true);
    EXPECT_EQ(s.m_rotX, -10.0);
    EXPECT_EQ(host.invalidations, 1);

    s.m_nToolMode = esttool::Pan;
    OnLButtonDown(doc, s, p, host, {0, 0});
    OnMouseMove(doc, s, p, host, {20, 0}, true);
    EXPECT_DOUBLE_EQ(s.m_transX, 20.0);
    EXPECT_EQ(s.m_ptDown, (WinPoint{20, 0}));

    // Rectangle tools: the drag rectangle follows the left button and goes at the release.
    fixture::AddLine(doc, {0, 0}, {10, 10});
    s = EstViewState{};
    s.m_nToolMode = esttool::SelectRect;
    OnLButtonDown(doc, s, p, host, Pixel(20, -20));
    EXPECT_TRUE(host.dragShown);
    OnMouseMove(doc, s, p, host, Pixel(-20, 20), true);
    EXPECT_EQ(host.dragB, Pixel(-20, 20));
    OnMouseMove(doc, s, p, host, Pixel(-90, 90), false);
    EXPECT_EQ(host.dragB, Pixel(-20, 20));
    OnLButtonUp(doc, s, p, host, Pixel(-90, 90));
    EXPECT_FALSE(host.dragShown);
    EXPECT_EQ(doc.m_selLines, std::vector<int>{1});
}

TEST(EstMouseDispatch, LineToolChainsAndTheRightButtonEndsIt)
{
    CPradelDoc doc;
    const Projection p = SquareProjection();
    RecordingHost host;
    EstViewState s;
    s.m_nToolMode = esttool::DrawLines;

    // Without a grid a click puts nothing into the model.
    OnLButtonDown(doc, s, p, host, Pixel(0, 0));
    EXPECT_TRUE(doc.m_planPoints.empty());
    EXPECT_EQ(s.m_bRubberBand, 0);
    EXPECT_FALSE(doc.IsModified());

    s.m_nGridMode = 1;
    s.m_gridX = {-50, 0, 50};
    s.m_gridY = {-50, 0, 50};
    OnLButtonDown(doc, s, p, host, Pixel(-47, -52)); // first point (-50, -50)
    EXPECT_EQ(s.m_bRubberBand, 1);
    EXPECT_EQ(s.m_basePoint.id, 1);
    OnLButtonDown(doc, s, p, host, Pixel(48, -49)); // no movement yet: only places a point
    EXPECT_TRUE(doc.m_planLines.empty());
    EXPECT_EQ(doc.m_planPoints.size(), 2u);
    EXPECT_EQ(s.m_basePoint.id, 2);
    OnMouseMove(doc, s, p, host, Pixel(40, 40), false);
    EXPECT_EQ(s.m_nLineStage, kLineStageEndLine);
    EXPECT_EQ(s.m_cursorPoint, (Point3f{50, 50, 0}));
    OnLButtonDown(doc, s, p, host, Pixel(48, 52));  // line 1 from (50, -50) to (50, 50)
    OnLButtonDown(doc, s, p, host, Pixel(-50, 50)); // line 2 continues from (50, 50)
    OnLButtonDown(doc, s, p, host, Pixel(-50, 50)); // the same node again: refused
    ASSERT_EQ(doc.m_planLines.size(), 2u);
    const PlanLine& l2 = doc.m_planLines[1];
    EXPECT_EQ(l2.id, 2);
    EXPECT_EQ(l2.sourceLine, 2);
    EXPECT_EQ(l2.drawn, 1);
    EXPECT_EQ(l2.signX, 1);
    EXPECT_EQ(l2.signY, 1);
    EXPECT_EQ((Point3f{l2.start.x, l2.start.y, l2.start.z}), (Point3f{50, 50, 0}));
    EXPECT_EQ(l2.start.id, 3);
    EXPECT_EQ((Point3f{l2.end.x, l2.end.y, l2.end.z}), (Point3f{-50, 50, 0}));
    EXPECT_EQ(l2.end.id, 4);
    EXPECT_EQ(doc.m_planPoints.size(), 4u);
    EXPECT_TRUE(doc.IsModified());

    // Another tool does not end the chain; the right button does (only with the line tool).
    s.m_nToolMode = esttool::Zoom;
    OnRButtonDown(doc, s, host);
    EXPECT_EQ(s.m_bRubberBand, 1);
    s.m_nToolMode = esttool::DrawLines;
    OnRButtonDown(doc, s, host);
    EXPECT_EQ(s.m_bRubberBand, 0);
    EXPECT_EQ(s.m_nLineStage, kLineStageFirstPoint);
    // The next click starts a new chain at an existing point without adding one.
    OnLButtonDown(doc, s, p, host, Pixel(-50, -50));
    EXPECT_EQ(s.m_basePoint.id, 1);
    EXPECT_EQ(doc.m_planPoints.size(), 4u);
}

TEST(EstMouseDispatch, SuperElementToolPicksAWallAndOpensTheEditor)
{
    CPradelDoc doc;
    fixture::TwoWalls(doc, {300}, false);
    OpeningRecord o;
    doc.m_unitPlanesIdx[1].openings = {o, o};
    const Projection p = SquareProjection();
    RecordingHost host;
    host.pick = [&](WinPoint) {};
    EstViewState s;
    s.m_nToolMode = esttool::SuperElement;
    s.m_nOpeningCount = 5;

    // Hovering picks and hides the pointer; a click on nothing opens nothing.
    s.m_bShowArrow = 1;
    OnMouseMove(doc, s, p, host, {10, 10}, false);
    EXPECT_EQ(s.m_bShowArrow, 0);
    EXPECT_EQ(host.picks.size(), 1u);
    OnLButtonDown(doc, s, p, host, {10, 10});
    EXPECT_TRUE(host.edited.empty());

    host.pick = [&](WinPoint) { s.m_nPickedName = 2; };
    s.m_nAnalysisKind = 1; // post mode: the click does nothing
    OnLButtonDown(doc, s, p, host, {10, 10});
    EXPECT_TRUE(host.edited.empty());
    s.m_nAnalysisKind = 0;
    host.editorCanOpen = false; // another model window's editor is open
    OnLButtonDown(doc, s, p, host, {10, 10});
    EXPECT_TRUE(host.edited.empty());
    EXPECT_EQ(s.m_nOpeningCount, 5);

    host.editorCanOpen = true;
    OnLButtonDown(doc, s, p, host, {10, 10});
    ASSERT_EQ(host.edited.size(), 1u);
    EXPECT_EQ(host.edited[0].id, 2);
    EXPECT_EQ(s.m_nOpeningCount, 3);
    EXPECT_EQ(s.m_bShowArrow, 1);
    // While the editor is open neither a click nor a hover picks.
    const size_t picks = host.picks.size();
    OnLButtonDown(doc, s, p, host, {10, 10});
    OnMouseMove(doc, s, p, host, {11, 10}, false);
    EXPECT_EQ(host.picks.size(), picks);
    EXPECT_EQ(s.m_bShowArrow, 1);

    // In post mode the super-element picture picks under the cursor whatever the tool.
    s.m_nToolMode = esttool::None;
    s.m_nAnalysisKind = 1;
    s.m_nDisplayKind = estdisplay::SuperElement;
    s.m_nPickedName = 0;
    OnMouseMove(doc, s, p, host, {12, 10}, false);
    EXPECT_EQ(host.picks.size(), picks + 1);
    EXPECT_EQ(s.m_nPickedName, 2);
}

} // namespace
