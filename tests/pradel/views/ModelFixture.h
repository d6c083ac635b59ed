#pragma once
// Small building models for the structure view's tests: plan points and drawn lines, raised into
// storeys with one wall panel per line and storey, and one slab per storey over the plan's extent.
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstStories.h"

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

// Raises every plan line through the storeys (heights bottom first) with the storey-raising command's
// function.
inline void Raise(CPradelDoc& doc, const std::vector<float>& heights, bool slabs)
{
    doc.m_stories.clear();
    for (size_t k = 0; k < heights.size(); ++k) doc.m_stories.push_back({static_cast<int>(k) + 1, heights[k]});
    GenerateStories(doc, doc.m_stories, slabs);
}

// Two walls meeting at a corner: (0,0)-(600,0) and (0,0)-(0,400).
inline void TwoWalls(CPradelDoc& doc, const std::vector<float>& heights, bool slabs)
{
    AddLine(doc, {0, 0}, {600, 0});
    AddLine(doc, {0, 0}, {0, 400});
    Raise(doc, heights, slabs);
}

} // namespace fixture
