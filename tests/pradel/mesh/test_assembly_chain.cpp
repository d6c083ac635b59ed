// The assembly after the real mesh passes: the worked rectangle 600 x 400 of two storeys of 300 with
// slabs at mesh size 100, with and without the door 200..300 x 210 on its first line (super elements,
// the wall and slab substructures, the analysis model, the supports, the first wall's beams), and a
// plan with mirrored copies of a wall with an off-centre door. Every placement is checked to be a
// translation of what it places.
#include "MeshFixture.h"
#include "pradel/mesh/Assembly.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include "tests/pradel/mesh/AssemblyChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace meshfix;

namespace {

struct Chain {
    CPradelDoc doc;
    EstViewState s;
    platform::ScriptedMessages msgs;

    // Both mesh passes with numbering, then the assembly; the base-support question answered Yes.
    bool Run(float size)
    {
        s.m_meshSize = size;
        s.m_nAnalysisKind = 201;
        mesh::DivideLinesByStory(doc, s, msgs);
        if (!mesh::BuildSuperElementMeshes(doc, s, msgs).Ok()) return false;
        return mesh::ConfirmCDNS_INFO(doc, s, msgs);
    }
};

std::vector<int> Ids(const std::vector<CondensationNode>& list)
{
    std::vector<int> v;
    for (const CondensationNode& n : list) v.push_back(n.nodeId);
    return v;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int n = from; n <= to; ++n) v.push_back(n);
    return v;
}

} // namespace

TEST(AssemblyChain, WorkedRectangleWithAndWithoutTheDoor)
{
    struct Case {
        const char* name;
        bool door;
        std::vector<std::vector<int>> placements; // super elements 1..4 in wall substructure 1
        size_t subNodes, slabNodes, modelNodes;
    };
    const Case cases[] = {
        {"no door", false, {{1, 2, 6, 5}, {2, 4, 8, 6}, {4, 3, 7, 8}, {3, 1, 5, 7}}, 8, 4, 12},
        {"door", true, {{1, 2, 3, 4, 10, 9, 8, 7}, {4, 6, 12, 10}, {6, 5, 11, 12}, {5, 1, 7, 11}}, 12, 6, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain ch;
        Rectangle(ch.doc, {300, 300}, true);
        if (c.door) AddOpening(ch.doc, 0, Opening(200, 0, 300, 0, 0, 210));
        ASSERT_TRUE(ch.Run(100));
        EXPECT_EQ(ch.msgs.Texts(), std::vector<std::string>{mesh::kBaseSupportQuestion});
        const CPradelDoc& d = ch.doc;

        std::vector<int> se;
        for (const SuperElementMesh& m : d.m_seMeshes) se.push_back(m.superElementId);
        EXPECT_EQ(se, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(d.m_slabMesh.superElementId, 5);

        ASSERT_EQ(d.m_wallSubstructures.size(), 1u);
        const WallSubstructure& w = d.m_wallSubstructures[0];
        EXPECT_EQ(w.id, 1);
        ASSERT_EQ(w.nodes.size(), c.subNodes);
        // Numbered by z, then y, then x; node 1 at (0, 0, 0) is the origin.
        for (size_t k = 0; k < w.nodes.size(); ++k) {
            EXPECT_EQ(w.nodes[k].nodeId, static_cast<int>(k) + 1);
            if (k == 0) continue;
            const CondensationNode &a = w.nodes[k - 1], &b = w.nodes[k];
            EXPECT_TRUE(a.z < b.z || (a.z == b.z && (a.y < b.y || (a.y == b.y && a.x < b.x)))) << k;
        }
        EXPECT_EQ((std::vector<float>{w.origin.x, w.origin.y, w.origin.z}), (std::vector<float>{0, 0, 0}));
        ASSERT_EQ(w.placements.size(), 4u);
        for (size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(w.placements[p].superElementId, static_cast<int>(p) + 1);
            EXPECT_EQ(Ids(w.placements[p].nodes), c.placements[p]) << "SE" << p + 1;
        }

        const SlabSubstructure& slab = d.m_slabSubstructure;
        EXPECT_EQ(slab.id, 2);
        EXPECT_EQ(slab.superElementId, 5);
        EXPECT_EQ(slab.nodes.size(), c.slabNodes);
        EXPECT_EQ(slab.placementNodes, slab.nodes);

        const AnalysisModel& model = d.m_model;
        ASSERT_EQ(model.nodes.size(), c.modelNodes);
        const int n = static_cast<int>(c.subNodes), half = n / 2;
        ASSERT_EQ(model.wallPlacements.size(), 2u);
        EXPECT_EQ(model.wallPlacements[0].nodeIds, Range(1, n));
        EXPECT_EQ(model.wallPlacements[1].nodeIds, Range(half + 1, n + half));
        ASSERT_EQ(model.slabPlacements.size(), 2u);
        EXPECT_EQ(model.slabPlacements[0].nodeIds, Range(half + 1, n));
        EXPECT_EQ(model.slabPlacements[1].nodeIds, Range(n + 1, n + half));
        for (const MeshNode& node : model.nodes)
            EXPECT_EQ(node.IsFree(), node.id > half) << node.id; // the ground nodes 1..half are fixed
        assemblycheck::ExpectPlacementsAreTranslations(d);

        // The first wall: its door splits its bottom and top beams; the slab has a beam per wall line
        // and the door's two.
        const SuperElementMesh& w1 = d.m_seMeshes[0];
        EXPECT_EQ(w1.rigidBeams.size(), c.door ? 6u : 4u);
        EXPECT_EQ(d.m_slabMesh.rigidBeams.size(), c.door ? 5u : 4u);
    }
}

TEST(AssemblyChain, MirroredCopiesOfAWallWithAnOffCentreDoor)
{
    // Line 1 (0,0)-(400,0) with the door 100..200; line 2 its mirror about x 500 (within its plane,
    // (1000,0)-(600,0)); line 3 its mirror about y 150 (across its line, (0,300)-(400,300)).
    Chain ch;
    CPradelDoc& doc = ch.doc;
    fixture::AddLine(doc, {0, 0}, {400, 0});
    fixture::AddLine(doc, {1000, 0}, {600, 0});
    fixture::AddLine(doc, {0, 300}, {400, 300});
    doc.m_planLines[1].sourceLine = doc.m_planLines[2].sourceLine = -1;
    doc.m_planLines[1].drawn = doc.m_planLines[2].drawn = 0;
    doc.m_planLines[1].signX = -1;
    doc.m_planLines[2].signY = -1;
    fixture::Raise(doc, {300, 300}, false);
    ASSERT_EQ(doc.m_unitPlanesIdx.size(), 6u); // lines in order, storeys inside
    AddOpening(doc, 0, Opening(100, 0, 200, 0, 0, 210));
    AddOpening(doc, 2, Opening(900, 0, 800, 0, 0, 210));
    AddOpening(doc, 4, Opening(100, 300, 200, 300, 0, 210));
    ASSERT_TRUE(ch.Run(100));

    ASSERT_EQ(doc.m_seMeshes.size(), 3u);
    std::vector<int> ids, variants;
    for (const SuperElementMesh& m : doc.m_seMeshes) {
        ids.push_back(m.superElementId);
        variants.push_back(m.variant);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(variants, (std::vector<int>{0, 1, 0}));
    // The turned copy's door still splits its bottom and top beams.
    EXPECT_EQ(doc.m_seMeshes[1].rigidBeams.size(), 6u);
    assemblycheck::ExpectPlacementsAreTranslations(doc);
}

TEST(AssemblyChain, SlabMeshLeftFromEarlierSlabsIsNotPlaced)
{
    Chain ch;
    Rectangle(ch.doc, {300, 300}, true);
    ASSERT_TRUE(ch.Run(100));
    ASSERT_EQ(ch.doc.m_model.slabPlacements.size(), 2u);
    // The slabs are taken away; the second pass keeps the old slab mesh.
    ch.doc.m_superElements.clear();
    ASSERT_TRUE(ch.Run(100));
    EXPECT_FALSE(ch.doc.m_slabMesh.nodes.empty());
    EXPECT_EQ(ch.doc.m_slabMesh.superElementId, 0);
    EXPECT_EQ(ch.doc.m_slabSubstructure.id, 0);
    EXPECT_TRUE(ch.doc.m_slabSubstructure.nodes.empty());
    EXPECT_TRUE(ch.doc.m_model.slabPlacements.empty());
    EXPECT_EQ(ch.doc.m_model.nodes.size(), 12u);
}
