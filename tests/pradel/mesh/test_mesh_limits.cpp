// What a mesh size or a model may ask of the mesh passes: the node count worked out before anything
// is built, the refusal of a size beyond the limit with the smallest size allowed, the range of storey
// heights and wall lengths, and repeated messages said once with their number.
#include "MeshFixture.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <gtest/gtest.h>

using namespace meshfix;
using platform::ScriptedMessages;

namespace {

// The nodes the passes really make: every wall mesh's grid (z levels by plan points) and the slab's.
double BuiltGridNodes(const CPradelDoc& doc)
{
    double n = static_cast<double>(doc.m_slabGridX.size() * doc.m_slabGridY.size());
    for (const SuperElementMesh& m : doc.m_seMeshes) {
        const LevelDivision* level = nullptr;
        for (const LevelDivision& l : doc.m_levelDivisions)
            if (l.story.height == m.story.height) level = &l;
        const WallDivision* wall = nullptr;
        for (const WallDivision& w : doc.m_wallDivisions)
            if (w.wallNumber == std::abs(m.wallNumber)) wall = &w;
        if (level && wall) n += static_cast<double>(level->z.size() * wall->points.size());
    }
    return n;
}

TEST(MeshLimits, TheCountBeforeMeshingIsWhatTheMeshMakes)
{
    struct Case {
        const char* name;
        float size;
        bool door;
    } cases[] = {{"size 100", 100, false},
                 {"size 50", 50, false},
                 {"size 33.3", 33.3f, false},
                 {"size 37 with a door", 37, true},
                 {"size 7 with a door", 7, true}};
    for (const Case& c : cases) {
        CPradelDoc doc;
        Rectangle(doc, {300, 300, 400}, true);
        if (c.door) AddOpening(doc, 0, Opening(200, 0, 300, 0, 0, 210));
        const double counted = mesh::CountMeshNodes(doc, c.size);
        EstViewState state;
        ScriptedMessages msgs;
        ASSERT_TRUE(mesh::GenerateMesh(doc, state, c.size, msgs).Ok()) << c.name;
        EXPECT_EQ(counted, BuiltGridNodes(doc)) << c.name;
    }
}

TEST(MeshLimits, ASizeMakingTooManyNodesIsRefusedBeforeAnythingIsBuilt)
{
    CPradelDoc doc;
    Rectangle(doc, {300, 300}, true);
    EstViewState state;
    ScriptedMessages msgs;
    // 0.01 cm asks for billions of nodes: refused at once, nothing built or changed.
    const mesh::MeshOutcome o = mesh::GenerateMesh(doc, state, 0.01f, msgs);
    EXPECT_EQ(o.status, mesh::MeshStatus::Refused);
    EXPECT_EQ(state.m_meshSize, 0.0f);
    EXPECT_EQ(state.m_bMeshDivided, 0);
    EXPECT_TRUE(doc.m_seMeshes.empty() && doc.m_levelDivisions.empty());
    ASSERT_EQ(msgs.Texts().size(), 1u);
    const std::string text = msgs.Texts()[0];
    EXPECT_NE(text.find("메쉬 크기 0.01 cm로는 절점이 "), std::string::npos) << text;
    EXPECT_NE(text.find("(한도 1000000개)"), std::string::npos) << text;

    // The smallest size named is allowed, and the step below it is not.
    const float smallest = mesh::SmallestMeshSize(doc, mesh::kMaxMeshNodes);
    EXPECT_NE(text.find("메쉬 크기를 " + ::testing::PrintToString(smallest) + " cm 이상으로"), std::string::npos)
        << text;
    EXPECT_LE(mesh::CountMeshNodes(doc, smallest), mesh::kMaxMeshNodes);
    EXPECT_GT(mesh::CountMeshNodes(doc, smallest * 0.99f), mesh::kMaxMeshNodes);
    EXPECT_TRUE(mesh::MeshSizeWithinLimit(doc, 50, msgs));
}

TEST(MeshLimits, StoreyHeightsAndWallLengthsOutOfRangeAreRefusedInOneMessage)
{
    struct Case {
        const char* name;
        std::vector<float> heights;
        float wallEnd;
        const char* fragment;
    } cases[] = {
        {"negative storey", {300, -300, 300}, 600, "2층의 층고 -300 cm는 범위를 벗어났습니다"},
        {"absurd storey", {300, 1e30f}, 600, "2층의 층고 1e+30 cm는"},
        {"absurd wall", {300, 300}, 1e30f, "벽 패널 1 (선 1)의 길이 1e+30 cm는"},
    };
    for (const Case& c : cases) {
        CPradelDoc doc;
        fixture::AddLine(doc, {0, 0}, {c.wallEnd, 0});
        doc.m_stories.clear();
        for (size_t k = 0; k < c.heights.size(); ++k) doc.m_stories.push_back({static_cast<int>(k) + 1, 300});
        GenerateStories(doc, doc.m_stories, false);
        for (size_t k = 0; k < c.heights.size(); ++k) doc.m_stories[k].height = c.heights[k];
        EstViewState state;
        ScriptedMessages msgs;
        EXPECT_EQ(mesh::GenerateMesh(doc, state, 50, msgs).status, mesh::MeshStatus::Refused) << c.name;
        ASSERT_EQ(msgs.Texts().size(), 1u) << c.name << ::testing::PrintToString(msgs.Texts());
        EXPECT_NE(msgs.Texts()[0].find(c.fragment), std::string::npos) << msgs.Texts()[0];
        EXPECT_TRUE(doc.m_seMeshes.empty()) << c.name;
    }
    // Every panel of a too long line counts once in the same message.
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {1e30f, 0});
    fixture::AddLine(doc, {0, 0}, {0, 400});
    fixture::Raise(doc, {300, 300, 300}, false);
    ScriptedMessages msgs;
    EXPECT_FALSE(mesh::CheckModelRanges(doc, msgs));
    ASSERT_EQ(msgs.Texts().size(), 1u);
    EXPECT_NE(msgs.Texts()[0].find("(이 밖에도 2개)"), std::string::npos) << msgs.Texts()[0];
}

TEST(MeshLimits, RepeatedMessagesAreSaidOnceWithTheirNumber)
{
    ScriptedMessages inner; // answers every box in turn: the two held messages, then the question
    inner.QueueAnswer(platform::Answer::Ok);
    inner.QueueAnswer(platform::Answer::Ok);
    inner.QueueAnswer(platform::Answer::No);
    {
        mesh::RepeatedMessages msgs(inner);
        for (int i = 0; i < 1000; ++i) msgs.Info("a");
        msgs.Info("b");
        msgs.Info("a");
        EXPECT_TRUE(inner.Texts().empty()); // held until a question or the end of the run
        EXPECT_EQ(msgs.Show("q?", platform::Buttons::YesNo), platform::Answer::No);
        msgs.Info("c");
        msgs.Info("c");
    }
    EXPECT_EQ(inner.Texts(),
              (std::vector<std::string>{"a\n(같은 메시지 모두 1001번)", "b", "q?", "c\n(같은 메시지 모두 2번)"}));
}

} // namespace
