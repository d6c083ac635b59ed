// Storey raising, the "추가" rule of the storey-height dialog, storey levels and the view switches.
#include "ModelFixture.h"
#include "pradel/doc/AdsFile.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstStories.h"
#include "pradel/views/EstViewState.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <set>
#include <string>

namespace {

// The 600 x 400 rectangle of four drawn lines, counter-clockwise from the origin.
void Rectangle(CPradelDoc& doc)
{
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::AddLine(doc, {600, 0}, {600, 400});
    fixture::AddLine(doc, {600, 400}, {0, 400});
    fixture::AddLine(doc, {0, 400}, {0, 0});
}

std::vector<StoryRecord> Storeys(const std::vector<float>& heights)
{
    std::vector<StoryRecord> list;
    for (size_t k = 0; k < heights.size(); ++k) list.push_back({static_cast<int>(k) + 1, heights[k]});
    return list;
}

const PlanPoint* PointById(const CPradelDoc& doc, int id)
{
    const int at = doc.FindPlanPointIndex(id);
    return at < 0 ? nullptr : &doc.m_planPoints[static_cast<size_t>(at)];
}

// What every raise must leave: unique point ids, every panel usable with corners that name points
// in the indexed list, standing on its line (lower corners at the line's ends, upper ones one
// storey height above), and stacked storeys sharing their corners.
void ExpectConsistentBuilding(const CPradelDoc& doc)
{
    std::set<int> ids;
    for (const PlanPoint& p : doc.m_planPoints) EXPECT_TRUE(ids.insert(p.id).second) << "duplicate point id " << p.id;
    ASSERT_EQ(doc.m_unitPlanes.size(), doc.m_planLines.size() * doc.m_stories.size());
    ASSERT_EQ(doc.m_unitPlanesIdx.size(), doc.m_unitPlanes.size());
    size_t k = 0;
    for (const PlanLine& line : doc.m_planLines) {
        float base = 0;
        for (const StoryRecord& story : doc.m_stories) {
            const UnitPlane& panel = doc.m_unitPlanes[k];
            const UnitPlane& indexed = doc.m_unitPlanesIdx[k];
            ++k;
            EXPECT_EQ(panel.id, static_cast<int>(k));
            EXPECT_TRUE(panel.usable && indexed.usable) << "panel " << panel.id;
            const Point3f want[4] = {{line.start.x, line.start.y, base},
                                     {line.start.x, line.start.y, base + story.height},
                                     {line.end.x, line.end.y, base + story.height},
                                     {line.end.x, line.end.y, base}};
            for (int c = 0; c < 4; ++c) {
                const PlanPoint* byId = PointById(doc, panel.corner[static_cast<size_t>(c)]);
                const PlanPoint* byPos = doc.PanelCorner(indexed, c);
                ASSERT_TRUE(byId && byPos) << "panel " << panel.id << " corner " << c;
                EXPECT_EQ(byId, byPos);
                EXPECT_EQ((Point3f{byId->x, byId->y, byId->z}), want[c]) << "panel " << panel.id << " corner " << c;
            }
            base += story.height;
        }
    }
}

TEST(GenerateStories, RectangleOfTwoStoreysWithSlabs)
{
    CPradelDoc doc;
    Rectangle(doc);
    doc.m_stories = Storeys({300, 300});
    platform::ScriptedMessages messages;
    ASSERT_TRUE(GenerateStories(doc, doc.m_stories, true, messages));
    EXPECT_TRUE(messages.All().empty());
    EXPECT_TRUE(doc.IsModified());

    ASSERT_EQ(doc.m_unitPlanes.size(), 8u);
    ExpectConsistentBuilding(doc);
    for (size_t k = 0; k < 8; ++k) {
        const UnitPlane& p = doc.m_unitPlanes[k];
        const bool lower = k % 2 == 0; // each line's panels: storey 1, then storey 2
        EXPECT_EQ(p.sourceLine, static_cast<int>(k / 2) + 1);
        EXPECT_EQ(p.height, 300.0f);
        EXPECT_EQ(p.firstOfHeight, lower ? 1 : 0) << k; // storey 2 repeats the height of storey 1
        EXPECT_EQ(p.baseWall, lower ? 1 : 0) << k;
        EXPECT_EQ(p.signX, 1);
        EXPECT_EQ(p.meshNumber, 0);
    }
    // The corners are shared by the walls: four points at each of the three levels, ids 1 to 12.
    ASSERT_EQ(doc.m_planPoints.size(), 12u);
    std::map<float, int> perLevel;
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(doc.m_planPoints[i].id, static_cast<int>(i) + 1);
        ++perLevel[doc.m_planPoints[i].z];
    }
    EXPECT_EQ(perLevel, (std::map<float, int>{{0.0f, 4}, {300.0f, 4}, {600.0f, 4}}));
    // Slabs over the whole rectangle at the storey tops, made of the walls' upper points.
    ASSERT_EQ(doc.m_superElements.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const SuperElementRecord& slab = doc.m_superElements[k];
        const float level = 300.0f * static_cast<float>(k + 1);
        const Point3f want[4] = {{0, 0, level}, {0, 400, level}, {600, 400, level}, {600, 0, level}};
        for (size_t c = 0; c < 4; ++c) {
            const PlanPoint& p = slab.corner[c];
            EXPECT_EQ((Point3f{p.x, p.y, p.z}), want[c]);
            EXPECT_EQ(PointById(doc, p.id), &doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointAt(p.x, p.y, p.z))]);
        }
        EXPECT_EQ(slab.story, (StoryRecord{static_cast<int>(k) + 1, 300}));
        EXPECT_EQ(slab.firstOfHeight, k == 0 ? 1 : 0);
    }
}

TEST(GenerateStories, FirstOfHeightAndLevelsFollowTheDistinctHeights)
{
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::vector<int> first;
        std::vector<float> levels;
    };
    const Case cases[] = {
        {"300 300 350", {300, 300, 350}, {1, 0, 1}, {300, 600, 950}},
        {"300 350 300", {300, 350, 300}, {1, 1, 0}, {300, 650, 950}},
        {"300 400 300", {300, 400, 300}, {1, 1, 0}, {300, 700, 1000}},
        {"one storey", {280}, {1}, {280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPradelDoc doc;
        fixture::AddLine(doc, {0, 0}, {600, 0});
        doc.m_stories = Storeys(c.heights);
        ASSERT_TRUE(GenerateStories(doc, doc.m_stories, true));
        ExpectConsistentBuilding(doc);
        ASSERT_EQ(doc.m_superElements.size(), c.heights.size());
        for (size_t k = 0; k < c.heights.size(); ++k) {
            EXPECT_EQ(doc.m_unitPlanes[k].firstOfHeight, c.first[k]) << "storey " << k + 1;
            EXPECT_EQ(doc.m_superElements[k].firstOfHeight, c.first[k]) << "storey " << k + 1;
            EXPECT_EQ(doc.m_superElements[k].corner[0].z, c.levels[k]) << "storey " << k + 1;
            EXPECT_EQ(StoryLevel(doc, static_cast<int>(k) + 1), c.levels[k]) << "storey " << k + 1;
        }
    }
}

TEST(GenerateStories, CopiedLinesSlabsOffAndRaisingAgain)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::AddLine(doc, {0, 400}, {600, 400});
    doc.m_planLines[1].drawn = 0; // a move copy of line 1
    doc.m_planLines[1].sourceLine = 1;
    doc.m_stories = Storeys({300, 300, 300});
    ASSERT_TRUE(GenerateStories(doc, doc.m_stories, true));
    const std::vector<PlanPoint> firstPoints = doc.m_planPoints;
    doc.m_unitPlanes[0].openings.resize(1);

    // Again, with fewer storeys and no slabs: the earlier panels, slabs and raised points are gone.
    doc.m_stories = Storeys({350});
    ASSERT_TRUE(GenerateStories(doc, doc.m_stories, false));
    ExpectConsistentBuilding(doc);
    EXPECT_TRUE(doc.m_superElements.empty());
    EXPECT_TRUE(doc.m_unitPlanes[0].openings.empty());
    EXPECT_EQ(doc.m_unitPlanes[0].baseWall, 1);
    EXPECT_EQ(doc.m_unitPlanes[1].baseWall, 0); // a copied line has no base wall
    EXPECT_EQ(doc.m_unitPlanes[1].sourceLine, 1);
    ASSERT_EQ(doc.m_planPoints.size(), 8u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(doc.m_planPoints[i], firstPoints[i]); // ground points kept
    EXPECT_EQ(doc.m_planPoints[4].z, 350.0f);
}

// A raised model saved and read back has lines whose end ids come from the file's points; raising
// it again, with a gap in the ground ids and a line end whose ground point is gone, still gives
// panels whose corners all name points and ids that stay unique.
TEST(GenerateStories, RaisingAReadModelAgain)
{
    CPradelDoc doc;
    Rectangle(doc);
    doc.m_stories = Storeys({300, 300});
    ASSERT_TRUE(GenerateStories(doc, doc.m_stories, true));
    const std::vector<unsigned char> image = EncodeAds(doc, EstViewState().ToViewBlock());

    CPradelDoc read;
    ViewBlock view;
    ASSERT_TRUE(DecodeAds(image.data(), image.size(), read, view).ok);
    ASSERT_EQ(read.m_planPoints.size(), 12u);
    // The ground point of id 2 (600, 0) disappears and line ends lose their ids, as after a load
    // of a file whose lines name no point.
    read.m_planPoints.erase(read.m_planPoints.begin() + 1);
    for (PlanLine& line : read.m_planLines) line.start.id = line.end.id = 0;

    read.m_stories = Storeys({300, 300, 400});
    ASSERT_TRUE(GenerateStories(read, read.m_stories, true));
    ExpectConsistentBuilding(read);
    EXPECT_EQ(read.m_superElements.size(), 3u);
    // Ids 1, 3, 4 stayed; the lost corner came back as a new point with the next id after 4.
    EXPECT_EQ(read.m_planPoints[3].id, 5);
    EXPECT_EQ((Point3f{read.m_planPoints[3].x, read.m_planPoints[3].y, read.m_planPoints[3].z}), (Point3f{600, 0, 0}));
    // The read model raised twice still saves and reads back as the same building.
    CPradelDoc again;
    const std::vector<unsigned char> second = EncodeAds(read, view);
    ASSERT_TRUE(DecodeAds(second.data(), second.size(), again, view).ok);
    EXPECT_EQ(again.m_unitPlanesIdx, read.m_unitPlanesIdx);
}

TEST(GenerateStories, RefusedListsChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<StoryRecord> stories;
        const char* message;
    };
    const std::vector<StoryRecord> tooMany(stories::kMaxStories + 1, StoryRecord{1, 300});
    const Case cases[] = {
        {"zero height", {{1, 300}, {2, 0}}, stories::kHeightNotPositive},
        {"negative height", {{1, -300}}, stories::kHeightNotPositive},
        {"more than the cap", tooMany, stories::kTooManyStories},
        {"beyond float range", {{1, FLT_MAX}, {2, FLT_MAX}}, stories::kBuildingTooHigh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPradelDoc doc;
        Rectangle(doc);
        doc.m_stories = Storeys({300});
        ASSERT_TRUE(GenerateStories(doc, doc.m_stories, true));
        doc.SetModifiedFlag(false);
        const std::vector<PlanPoint> points = doc.m_planPoints;
        const std::vector<UnitPlane> panels = doc.m_unitPlanesIdx;
        platform::ScriptedMessages messages;
        EXPECT_FALSE(GenerateStories(doc, c.stories, true, messages));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc.m_planPoints, points);
        EXPECT_EQ(doc.m_unitPlanesIdx, panels);
        EXPECT_EQ(doc.m_superElements.size(), 1u);
        EXPECT_FALSE(doc.IsModified());
    }
    // The cap itself is allowed.
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {100, 0});
    EXPECT_TRUE(GenerateStories(doc, std::vector<StoryRecord>(stories::kMaxStories, StoryRecord{1, 10}), false));
    EXPECT_EQ(doc.m_unitPlanes.size(), static_cast<size_t>(stories::kMaxStories));
}

TEST(GenerateStories, SlabsNeedGroundPoints)
{
    CPradelDoc doc; // nothing drawn
    platform::ScriptedMessages messages;
    EXPECT_TRUE(GenerateStories(doc, Storeys({300}), true, messages));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{stories::kNoGroundForSlabs});
    EXPECT_TRUE(doc.m_superElements.empty());
    EXPECT_TRUE(doc.m_planPoints.empty());
}

TEST(StoryHeightDialogRule, AddAppendsNumberedStoreys)
{
    platform::ScriptedMessages messages;
    std::vector<StoryRecord> list;
    EXPECT_EQ(AddStories(list, 2, 300, messages), 2);
    EXPECT_EQ(AddStories(list, 2, 300, messages), 2);
    EXPECT_EQ(list, (std::vector<StoryRecord>{{1, 300}, {2, 300}, {3, 300}, {4, 300}}));
    EXPECT_EQ(AddStories(list, 0, -5, messages), 0); // a count of 0 adds nothing and says nothing
    EXPECT_TRUE(messages.All().empty());

    struct Case {
        const char* name;
        unsigned count;
        float height;
        const char* message;
    };
    const Case refused[] = {
        {"zero height", 1, 0, stories::kHeightNotPositive},
        {"negative height", 3, -300, stories::kHeightNotPositive},
        {"past the cap", stories::kMaxStories - 3, 300, stories::kTooManyStories},
        {"billions", 4000000000u, 300, stories::kTooManyStories},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        platform::ScriptedMessages m;
        EXPECT_EQ(AddStories(list, c.count, c.height, m), 0);
        EXPECT_EQ(m.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(list.size(), 4u);
    }
    EXPECT_EQ(AddStories(list, stories::kMaxStories - 4, 300, messages), stories::kMaxStories - 4);
    EXPECT_EQ(list.back(), (StoryRecord{stories::kMaxStories, 300}));
}

TEST(StoryLevel, FloorOfAStoreyAndTheWholeBuilding)
{
    CPradelDoc doc;
    EXPECT_EQ(StoryLevel(doc, 1), 0.0f); // no storeys: every node (there are none)
    doc.m_stories = Storeys({300, 300, 350});
    EXPECT_EQ(StoryLevel(doc, 1), 300.0f);
    EXPECT_EQ(StoryLevel(doc, 2), 600.0f);
    EXPECT_EQ(StoryLevel(doc, 3), 950.0f);
    EXPECT_EQ(StoryLevel(doc, 4), 0.0f);   // "전체"
    EXPECT_EQ(StoryLevel(doc, 9), 950.0f); // no such storey: the top
}

TEST(EstViewSwitches, EachSwitchFlipsItsFieldAndRepaints)
{
    struct Case {
        int id;
        int EstViewState::*field;
    };
    const Case cases[] = {
        {estcmd::TogglePointNumbers, &EstViewState::m_bShowPointNumbers},
        {estcmd::ToggleLineNumbers, &EstViewState::m_bShowLineNumbers},
        {estcmd::ToggleOutline, &EstViewState::m_bShowOutline},
        {estcmd::ToggleUnitPlanes, &EstViewState::m_bUnitPlaneSwitch},
        {estcmd::ToggleSlabs, &EstViewState::m_bShowSlabs},
        {estcmd::ToggleGrid, &EstViewState::m_bShowGrid},
        {estcmd::TogglePoints, &EstViewState::m_bShowPoints},
        {estcmd::ToggleMesh, &EstViewState::m_bShowMesh},
        {estcmd::ToggleSlabMesh, &EstViewState::m_bShowSlabMesh},
        {estcmd::ToggleWallMesh, &EstViewState::m_bShowWallMesh},
        {estcmd::ToggleStoryNodes, &EstViewState::m_bShowStoryNodes},
        {estcmd::ToggleWireFrame, &EstViewState::m_bWireFrame},
    };
    CPradelDoc doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EstViewState s;
        const EstViewState before = s;
        const int initial = s.*c.field;
        const EstCommand* cmd = FindEstCommand(c.id);
        ASSERT_TRUE(cmd && cmd->apply);
        EXPECT_TRUE(cmd->apply(doc, s));
        EXPECT_EQ(s.*c.field, 1 - initial);
        EXPECT_TRUE(cmd->apply(doc, s));
        EXPECT_EQ(s.*c.field, initial);
        EXPECT_EQ(s.ToViewBlock(), before.ToViewBlock());
    }

    // Plane views set both angles; they and the zoom reset keep the pan and each other's values.
    EstViewState s;
    s.m_rotX = 20;
    s.m_rotZ = 40;
    s.m_scale = 3;
    s.m_transX = 7;
    EXPECT_TRUE(FindEstCommand(estcmd::ViewXZ)->apply(doc, s));
    EXPECT_EQ(s.m_rotX, -90);
    EXPECT_EQ(s.m_rotZ, 0);
    EXPECT_TRUE(FindEstCommand(estcmd::ZoomReset)->apply(doc, s));
    EXPECT_EQ(s.m_scale, 1.0);
    EXPECT_EQ(s.m_rotX, -90);
    EXPECT_TRUE(FindEstCommand(estcmd::ViewXY)->apply(doc, s));
    EXPECT_EQ(s.m_rotX, 0);
    EXPECT_EQ(s.m_rotZ, 0);
    EXPECT_EQ(s.m_transX, 7);
}

} // namespace
