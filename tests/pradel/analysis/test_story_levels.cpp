// Storey levels from one computation: heights that floats do not hold exactly (252.3, 375.3, ...) must
// still give one node per floor position, shared by the walls below and above, the slab and the rigid
// floor; otherwise the floor is cut loose and the solver finds a mechanism.
#include "pradel/analysis/Preparation.h"
#include "pradel/analysis/Seismic.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include "tests/kelo/engine/result_files.h"
#include "tests/pradel/mesh/MeshFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace {

using platform::ScriptedMessages;

std::string Heights(const std::vector<float>& h)
{
    std::ostringstream s;
    for (float v : h) s << v << " ";
    return s.str();
}

// The rectangle building with slabs and storey forces, prepared for an equivalent static run.
struct Prepared {
    CPradelDoc doc;
    analysis::PrepareResult result;
};

void Prepare(Prepared& p, const std::vector<float>& heights, const std::filesystem::path& folder, float meshSize)
{
    meshfix::Rectangle(p.doc, heights, true);
    EstViewState state;
    state.m_meshSize = meshSize;
    state.m_nBaseSupport = 1;
    ScriptedMessages msgs;
    seismic::SeismicParameters sp;
    sp.periodX = sp.periodY = 0.5f;
    ASSERT_TRUE(seismic::StoreStoryForces(p.doc, state, seismic::ComputeStoryForces(p.doc, sp, msgs), msgs));
    p.result = analysis::PrepareAnalysis(p.doc, state, analysis::RunKind::EquivalentStatic, 0, nullptr, folder, msgs);
}

// Every floor of the model is one set of nodes: no two nodes lie closer than a millimetre, and every
// node near a storey level lies exactly on it and is a slave or the master of that storey's floor.
void ExpectFloorsShared(const CPradelDoc& doc, const std::string& label)
{
    const std::vector<MeshNode>& nodes = doc.m_model.nodes;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            const double d = std::hypot(nodes[i].x - nodes[j].x, nodes[i].y - nodes[j].y, nodes[i].z - nodes[j].z);
            ASSERT_GT(d, 0.1) << label << "nodes " << nodes[i].id << " and " << nodes[j].id;
        }
    ASSERT_EQ(doc.m_model.constraints.size(), doc.m_stories.size()) << label;
    double level = 0;
    for (size_t k = 0; k < doc.m_stories.size(); ++k) {
        level += doc.m_stories[k].height;
        const NodeConstraint& floor = doc.m_model.constraints[k];
        size_t near = 0;
        for (const MeshNode& n : nodes) {
            if (std::fabs(n.z - level) > 0.1) continue;
            ++near;
            const bool tied =
                n.id == floor.master || std::find(floor.slaves.begin(), floor.slaves.end(), n.id) != floor.slaves.end();
            EXPECT_TRUE(tied) << label << "storey " << k + 1 << " node " << n.id << " at z " << n.z;
        }
        EXPECT_EQ(near, floor.slaves.size() + 1) << label << "storey " << k + 1;
    }
}

class StoryLevels : public kelotest::WorkDirTest {};

TEST_F(StoryLevels, HeightsInFractionsOfACentimetreKeepEveryFloorConnected)
{
    // Both lists once cut a floor loose (wall tops a rounding step below the slab and the rigid floor).
    const std::vector<std::vector<float>> lists = {{313, 252.3f, 375.3f, 252.3f}, {365.6f, 286, 424.7f, 424.7f}};
    for (const std::vector<float>& heights : lists) {
        Prepared p;
        Prepare(p, heights, dir_, 100);
        ASSERT_TRUE(p.result.Ok()) << Heights(heights);
        ExpectFloorsShared(p.doc, Heights(heights));
        results::Run run(kelotest::ReadAll(p.result.input));
        EXPECT_EQ(run.status, 0) << Heights(heights) << run.output;
        ASSERT_EQ(run.cases.size(), 1u) << Heights(heights);
    }
}

TEST_F(StoryLevels, RandomOneDecimalHeightsShareTheirFloorNodes)
{
    std::mt19937 random(52);
    std::uniform_int_distribution<int> tenths(2500, 4500), count(2, 6);
    for (int trial = 0; trial < 5000; ++trial) {
        std::vector<float> heights(static_cast<size_t>(count(random)));
        for (float& h : heights) h = static_cast<float>(tenths(random) / 10.0);
        Prepared p;
        Prepare(p, heights, dir_, 200);
        ASSERT_TRUE(p.result.Ok()) << Heights(heights);
        ExpectFloorsShared(p.doc, Heights(heights));
        if (HasFailure()) return;
    }
}

} // namespace
