// Wall openings: the checks of a new opening, its corners along the base line, undo, the opening
// count, and the commit to every panel of the wall's line (storeys of other heights, mirror copies),
// followed by meshing.
#include "MeshFixture.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/mesh/Openings.h"
#include "pradel/views/EstViewState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meshfix;

namespace {

// The record the super-element tool makes of the panel at index: corners relative to its centre.
WallEditRecord Pick(const CPradelDoc& doc, size_t index)
{
    const UnitPlane& p = doc.m_unitPlanesIdx[index];
    WallEditRecord w;
    w.id = p.id;
    w.sourceLine = p.sourceLine;
    w.height = p.height;
    w.signX = p.signX;
    w.signY = p.signY;
    w.centre = mesh::PanelCentre(doc, static_cast<int>(index));
    for (int k = 0; k < 4; ++k) {
        PlanPoint c = *doc.PanelCorner(p, k);
        c.x -= w.centre.x;
        c.y -= w.centre.y;
        c.z -= w.centre.z;
        w.corner[static_cast<size_t>(k)] = c;
    }
    return w;
}

TEST(Openings, ChecksInOrder)
{
    struct Case {
        double x, y, h, w;
        const char* message; // null: accepted
    };
    const float width = 600, height = 300;
    const Case cases[] = {
        {0, 0, 300, 600, nullptr}, // the whole wall
        {200, 90, 120, 100, nullptr},
        {600, 0, 10, 10, mesh::kOpeningWidthOutOfRange}, // X at the width with W > 0
        {-0.001, 0, 10, 10, mesh::kOpeningXInvalid},
        {601, 0, 10, 10, mesh::kOpeningXInvalid},
        {NAN, 0, 10, 10, mesh::kOpeningXInvalid},
        {0, -1, 10, 10, mesh::kOpeningYInvalid},
        {0, 301, 10, 10, mesh::kOpeningYInvalid},
        {500, 0, 10, 101, mesh::kOpeningWidthOutOfRange},
        {0, 200, 101, 10, mesh::kOpeningHeightOutOfRange},
        {300, 100, 50, -50, mesh::kOpeningWidthOutOfRange}, // a backwards or empty opening is refused
        {300, 100, 50, 0, mesh::kOpeningWidthOutOfRange},
        {300, 100, -5, 50, mesh::kOpeningHeightOutOfRange},
        {300, 100, 0, 50, mesh::kOpeningHeightOutOfRange},
    };
    for (const Case& c : cases) {
        const char* got = mesh::CheckOpening(c.x, c.y, c.h, c.w, width, height);
        EXPECT_STREQ(got, c.message) << c.x << " " << c.y << " " << c.h << " " << c.w;
    }
    EXPECT_EQ(mesh::ParseOpeningValue("12.5"), 12.5);
    EXPECT_EQ(mesh::ParseOpeningValue(" 7cm"), 7.0);
    EXPECT_EQ(mesh::ParseOpeningValue("abc"), 0.0); // then passes the X and Y checks
    EXPECT_EQ(mesh::ParseOpeningValue(""), 0.0);
    EXPECT_EQ(mesh::ParseOpeningValue("-3"), -3.0);
}

TEST(Openings, CornersAlongTheBaseLineAndUndo)
{
    CPradelDoc doc;
    Rectangle(doc, {300}, false);
    platform::ScriptedMessages msgs;

    // Line 1 runs along +x, centre (300, 0, 150).
    const WallEditRecord first = Pick(doc, 0);
    EXPECT_EQ(mesh::WallWidth(first), 600.0f);
    EXPECT_EQ(mesh::WallHeight(first), 300.0f);
    std::vector<OpeningRecord> list;
    ASSERT_TRUE(mesh::AddOpening(list, first, 200, 90, 120, 100, msgs));
    EXPECT_EQ(list[0].corner, (std::array<Point3f, 4>{Point3f{-100, 0, -60}, Point3f{-100, 0, 60}, Point3f{0, 0, 60},
                                                      Point3f{0, 0, -60}}));
    EXPECT_EQ(list[0].displacement, (std::array<Point3f, 4>{}));

    // Line 3 runs along -x and line 4 along -y: start and end follow the base line.
    const WallEditRecord third = Pick(doc, 2);
    EXPECT_EQ(mesh::PointAlongBase(third, 100), (Point3f{200, 0, -150}));
    const WallEditRecord fourth = Pick(doc, 3);
    EXPECT_EQ(mesh::PointAlongBase(fourth, 100), (Point3f{0, 100, -150}));
    ASSERT_TRUE(mesh::AddOpening(list, fourth, 0, 0, 210, 100, msgs));
    EXPECT_EQ(list[1].corner[0], (Point3f{0, 200, -150}));
    EXPECT_EQ(list[1].corner[2], (Point3f{0, 100, 60}));

    // A refusal shows its message and changes nothing.
    EXPECT_FALSE(mesh::AddOpening(list, first, 550, 0, 100, 100, msgs));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{mesh::kOpeningWidthOutOfRange});
    EXPECT_EQ(list.size(), 2u);

    EXPECT_TRUE(mesh::UndoOpening(list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(mesh::UndoOpening(list));
    EXPECT_FALSE(mesh::UndoOpening(list));

    EstViewState s;
    s.m_nOpeningCount = 5;
    EXPECT_EQ(mesh::AdjustOpeningCount(s, 0, 2), 3);
    EXPECT_EQ(mesh::AdjustOpeningCount(s, 1, 4), 4);
    EXPECT_EQ(s.m_nOpeningCount, 7);
    EXPECT_EQ(mesh::AdjustOpeningCount(s, 7, 4), 6);
    EXPECT_EQ(s.m_nOpeningCount, 7);
}

TEST(Openings, CommitReachesEveryPanelOfTheLine)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::AddLine(doc, {600, 0}, {600, 400});
    PlanLine mirror = doc.m_planLines[0]; // line 1 mirrored about x = 1000
    mirror.id = 3;
    mirror.start = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(fixture::AddPoint(doc, 2000, 0, 0)))];
    mirror.end = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(fixture::AddPoint(doc, 1400, 0, 0)))];
    mirror.sourceLine = -1;
    mirror.drawn = 0;
    mirror.signX = -1;
    doc.m_planLines.push_back(mirror);
    fixture::Raise(doc, {400, 300}, false);                // panels: line 1 (0, 1), line 2 (2, 3), mirror (4, 5)
    AddOpening(doc, 2, Opening(600, 0, 600, 100, 0, 100)); // another line keeps its opening

    WallEditRecord wall = Pick(doc, 0);
    std::vector<OpeningRecord> drawn;
    ASSERT_TRUE(mesh::AddOpening(drawn, wall, 200, 0, 350, 100));  // a door 0..350
    ASSERT_TRUE(mesh::AddOpening(drawn, wall, 450, 320, 60, 100)); // a window 320..380
    wall.openings = drawn;
    EstViewState s;
    s.m_nOpeningCount = 3;
    mesh::CommitWallOpenings(doc, s, wall);
    EXPECT_EQ(s.m_nOpeningCount, 5);
    EXPECT_TRUE(doc.IsModified());

    const auto& panels = doc.m_unitPlanesIdx;
    ASSERT_EQ(panels[0].openings.size(), 2u);
    EXPECT_EQ(panels[0].openings[0].corner, (std::array<Point3f, 4>{Point3f{200, 0, 0}, Point3f{200, 0, 350},
                                                                    Point3f{300, 0, 350}, Point3f{300, 0, 0}}));
    EXPECT_EQ(panels[0].openings[1].corner[1], (Point3f{450, 0, 380}));
    // The 300 storey above: the door is cut to 1 below its top, the window starts above it.
    ASSERT_EQ(panels[1].openings.size(), 1u);
    EXPECT_EQ(panels[1].openings[0].corner, (std::array<Point3f, 4>{Point3f{200, 0, 400}, Point3f{200, 0, 699},
                                                                    Point3f{300, 0, 699}, Point3f{300, 0, 400}}));
    // The mirror copy runs from x 2000 to 1400: the door stands 200..300 from its start.
    ASSERT_EQ(panels[4].openings.size(), 2u);
    EXPECT_EQ(panels[4].openings[0].corner, (std::array<Point3f, 4>{Point3f{1800, 0, 0}, Point3f{1800, 0, 350},
                                                                    Point3f{1700, 0, 350}, Point3f{1700, 0, 0}}));
    EXPECT_EQ(panels[5].openings.size(), 1u);
    EXPECT_EQ(panels[2].openings.size(), 1u);
    for (size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(doc.m_unitPlanes[i].openings, panels[i].openings) << i;

    // The committed openings mesh: the 400 storey is cut at their levels (and at line 2's opening),
    // the door's cells are dropped, and the mirror copy repeats the first panel's mesh.
    s.m_meshSize = 100;
    mesh::DivideLinesByStory(doc, s);
    EXPECT_EQ(doc.m_levelDivisions[0].z, (std::vector<float>{0, 100, 210, 320, 350, 380, 400}));
    ASSERT_TRUE(mesh::BuildSuperElementMeshes(doc, s).Ok());
    const SuperElementMesh& first = doc.m_seMeshes[0];
    for (const ShellRecord& sh : first.shells)
        EXPECT_FALSE(sh.corner[0].x >= 200 && sh.corner[1].x <= 300 && sh.corner[2].z <= 350) << sh.id;
    const auto copy = std::find_if(doc.m_seMeshes.begin(), doc.m_seMeshes.end(),
                                   [](const SuperElementMesh& m) { return m.id == -1; });
    ASSERT_NE(copy, doc.m_seMeshes.end());
    EXPECT_EQ(copy->shells.size(), first.shells.size());

    // Exit with nothing drawn clears the line.
    wall.openings.clear();
    mesh::CommitWallOpenings(doc, s, wall);
    for (size_t i : {0u, 1u, 4u, 5u}) EXPECT_TRUE(panels[i].openings.empty()) << i;
    EXPECT_EQ(panels[2].openings.size(), 1u);
}

} // namespace
