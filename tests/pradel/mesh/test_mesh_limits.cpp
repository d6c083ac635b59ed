// What a mesh size or a model may ask of the mesh passes: the node count worked out before anything
// is built, the refusal of a size beyond the limit with the smallest size allowed, the range of storey
// heights and wall lengths, and repeated messages said once with their number.
#include "MeshFixture.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace meshfix;
using platform::ScriptedMessages;

namespace {

// The nodes the passes really make: every wall mesh's grid (z levels by plan points) and the slab's.
double BuiltGridNodes(const CPradelDoc& doc)
{
    // The slab lies on the ground once, so it is added outside the loop over the wall meshes;
    // without slabs the grid is empty and adds 0.
    double n = static_cast<double>(doc.m_slabGridX.size() * doc.m_slabGridY.size());
    for (const SuperElementMesh& m : doc.m_seMeshes) {
        const LevelDivision* level = nullptr;
        // Levels are kept per distinct height, so the height is the key, not the storey number.
        for (const LevelDivision& l : doc.m_levelDivisions)
            if (l.story.height == m.story.height) level = &l;
        const WallDivision* wall = nullptr;
        // A mirrored copy has the negative number of its source wall and shares its division,
        // hence the absolute value.
        for (const WallDivision& w : doc.m_wallDivisions)
            if (w.wallNumber == std::abs(m.wallNumber)) wall = &w;
        // Takes the full grid, with the positions inside openings left in. The count before
        // meshing does the same, so the two agree on the model with a door.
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
        // Counted before GenerateMesh, on a document that holds no divisions yet.
        const double counted = mesh::CountMeshNodes(doc, c.size);
        EstViewState state;
        ScriptedMessages msgs;
        ASSERT_TRUE(mesh::GenerateMesh(doc, state, c.size, msgs).Ok()) << c.name;
        // Exact comparison is right here: both sides are sums of whole numbers, which a double
        // holds without rounding at this size.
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
    // Still the initial value, so a refused size is not stored as the current one.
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
    // One hundredth less is already too much, which shows that the size named is not needlessly
    // large.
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
        // The storeys are raised at an ordinary 300 first and get the test heights afterwards. The
        // panels therefore stay regular, and a bad height is met in the storey record alone.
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
    // The first line has three panels of the excessive length: one is described and the other two
    // appear as the number in brackets. The second line, 400 long, adds nothing.
    EXPECT_FALSE(mesh::CheckModelRanges(doc, msgs));
    ASSERT_EQ(msgs.Texts().size(), 1u);
    EXPECT_NE(msgs.Texts()[0].find("(이 밖에도 2개)"), std::string::npos) << msgs.Texts()[0];
}

// The point of the model that corner k of panel i stands on.
PlanPoint& CornerPoint(CPradelDoc& doc, size_t i, int k)
{
    return doc.m_planPoints.at(static_cast<size_t>(doc.m_unitPlanesIdx.at(i).corner[static_cast<size_t>(k)]));
}

TEST(MeshLimits, PanelsAndSlabsOutOfRangeOrDegenerateAreRefusedInOneMessage)
{
    struct Case {
        const char* name;
        std::function<void(CPradelDoc&)> damage;
        const char* fragment;
    } cases[] = {
        {"absurd panel height", [](CPradelDoc& d) { d.m_unitPlanesIdx[5].height = 3e38f; },
         "벽 패널 6 (선 3)의 높이 3e+38 cm는 범위를 벗어났습니다"},
        {"panel of no height", [](CPradelDoc& d) { d.m_unitPlanesIdx[0].height = 0; },
         "벽 패널 1 (선 1)의 높이 0 cm는"},
        {"a storey raised too low to have a ceiling",
         [](CPradelDoc& d) {
             // 300 + 1e-45 rounds back to 300 in single precision, so the top corners of the upper
             // storey fall on the bottom ones although its height is above zero.
             fixture::Raise(d, {300, 1e-45f}, true);
         },
         "벽 패널 2 (선 1)의 모서리 1과 2이 한 점"},
        {"top corners on one point",
         [](CPradelDoc& d) { d.m_unitPlanesIdx[2].corner[2] = d.m_unitPlanesIdx[2].corner[1]; },
         "벽 패널 3 (선 2)의 모서리 2과 3이 한 점"},
        {"a top corner on a bottom corner",
         [](CPradelDoc& d) { d.m_unitPlanesIdx[0].corner[1] = d.m_unitPlanesIdx[0].corner[0]; },
         "벽 패널 1 (선 1)의 모서리 1과 2이 한 점"},
        {"slab corner far off", [](CPradelDoc& d) { d.m_superElements[1].corner[2].x = 3e38f; },
         "2층 바닥판의 크기 3e+38 cm는 범위를 벗어났습니다"},
        {"slab corner above the building", [](CPradelDoc& d) { d.m_superElements[0].corner[3].z = 3e38f; },
         "1층 바닥판의 모서리 높이 3e+38 cm는"},
        {"slab corner below the ground", [](CPradelDoc& d) { d.m_superElements[0].corner[0].z = -1; },
         "1층 바닥판의 모서리 높이 -1 cm는"},
    };
    for (const Case& c : cases) {
        CPradelDoc doc;
        Rectangle(doc, {300, 350}, true);
        c.damage(doc);
        EstViewState state;
        ScriptedMessages msgs;
        EXPECT_EQ(mesh::GenerateMesh(doc, state, 100, msgs).status, mesh::MeshStatus::Refused) << c.name;
        ASSERT_EQ(msgs.Texts().size(), 1u) << c.name << ::testing::PrintToString(msgs.Texts());
        EXPECT_NE(msgs.Texts()[0].find(c.fragment), std::string::npos) << msgs.Texts()[0];
        EXPECT_TRUE(doc.m_seMeshes.empty()) << c.name;
    }
}

TEST(MeshLimits, WallsTooShortToMeshAreRefusedAndTheShortestAllowedIsMeshed)
{
    // The limit itself must pass: 0.999 is refused while kMinWallLength is meshed. The second wall
    // is an ordinary 400 long, so the refusal can come from the first one alone.
    struct Case {
        float length;
        bool meshed;
    } cases[] = {{0.001f, false}, {0.999f, false}, {mesh::kMinWallLength, true}, {2.5f, true}};
    for (const Case& c : cases) {
        CPradelDoc doc;
        fixture::AddLine(doc, {0, 0}, {c.length, 0});
        fixture::AddLine(doc, {c.length, 0}, {c.length, 400});
        fixture::Raise(doc, {300}, false);
        EstViewState state;
        state.m_nAnalysisKind = 201;
        ScriptedMessages msgs;
        const mesh::MeshOutcome o = mesh::GenerateMesh(doc, state, 50, msgs);
        EXPECT_EQ(o.Ok(), c.meshed) << c.length << ::testing::PrintToString(msgs.Texts());
        // For a length that is meshed there is no refusal text to look at.
        if (c.meshed) continue;
        ASSERT_EQ(msgs.Texts().size(), 1u);
        EXPECT_NE(msgs.Texts()[0].find("벽 패널 1 (선 1)의 길이 "), std::string::npos) << msgs.Texts()[0];
        EXPECT_NE(msgs.Texts()[0].find("1 cm 이상"), std::string::npos) << msgs.Texts()[0];
    }
}

TEST(MeshLimits, TheNumberingFailureSaysWhichStoreyOrPointIsWrong)
{
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::function<void(CPradelDoc&)> damage;
        // The text is looked for in the last message, since the cause follows the numbering's own
        // message. The two cases with a corner one float step off leave it empty: such a rounding
        // step still finds its node, while a corner 1 cm off does not.
        const char* why; // empty: the mesh is numbered
    } cases[] = {
        {"storey numbers given twice",
         {300, 350},
         [](CPradelDoc& d) { d.m_stories[1].number = 1; },
         "층 번호 1이 두 층에 있습니다"},
        {"storeys of 1e-45 cm",
         {300, 350},
         [](CPradelDoc& d) {
             // Changes the storey records after the panels were raised, so the panels keep their
             // 300 and 350 and the model still passes the range checks before numbering.
             for (StoryRecord& s : d.m_stories) s.height = 1e-45f;
         },
         "1층의 층고 1.4013e-45 cm는 너무 작습니다: 층고가 1 cm 이상이어야 층의 메쉬를 만들 수 있습니다. (이 밖에도 "},
        {"a corner a centimetre off its level",
         {300, 350},
         [](CPradelDoc& d) { CornerPoint(d, 0, 2).z = 301; },
         "의 높이 301 cm는 층 높이가 아닙니다 (가장 가까운 층 높이 300 cm)"},
        {"a corner one float step off its level",
         {300, 350},
         [](CPradelDoc& d) { CornerPoint(d, 0, 2).z = std::nextafter(300.0f, 1e9f); },
         ""},
        {"a top corner one float step below the roof",
         {300, 350},
         [](CPradelDoc& d) { CornerPoint(d, 1, 1).z = std::nextafter(650.0f, 0.0f); },
         ""},
    };
    for (const Case& c : cases) {
        CPradelDoc doc;
        Rectangle(doc, c.heights, true);
        c.damage(doc);
        EstViewState state;
        // A kind that numbers the nodes is needed, as a mesh without numbering could not fail in
        // this way.
        state.m_nAnalysisKind = 201;
        state.m_nBaseSupport = 1;
        ScriptedMessages msgs;
        const mesh::MeshOutcome o = mesh::GenerateMesh(doc, state, 100, msgs);
        if (*c.why == 0) {
            EXPECT_TRUE(o.Ok()) << c.name << ::testing::PrintToString(msgs.Texts());
            EXPECT_TRUE(msgs.Texts().empty()) << c.name << ::testing::PrintToString(msgs.Texts());
            continue;
        }
        EXPECT_EQ(o.status, mesh::MeshStatus::NumberingFailed) << c.name << ::testing::PrintToString(msgs.Texts());
        // The numbering's own message stays; what is wrong comes after it.
        const std::vector<std::string> texts = msgs.Texts();
        ASSERT_GE(texts.size(), 2u) << c.name;
        // rfind with position 0 tests whether the text begins with the message; a repeated one may
        // have its number added after it.
        EXPECT_EQ(texts[0].rfind(mesh::kMakeShellNodeIndexFailed, 0), 0u) << c.name << ::testing::PrintToString(texts);
        EXPECT_NE(texts.back().find(c.why), std::string::npos) << c.name << ::testing::PrintToString(texts);
    }
}

TEST(MeshLimits, TheSmallestSizeNamedIsAllowedAndTheStepBelowIsNot)
{
    // Storeys of unlike heights and a door, so the count is not one product; a lowered limit keeps
    // the building small.
    auto building = [](CPradelDoc& doc) {
        // Three unlike heights mean three sets of levels, and the door shifts both the levels and
        // the plan positions, so the count moves in uneven steps as the size changes.
        Rectangle(doc, {300, 350, 275}, true);
        AddOpening(doc, 0, Opening(200, 0, 300, 0, 0, 210));
    };
    CPradelDoc doc;
    building(doc);
    // 0.5 cm is beyond all three limits, so each round gets a refusal with a size named in it.
    for (const double limit : {500.0, 4321.0, 60000.0}) {
        ScriptedMessages msgs;
        ASSERT_FALSE(mesh::MeshSizeWithinLimit(doc, 0.5f, msgs, limit));
        const float hint = mesh::SmallestMeshSize(doc, limit);
        ASSERT_EQ(msgs.Texts().size(), 1u);
        EXPECT_NE(msgs.Texts()[0].find("메쉬 크기를 " + ::testing::PrintToString(hint) + " cm 이상으로"),
                  std::string::npos)
            << msgs.Texts()[0];
        // One unit of the hint's second significant digit: for 12 the logarithm is about 1.08, so
        // the unit is 1 and the step below is 11. The factor just under 1 matters at powers of
        // ten: for 10 it gives 0.1, so 9.9 is tried and not 9.
        const double unit = std::pow(10.0, std::floor(std::log10(hint * 0.999999)) - 1);
        EXPECT_TRUE(mesh::MeshSizeWithinLimit(doc, hint, msgs, limit)) << limit << " at " << hint;
        EXPECT_FALSE(mesh::MeshSizeWithinLimit(doc, static_cast<float>(hint - unit), msgs, limit))
            << limit << " at " << hint - unit;
        // What the hinted size really builds is within the limit.
        CPradelDoc built;
        building(built);
        EstViewState state;
        // Meshed in a separate document with the full limit, so the lowered limit is checked on
        // the nodes really made and not on the estimate.
        ASSERT_TRUE(mesh::GenerateMesh(built, state, hint, msgs).Ok());
        EXPECT_LE(BuiltGridNodes(built), limit);
    }
}

TEST(MeshLimits, RepeatedMessagesAreSaidOnceWithTheirNumber)
{
    ScriptedMessages inner; // answers every box in turn: the two held messages, then the question
    inner.QueueAnswer(platform::Answer::Ok);
    inner.QueueAnswer(platform::Answer::Ok);
    inner.QueueAnswer(platform::Answer::No);
    {
        // The inner braces matter: messages still held are passed on when this object goes out of
        // scope, and the last expectation needs them to have arrived.
        mesh::RepeatedMessages msgs(inner);
        for (int i = 0; i < 1000; ++i) msgs.Info("a");
        msgs.Info("b");
        // Counted with the earlier ones although "b" came between: 1000 + 1 = 1001. The text keeps
        // the place of its first appearance, and "b", said once, gets no number.
        msgs.Info("a");
        EXPECT_TRUE(inner.Texts().empty()); // held until a question or the end of the run
        // A question first passes on what is held, so the user reads the messages before
        // answering; the answer of the inner box is handed back.
        EXPECT_EQ(msgs.Show("q?", platform::Buttons::YesNo), platform::Answer::No);
        // Counting starts afresh after the question, so these two make a message of their own.
        msgs.Info("c");
        msgs.Info("c");
    }
    EXPECT_EQ(inner.Texts(),
              (std::vector<std::string>{"a\n(같은 메시지 모두 1001번)", "b", "q?", "c\n(같은 메시지 모두 2번)"}));
}

} // namespace
