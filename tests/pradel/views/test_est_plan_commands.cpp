// The plan modelling commands without a window: the grid texts and grid lines, plan points and
// lines, move copy, mirror copy, and the wall record with its pointer for the wall-opening editor.
#include "ModelFixture.h"
#include "MouseFixture.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstPlanCommands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fixture::Pixel;
using fixture::SquareProjection;

Point3f At(const PlanPoint& p) { return {p.x, p.y, p.z}; }

std::vector<Point3f> Ends(const PlanLine& l) { return {At(l.start), At(l.end)}; }

TEST(EstGrid, NumberListsWithCommasBlanksAndEmptyItems)
{
    struct Case {
        const char* text;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"300, 600,600", {300, 600, 600}},
        {"500", {500}},
        {"300 600", {300}},      // no comma: one number, read up to the blank
        {"1 00,2 5", {100, 25}}, // with a comma every blank goes first
        {"100,,200,", {100, 0, 200, 0}},
        {",", {0, 0}},
        {"  12.5abc", {12.5f}},
        {"abc,+7,-2.5e2,1e60,.5", {0, 7, -250, 0, 0.5f}},
        {"inf,nan,0x10", {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseNumberList(c.text), c.want) << c.text;
}

TEST(EstGrid, TextsThatAreNotNumbersAndSpacingsThatFoldBackAreRefused)
{
    struct Case {
        const char* text;
        int mode;
        const char* problem; // empty: accepted
    } cases[] = {
        {"300, 600,600", 1, ""},
        {"500", 1, ""},
        {" 250.5 ", 1, ""},
        {"", 1, ""},
        {"+100,2e2", 1, ""},
        {"-300,600", 0, ""}, // absolute mode draws no grid from them
        {"abc", 1, "x-Grid Lines: \"abc\"은(는) 숫자가 아닙니다."},
        {"300,12x", 0, "x-Grid Lines: \"12x\"은(는) 숫자가 아닙니다."},
        {"300,,600", 1, "x-Grid Lines: \"\"은(는) 숫자가 아닙니다."},
        {"300,", 1, "x-Grid Lines: \"\"은(는) 숫자가 아닙니다."},
        {"1e60", 1, "x-Grid Lines: \"1e60\"은(는) 숫자가 아닙니다."},
        {"nan", 1, "x-Grid Lines: \"nan\"은(는) 숫자가 아닙니다."},
        {"600,-600,600", 1, "x-Grid Lines: 간격 -600은(는) 0보다 커야 합니다"},
        {"600,0", 1, "x-Grid Lines: 간격 0은(는) 0보다 커야 합니다"},
    };
    for (const Case& c : cases) {
        const std::string problem = GridTextProblem(c.text, c.mode, "x-Grid Lines:");
        if (*c.problem == 0) {
            EXPECT_EQ(problem, "") << c.text;
        } else {
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.text << ": " << problem;
        }
    }
}

TEST(EstGrid, RelativeGridAbsoluteModeAndEmptyTexts)
{
    CPradelDoc doc;
    EstViewState s;
    ASSERT_TRUE(ApplyGridLines(doc, s, 1, "300, 600,600", "500"));
    EXPECT_EQ(s.m_gridSpacingX, (std::vector<float>{300, 600, 600}));
    EXPECT_EQ(s.m_gridX, (std::vector<float>{-750, -450, 150, 750}));
    EXPECT_EQ(s.m_gridY, (std::vector<float>{-250, 250}));
    EXPECT_TRUE(s.m_strGridX.empty() && s.m_strGridY.empty());
    EXPECT_NEAR(ProjectionHalfExtent(s), 825.0, 1e-3);
    EXPECT_TRUE(doc.IsModified());

    // Either text empty: the old grid lines stay, the spacings are gone.
    EXPECT_FALSE(ApplyGridLines(doc, s, 1, "100", ""));
    EXPECT_EQ(s.m_gridX.size(), 4u);
    EXPECT_TRUE(s.m_gridSpacingX.empty());

    // Absolute mode keeps the numbers but draws no grid and snaps to nothing.
    ASSERT_TRUE(ApplyGridLines(doc, s, 0, "100,200", "300"));
    EXPECT_EQ(s.m_gridSpacingX, (std::vector<float>{100, 200}));
    EXPECT_TRUE(s.m_gridX.empty() && s.m_gridY.empty());
    EXPECT_EQ(ProjectionHalfExtent(s), kDefaultHalfExtent);
    EXPECT_FALSE(SnapToGrid(s, SquareProjection(), {0, 0}));
}

TEST(EstPlanLines, PointsAreReusedAndZeroLengthLinesRefused)
{
    CPradelDoc doc;
    EstViewState s;
    s.m_nGridMode = 1;
    s.m_gridX = {0, 50};
    s.m_gridY = {0, 50};
    const Projection p = SquareProjection();
    // A zero-length line is refused even as the model's first line.
    s.m_nLineStage = kLineStageEndLine;
    s.m_basePoint = FindOrAddPlanPoint(doc, s, {0, 0, 0});
    ASSERT_TRUE(PlaceLinePoint(doc, s, p, Pixel(0, 0)));
    EXPECT_TRUE(doc.m_planLines.empty());
    EXPECT_EQ(doc.m_planPoints.size(), 1u);
    // Drawing onto an existing point reuses it; drawing over a line adds a second one with its own id.
    for (int k = 0; k < 2; ++k) {
        s.m_basePoint = doc.m_planPoints[0];
        PlaceLinePoint(doc, s, p, Pixel(50, 0));
    }
    ASSERT_EQ(doc.m_planLines.size(), 2u);
    EXPECT_EQ(doc.m_planPoints.size(), 2u);
    EXPECT_EQ(doc.m_planLines[1].id, 2);
    EXPECT_EQ(Ends(doc.m_planLines[0]), Ends(doc.m_planLines[1]));

    // New ids follow the largest id, so a list with a gap gets no duplicate.
    doc.m_planPoints[0].id = 9;
    EXPECT_EQ(MakePlanPoint(doc, 1, 2, 3).id, 10);
    EXPECT_FALSE(FindPlanPoint(doc, s, 50, 0, 1e-3f));
    ASSERT_TRUE(FindPlanPoint(doc, s, 0, 0, 0));
    EXPECT_EQ(s.m_foundPoint.id, 9);
}

// A rectangle of four drawn lines 0..200 x 0..100, lines 1 to 4 from (0,0) anticlockwise.
void Rectangle(CPradelDoc& doc)
{
    fixture::AddLine(doc, {0, 0}, {200, 0});
    fixture::AddLine(doc, {200, 0}, {200, 100});
    fixture::AddLine(doc, {200, 100}, {0, 100});
    fixture::AddLine(doc, {0, 100}, {0, 0});
}

TEST(EstMoveCopy, CopiesInThePlaneKeepingSourceAndSigns)
{
    CPradelDoc doc;
    Rectangle(doc);
    doc.m_planLines[1].signX = -1; // as a mirrored line would have
    doc.m_planLines[1].sourceLine = -7;
    EstViewState s;
    doc.m_selLines = {2, 99, 1}; // 99 names no line: skipped
    MoveCopySelection(doc, s, 0, 300, 0);
    ASSERT_EQ(doc.m_planLines.size(), 6u);
    const PlanLine& a = doc.m_planLines[4];
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(Ends(a), (std::vector<Point3f>{{200, 300, 0}, {200, 400, 0}}));
    EXPECT_EQ(a.sourceLine, -7);
    EXPECT_EQ(a.drawn, 0);
    EXPECT_EQ(a.signX, -1);
    EXPECT_EQ(a.signY, 1);
    EXPECT_EQ(Ends(doc.m_planLines[5]), (std::vector<Point3f>{{0, 300, 0}, {200, 300, 0}}));
    EXPECT_EQ(doc.m_planLines[5].end.id, doc.m_planLines[4].start.id) << "point (200,300) reused";
    EXPECT_EQ(doc.m_planPoints.size(), 7u);
    EXPECT_EQ(doc.m_selLines, (std::vector<int>{2, 99, 1}));
    EXPECT_TRUE(doc.IsModified());

    // A copy by zero lies on its source: accepted, so duplicates appear.
    MoveCopySelection(doc, s, 0, 0, 0);
    EXPECT_EQ(doc.m_planLines.size(), 8u);
    EXPECT_EQ(doc.m_planPoints.size(), 7u);
}

TEST(EstMoveCopy, ThroughTheMouseARaisedBaseCannotPushCopiesBelowTheGround)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {50, 0});
    const int raised = fixture::AddPoint(doc, 50, 0, 300);
    doc.m_selLines = {1};
    doc.m_selPoints = {raised, 777}; // the raised point is the only base candidate; 777 names none
    EstViewState s;
    s.m_nGridMode = 1;
    s.m_gridX = {-50, 0, 50};
    s.m_gridY = {-50, 0, 50};
    s.m_nToolMode = esttool::MoveCopy;
    const Projection p = SquareProjection();
    fixture::RecordingHost host;

    OnLButtonDown(doc, s, p, host, Pixel(40, 10));
    EXPECT_EQ(s.m_basePoint.id, raised);
    ASSERT_EQ(s.m_copySource.size(), 1u);
    EXPECT_EQ(At(s.m_copySource[0]), (Point3f{0, 0, 300})); // relative in x and y, z kept
    OnMouseMove(doc, s, p, host, Pixel(-30, 20), true);
    EXPECT_EQ(At(s.m_copyPreview[0]), (Point3f{-30, 20, 300}));
    OnLButtonUp(doc, s, p, host, Pixel(-48, 3)); // node (-50, 0): d = (-100, 0, 0)
    EXPECT_TRUE(s.m_copySource.empty() && s.m_copyPreview.empty());
    ASSERT_EQ(doc.m_planLines.size(), 2u);
    EXPECT_EQ(Ends(doc.m_planLines[1]), (std::vector<Point3f>{{-100, 0, 0}, {-50, 0, 0}}));

    // Without a grid the release copies nothing.
    s.m_gridX.clear();
    OnLButtonDown(doc, s, p, host, Pixel(40, 10));
    OnLButtonUp(doc, s, p, host, Pixel(0, 0));
    EXPECT_EQ(doc.m_planLines.size(), 2u);
    EXPECT_TRUE(s.m_copyPreview.empty());

    // The command turns the view back to the plan and resets the zoom; the pan stays.
    s.m_rotX = 30;
    s.m_rotZ = -20;
    s.m_scale = 3;
    s.m_transX = 12;
    s.m_nToolMode = esttool::Rotate;
    EXPECT_TRUE(FindEstCommand(estcmd::MoveCopy)->apply(doc, s));
    EXPECT_EQ(s.m_nToolMode, esttool::MoveCopy);
    EXPECT_EQ(s.m_rotX + s.m_rotZ, 0.0);
    EXPECT_EQ(s.m_scale, 1.0);
    EXPECT_EQ(s.m_transX, 12.0);
}

TEST(EstMirrorCopy, MirrorLineSignsAndSourceNumbers)
{
    CPradelDoc doc;
    Rectangle(doc);
    EstViewState s;
    platform::ScriptedMessages messages;

    // About x = 100 with offset 40: the mirror line is x = 120.
    doc.m_selLines = {1, 2};
    doc.m_selPoints = {1};
    MirrorCopySelection(doc, s, 1, 100, 40, messages);
    ASSERT_EQ(doc.m_planLines.size(), 6u);
    const PlanLine& m1 = doc.m_planLines[4];
    EXPECT_EQ(Ends(m1), (std::vector<Point3f>{{240, 0, 0}, {40, 0, 0}}));
    EXPECT_EQ(m1.sourceLine, -1);
    EXPECT_EQ(m1.drawn, 0);
    EXPECT_EQ(m1.signX, -1);
    EXPECT_EQ(m1.signY, 1);
    EXPECT_EQ(Ends(doc.m_planLines[5]), (std::vector<Point3f>{{40, 0, 0}, {40, 100, 0}}));
    EXPECT_TRUE(doc.m_selLines.empty() && doc.m_selPoints.empty());
    EXPECT_TRUE(messages.All().empty());

    // A mirror of the mirror about y = 50 (axis 0) has the first number again and flips signY.
    doc.m_selLines = {5};
    MirrorCopySelection(doc, s, 0, 50, 0, messages);
    ASSERT_EQ(doc.m_planLines.size(), 7u);
    const PlanLine& m2 = doc.m_planLines[6];
    EXPECT_EQ(Ends(m2), (std::vector<Point3f>{{240, 100, 0}, {40, 100, 0}}));
    EXPECT_EQ(m2.sourceLine, 1);
    EXPECT_EQ(m2.signX, -1);
    EXPECT_EQ(m2.signY, -1);

    // A line on the axis itself is not copied when the offset is 0; with an offset it is.
    doc.m_selLines = {4};
    MirrorCopySelection(doc, s, 1, 0, 0, messages);
    EXPECT_EQ(doc.m_planLines.size(), 7u);
    doc.m_selLines = {4, 1234};
    MirrorCopySelection(doc, s, 1, 0, 10, messages);
    ASSERT_EQ(doc.m_planLines.size(), 8u);
    EXPECT_EQ(Ends(doc.m_planLines[7]), (std::vector<Point3f>{{10, 100, 0}, {10, 0, 0}}));

    // Nothing selected: the message and no change.
    MirrorCopySelection(doc, s, 1, 0, 10, messages);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNothingSelected});
    EXPECT_EQ(doc.m_planLines.size(), 8u);
}

TEST(EstSuperElementTool, WallRecordRelativeToItsCentreAndThePointerFacesIt)
{
    CPradelDoc doc;
    fixture::TwoWalls(doc, {300}, false);
    OpeningRecord o;
    o.corner[0] = {1, 2, 3};
    doc.m_unitPlanesIdx[0].openings = {o};
    EstViewState s;
    s.m_nPickedName = 1; // the wall (0,0)-(600,0), 300 high
    const WallEditRecord r = BuildPickedPlane(doc, s);
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.height, 300.0f);
    EXPECT_EQ(r.baseWall, 1);
    EXPECT_EQ(r.openings, std::vector<OpeningRecord>{o});
    EXPECT_EQ(r.centre, (Point3f{300, 0, 150}));
    EXPECT_EQ(At(r.corner[0]), (Point3f{-300, 0, -150}));
    EXPECT_EQ(At(r.corner[2]), (Point3f{300, 0, 150}));
    EXPECT_EQ(r.corner[1].id, doc.m_unitPlanes[0].corner[1]);

    // The normal of the first three corners, (p0 - p1) x (p1 - p2), is +y for this wall.
    const Point3f n = TriangleNormal(At(r.corner[0]), At(r.corner[1]), At(r.corner[2]));
    EXPECT_EQ(n, (Point3f{0, 1, 0}));
    EXPECT_EQ(TriangleNormal({1, 1, 1}, {2, 2, 2}, {3, 3, 3}), (Point3f{}));

    // The pointer's tip is the centre; its two other corners lie 15 d from it on the side the normal
    // leaves from, mirror images of each other across the normal.
    s.m_labelOffset = 4;
    PointAtPlane(s, r);
    EXPECT_EQ(s.m_bShowArrow, 1);
    const auto& a = s.m_arrow;
    EXPECT_EQ((Point3f{a[0], a[1], a[2]}), r.centre);
    for (int k : {3, 6}) {
        EXPECT_NEAR(std::hypot(a[k] - 300, a[k + 1] - 0), 60.0, 1e-3);
        EXPECT_LT(a[k + 1], -55.0f);
        EXPECT_FLOAT_EQ(a[k + 2], 150.0f);
    }
    EXPECT_NEAR(a[3] - 300, -(a[6] - 300), 1e-3);
    EXPECT_NEAR(a[4], a[7], 1e-3);

    // A name that is no panel, or a panel with a corner that names no point, gives an empty record.
    s.m_nPickedName = 42;
    EXPECT_EQ(BuildPickedPlane(doc, s).id, 0);
    doc.m_unitPlanesIdx[1].usable = false;
    s.m_nPickedName = 2;
    EXPECT_EQ(BuildPickedPlane(doc, s).id, 0);
}

} // namespace
