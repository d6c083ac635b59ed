#pragma once
// Small models shared by the document tests, the fuzz target's seed files and their generator.
#include "pradel/doc/AdsFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace samples {

inline PlanPoint Pt(int id, float x, float y, float z)
{
    PlanPoint p;
    p.id = id;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

inline PlanLine Line(int id, const PlanPoint& s, const PlanPoint& e, int source, int drawn, int sx, int sy)
{
    PlanLine l;
    l.id = id;
    l.start = s;
    l.end = e;
    l.sourceLine = source;
    l.drawn = drawn;
    l.signX = sx;
    l.signY = sy;
    return l;
}

inline UnitPlane Panel(int id, std::array<int, 4> corners, const PlanLine& l, float h, int first, int base)
{
    UnitPlane u;
    u.id = id;
    u.corner = corners;
    u.sourceLine = l.sourceLine;
    u.height = h;
    u.firstOfHeight = first;
    u.baseWall = base;
    u.signX = l.signX;
    u.signY = l.signY;
    return u;
}

// A relative grid of x spacings 300, 600, 600 and one y spacing 500, as the grid command builds it.
inline ViewBlock RelativeGridView()
{
    ViewBlock v;
    v.m_nGridMode = 1;
    v.m_gridSpacingX = {300.0f, 600.0f, 600.0f};
    v.m_gridSpacingY = {500.0f};
    v.m_gridX = {-750.0f, -450.0f, 150.0f, 750.0f};
    v.m_gridY = {-250.0f, 250.0f};
    return v;
}

// One line drawn on the relative grid from (-750, -250) to (150, -250).
inline void OneDrawnLine(CPradelDoc& doc)
{
    doc.m_planPoints = {Pt(1, -750.0f, -250.0f, 0.0f), Pt(2, 150.0f, -250.0f, 0.0f)};
    doc.m_planLines = {Line(1, doc.m_planPoints[0], doc.m_planPoints[1], 1, 1, 1, 1)};
}

// A two-storey building (heights 300 and 350) on a drawn line and its mirror copy about y = 200,
// raised with slabs, with a turned camera. Fields that files do not keep are set too.
inline void TwoStoreyModel(CPradelDoc& doc, ViewBlock& view)
{
    view = RelativeGridView();
    view.m_rotX = -60.0;
    view.m_rotZ = 30.5;
    view.m_scale = 1.75;
    for (int i = 0; i < 16; ++i) {
        view.m_modelMatrix[static_cast<size_t>(i)] = 0.5 * i - 1.0;
        view.m_projMatrix[static_cast<size_t>(i)] = -0.25 * i + 3.0;
    }
    view.m_viewport = {0, 0, 800, 600};

    doc.m_planPoints = {Pt(1, 0, 0, 0),     Pt(2, 600, 0, 0),      Pt(3, 0, 400, 0),    Pt(4, 600, 400, 0),
                        Pt(5, 0, 0, 300),   Pt(6, 600, 0, 300),    Pt(7, 0, 0, 650),    Pt(8, 600, 0, 650),
                        Pt(9, 0, 400, 300), Pt(10, 600, 400, 300), Pt(11, 0, 400, 650), Pt(12, 600, 400, 650)};
    doc.m_planPoints[5].result[Dof::UX] = 0.25f; // results are not stored
    const PlanLine drawn = Line(1, doc.m_planPoints[0], doc.m_planPoints[1], 1, 1, 1, 1);
    const PlanLine mirror = Line(2, doc.m_planPoints[2], doc.m_planPoints[3], -1, 0, 1, -1);
    doc.m_planLines = {drawn, mirror};
    doc.m_stories = {{1, 300.0f}, {2, 350.0f}};
    doc.m_unitPlanes = {Panel(1, {1, 5, 6, 2}, drawn, 300.0f, 1, 1), Panel(2, {5, 7, 8, 6}, drawn, 350.0f, 1, 0),
                        Panel(3, {3, 9, 10, 4}, mirror, 300.0f, 1, 0), Panel(4, {9, 11, 12, 10}, mirror, 350.0f, 1, 0)};
    doc.m_unitPlanes[0].meshNumber = 1;
    doc.m_unitPlanes[2].meshNumber = -1;
    OpeningRecord door;
    door.corner = {Point3f{100, 0, 0}, Point3f{100, 0, 210}, Point3f{190, 0, 210}, Point3f{190, 0, 0}};
    doc.m_unitPlanes[0].openings = {door};  // openings are not stored
    doc.m_unitPlanes[1].extrMeshNumber = 4; // nor is the extruded view's mesh number
    doc.RebuildIndexedPlanes();
    const auto& p = doc.m_planPoints;
    SuperElementRecord s1;
    s1.corner = {p[4], p[8], p[9], p[5]};
    s1.story = doc.m_stories[0];
    s1.firstOfHeight = 1;
    SuperElementRecord s2;
    s2.corner = {p[6], p[10], p[11], p[7]};
    s2.story = doc.m_stories[1];
    s2.firstOfHeight = 1;
    doc.m_superElements = {s1, s2};
}

// What the original program wrote after loading a file and raising again: the loaded lines had no
// end-point ids, so the raised panels name point 0 at their lower corners. Panel 1 resolves, panel 2
// does not.
inline void UnresolvedCornerModel(CPradelDoc& doc, ViewBlock& view)
{
    view = RelativeGridView();
    doc.m_planPoints = {Pt(1, 0, 0, 0),   Pt(2, 600, 0, 0),   Pt(3, 0, 400, 0),
                        Pt(4, 0, 0, 300), Pt(5, 600, 0, 300), Pt(6, 0, 400, 300)};
    const PlanLine a = Line(1, doc.m_planPoints[0], doc.m_planPoints[1], 1, 1, 1, 1);
    const PlanLine b = Line(2, doc.m_planPoints[0], doc.m_planPoints[2], 2, 1, 1, 1);
    doc.m_planLines = {a, b};
    doc.m_stories = {{1, 300.0f}};
    doc.m_unitPlanes = {Panel(1, {1, 4, 5, 2}, a, 300.0f, 1, 1), Panel(2, {0, 4, 6, 0}, b, 300.0f, 1, 1)};
    doc.m_unitPlanesIdx = doc.m_unitPlanes;
    doc.m_unitPlanesIdx[0].corner = {0, 3, 4, 1};
    doc.m_unitPlanesIdx[1].corner = {-1, 3, 5, -1};
}

// Little-endian values at byte offsets of a file image, read independently of the writer.
inline int32_t I32(const std::vector<unsigned char>& b, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t{b.at(at + static_cast<size_t>(i))} << (8 * i);
    return static_cast<int32_t>(u);
}
inline float F32(const std::vector<unsigned char>& b, size_t at)
{
    const uint32_t u = static_cast<uint32_t>(I32(b, at));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline double F64(const std::vector<unsigned char>& b, size_t at)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t{b.at(at + static_cast<size_t>(i))} << (8 * i);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
inline void PutI32(std::vector<unsigned char>& b, size_t at, uint32_t u)
{
    for (int i = 0; i < 4; ++i) b.at(at + static_cast<size_t>(i)) = static_cast<unsigned char>(u >> (8 * i));
}

// Size of the view block with empty grid lists: mode, two rotations, scale, 16 matrix pairs,
// viewport, four list counts.
inline constexpr size_t kEmptyViewBytes = 4 + 3 * 8 + 32 * 8 + 4 * 4 + 4 * 4;

} // namespace samples
