#pragma once
// Building models for the mesh tests: the structure view's fixture buildings plus wall openings put
// straight into the panels (model coordinates, as a committed opening stands).
#include "../views/ModelFixture.h"

namespace meshfix {

// An opening of a panel whose base runs along x or y: from plan (x0, y0) to (x1, y1), z0 to z1.
inline OpeningRecord Opening(float x0, float y0, float x1, float y1, float z0, float z1)
{
    OpeningRecord o;
    o.corner = {Point3f{x0, y0, z0}, Point3f{x0, y0, z1}, Point3f{x1, y1, z1}, Point3f{x1, y1, z0}};
    return o;
}

// Adds the opening to the panel at index in both panel lists.
inline void AddOpening(CPradelDoc& doc, size_t index, const OpeningRecord& o)
{
    doc.m_unitPlanesIdx[index].openings.push_back(o);
    doc.m_unitPlanes[index].openings.push_back(o);
}

// The closed rectangle (0,0)-(600,0)-(600,400)-(0,400), lines drawn in that order.
inline void Rectangle(CPradelDoc& doc, const std::vector<float>& heights, bool slabs)
{
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::AddLine(doc, {600, 0}, {600, 400});
    fixture::AddLine(doc, {600, 400}, {0, 400});
    fixture::AddLine(doc, {0, 400}, {0, 0});
    fixture::Raise(doc, heights, slabs);
}

// One wall (0,0)-(600,0).
inline void OneWall(CPradelDoc& doc, const std::vector<float>& heights, bool slabs = false)
{
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::Raise(doc, heights, slabs);
}

inline std::vector<float> Steps(float from, float to, float step)
{
    std::vector<float> v;
    for (float z = from; z <= to; z += step) v.push_back(z);
    return v;
}

} // namespace meshfix
