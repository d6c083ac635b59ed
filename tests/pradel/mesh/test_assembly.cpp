// Substructure assembly over hand-built wall meshes: junction nodes shared across panel ends, which
// copies reuse their source's definition, super-element numbers, wall substructures per distinct
// storey height with their numbering, the analysis model storey by storey, the base-support question,
// and the refusal of a boundary node without a mesh node. Every placement is checked to be a pure
// translation of what it places.
#include "pradel/mesh/Assembly.h"
#include "pradel/views/EstViewState.h"

#include "tests/pradel/mesh/AssemblyChecks.h"
#include "tests/pradel/mesh/HandMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mesh;
using handmesh::Steps;

namespace {

// A wall along x at y from x0 to x1 (by 100), levels z0..z1 by 100, corners as boundary nodes.
handmesh::GridPanel WallX(int id, float y, float x0, float x1, float z0, float z1, int story = 1)
{
    handmesh::GridPanel g;
    g.id = id;
    g.p = handmesh::AlongX(Steps(x0, x1, 100), y);
    g.z = Steps(z0, z1, 100);
    g.storyNumber = story;
    return g;
}

std::vector<Point3f> Positions(const std::vector<CondensationNode>& list)
{
    std::vector<Point3f> out;
    for (const CondensationNode& c : list) out.push_back({c.x, c.y, c.z});
    return out;
}

} // namespace

TEST(Assembly, JunctionNodesAreSharedAtPanelEndsStrictlyInsideTheirHeight)
{
    // A ends at P = (600, 0) with an opening on its end edge from z 100 to 200 (junction nodes there);
    // an artificial junction entry at its top corner height must not spread. B starts at P, C ends at
    // P from below, D passes P's plan position only at its middle. A copy of A across y (at y 800).
    handmesh::GridPanel a = WallX(1, 0, 0, 600, 0, 300);
    a.holes = {{5, 20, 1, 2}};
    a.junction = {{6, 1}, {6, 2}};
    SuperElementMesh A = handmesh::Build(a);
    A.condensation.push_back({0, 1, 600, 0, 300}); // on the top edge: strictness keeps it away
    handmesh::GridPanel b;
    b.id = 2;
    b.p = handmesh::AlongY(600, Steps(0, 400, 100));
    b.z = Steps(0, 300, 100);
    handmesh::GridPanel c = b;
    c.id = 3;
    c.p = handmesh::AlongY(600, Steps(-400, 0, 100));
    std::vector<SuperElementMesh> meshes = {A, handmesh::Build(b), handmesh::Build(c),
                                            handmesh::Build(WallX(4, 0, 500, 900, 0, 300))};
    meshes.push_back(handmesh::MapCopy(A, {0, 800, 0}, 1, -1));

    ShareJunctionNodes(meshes);
    const std::vector<Point3f> corners = {{600, 0, 0}, {600, 0, 300}, {600, 400, 300}, {600, 400, 0}};
    std::vector<Point3f> expectB = corners;
    expectB.push_back({600, 0, 100});
    expectB.push_back({600, 0, 200});
    EXPECT_EQ(Positions(meshes[1].condensation), expectB);
    EXPECT_EQ(Positions(meshes[2].condensation).size(), 6u);
    EXPECT_EQ(Positions(meshes[3].condensation).size(), 4u); // D's edges are at x 500 and 900
    EXPECT_EQ(Positions(meshes[4].condensation), (std::vector<Point3f>{{600, 800, 100}, {600, 800, 200}}));
    for (const CondensationNode& n : meshes[4].condensation) EXPECT_EQ(n.flag, 1);
}

TEST(Assembly, CopiesReuseTheirSourceOnlyWhenTheSolverCanPlaceItUnturned)
{
    // S along x with a window on its end edge (junction nodes), T diagonal. Copies of S: moved, mirrored
    // across its line, mirrored within its plane, moved with one junction node more; a copy of T.
    handmesh::GridPanel s = WallX(1, 0, 0, 600, 0, 300);
    s.holes = {{5, 20, 1, 2}};
    s.junction = {{6, 1}, {6, 2}};
    const SuperElementMesh S = handmesh::Build(s);
    handmesh::GridPanel t;
    t.id = 2;
    t.p = {{0, 0}, {100, 100}, {200, 200}};
    t.z = Steps(0, 300, 100);
    const SuperElementMesh T = handmesh::Build(t);

    CPradelDoc doc;
    doc.m_seMeshes = {S, T};
    auto copyOf = [&](const SuperElementMesh& m, Point3f at, int sx, int sy) {
        SuperElementMesh c = handmesh::MapCopy(m, at, sx, sy);
        for (const CondensationNode& e : m.condensation) {
            CondensationNode q = e;
            q.x = sx * e.x + (at.x - sx * m.corner0.x);
            q.y = sy * e.y + (at.y - sy * m.corner0.y);
            if (e.flag) c.condensation.push_back(q);
        }
        return c;
    };
    doc.m_seMeshes.push_back(copyOf(S, {0, 500, 0}, 1, 1));
    doc.m_seMeshes.push_back(copyOf(S, {0, 800, 0}, 1, -1));
    doc.m_seMeshes.push_back(copyOf(S, {600, 1200, 0}, -1, 1));
    doc.m_seMeshes.push_back(copyOf(S, {0, 1500, 0}, 1, 1));
    doc.m_seMeshes.back().condensation.push_back({0, 1, 0, 1500, 200});
    doc.m_seMeshes.push_back(copyOf(T, {1000, 0, 0}, 1, 1));
    doc.m_superElements.resize(1);
    doc.m_slabMesh.nodes = {{1, 0, 0, 0}};

    EXPECT_TRUE(SameJunctionLayout(S, doc.m_seMeshes[3]));
    EXPECT_TRUE(SameJunctionLayout(S, doc.m_seMeshes[4])); // mirrored layout matches, yet the copy is turned
    EXPECT_FALSE(SameJunctionLayout(S, doc.m_seMeshes[5]));
    AssignCopyVariants(doc.m_seMeshes);
    AssignSuperElementIds(doc);
    std::vector<int> variants, ids;
    for (const SuperElementMesh& m : doc.m_seMeshes) {
        variants.push_back(m.variant);
        ids.push_back(m.superElementId);
    }
    EXPECT_EQ(variants, (std::vector<int>{0, 0, 0, 0, 1, 2, 1}));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 1, 1, 3, 4, 5}));
    EXPECT_EQ(doc.m_slabMesh.superElementId, 6);
}

TEST(Assembly, SubstructuresPerDistinctHeightAndTheModelStoreyByStorey)
{
    // One wall (0,0)-(500,0); storeys 400, 300, 300, 400: own meshes of storeys 1 (z 0..400) and
    // 2 (z 400..700). The slab shares the wall's two ground points.
    CPradelDoc doc;
    doc.m_stories = {{1, 400}, {2, 300}, {3, 300}, {4, 400}};
    handmesh::GridPanel w1 = WallX(1, 0, 0, 500, 0, 400);
    handmesh::GridPanel w2 = WallX(2, 0, 0, 500, 400, 700, 2);
    doc.m_seMeshes = {handmesh::Build(w1), handmesh::Build(w2)};
    for (SuperElementMesh& m : doc.m_seMeshes)
        m.condensation = {m.condensation[2], m.condensation[0], m.condensation[3], m.condensation[1]};
    doc.m_superElements.resize(4);
    for (float x : Steps(0, 500, 100))
        doc.m_slabMesh.nodes.push_back({static_cast<int>(doc.m_slabMesh.nodes.size()) + 1, x, 0, 0});
    doc.m_slabMesh.condensation = {doc.m_slabMesh.nodes.front(), doc.m_slabMesh.nodes.back()};
    EstViewState state;
    platform::ScriptedMessages msgs;
    ASSERT_TRUE(ConfirmCDNS_INFO(doc, state, msgs));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{kBaseSupportQuestion});

    ASSERT_EQ(doc.m_wallSubstructures.size(), 2u);
    const WallSubstructure& s1 = doc.m_wallSubstructures[0];
    const WallSubstructure& s2 = doc.m_wallSubstructures[1];
    EXPECT_EQ(s1.story, (StoryRecord{1, 400}));
    EXPECT_EQ(s2.story, (StoryRecord{2, 300}));
    EXPECT_EQ(Positions(s1.nodes), (std::vector<Point3f>{{0, 0, 0}, {500, 0, 0}, {0, 0, 400}, {500, 0, 400}}));
    EXPECT_EQ(Positions(s2.nodes), (std::vector<Point3f>{{0, 0, 400}, {500, 0, 400}, {0, 0, 700}, {500, 0, 700}}));
    EXPECT_EQ((Point3f{s1.origin.x, s1.origin.y, s1.origin.z}), (Point3f{0, 0, 0}));
    EXPECT_EQ((Point3f{s2.origin.x, s2.origin.y, s2.origin.z}), (Point3f{0, 0, 400}));
    // Perimeter order: bottom-start, bottom-end, top-end, top-start.
    ASSERT_EQ(s1.placements.size(), 1u);
    std::vector<int> ids;
    for (const CondensationNode& n : s1.placements[0].nodes) ids.push_back(n.nodeId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 3}));

    // Wall placements 1 at 0, 2 at 400, 2 at 700, 1 at 1000; slab at 400, 700, 1000, 1400.
    const AnalysisModel& model = doc.m_model;
    ASSERT_EQ(model.nodes.size(), 10u);
    std::vector<int> subs;
    std::vector<float> levels;
    for (const SubstructurePlacement& p : model.wallPlacements) {
        subs.push_back(p.subId);
        levels.push_back(model.nodes[static_cast<size_t>(p.nodeIds[0] - 1)].z);
    }
    EXPECT_EQ(subs, (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(levels, (std::vector<float>{0, 400, 700, 1000}));
    levels.clear();
    for (const SubstructurePlacement& p : model.slabPlacements) {
        EXPECT_EQ(p.subId, 3);
        levels.push_back(model.nodes[static_cast<size_t>(p.nodeIds[0] - 1)].z);
    }
    EXPECT_EQ(levels, (std::vector<float>{400, 700, 1000, 1400}));
    EXPECT_EQ(model.wallPlacements[1].nodeIds, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(model.slabPlacements[3].nodeIds, (std::vector<int>{9, 10}));
    EXPECT_TRUE(model.constraints.empty());
    for (const MeshNode& n : model.nodes) {
        EXPECT_EQ(n.IsFree(), n.z != 0.0f) << n.id;
        EXPECT_EQ(n.spare, 0);
    }
    assemblycheck::ExpectPlacementsAreTranslations(doc);

    // A second run gives the same result and asks nothing.
    const AnalysisModel first = doc.m_model;
    const auto firstSubs = doc.m_wallSubstructures;
    ASSERT_TRUE(ConfirmCDNS_INFO(doc, state, msgs));
    EXPECT_EQ(doc.m_model, first);
    EXPECT_EQ(doc.m_wallSubstructures, firstSubs);
    EXPECT_EQ(msgs.All().size(), 1u);
}

TEST(Assembly, BaseSupportQuestionIsAskedOnceAndRemembered)
{
    struct Case {
        const char* name;
        int before;
        platform::Answer answer;
        int after;
        bool asked, fixed;
    };
    const std::vector<Case> cases = {
        {"first run, yes", 0, platform::Answer::Yes, 1, true, true},
        {"first run, no", 0, platform::Answer::No, -1, true, false},
        {"accepted before", 1, platform::Answer::No, 1, false, true},
        {"declined before", -1, platform::Answer::Yes, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPradelDoc doc;
        MeshNode base, top;
        base.id = 1;
        top.id = 2;
        top.z = 300;
        doc.m_model.nodes = {base, top};
        EstViewState state;
        state.m_nBaseSupport = c.before;
        platform::ScriptedMessages msgs;
        msgs.QueueAnswer(c.answer);
        AskBaseSupport(doc, state, msgs);
        EXPECT_EQ(state.m_nBaseSupport, c.after);
        EXPECT_EQ(msgs.All().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(msgs.All()[0].buttons, platform::Buttons::YesNo);
        }
        EXPECT_EQ(doc.m_model.nodes[0].code, SixValues<int>::Filled(c.fixed ? 1 : -1));
        EXPECT_TRUE(doc.m_model.nodes[1].IsFree());
    }
}

TEST(Assembly, PerimeterOrderDropsBoundaryNodesOffThePerimeter)
{
    SuperElementMesh m = handmesh::Build(WallX(1, 0, 0, 600, 0, 300));
    m.condensation.insert(m.condensation.begin(), {0, 0, 300, 0, 100}); // an inner node
    m.condensation.push_back({0, 0, 300, 0, 0});                        // on the bottom edge
    SortCondensationByPerimeter(m);
    EXPECT_EQ(Positions(m.condensation),
              (std::vector<Point3f>{{0, 0, 0}, {300, 0, 0}, {600, 0, 0}, {600, 0, 300}, {0, 0, 300}}));
}

TEST(Assembly, BoundaryNodeWithoutMeshNodeIsReportedAndEndsThePreparation)
{
    CPradelDoc doc;
    doc.m_stories = {{1, 300}};
    doc.m_seMeshes = {handmesh::Build(WallX(1, 0, 0, 600, 0, 300))};
    doc.m_seMeshes[0].condensation.push_back({0, 0, 250, 0, 0}); // no node at x 250
    doc.m_seMeshes[0].condensation.push_back({0, 0, 350, 0, 0});
    MeshNode kept;
    kept.id = 7;
    doc.m_model.nodes = {kept};
    doc.m_wallSubstructures = {WallSubstructure{}};
    EstViewState state;
    platform::ScriptedMessages msgs;
    EXPECT_FALSE(ConfirmCDNS_INFO(doc, state, msgs));
    EXPECT_EQ(msgs.Texts(), (std::vector<std::string>{kConfirmCdnsFailed, kConfirmCdnsFailed}));
    EXPECT_EQ(doc.m_model.nodes.size(), 1u);
    EXPECT_EQ(doc.m_wallSubstructures.size(), 1u);
    EXPECT_EQ(state.m_nBaseSupport, 0);
}

TEST(Assembly, MirroredCopiesGetTheirOwnDefinitionAndEveryPlacementIsATranslation)
{
    // S (0,0)-(600,0) with the door 200..300, T (600,0)-(600,400); copies of S: turned within its plane
    // onto (600,400)-(0,400), and mirrored across its line onto y 800.
    CPradelDoc doc;
    doc.m_stories = {{1, 300}, {2, 300}};
    handmesh::GridPanel s = WallX(1, 0, 0, 600, 0, 300);
    s.ordinary = {{2, 0}, {3, 0}, {2, 3}, {3, 3}};
    const SuperElementMesh S = handmesh::Build(s);
    handmesh::GridPanel t;
    t.id = 2;
    t.p = handmesh::AlongY(600, Steps(0, 400, 100));
    t.z = Steps(0, 300, 100);
    doc.m_seMeshes = {S, handmesh::Build(t), handmesh::MapCopy(S, {600, 400, 0}, -1, 1),
                      handmesh::MapCopy(S, {0, 800, 0}, 1, -1)};
    handmesh::AddPanel(doc, doc.m_seMeshes[0], {handmesh::OpeningAlongX(0, 200, 300, 0, 200)});
    handmesh::AddPanel(doc, doc.m_seMeshes[2], {handmesh::OpeningAlongX(400, 400, 300, 0, 200)});
    handmesh::AddPanel(doc, doc.m_seMeshes[3], {handmesh::OpeningAlongX(800, 200, 300, 0, 200)});
    EstViewState state;
    platform::ScriptedMessages msgs;
    ASSERT_TRUE(ConfirmCDNS_INFO(doc, state, msgs));

    std::vector<int> ids;
    for (const SuperElementMesh& m : doc.m_seMeshes) ids.push_back(m.superElementId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 1}));
    // The turned copy's boundary is the image of its source's, in its own perimeter order.
    EXPECT_EQ(Positions(doc.m_seMeshes[2].condensation), (std::vector<Point3f>{{600, 400, 0},
                                                                               {400, 400, 0},
                                                                               {300, 400, 0},
                                                                               {0, 400, 0},
                                                                               {0, 400, 300},
                                                                               {300, 400, 300},
                                                                               {400, 400, 300},
                                                                               {600, 400, 300}}));
    // Its doors split its bottom and top beams as the source's do.
    ASSERT_EQ(doc.m_seMeshes[2].rigidBeams.size(), 6u);
    EXPECT_EQ(doc.m_seMeshes[2].rigidBeams, doc.m_seMeshes[0].rigidBeams);
    assemblycheck::ExpectPlacementsAreTranslations(doc);
    EXPECT_EQ(doc.m_model.wallPlacements.size(), 2u);
}
