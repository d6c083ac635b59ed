/*
 * Raises a ground plan into wall panels and floor slabs, extends storey lists and finds storey
 * levels. GenerateStories checks the whole storey list before its first change, so a refusal
 * leaves the document as it was. It then clears the old building, climbs each plan line storey by
 * storey and lays the slabs last. PlanPointFinder supplies the points for both, so walls and slabs
 * that meet at the same coordinates share one point. The finder remembers positions in
 * m_planPoints, so nothing else may erase or reorder that list while it is in use.
 */
#include "pradel/views/EstStories.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstDrawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Finds plan points by exact coordinates and appends missing ones with fresh ids. Keeps the first
// point of each position and the largest id, so raising a large plan is not quadratic.
class PlanPointFinder {
public:
    explicit PlanPointFinder(CPradelDoc& doc) : doc_(doc), nextId_(NextId(doc.m_planPoints))
    {
        // One pass fills the map, after which each lookup takes logarithmic time instead of a scan
        // over all the points.
        for (size_t i = 0; i < doc.m_planPoints.size(); ++i) {
            const PlanPoint& p = doc.m_planPoints[i];
            at_.emplace(Key(p.x, p.y, p.z), i); // keeps the first of equal positions
        }
    }

    // The plan point at exactly these coordinates, appended with the next id when there is none.
    // The reference lives until the next call.
    const PlanPoint& FindOrAdd(float x, float y, float z)
    {
        // Tries to insert the index a new point would get. If the position is known, emplace
        // changes nothing and returns the existing entry; otherwise size() was read before
        // push_back and is exactly the new point's index.
        auto [it, added] = at_.emplace(Key(x, y, z), doc_.m_planPoints.size());
        if (added) {
            PlanPoint p;
            p.id = nextId_++;
            p.x = x;
            p.y = y;
            p.z = z;
            doc_.m_planPoints.push_back(p);
        }
        return doc_.m_planPoints[it->second];
    }

private:
    // Exact float equality, under which -0 equals +0: adding +0 turns -0 into +0.
    static std::tuple<float, float, float> Key(float x, float y, float z) { return {x + 0.0f, y + 0.0f, z + 0.0f}; }

    CPradelDoc& doc_;
    int nextId_;
    // Holds indexes rather than pointers because push_back can move the points in memory.
    std::map<std::tuple<float, float, float>, size_t> at_;
};

bool IsFirstOfHeight(const std::vector<StoryRecord>& distinct, int number)
{
    // Compares storey numbers, not heights. For storeys 1, 2 and 3 with heights 300, 300 and 280,
    // storeys 1 and 3 are the first of their height.
    return std::any_of(distinct.begin(), distinct.end(), [&](const StoryRecord& s) { return s.number == number; });
}

} // namespace

// An empty storey list passes the checks: the old building is removed, no panel or slab is made,
// and the result is still true.
bool GenerateStories(CPradelDoc& doc, std::vector<StoryRecord> stories, bool createSlabs, platform::IMessages& messages)
{
    if (stories.size() > static_cast<size_t>(stories::kMaxStories)) {
        messages.Info(stories::kTooManyStories);
        return false;
    }
    float top = 0.0f;
    for (const StoryRecord& s : stories) {
        // Written as a negated comparison so that NaN is refused together with zero and negative
        // heights.
        if (!(s.height > 0.0f)) {
            messages.Info(stories::kHeightNotPositive);
            return false;
        }
        top += s.height;
    }
    // An infinite height passes the test above and is caught here, as is a sum of finite heights
    // that overflows float.
    if (!std::isfinite(top)) {
        messages.Info(stories::kBuildingTooHigh);
        return false;
    }

    const std::vector<StoryRecord> distinct = DistinctStoryHeights(stories);
    doc.m_unitPlanes.clear();
    doc.m_unitPlanesIdx.clear();
    doc.m_superElements.clear();
    // Keeps only points at exactly z = 0, so points below the ground go as well. This has to
    // precede the finder, whose stored indexes an erase would invalidate.
    std::erase_if(doc.m_planPoints, [](const PlanPoint& p) { return p.z != 0.0f; });

    // levels[k + 1] is the top of stories[k]: heights of 300 and 280 give tops at 300 and 580.
    const std::vector<float> levels = StoryLevels(stories);
    PlanPointFinder points(doc);
    for (const PlanLine& line : doc.m_planLines) {
        // Copies, not references, since the FindOrAdd calls that follow may reallocate
        // m_planPoints.
        PlanPoint s = points.FindOrAdd(line.start.x, line.start.y, line.start.z);
        PlanPoint e = points.FindOrAdd(line.end.x, line.end.y, line.end.z);
        for (size_t k = 0; k < stories.size(); ++k) {
            const StoryRecord& story = stories[k];
            // The level is added to the line's own z, not to the point below. Lines that share a
            // ground corner thus compute identical coordinates and find the same upper point.
            const PlanPoint us = points.FindOrAdd(s.x, s.y, line.start.z + levels[k + 1]);
            const PlanPoint ue = points.FindOrAdd(e.x, e.y, line.end.z + levels[k + 1]);
            UnitPlane panel;
            // The list was cleared above, so ids run from 1 by line and then by storey: with three
            // storeys the first line gets 1 to 3 and the second 4 to 6.
            panel.id = static_cast<int>(doc.m_unitPlanes.size()) + 1;
            // The corners go around the panel: lower start, upper start, upper end, lower end.
            panel.corner = {s.id, us.id, ue.id, e.id};
            panel.sourceLine = line.sourceLine;
            panel.height = story.height;
            panel.firstOfHeight = IsFirstOfHeight(distinct, story.number) ? 1 : 0;
            panel.baseWall = (line.drawn == 1 && story.number == 1) ? 1 : 0;
            panel.signX = line.signX;
            panel.signY = line.signY;
            doc.m_unitPlanes.push_back(std::move(panel));
            // The upper points become the lower corners of the next storey's panel, so stacked
            // panels share them.
            s = us;
            e = ue;
        }
    }
    // Comes after the last panel is appended, because m_unitPlanesIdx was emptied at the start.
    doc.RebuildIndexedPlanes();

    if (createSlabs) {
        bool any = false;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (const PlanPoint& p : doc.m_planPoints) {
            if (p.z != 0.0f) continue;
            // The first ground point sets all four bounds. Starting from the zeros would pull the
            // origin into a plan that lies, say, between x = 500 and 900.
            x0 = any ? std::min(x0, p.x) : p.x;
            x1 = any ? std::max(x1, p.x) : p.x;
            y0 = any ? std::min(y0, p.y) : p.y;
            y1 = any ? std::max(y1, p.y) : p.y;
            any = true;
        }
        if (!any) {
            // Only the slabs are left out; the walls stay and the function still returns true.
            messages.Info(stories::kNoGroundForSlabs);
        } else {
            for (size_t k = 0; k < stories.size(); ++k) {
                const StoryRecord& story = stories[k];
                const float level = levels[k + 1];
                SuperElementRecord slab;
                const float cx[4] = {x0, x0, x1, x1}, cy[4] = {y0, y1, y1, y0};
                for (size_t k = 0; k < 4; ++k) slab.corner[k] = points.FindOrAdd(cx[k], cy[k], level);
                slab.story = story;
                slab.firstOfHeight = IsFirstOfHeight(distinct, story.number) ? 1 : 0;
                doc.m_superElements.push_back(slab);
            }
        }
    }
    doc.MarkModified();
    return true;
}

int AddStories(std::vector<StoryRecord>& list, unsigned count, float height, platform::IMessages& messages)
{
    // Tested before the height, so a count of 0 returns without a message even when the height is
    // invalid.
    if (count == 0) return 0;
    if (!(height > 0.0f)) {
        messages.Info(stories::kHeightNotPositive);
        return 0;
    }
    // The first test keeps the unsigned subtraction in the second from wrapping around. With 198
    // storeys in the list, 2 more fit and 3 are refused.
    if (list.size() > static_cast<size_t>(stories::kMaxStories) ||
        count > static_cast<size_t>(stories::kMaxStories) - list.size()) {
        messages.Info(stories::kTooManyStories);
        return 0;
    }
    const int first = static_cast<int>(list.size()) + 1;
    for (unsigned k = 0; k < count; ++k) list.push_back({first + static_cast<int>(k), height});
    return static_cast<int>(count);
}

float StoryLevel(const CPradelDoc& doc, int n)
{
    if (doc.m_stories.empty() || n == doc.m_stories.back().number + 1) return 0.0f;
    const std::vector<float> levels = StoryLevels(doc.m_stories);
    // With heights 300, 280 and 280, storey 2 gives levels[2] = 580. The clamp to the last index
    // gives the full height, 860, for a number that is not in the list.
    return levels[std::min(StoryPosition(doc.m_stories, n) + 1, levels.size() - 1)];
}
