// The second mesh pass and the node numbering: shells of walls with and without openings, copies of
// mirrored walls, the slab, and the worked rectangle of two storeys checked node by node.
#include "MeshFixture.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <gtest/gtest.h>

using namespace meshfix;

namespace {

// Everything one test model needs, built fresh for each case so that no divisions, messages or
// node numbers pass from one model to the next. The tests fill doc, call Run, and then read doc,
// msgs and outcome.
struct Meshed {
    CPradelDoc doc;
    EstViewState s;
    platform::ScriptedMessages msgs;
    mesh::MeshOutcome outcome;

    // The order is fixed: the division pass writes the storey levels, wall positions and slab grid
    // into doc and the ground points into the state, and the build pass reads them. Openings and
    // damaged corners must therefore be in doc before the call. Kind 0 leaves the node numbers at
    // 0; kind 1 numbers the nodes and lists the condensation nodes.
    void Run(float size, int analysisKind)
    {
        s.m_meshSize = size;
        s.m_nAnalysisKind = analysisKind;
        mesh::DivideLinesByStory(doc, s, msgs);
        outcome = mesh::BuildSuperElementMeshes(doc, s, msgs);
    }
};

Point3f P(float x, float y, float z) { return {x, y, z}; }

bool CentreInside(const ShellRecord& sh, float x0, float x1, float z0, float z1)
{
    const float cx = (sh.corner[0].x + sh.corner[1].x) / 2, cz = (sh.corner[0].z + sh.corner[3].z) / 2;
    return cx > x0 && cx < x1 && cz > z0 && cz < z1;
}

// Drops the node number and the flag, so a test can compare the order and place of the nodes apart
// from their numbering.
std::vector<Point3f> Positions(const std::vector<CondensationNode>& list)
{
    std::vector<Point3f> v;
    for (const CondensationNode& c : list) v.push_back({c.x, c.y, c.z});
    return v;
}

TEST(MeshBuild, WallShellsRowByRowAndOpeningsDropCells)
{
    Meshed m;
    OneWall(m.doc, {300});
    m.Run(50, 0);
    ASSERT_TRUE(m.outcome.Ok());
    ASSERT_EQ(m.doc.m_seMeshes.size(), 1u);
    const SuperElementMesh& w = m.doc.m_seMeshes[0];
    EXPECT_EQ(w.id, 1);
    EXPECT_EQ(w.wallNumber, 1);
    EXPECT_EQ(w.corner0, P(0, 0, 0));
    EXPECT_EQ(w.corner1, P(600, 0, 300));
    // 600 / 50 gives 12 columns and 300 / 50 gives 6 rows, so 72 cells.
    ASSERT_EQ(w.shells.size(), 72u);
    for (size_t i = 0; i < w.shells.size(); ++i) {
        const ShellRecord& sh = w.shells[i];
        EXPECT_EQ(sh.id, static_cast<int>(i) + 1);
        // Shells run along the wall first and then up: i = 13 is column 1 of row 1, so x = 50 and
        // z = 50. The division i / 12 must stay in whole numbers.
        const float x = 50.0f * static_cast<float>(i % 12), z = 50.0f * static_cast<float>(i / 12);
        EXPECT_EQ(sh.corner,
                  (std::array<Point3f, 4>{P(x, 0, z), P(x + 50, 0, z), P(x + 50, 0, z + 50), P(x, 0, z + 50)}))
            << "shell " << sh.id;
        EXPECT_EQ(sh.node, (std::array<int, 4>{})) << "pre mode leaves node numbers 0";
    }
    EXPECT_TRUE(w.nodes.empty());
    EXPECT_TRUE(w.condensation.empty());
    // The panel points back to its mesh by the mesh's id.
    EXPECT_EQ(m.doc.m_unitPlanesIdx[0].meshNumber, 1);

    // With an opening 200..300 x 90..210 the 2 x 3 cells inside are dropped, the rest numbered on.
    Meshed o;
    OneWall(o.doc, {300});
    AddOpening(o.doc, 0, Opening(200, 0, 300, 0, 90, 210));
    o.Run(50, 0);
    const SuperElementMesh& wo = o.doc.m_seMeshes[0];
    // The opening's edges add levels 0, 45, 90, 130, 170, 210, 255, 300, which makes 7 rows of 12
    // cells, 84 in all, less the 6 inside the opening.
    ASSERT_EQ(wo.shells.size(), 78u);
    for (size_t i = 0; i < wo.shells.size(); ++i) {
        EXPECT_EQ(wo.shells[i].id, static_cast<int>(i) + 1);
        EXPECT_FALSE(CentreInside(wo.shells[i], 200, 300, 90, 210)) << "shell " << wo.shells[i].id;
    }
    // The first row above the opening's bottom (z 90..130) jumps from x 150..200 to x 300..350.
    const auto row = std::find_if(wo.shells.begin(), wo.shells.end(),
                                  [](const ShellRecord& sh) { return sh.corner[0] == P(150, 0, 90); });
    ASSERT_NE(row, wo.shells.end());
    // The cells starting at x 200 and 250 are missing from the list itself, so the neighbour in
    // the list is the cell at 300 and no empty record marks the gap.
    EXPECT_EQ((row + 1)->corner[0], P(300, 0, 90));
}

TEST(MeshBuild, MirrorCopiesFollowTheirSources)
{
    Meshed m;
    fixture::AddLine(m.doc, {0, 0}, {600, 0});
    // The line mirrored about x = 1000, as the mirror copy leaves it.
    PlanLine copy = m.doc.m_planLines[0];
    copy.id = 2;
    // FindPlanPointIndex turns what AddPoint returns into a position in m_planPoints. The mirror
    // maps x to 2000 - x, so the start at 0 goes to 2000 and the end at 600 goes to 1400, and the
    // copy runs in the opposite direction.
    copy.start =
        m.doc.m_planPoints[static_cast<size_t>(m.doc.FindPlanPointIndex(fixture::AddPoint(m.doc, 2000, 0, 0)))];
    copy.end = m.doc.m_planPoints[static_cast<size_t>(m.doc.FindPlanPointIndex(fixture::AddPoint(m.doc, 1400, 0, 0)))];
    copy.sourceLine = -1;
    copy.drawn = 0;
    copy.signX = -1;
    // The copy has to be in the list before the storeys are raised, so that it gets panels of its
    // own.
    m.doc.m_planLines.push_back(copy);
    fixture::Raise(m.doc, {300, 300, 400}, false);
    m.Run(50, 1);
    ASSERT_TRUE(m.outcome.Ok()) << m.msgs.Texts().size();
    std::vector<int> ids;
    for (const SuperElementMesh& w : m.doc.m_seMeshes) ids.push_back(w.id);
    // Two distinct storey heights, 300 and 400, give two meshes per line. The copies come after
    // their sources and carry the source's id with a minus sign.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, -1, -2}));

    const SuperElementMesh& src = m.doc.m_seMeshes[0];
    const SuperElementMesh& mir = m.doc.m_seMeshes[2];
    EXPECT_EQ(mir.wallNumber, -1);
    EXPECT_EQ(mir.signX, -1);
    EXPECT_EQ(mir.corner0, P(2000, 0, 0));
    ASSERT_EQ(mir.shells.size(), src.shells.size());
    for (size_t i = 0; i < src.shells.size(); ++i) {
        // Shell ids and node numbers are those of the source; just the positions are mirrored. A
        // result of source node n therefore belongs to node n of the copy.
        EXPECT_EQ(mir.shells[i].id, src.shells[i].id);
        EXPECT_EQ(mir.shells[i].node, src.shells[i].node);
        for (size_t k = 0; k < 4; ++k) {
            const Point3f& a = src.shells[i].corner[k];
            // Corner k maps to corner k without reordering, so a mirrored shell turns the other
            // way round. A corner at x = 50 lands on 1950.
            EXPECT_EQ(mir.shells[i].corner[k], P(2000 - a.x, a.y, a.z)) << "shell " << i << " corner " << k;
        }
    }
    ASSERT_EQ(mir.nodes.size(), src.nodes.size());
    EXPECT_EQ(mir.nodes[1], (NodeRecord{2, 1950, 0, 0}));
    // A copy gets nodes and shells but no condensation list, even in the numbering mode.
    EXPECT_TRUE(mir.condensation.empty());
    // The storey-3 copy stands on the 400 storey of the copy line.
    EXPECT_EQ(m.doc.m_seMeshes[3].corner0, P(2000, 0, 600));
    EXPECT_EQ(m.doc.m_seMeshes[3].shells.front().corner[0], P(2000, 0, 600));
    int negative = 0;
    for (const UnitPlane& u : m.doc.m_unitPlanesIdx) negative += u.meshNumber < 0;
    // The copy line stands in three storeys, yet two panels carry a negative number, one per
    // distinct height: the second storey of 300 has no mesh of its own.
    EXPECT_EQ(negative, 2);
}

// The wall of a mesh as "x:z" positions, for compact expectations.
std::vector<std::pair<float, float>> Xz(const std::vector<Point3f>& v)
{
    std::vector<std::pair<float, float>> out;
    for (const Point3f& p : v) out.push_back({p.x, p.z});
    return out;
}

TEST(MeshBuild, RectangleOfTwoStoreysNumbered)
{
    Meshed m;
    Rectangle(m.doc, {300, 300}, true);
    m.Run(100, 1);
    ASSERT_TRUE(m.outcome.Ok());
    EXPECT_TRUE(m.msgs.All().empty());
    // The two storeys have the same height, so a single mesh per wall stands for both.
    ASSERT_EQ(m.doc.m_seMeshes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const SuperElementMesh& w = m.doc.m_seMeshes[i];
        // Walls 0 and 2 are the 600 sides, 1 and 3 the 400 sides. At size 100 they have 7 and 5
        // plan positions on 4 levels: 7 * 4 = 28 and 5 * 4 = 20 nodes, 6 * 3 = 18 and 4 * 3 = 12
        // shells.
        const bool longWall = i % 2 == 0;
        EXPECT_EQ(w.nodes.size(), longWall ? 28u : 20u) << i;
        EXPECT_EQ(w.shells.size(), longWall ? 18u : 12u) << i;
        // The perimeter counts a corner node once: 2 * (7 + 4) - 4 = 18 and 2 * (5 + 4) - 4 = 14.
        EXPECT_EQ(w.perimeter.size(), longWall ? 18u : 14u) << i;
        ASSERT_EQ(w.condensation.size(), 4u) << i;
        // Corners in perimeter order: bottom-start, bottom-end, top-end, top-start.
        const Point3f c0 = w.corner0, c2 = w.corner1;
        // corner0 and corner1 are diagonal corners, bottom-start and top-end, so the other two are
        // put together from the plan position of one and the height of the other.
        EXPECT_EQ(Positions(w.condensation), (std::vector<Point3f>{c0, P(c2.x, c2.y, 0), c2, P(c0.x, c0.y, 300)})) << i;
        const int np = longWall ? 7 : 5;
        EXPECT_EQ(w.condensation[0].nodeId, 1);
        EXPECT_EQ(w.condensation[1].nodeId, np);
        // Nodes are numbered row by row from the bottom. With 7 positions the top row holds 22 to
        // 28, so top-end is 4 * 7 = 28 and top-start is 3 * 7 + 1 = 22.
        EXPECT_EQ(w.condensation[2].nodeId, 4 * np);
        EXPECT_EQ(w.condensation[3].nodeId, 3 * np + 1);
        EXPECT_EQ(w.hasJunction, 0);
        for (const ShellRecord& sh : w.shells)
            for (int n : sh.node) EXPECT_GT(n, 0);
        // Shell k of the bottom row has the nodes k, k+1, np+k+1, np+k.
        EXPECT_EQ(w.shells[1].node, (std::array<int, 4>{2, 3, np + 3, np + 2})) << i;
    }
    const SlabMesh& slab = m.doc.m_slabMesh;
    // The grid has 7 lines in x and 5 in y: 35 nodes and 6 * 4 = 24 shells. The next row starts 7
    // numbers on, hence 1, 2, 9, 8 for the first shell.
    EXPECT_EQ(slab.nodes.size(), 35u);
    EXPECT_EQ(slab.shells.size(), 24u);
    EXPECT_EQ(slab.shells[0].node, (std::array<int, 4>{1, 2, 9, 8}));
    std::vector<int> shared;
    for (const NodeRecord& n : slab.condensation) shared.push_back(n.id);
    // The slab's condensation nodes are the ones that coincide with ground points, here the four
    // building corners: 1 and 7 in the first row, 4 * 7 + 1 = 29 and 35 in the last.
    EXPECT_EQ(shared, (std::vector<int>{1, 7, 29, 35}));

    // A second numbering pass without a first pass, with a move copy in between, still finds the
    // ground points.
    m.s.m_copySource.clear();
    // The point at 50, 50 lies between the grid lines of 100, so the pass would fail if it took
    // this list for the ground points.
    m.s.m_copySource.push_back(PlanPoint{1, 50, 50, 0, {}});
    m.outcome = mesh::BuildSuperElementMeshes(m.doc, m.s, m.msgs);
    EXPECT_TRUE(m.outcome.Ok());
    EXPECT_EQ(m.doc.m_slabMesh.condensation.size(), 4u);
    EXPECT_TRUE(m.msgs.All().empty());
}

TEST(MeshBuild, RectangleWithADoor)
{
    Meshed m;
    Rectangle(m.doc, {300, 300}, true);
    AddOpening(m.doc, 0, Opening(200, 0, 300, 0, 0, 210)); // 100 x 210 at X = 200, first line
    m.Run(100, 1);
    ASSERT_TRUE(m.outcome.Ok());
    EXPECT_TRUE(m.msgs.All().empty());
    // 210 is cut into 2 pieces of 105, while the 90 above the door stays whole.
    EXPECT_EQ(m.doc.m_levelDivisions[0].z, (std::vector<float>{0, 105, 210, 300}));
    const SuperElementMesh& w = m.doc.m_seMeshes[0];
    // No node is lost, although cells are: the door is one cell wide, so all grid positions lie on
    // its edge or outside it. Its 2 cells leave 18 - 2 = 16 shells.
    EXPECT_EQ(w.nodes.size(), 28u);
    EXPECT_EQ(w.shells.size(), 16u);
    EXPECT_EQ(w.hasJunction, 0);
    EXPECT_EQ(Xz(std::vector<Point3f>(Positions(w.condensation))),
              (std::vector<std::pair<float, float>>{
                  {0, 0}, {200, 0}, {300, 0}, {600, 0}, {600, 300}, {300, 300}, {200, 300}, {0, 300}}));
    std::vector<int> ids;
    for (const CondensationNode& c : w.condensation) {
        ids.push_back(c.nodeId);
        EXPECT_EQ(c.flag, 0);
    }
    // The door's sides add their bottom nodes 3 and 4, and also the nodes straight above them at
    // the wall top: 3 * 7 + 4 = 25 and 3 * 7 + 3 = 24, met in this order because the top is walked
    // backwards.
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 7, 28, 25, 24, 22}));
    // The door's cells (x 200..300, z 0..210) are gone; the others keep their four numbered nodes.
    for (const ShellRecord& sh : w.shells) {
        EXPECT_FALSE(CentreInside(sh, 200, 300, 0, 210));
        for (int n : sh.node) EXPECT_GT(n, 0);
    }
    // The other walls are as without the door.
    EXPECT_EQ(m.doc.m_seMeshes[1].nodes.size(), 20u);
    EXPECT_EQ(m.doc.m_seMeshes[2].shells.size(), 18u);
    // The slab shares the door's bottom corners with the walls as well.
    EXPECT_EQ(m.doc.m_slabMesh.nodes.size(), 35u);
    std::vector<int> shared;
    for (const NodeRecord& n : m.doc.m_slabMesh.condensation) shared.push_back(n.id);
    EXPECT_EQ(shared, (std::vector<int>{1, 3, 4, 7, 29, 35}));
}

TEST(MeshBuild, NodesAndCondensationOfOneWall)
{
    // nodes is the full grid less the positions inside an opening. notNodes names positions that
    // must have gone and nodesKept ones on an opening's edge that must stay, because the
    // neighbouring shells still use them.
    struct Case {
        const char* name;
        std::vector<OpeningRecord> openings;
        size_t nodes;
        std::vector<std::pair<float, float>> condensation; // x, z in perimeter order
        std::vector<int> flags;
        int junction;
        std::vector<std::pair<float, float>> notNodes;
        std::vector<std::pair<float, float>> nodesKept;
    };
    // What the subtractions stand for: the door loses x 250 on the four levels below 210, the one
    // at z 0 included; the opening at the start edge loses x 0 and 50 on levels 130 and 170; the
    // window loses x 250 on those two levels. Where the opening meets the wall's start edge, its
    // corners at z 210 and 90 become condensation nodes with flag 1, and the wall is marked as
    // having a junction.
    const Case cases[] = {
        {"plain", {}, 91, {{0, 0}, {600, 0}, {600, 300}, {0, 300}}, {0, 0, 0, 0}, 0, {}, {}},
        // levels 0, 52.5, 105, 157.5, 210, 255, 300; x 250 below 210 is inside the stretched door
        {"door",
         {Opening(200, 0, 300, 0, 0, 210)},
         13 * 7 - 4,
         {{0, 0}, {200, 0}, {300, 0}, {600, 0}, {600, 300}, {300, 300}, {200, 300}, {0, 300}},
         {0, 0, 0, 0, 0, 0, 0, 0},
         0,
         {{250, 0}, {250, 157.5f}},
         {{200, 105}, {250, 210}, {300, 0}}},
        // levels 0, 45, 90, 130, 170, 210, 255, 300
        {"opening at the start edge",
         {Opening(0, 0, 100, 0, 90, 210)},
         13 * 8 - 4,
         {{0, 0}, {600, 0}, {600, 300}, {0, 300}, {0, 210}, {0, 90}},
         {0, 0, 0, 0, 1, 1},
         1,
         {{0, 130}, {0, 170}, {50, 130}},
         {{0, 90}, {0, 210}, {100, 130}}},
        {"window",
         {Opening(200, 0, 300, 0, 90, 210)},
         13 * 8 - 2,
         {{0, 0}, {600, 0}, {600, 300}, {0, 300}},
         {0, 0, 0, 0},
         0,
         {{250, 130}, {250, 170}},
         {{200, 130}, {250, 90}, {250, 210}}},
    };
    for (const Case& c : cases) {
        Meshed m;
        OneWall(m.doc, {300});
        for (const OpeningRecord& o : c.openings) AddOpening(m.doc, 0, o);
        m.Run(50, 1);
        ASSERT_TRUE(m.outcome.Ok()) << c.name;
        const SuperElementMesh& w = m.doc.m_seMeshes[0];
        EXPECT_EQ(w.nodes.size(), c.nodes) << c.name;
        // Numbers stay without gaps after nodes are dropped, which is what lets nodeId - 1 serve
        // as an index below.
        for (size_t i = 0; i < w.nodes.size(); ++i) EXPECT_EQ(w.nodes[i].id, static_cast<int>(i) + 1) << c.name;
        std::vector<std::pair<float, float>> cond;
        std::vector<int> flags;
        for (const CondensationNode& n : w.condensation) {
            cond.push_back({n.x, n.z});
            flags.push_back(n.flag);
            EXPECT_GT(n.nodeId, 0) << c.name;
            EXPECT_EQ(w.nodes[static_cast<size_t>(n.nodeId) - 1].x, n.x) << c.name;
            EXPECT_EQ(w.nodes[static_cast<size_t>(n.nodeId) - 1].z, n.z) << c.name;
        }
        EXPECT_EQ(cond, c.condensation) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
        EXPECT_EQ(w.hasJunction, c.junction) << c.name;
        // Looks a node up by position, with y = 0 because the wall runs along X. A miss must add
        // no message: the misses asked for here come before the check that msgs is empty.
        auto isNode = [&](float x, float z) {
            NodeRecord r{0, x, 0, z};
            return mesh::FindMeshNode(w, r, m.msgs) == 1;
        };
        for (auto [x, z] : c.notNodes) EXPECT_FALSE(isNode(x, z)) << c.name << " " << x << ":" << z;
        for (auto [x, z] : c.nodesKept) EXPECT_TRUE(isNode(x, z)) << c.name << " " << x << ":" << z;
        // The perimeter walks bottom, end, top backwards, start downwards, each position once.
        EXPECT_EQ(w.perimeter.front().id, 1) << c.name;
        EXPECT_TRUE(m.msgs.All().empty()) << c.name;
        if (c.openings.empty()) {
            // 13 positions and 7 levels: 2 * (13 + 7) - 4 = 36.
            EXPECT_EQ(w.perimeter.size(), 36u);
        }
    }
}

TEST(MeshBuild, NumberingFailuresAreReportedAndFailThePass)
{
    // A panel corner that is not on the mesh levels finds no node.
    Meshed m;
    OneWall(m.doc, {300});
    PlanPoint& raised = m.doc.m_planPoints[static_cast<size_t>(m.doc.m_unitPlanesIdx[0].corner[1])];
    // The mesh levels come from the storey height and still end at 300, so this corner meets no
    // node.
    raised.z = 299.5f;
    m.Run(100, 1);
    EXPECT_EQ(m.outcome.status, mesh::MeshStatus::NumberingFailed);
    EXPECT_EQ(m.outcome.numberingFailures, 1);
    // After the numbering's own message: which point is wrong and why.
    EXPECT_EQ(m.msgs.Texts(), (std::vector<std::string>{mesh::kMakeShellNodeIndexFailed,
                                                        "벽 패널 1 (선 1)의 모서리 점 3의 높이 299.5 cm는 층 높이가 "
                                                        "아닙니다 (가장 가까운 층 높이 300 cm): 벽 패널의 모서리는 층 "
                                                        "높이에 있어야 합니다."}));

    // The public helpers report as well.
    platform::ScriptedMessages msgs;
    SuperElementMesh empty;
    NodeRecord r{0, 0, 0, 0};
    // Without nodes the lookup returns 0 and reports it, unlike a miss in a mesh that has some.
    EXPECT_EQ(mesh::FindMeshNode(empty, r, msgs), 0);
    ShellRecord sh;
    // The other three corners stay at the origin, where node 1 is. Corner 2 finds nothing, keeps
    // the number 0 and is the 1 in the result; the remaining corners are numbered all the same.
    sh.corner[2] = P(5, 5, 5);
    SuperElementMesh one;
    one.nodes = {NodeRecord{1, 0, 0, 0}};
    EXPECT_EQ(mesh::NumberShellCorners(one, sh, msgs), 1);
    EXPECT_EQ(sh.node, (std::array<int, 4>{1, 1, 0, 1}));
    EXPECT_EQ(msgs.Texts(), (std::vector<std::string>{mesh::kMeshHasNoNodes, mesh::kWallShellNodesFailed}));

    // Ground points that the slab grid does not hold (left from another model).
    Meshed slab;
    Rectangle(slab.doc, {300}, true);
    slab.s.m_meshSize = 100;
    slab.s.m_nAnalysisKind = 1;
    mesh::DivideLinesByStory(slab.doc, slab.s, slab.msgs);
    // Run is not used here because the stray point has to be added between the two passes. At 50,
    // 50 it lies off the grid of 100.
    slab.s.m_groundPoints.push_back(PlanPoint{9, 50, 50, 0, {}});
    slab.outcome = mesh::BuildSuperElementMeshes(slab.doc, slab.s, slab.msgs);
    EXPECT_EQ(slab.outcome.status, mesh::MeshStatus::NumberingFailed);
    EXPECT_EQ(slab.msgs.Texts(), std::vector<std::string>{mesh::kSlabSharedNodesFailed});
}

TEST(MeshBuild, AutoMeshInPostModeAssemblesTheSubstructures)
{
    Meshed pre;
    Rectangle(pre.doc, {300, 300}, true);
    // GenerateMesh takes the size as an argument, stores it in the state and runs both passes
    // itself. Kind 0 stops at the mesh; kind 1 goes on to the substructures and the model nodes.
    EXPECT_TRUE(mesh::GenerateMesh(pre.doc, pre.s, 100, pre.msgs).Ok());
    EXPECT_EQ(pre.s.m_meshSize, 100.0f);
    EXPECT_EQ(pre.s.m_bShowMesh, 1);
    EXPECT_TRUE(pre.doc.m_wallSubstructures.empty());

    Meshed post;
    Rectangle(post.doc, {300, 300}, true);
    post.s.m_nAnalysisKind = 1;
    EXPECT_TRUE(mesh::GenerateMesh(post.doc, post.s, 100, post.msgs).Ok());
    // Two storeys of equal height share one substructure.
    EXPECT_EQ(post.doc.m_wallSubstructures.size(), 1u);
    EXPECT_FALSE(post.doc.m_model.nodes.empty());
}

TEST(MeshBuild, StoreyBottomsMatchTheRaisedPanels)
{
    // Heights that floats do not hold exactly: the levels of the upper storeys are summed as storey
    // raising sums the panel corners, so the corners find their nodes.
    Meshed m;
    // Float sums depend on their order, so a level worked out in another way could miss the panel
    // corner by a rounding step. The 250.1 storey stands on two heights of 333.3, which puts such
    // a sum under its bottom level.
    OneWall(m.doc, {333.3f, 333.3f, 250.1f, 333.3f}, true);
    m.Run(100, 1);
    EXPECT_TRUE(m.outcome.Ok());
    EXPECT_TRUE(m.msgs.All().empty());
    ASSERT_EQ(m.doc.m_seMeshes.size(), 2u);
    EXPECT_EQ(m.doc.m_seMeshes[1].condensation.size(), 4u);
    for (const CondensationNode& c : m.doc.m_seMeshes[1].condensation) EXPECT_GT(c.nodeId, 0);
}

TEST(MeshBuild, WallThatDoesNotGoOnAtALaterHeight)
{
    // Storeys 300 and 400; the 400 panel of the line is gone (an opening of the 300 panel shows that
    // the stand-in has none).
    Meshed m;
    OneWall(m.doc, {300, 400});
    AddOpening(m.doc, 0, Opening(200, 0, 300, 0, 90, 210));
    m.doc.m_unitPlanesIdx[1].sourceLine = 99;
    m.Run(100, 1);
    EXPECT_TRUE(m.outcome.Ok());
    ASSERT_EQ(m.doc.m_seMeshes.size(), 2u);
    const SuperElementMesh& upper = m.doc.m_seMeshes[1];
    EXPECT_EQ(upper.corner0, P(0, 0, 300));
    EXPECT_EQ(upper.corner1, P(600, 0, 700));
    // Rows times columns with nothing taken off: 4 * 6 = 24 shells, so the opening of the lower
    // panel is not carried up.
    EXPECT_EQ(upper.shells.size(),
              (m.doc.m_levelDivisions[1].z.size() - 1) * (m.doc.m_wallDivisions[0].points.size() - 1));
    EXPECT_EQ(upper.condensation.size(), 4u);
}

TEST(MeshBuild, SlabOnAThreeByFourGrid)
{
    CPradelDoc doc;
    // One slab is enough to have the slab mesh built from the grid given by hand below.
    doc.m_superElements.resize(1);
    doc.m_slabGridX = {0, 100, 200};
    doc.m_slabGridY = {0, 50, 100, 150};
    EstViewState s;
    s.m_nAnalysisKind = 1;
    // Listed out of grid order on purpose: the shared nodes come out by ascending number, 1, 3,
    // 11.
    s.m_groundPoints = {PlanPoint{1, 200, 0, 0, {}}, PlanPoint{2, 0, 0, 0, {}}, PlanPoint{3, 100, 150, 0, {}}};
    platform::ScriptedMessages msgs;
    EXPECT_EQ(mesh::BuildSlabMesh(doc, s, msgs), 0);
    EXPECT_EQ(doc.m_slabMesh.nodes.size(), 12u);
    ASSERT_EQ(doc.m_slabMesh.shells.size(), 6u);
    EXPECT_EQ(doc.m_slabMesh.shells[5].corner[0], P(100, 100, 0));
    // A node's number is row * 3 + column + 1. Shell 5 is column 1 of row 2: 2 * 3 + 1 + 1 = 8,
    // then 9, and one row up 12 and 11.
    EXPECT_EQ(doc.m_slabMesh.shells[5].node, (std::array<int, 4>{8, 9, 12, 11}));
    std::vector<int> shared;
    for (const NodeRecord& n : doc.m_slabMesh.condensation) shared.push_back(n.id);
    EXPECT_EQ(shared, (std::vector<int>{1, 3, 11}));
    EXPECT_TRUE(msgs.All().empty());

    // No slabs: the slab mesh is kept; a grid of one line gives no shells.
    CPradelDoc bare;
    // Two blank shells serve as a marker: they must survive while there is no slab and disappear
    // once there is one.
    bare.m_slabMesh.shells.resize(2);
    s.m_nAnalysisKind = 0;
    EXPECT_TRUE(mesh::BuildSuperElementMeshes(bare, s, msgs).Ok());
    EXPECT_EQ(bare.m_slabMesh.shells.size(), 2u);
    bare.m_superElements.resize(1);
    bare.m_slabGridX = {0};
    bare.m_slabGridY = {0, 100};
    mesh::BuildSuperElementMeshes(bare, s, msgs);
    EXPECT_TRUE(bare.m_slabMesh.shells.empty());
}

} // namespace
