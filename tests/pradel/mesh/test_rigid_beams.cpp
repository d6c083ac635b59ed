// Virtual rigid beams of wall panels and of the slab along ground-storey walls: the run rule on its
// own, the beams of panels with and without doors and edge openings (worked out from the geometry),
// the slab lines, and the refusals when a corner or a door corner has no node.
#include "pradel/mesh/Assembly.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/mesh/RigidBeams.h"

#include "tests/pradel/mesh/HandMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace mesh;
using handmesh::Steps;
using Beams = std::vector<std::vector<int>>;
using XZList = std::vector<std::pair<float, float>>;

namespace {

// Both ends are included, so a step of 13 climbs one column of the 13-wide grid: Range(13, 91, 13)
// gives 13, 26 and so on to 91, the seven nodes of the end edge.
std::vector<int> Range(int from, int to, int step = 1)
{
    std::vector<int> v;
    for (int n = from; n <= to; n += step) v.push_back(n);
    return v;
}

// (x, z) from x0 to x1 by 50 at level z.
XZList Row(float x0, float x1, float z)
{
    XZList v;
    for (float x : Steps(x0, x1, 50)) v.push_back({x, z});
    return v;
}
XZList Column(float x, float z0, float z1)
{
    XZList v;
    for (float z : Steps(z0, z1, 50)) v.push_back({x, z});
    return v;
}

// Turns node ids into positions and keeps their order, so the expected beams can be written from
// the wall's geometry without knowing how a mesh with holes is numbered.
std::vector<XZList> BeamPositions(const SuperElementMesh& m)
{
    std::vector<XZList> out;
    for (const auto& b : m.rigidBeams) out.push_back(handmesh::XZ(m, b));
    return out;
}

// A wall along x at y 0 from 0 to 600, levels 0..300 by 50 (13 x 7 grid).
handmesh::GridPanel Wall600()
{
    handmesh::GridPanel g;
    g.p = handmesh::AlongX(Steps(0, 600, 50), 0);
    g.z = Steps(0, 300, 50);
    return g;
}

} // namespace

// The nodes at a door's two sides stay in the neighbouring beams: span {3, 4} on 1..8 ends one
// beam at 3 and starts the next at 4. A door touching an end of the edge would leave a single node
// there (1 for {1, 3}, 8 for {6, 8}), which is dropped, so a door over the whole edge leaves no
// beam.
TEST(RunRule, CutsEdgesAtDoorsAndNeverMakesOneNodeBeams)
{
    struct Case {
        const char* name;
        int last;
        std::vector<SpanValues<int>> spans;
        Beams expected;
    };
    const std::vector<Case> cases = {
        {"no door", 8, {}, {Range(1, 8)}},
        {"door inside", 8, {{3, 4}}, {{1, 2, 3}, Range(4, 8)}},
        {"door at the start", 8, {{1, 3}}, {Range(3, 8)}},
        {"door at the end", 8, {{6, 8}}, {Range(1, 6)}},
        {"two doors", 10, {{3, 4}, {6, 8}}, {{1, 2, 3}, {4, 5, 6}, {8, 9, 10}}},
        {"door over the whole edge", 8, {{1, 8}}, {}},
    };
    for (const Case& c : cases) {
        // Each step carries its number twice, so the ids in the result equal the positions the
        // spans are given in.
        std::vector<EdgeStep<int>> steps;
        for (int n = 1; n <= c.last; ++n) steps.push_back({n, n});
        EXPECT_EQ(CutIntoBeams(steps, c.spans, c.last), c.expected) << c.name;
    }
}

TEST(WallRigidBeams, PlainPanelHasItsFourEdgeBeams)
{
    CPradelDoc doc;
    SuperElementMesh m = handmesh::Build(Wall600());
    ASSERT_EQ(m.nodes.size(), 91u);
    m.id = 5; // no panel of the document carries this mesh: no doors
    platform::ScriptedMessages msgs;
    ASSERT_TRUE(BuildWallRigidBeams(doc, m, msgs));
    EXPECT_TRUE(msgs.All().empty());
    // The order is part of the expectation: bottom, top, end edge, start edge, the horizontal
    // beams from start to end and the vertical ones upwards. Neighbours share their corner node:
    // 13 ends the bottom beam and starts the end edge's.
    const Beams expected = {Range(1, 13), Range(79, 91), Range(13, 91, 13), Range(1, 79, 13)};
    EXPECT_EQ(m.rigidBeams, expected);
    // A second call replaces the beams.
    ASSERT_TRUE(BuildWallRigidBeams(doc, m, msgs));
    EXPECT_EQ(m.rigidBeams, expected);
}

// A door splits the top edge too, although it stops at z 200 of 300. A window on the end edge
// removes that edge's beam and leaves the bottom, top and slab lines whole. The door at the start
// corner does both: the horizontal lines begin at x 100 and the start edge has no beam.
TEST(WallRigidBeams, DoorsSplitBottomTopAndSlabLinesOpeningsOnAnEdgeDropItsBeam)
{
    struct Case {
        const char* name;
        OpeningRecord opening;
        handmesh::GridPanel panel;
        std::vector<XZList> wall;
        std::vector<std::vector<float>> slabX; // x of the slab beams' nodes along y 0
    };
    handmesh::GridPanel door = Wall600(), startDoor = Wall600(), edgeWindow = Wall600();
    // Hole bounds are grid indices, columns first: 4 and 6 times the spacing of 50 are x 200 and
    // 300, row 4 is z 200. The lower bound -1 lies below row 0, so the hole runs out through the
    // bottom edge.
    door.holes = {{4, 6, -1, 4}}; // x 200..300, up to z 200
    // The door's bottom corners and the points straight above them on the top edge, where the
    // beams are expected to split.
    door.ordinary = {{4, 0}, {6, 0}, {4, 6}, {6, 6}};
    startDoor.holes = {{-13, 2, -1, 4}}; // x 0..100, stretched past the start edge
    startDoor.ordinary = {{2, 0}, {2, 6}};
    startDoor.junction = {{0, 4}};
    edgeWindow.holes = {{10, 25, 2, 4}}; // x 500..600, z 100..200, stretched past the end edge
    // Where the window's bottom (z 100) and top (z 200) meet the end edge at x 600.
    edgeWindow.junction = {{12, 2}, {12, 4}};
    const std::vector<Case> cases = {
        {"door 200..300",
         handmesh::OpeningAlongX(0, 200, 300, 0, 200),
         door,
         {Row(0, 200, 0), Row(300, 600, 0), Row(0, 200, 300), Row(300, 600, 300), Column(600, 0, 300),
          Column(0, 0, 300)},
         {Steps(0, 200, 50), Steps(300, 600, 50)}},
        {"door at the start corner",
         handmesh::OpeningAlongX(0, 0, 100, 0, 200),
         startDoor,
         {Row(100, 600, 0), Row(100, 600, 300), Column(600, 0, 300)},
         {Steps(100, 600, 50)}},
        {"window on the end edge",
         handmesh::OpeningAlongX(0, 500, 600, 100, 200),
         edgeWindow,
         {Row(0, 600, 0), Row(0, 600, 300), Column(0, 0, 300)},
         {Steps(0, 600, 50)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPradelDoc doc;
        SuperElementMesh m = handmesh::Build(c.panel);
        // The opening must be recorded on the document's panel for this mesh, since the beams take
        // their doors from there.
        handmesh::AddPanel(doc, m, {c.opening});
        // The slab grid: rows y 0 and y 400, x 0..600 by 50.
        for (float y : {0.0f, 400.0f})
            for (float x : Steps(0, 600, 50))
                doc.m_slabMesh.nodes.push_back({static_cast<int>(doc.m_slabMesh.nodes.size()) + 1, x, y, 0});
        doc.m_slabMesh.rigidBeams = {{1, 2}}; // slab beams are appended
        platform::ScriptedMessages msgs;
        ASSERT_TRUE(BuildWallRigidBeams(doc, m, msgs));
        EXPECT_TRUE(msgs.All().empty());
        EXPECT_EQ(BeamPositions(m), c.wall);
        ASSERT_EQ(doc.m_slabMesh.rigidBeams.size(), c.slabX.size() + 1);
        EXPECT_EQ(doc.m_slabMesh.rigidBeams.front(), (std::vector<int>{1, 2}));
        // Index 0 holds the beam put in beforehand, so the new ones start at 1. For the door
        // 200..300 they are ids 1..5 and 7..13 of the y 0 row.
        for (size_t b = 0; b < c.slabX.size(); ++b) {
            std::vector<float> xs;
            for (int id : doc.m_slabMesh.rigidBeams[b + 1]) {
                EXPECT_EQ(doc.m_slabMesh.nodes.at(static_cast<size_t>(id - 1)).y, 0.0f);
                xs.push_back(doc.m_slabMesh.nodes.at(static_cast<size_t>(id - 1)).x);
            }
            EXPECT_EQ(xs, c.slabX[b]);
        }
    }
}

TEST(WallRigidBeams, UpperStoreyPanelAddsNoSlabBeams)
{
    CPradelDoc doc;
    handmesh::GridPanel g = Wall600();
    g.z = Steps(300, 600, 50);
    SuperElementMesh m = handmesh::Build(g);
    // Slab nodes stand under both ends of the wall, so the missing slab beam comes from the
    // panel's level and not from a lack of nodes.
    doc.m_slabMesh.nodes = {{1, 0, 0, 0}, {2, 600, 0, 0}};
    platform::ScriptedMessages msgs;
    ASSERT_TRUE(BuildWallRigidBeams(doc, m, msgs));
    EXPECT_EQ(m.rigidBeams.size(), 4u);
    EXPECT_TRUE(doc.m_slabMesh.rigidBeams.empty());
}

// Direction and extent come from the plan positions of the two corners, whatever their heights. A
// wall or door given backwards yields the same ascending beams: x 200 to 0 gives 0, 100, 200 and
// leaves out the grid node at 300.
TEST(SlabRigidBeams, FollowTheWallLineInXOrYAndSkipOddWalls)
{
    struct Case {
        const char* name;
        Point3f c0, c1;
        std::vector<DoorSpan> doors;
        std::vector<std::vector<Point2f>> expected;
        const char* message;
    };
    auto door = [](Point2f a, Point2f b) {
        DoorSpan d;
        d.start = {0, a.x, a.y, 0};
        d.end = {0, b.x, b.y, 0};
        return d;
    };
    const std::vector<Case> cases = {
        {"along y, door 100..200 given end first",
         {100, 0, 0},
         {100, 300, 300},
         {door({100, 200}, {100, 100})},
         {{{100, 0}, {100, 100}}, {{100, 200}, {100, 300}}},
         nullptr},
        {"along x backwards", {200, 300, 0}, {0, 300, 300}, {}, {{{0, 300}, {100, 300}, {200, 300}}}, nullptr},
        {"corners at one plan position", {100, 100, 0}, {100, 100, 300}, {}, {}, kDegenerateWall},
        {"not parallel to x or y", {0, 0, 0}, {300, 300, 300}, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPradelDoc doc;
        for (float y : Steps(0, 300, 100))
            for (float x : Steps(0, 300, 100))
                doc.m_slabMesh.nodes.push_back({static_cast<int>(doc.m_slabMesh.nodes.size()) + 1, x, y, 0});
        // The wall mesh gets no nodes here: its two corners and the doors passed in are enough to
        // find the slab beams.
        SuperElementMesh m;
        m.corner0 = c.c0;
        m.corner1 = c.c1;
        platform::ScriptedMessages msgs;
        BuildSlabRigidBeams(doc, m, c.doors, msgs);
        std::vector<std::vector<Point2f>> got;
        for (const auto& b : doc.m_slabMesh.rigidBeams) {
            got.emplace_back();
            for (int id : b)
                got.back().push_back({doc.m_slabMesh.nodes[static_cast<size_t>(id - 1)].x,
                                      doc.m_slabMesh.nodes[static_cast<size_t>(id - 1)].y});
        }
        EXPECT_EQ(got, c.expected);
        // A wall without plan length is reported, while a slanting one is skipped silently.
        EXPECT_EQ(msgs.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// The corner check goes on after a missing corner, so an empty mesh reports its four corners one
// by one, each with the no-nodes message first.
TEST(WallRigidBeams, MissingCornerOrDoorNodeIsReportedAndRefused)
{
    struct Case {
        const char* name;
        bool door;       // a door 225..300 whose start corner is no grid point
        size_t dropNode; // 1-based id of a node taken out of the mesh, 0 none, past the last all
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"door corner off the grid", true, 0, {kConfirmCdnsFailed}},
        {"no top-end node", false, 91, {kQuadKeyMissing[2]}},
        {"no bottom-start node", false, 1, {kQuadKeyMissing[0]}},
        {"mesh without nodes",
         false,
         92,
         {kMeshHasNoNodes, kQuadKeyMissing[0], kMeshHasNoNodes, kQuadKeyMissing[1], kMeshHasNoNodes, kQuadKeyMissing[2],
          kMeshHasNoNodes, kQuadKeyMissing[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPradelDoc doc;
        SuperElementMesh m = handmesh::Build(Wall600());
        if (c.door) handmesh::AddPanel(doc, m, {handmesh::OpeningAlongX(0, 225, 300, 0, 200)});
        // The intact grid has 91 nodes, so 92 empties the mesh. For a smaller number the id less 1
        // is the index, as the nodes are stored in id order.
        if (c.dropNode > m.nodes.size()) m.nodes.clear();
        else if (c.dropNode) m.nodes.erase(m.nodes.begin() + static_cast<long>(c.dropNode - 1));
        // A beam from before the call shows that a refusal also clears old beams instead of
        // leaving them in place.
        m.rigidBeams = {{1, 2}};
        platform::ScriptedMessages msgs;
        EXPECT_FALSE(BuildWallRigidBeams(doc, m, msgs));
        EXPECT_EQ(msgs.Texts(), c.messages);
        EXPECT_TRUE(m.rigidBeams.empty());
    }
}

TEST(CountSpecificCDNSorder, CountsAlongThePerimeterAndReportsAnAbsentNumber)
{
    SuperElementMesh m = handmesh::Build(Wall600());
    platform::ScriptedMessages msgs;
    bool ok = true;
    // Equal numbers count as 1 even on a mesh with no perimeter.
    EXPECT_EQ(CountSpecificCDNSorder(SuperElementMesh{}, 7, 7, msgs, &ok), 1);
    EXPECT_EQ(CountSpecificCDNSorder(m, 13, 91, msgs, &ok), 7); // the end edge
    // The perimeter runs along the bottom, up the end edge, back along the top and down the start
    // edge without repeating node 1. From 79 it therefore passes 66, 53, 40, 27 and ends at 14,
    // six nodes with both ends counted.
    EXPECT_EQ(CountSpecificCDNSorder(m, 79, m.perimeter.back().id, msgs, &ok), 6);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(msgs.All().empty());
    EXPECT_EQ(CountSpecificCDNSorder(m, 41, 91, msgs, &ok), 0); // 41 is an inner node
    EXPECT_FALSE(ok);
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{kCountOrderFailed});
}
