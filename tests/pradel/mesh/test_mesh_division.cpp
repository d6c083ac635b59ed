// The first mesh pass: the division rule, storey levels, wall plan divisions, the slab grid and the
// ground points.
#include "MeshFixture.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace meshfix;

namespace {

// The quotient gap / size gives its whole part, plus one piece when the rest exceeds about 0.3,
// and at least 1. So 320 / 50 = 6.4 gives 7 but 310 / 50 = 6.2 gives 6, and a piece may be up to
// about 1.3 times the size when the gap is short.
TEST(MeshDivision, PiecesFollowTheSinglePrecisionQuotient)
{
    struct Case {
        float gap, size;
        int pieces;
    };
    // 65 and 66 stand on either side of the threshold: 1.3 held as a float lies just below the
    // decimal value and stays whole, while 1.32 is split. The last rows keep the result between 1
    // and the cap for a tiny size and for a gap that is not a number.
    const Case cases[] = {
        {300, 50, 6},
        {320, 50, 7},
        {310, 50, 6},
        {60, 50, 1},
        {10, 50, 1},
        {315, 50, 7}, // 6.3f lies just above the double 0.3 threshold
        {65, 50, 1},
        {66, 50, 2},
        {0, 50, 1},
        {-40, 50, 1},
        {300, 0, 1},
        {300, -50, 1}, // a size that is not positive leaves every gap whole
        {300, 1e-6f, mesh::kMaxPiecesPerGap},
        {std::numeric_limits<float>::quiet_NaN(), 50, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh::PiecesOfGap(c.gap, c.size), c.pieces) << "gap " << c.gap << " size " << c.size;
}

TEST(MeshDivision, IntermediateValuesAccumulateAndTheBreakIsExact)
{
    // The list already holds the start of the gap; AppendDivided adds the points between and the
    // end. Adjoining gaps can thus be chained without writing their common value twice.
    std::vector<float> out{0};
    mesh::AppendDivided(out, 300, 50);
    EXPECT_EQ(out, Steps(0, 300, 50));
    out = {0};
    mesh::AppendDivided(out, 100, 40); // 2.5 -> 3 pieces of 33.33
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FLOAT_EQ(out[1], 100.0f / 3);
    // Compared exactly, unlike the point between: the end must be the given value and not the sum
    // of three rounded thirds, since positions are matched against it later.
    EXPECT_EQ(out[3], 100.0f);
    out = {0};
    mesh::AppendDivided(out, 1, 1e-6f); // capped
    // One more than the cap because of the start value already in the list.
    EXPECT_EQ(out.size(), static_cast<size_t>(mesh::kMaxPiecesPerGap) + 1);
}

TEST(MeshDivision, PlanGeometry)
{
    platform::ScriptedMessages msgs;
    EXPECT_FLOAT_EQ(mesh::Distance2D({0, 0}, {300, 400}, msgs), 500.0f);
    EXPECT_TRUE(msgs.All().empty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bad value is passed on to the caller as well as reported, so the message alone does not
    // stop a calculation.
    EXPECT_TRUE(std::isnan(mesh::Distance2D({nan, 0}, {0, 0}, msgs)));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{mesh::kSqrtNegative});

    struct Case {
        Point2f p1, p2;
        float d;
        Point2f expected;
    };
    // The distance is measured from p1 towards p2, so swapping the ends moves the point: 100 from
    // the lower end is y 100, from the upper end y 300. The upright segments have no finite slope,
    // and in the slanted ones 250 is half of the length 500.
    const Case cases[] = {
        {{0, 0}, {0, 400}, 100, {0, 100}},     {{0, 400}, {0, 0}, 100, {0, 300}},
        {{0, 0}, {600, 0}, 50, {50, 0}},       {{600, 400}, {0, 400}, 50, {550, 400}},
        {{0, 0}, {300, 400}, 250, {150, 200}}, {{300, 400}, {0, 0}, 250, {150, 200}},
    };
    for (const Case& c : cases) {
        Point2f out;
        mesh::PointAlongSegment(out, c.d, c.p1, c.p2);
        EXPECT_NEAR(out.x, c.expected.x, 1e-3f) << c.p1.x << "," << c.p1.y << " -> " << c.p2.x << "," << c.p2.y;
        EXPECT_NEAR(out.y, c.expected.y, 1e-3f) << c.p1.x << "," << c.p1.y << " -> " << c.p2.x << "," << c.p2.y;
    }
}

TEST(MeshDivision, StoreyLevelsPerDistinctHeight)
{
    CPradelDoc doc;
    OneWall(doc, {300, 300, 400});
    EstViewState s;
    s.m_meshSize = 50;
    platform::ScriptedMessages msgs;
    mesh::DivideLinesByStory(doc, s, msgs);
    // Storeys 1 and 2 share the height 300, so the first of them stands for both. Storey 3 keeps
    // its real position and starts at 300 + 300 = 600.
    ASSERT_EQ(doc.m_levelDivisions.size(), 2u);
    EXPECT_EQ(doc.m_levelDivisions[0].story, (StoryRecord{1, 300}));
    EXPECT_EQ(doc.m_levelDivisions[0].z, Steps(0, 300, 50));
    EXPECT_EQ(doc.m_levelDivisions[1].story, (StoryRecord{3, 400}));
    EXPECT_EQ(doc.m_levelDivisions[1].z, Steps(600, 1000, 50));
    EXPECT_EQ(s.m_bMeshDivided, 1);
    EXPECT_TRUE(msgs.All().empty());

    // An opening of storey 1 between z 90 and 210 adds its levels; storey 3 is unchanged.
    AddOpening(doc, 0, Opening(200, 0, 300, 0, 90, 210));
    // Run again on the same document: the lists are replaced and not added to.
    mesh::DivideLinesByStory(doc, s, msgs);
    // The gaps between the opening's edges are divided one by one: 90 / 50 = 1.8 gives 2 pieces of
    // 45, 120 / 50 = 2.4 gives 3 of 40, and the upper 90 gives 2 of 45 again.
    EXPECT_EQ(doc.m_levelDivisions[0].z, (std::vector<float>{0, 45, 90, 130, 170, 210, 255, 300}));
    EXPECT_EQ(doc.m_levelDivisions[1].z, Steps(600, 1000, 50));

    // Heights 300, 400, 300: storeys 1 and 2; storey 3 is covered by storey 1.
    CPradelDoc other;
    OneWall(other, {300, 400, 300});
    mesh::DivideLinesByStory(other, s, msgs);
    ASSERT_EQ(other.m_levelDivisions.size(), 2u);
    EXPECT_EQ(other.m_levelDivisions[0].story.number, 1);
    EXPECT_EQ(other.m_levelDivisions[1].story.number, 2);
    // The second storey of 300 on top changes nothing; this one runs from 300 to 300 + 400.
    EXPECT_EQ(other.m_levelDivisions[1].z, Steps(300, 700, 50));
}

TEST(MeshDivision, OpeningsAtTheStoreyBottomOrTopAddNoDuplicateLevel)
{
    struct Case {
        const char* name;
        float z0, z1;
        std::vector<float> levels;
    };
    // An edge that falls on the storey's bottom or top must not be entered again, or a row of no
    // height would follow. At size 100 a gap of 210 gives 2 pieces of 105 and a gap of 90 stays
    // whole.
    const Case cases[] = {
        {"door from the bottom", 0, 210, {0, 105, 210, 300}},
        {"opening up to the top", 90, 300, {0, 90, 195, 300}},
        {"whole height", 0, 300, {0, 100, 200, 300}},
    };
    for (const Case& c : cases) {
        CPradelDoc doc;
        OneWall(doc, {300});
        AddOpening(doc, 0, Opening(200, 0, 300, 0, c.z0, c.z1));
        EstViewState s;
        s.m_meshSize = 100;
        mesh::DivideLinesByStory(doc, s);
        ASSERT_EQ(doc.m_levelDivisions.size(), 1u) << c.name;
        EXPECT_EQ(doc.m_levelDivisions[0].z, c.levels) << c.name;
    }
}

std::vector<float> Xs(const WallDivision& w)
{
    std::vector<float> xs;
    for (const Point2f& p : w.points) xs.push_back(p.x);
    return xs;
}

TEST(MeshDivision, WallPlanPositions)
{
    struct Case {
        const char* name;
        std::vector<OpeningRecord> openings;
        std::vector<float> xs;
    };
    // Steps includes the end value 200, so the second part begins at 250.
    std::vector<float> withOpening = Steps(0, 200, 50);
    for (float x : {250.0f, 300.0f, 350.0f, 400.0f, 450.0f, 500.0f, 550.0f, 600.0f}) withOpening.push_back(x);
    // The plan positions hold for the full wall height, so openings at different heights all
    // divide it. In the last case 0..120 gives 3 pieces of 40, 120..200 gives 2 of 40, 200..500
    // gives 6 of 50 and 500..600 gives 2 of 50.
    const Case cases[] = {
        {"no openings", {}, Steps(0, 600, 50)},
        {"one opening 200..300", {Opening(200, 0, 300, 0, 90, 210)}, withOpening},
        // Openings that share a side or touch the panel's corners give each position once; the
        // openings are listed out of plan order on purpose.
        {"shared sides and corners",
         {Opening(500, 0, 600, 0, 0, 100), Opening(0, 0, 120, 0, 0, 100), Opening(120, 0, 200, 0, 150, 250),
          Opening(500, 0, 600, 0, 150, 250)},
         {0, 40, 80, 120, 160, 200, 250, 300, 350, 400, 450, 500, 550, 600}},
    };
    for (const Case& c : cases) {
        CPradelDoc doc;
        OneWall(doc, {300});
        for (const OpeningRecord& o : c.openings) AddOpening(doc, 0, o);
        EstViewState s;
        s.m_meshSize = 50;
        mesh::DivideLinesByStory(doc, s);
        ASSERT_EQ(doc.m_wallDivisions.size(), 1u) << c.name;
        EXPECT_EQ(doc.m_wallDivisions[0].wallNumber, 1) << c.name;
        EXPECT_EQ(doc.m_wallDivisions[0].height, 300.0f) << c.name;
        EXPECT_EQ(Xs(doc.m_wallDivisions[0]), c.xs) << c.name;
        for (const Point2f& p : doc.m_wallDivisions[0].points) EXPECT_EQ(p.y, 0.0f) << c.name;
    }
}

TEST(MeshDivision, WallsRunningBackwardsAndAlongY)
{
    CPradelDoc doc;
    Rectangle(doc, {300}, false);
    EstViewState s;
    s.m_meshSize = 100;
    mesh::DivideLinesByStory(doc, s);
    ASSERT_EQ(doc.m_wallDivisions.size(), 4u);
    // Positions follow the line from its start to its end, so they fall on the walls that run
    // back. Sorting them would break the match with the panel's corners.
    EXPECT_EQ(Xs(doc.m_wallDivisions[2]), (std::vector<float>{600, 500, 400, 300, 200, 100, 0}));
    std::vector<float> ys;
    for (const Point2f& p : doc.m_wallDivisions[3].points) ys.push_back(p.y);
    EXPECT_EQ(ys, (std::vector<float>{400, 300, 200, 100, 0}));
    for (const Point2f& p : doc.m_wallDivisions[3].points) EXPECT_EQ(p.x, 0.0f);
}

TEST(MeshDivision, SlabGridAndGroundPoints)
{
    CPradelDoc doc;
    Rectangle(doc, {300, 300}, true);
    AddOpening(doc, 0, Opening(200, 0, 300, 0, 0, 210)); // a door of the first line's ground storey
    EstViewState s;
    s.m_meshSize = 100;
    // A decoy in the move-copy list: it must neither turn up among the ground points nor be
    // removed.
    s.m_copySource = {PlanPoint{7, 1, 2, 0, {}}};
    mesh::DivideLinesByStory(doc, s);
    EXPECT_EQ(doc.m_slabGridX, Steps(0, 600, 100));
    EXPECT_EQ(doc.m_slabGridY, Steps(0, 400, 100));
    // Four building corners plus the two bottom corners of the door. The upper storey adds none,
    // and the ids go on from the corners, so the door's first point has id 5.
    ASSERT_EQ(s.m_groundPoints.size(), 6u);
    EXPECT_EQ(s.m_groundPoints[4].id, 5);
    EXPECT_EQ(s.m_groundPoints[4].x, 200.0f);
    EXPECT_EQ(s.m_groundPoints[5].x, 300.0f);
    EXPECT_EQ(s.m_copySource.size(), 1u); // the move-copy list is not the ground-point list

    // No slabs: the grid and the ground points keep what they held.
    CPradelDoc bare;
    OneWall(bare, {300});
    EstViewState t;
    t.m_meshSize = 100;
    // Marker values: without slabs the pass must leave the grid and the ground points as they are,
    // and must not empty them.
    t.m_groundPoints = {PlanPoint{1, 5, 5, 0, {}}};
    bare.m_slabGridX = {1, 2};
    mesh::DivideLinesByStory(bare, t);
    EXPECT_EQ(bare.m_slabGridX, (std::vector<float>{1, 2}));
    EXPECT_TRUE(bare.m_slabGridY.empty());
    EXPECT_EQ(t.m_groundPoints.size(), 1u);
}

TEST(MeshDivision, EmptyModelAndNonPositiveSize)
{
    CPradelDoc doc;
    EstViewState s;
    s.m_meshSize = 50;
    // Leftover entries from an earlier model, which the pass has to clear even when there is
    // nothing to divide. It still counts as done, so the divided flag is set.
    doc.m_levelDivisions.resize(3);
    doc.m_wallDivisions.resize(2);
    mesh::DivideLinesByStory(doc, s);
    EXPECT_TRUE(doc.m_levelDivisions.empty());
    EXPECT_TRUE(doc.m_wallDivisions.empty());
    EXPECT_EQ(s.m_bMeshDivided, 1);

    for (float size : {0.0f, -50.0f}) {
        CPradelDoc wall;
        OneWall(wall, {300});
        AddOpening(wall, 0, Opening(200, 0, 300, 0, 90, 210));
        s.m_meshSize = size;
        mesh::DivideLinesByStory(wall, s);
        // Nothing is subdivided, yet the opening's edges stay as levels and positions, because
        // cells can be dropped just where they end at those edges.
        EXPECT_EQ(wall.m_levelDivisions[0].z, (std::vector<float>{0, 90, 210, 300})) << size;
        EXPECT_EQ(Xs(wall.m_wallDivisions[0]), (std::vector<float>{0, 200, 300, 600})) << size;
    }
}

} // namespace
