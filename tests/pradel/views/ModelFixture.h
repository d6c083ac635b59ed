#pragma once
// Small building models for the structure view's tests: plan points and drawn lines, raised into
// storeys with one wall panel per line and storey, and one slab per storey over the plan's extent.
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstDrawing.h"

#include <utility>
#include <vector>

namespace fixture {

inline int AddPoint(CPradelDoc& doc, float x, float y, float z)
{
    const int at = doc.FindPlanPointAt(x, y, z);
    if (at >= 0) return doc.m_planPoints[static_cast<size_t>(at)].id;
    PlanPoint p;
    p.id = static_cast<int>(doc.m_planPoints.size()) + 1;
    p.x = x;
    p.y = y;
    p.z = z;
    doc.m_planPoints.push_back(p);
    return p.id;
}

inline void AddLine(CPradelDoc& doc, Point2f a, Point2f b)
{
    PlanLine l;
    l.id = static_cast<int>(doc.m_planLines.size()) + 1;
    l.start = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(AddPoint(doc, a.x, a.y, 0)))];
    l.end = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(AddPoint(doc, b.x, b.y, 0)))];
    l.sourceLine = l.id;
    l.drawn = 1;
    l.signX = l.signY = 1;
    doc.m_planLines.push_back(l);
}

// Raises every plan line through the storeys (heights bottom first), as the storey-raising command.
inline void Raise(CPradelDoc& doc, const std::vector<float>& heights, bool slabs)
{
    doc.m_stories.clear();
    for (size_t k = 0; k < heights.size(); ++k) doc.m_stories.push_back({static_cast<int>(k) + 1, heights[k]});
    std::vector<int> firstNumbers;
    for (const StoryRecord& s : DistinctStoryHeights(doc.m_stories)) firstNumbers.push_back(s.number);
    auto isFirst = [&](int number) { return std::find(firstNumbers.begin(), firstNumbers.end(), number) != firstNumbers.end(); };
    for (const PlanLine& l : doc.m_planLines) {
        PlanPoint s = l.start, e = l.end;
        for (const StoryRecord& st : doc.m_stories) {
            const int us = AddPoint(doc, s.x, s.y, s.z + st.height);
            const int ue = AddPoint(doc, e.x, e.y, e.z + st.height);
            UnitPlane u;
            u.id = static_cast<int>(doc.m_unitPlanes.size()) + 1;
            u.corner = {s.id, us, ue, e.id};
            u.sourceLine = l.sourceLine;
            u.height = st.height;
            u.firstOfHeight = isFirst(st.number) ? 1 : 0;
            u.baseWall = (l.drawn == 1 && st.number == 1) ? 1 : 0;
            u.signX = l.signX;
            u.signY = l.signY;
            doc.m_unitPlanes.push_back(u);
            s = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(us))];
            e = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(ue))];
        }
    }
    doc.RebuildIndexedPlanes();
    if (!slabs) return;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (const PlanPoint& p : doc.m_planPoints)
        if (p.z == 0) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    float level = 0;
    for (const StoryRecord& st : doc.m_stories) {
        level += st.height;
        SuperElementRecord se;
        const std::pair<float, float> xy[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        for (int k = 0; k < 4; ++k) {
            const int id = AddPoint(doc, xy[k].first, xy[k].second, level);
            se.corner[static_cast<size_t>(k)] = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(id))];
        }
        se.story = st;
        se.firstOfHeight = isFirst(st.number) ? 1 : 0;
        doc.m_superElements.push_back(se);
    }
}

// Two walls meeting at a corner: (0,0)-(600,0) and (0,0)-(0,400).
inline void TwoWalls(CPradelDoc& doc, const std::vector<float>& heights, bool slabs)
{
    AddLine(doc, {0, 0}, {600, 0});
    AddLine(doc, {0, 0}, {0, 400});
    Raise(doc, heights, slabs);
}

} // namespace fixture
