#pragma once
// Small wall panel meshes built by hand for the rigid-beam and assembly tests: the nodes of a grid of
// plan points and levels, numbered row by row from the bottom as the numbering pass numbers them, with
// the grid points strictly inside the (stretched) openings left out, the perimeter walk and the
// boundary nodes. The panels are described on the grid's indices, so the expected beams and placements
// can be worked out from the geometry alone.
#include "pradel/doc/PradelDoc.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace handmesh {

// Grid points with plan index j and level index k strictly inside (jlo, jhi) x (klo, khi) are no
// nodes. A door is {jlo, jhi, -1, ktop} (stretched below the bottom edge); an opening on the end edge
// reaches past the last index.
struct Hole {
    int jlo, jhi, klo, khi;
};

struct GridPanel {
    int id = 1;
    std::vector<Point2f> p; // plan points from the start corner to the end corner
    std::vector<float> z;   // levels from the bottom to the top
    std::vector<Hole> holes;
    std::vector<std::pair<int, int>> ordinary; // (j, k) boundary nodes besides the four corners
    std::vector<std::pair<int, int>> junction; // (j, k) junction nodes (flag 1)
    int storyNumber = 1;
};

inline std::vector<float> Steps(float from, float to, float step)
{
    std::vector<float> v;
    for (float x = from; x <= to; x += step) v.push_back(x);
    return v;
}

inline std::vector<Point2f> AlongX(const std::vector<float>& xs, float y)
{
    std::vector<Point2f> p;
    for (float x : xs) p.push_back({x, y});
    return p;
}
inline std::vector<Point2f> AlongY(float x, const std::vector<float>& ys)
{
    std::vector<Point2f> p;
    for (float y : ys) p.push_back({x, y});
    return p;
}

inline SuperElementMesh Build(const GridPanel& g)
{
    const int np = static_cast<int>(g.p.size()), nz = static_cast<int>(g.z.size());
    SuperElementMesh m;
    m.id = g.id;
    m.signX = m.signY = 1;
    m.corner0 = {g.p.front().x, g.p.front().y, g.z.front()};
    m.corner1 = {g.p.back().x, g.p.back().y, g.z.back()};
    m.story = {g.storyNumber, g.z.back() - g.z.front()};
    m.hasJunction = g.junction.empty() ? 0 : 1;
    auto isNode = [&](int j, int k) {
        if ((j == 0 || j == np - 1) && (k == 0 || k == nz - 1)) return true;
        for (const Hole& h : g.holes)
            if (h.jlo < j && j < h.jhi && h.klo < k && k < h.khi) return false;
        return true;
    };
    auto at = [&](int j, int k) {
        return NodeRecord{0, g.p[static_cast<size_t>(j)].x, g.p[static_cast<size_t>(j)].y, g.z[static_cast<size_t>(k)]};
    };
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < np; ++j)
            if (isNode(j, k)) {
                NodeRecord n = at(j, k);
                n.id = static_cast<int>(m.nodes.size()) + 1;
                m.nodes.push_back(n);
            }
    auto idAt = [&](int j, int k) {
        const NodeRecord r = at(j, k);
        for (const NodeRecord& n : m.nodes)
            if (n.x == r.x && n.y == r.y && n.z == r.z) return n.id;
        return 0;
    };
    auto visit = [&](int j, int k) {
        const int id = idAt(j, k);
        if (id == 0) return;
        for (const NodeRecord& r : m.perimeter)
            if (r.id == id) return;
        NodeRecord r = at(j, k);
        r.id = id;
        m.perimeter.push_back(r);
    };
    for (int j = 0; j < np; ++j) visit(j, 0);
    for (int k = 0; k < nz; ++k) visit(np - 1, k);
    for (int j = np - 1; j >= 0; --j) visit(j, nz - 1);
    for (int k = nz - 1; k >= 0; --k) visit(0, k);
    auto cond = [&](int j, int k, int flag) {
        const NodeRecord r = at(j, k);
        m.condensation.push_back({idAt(j, k), flag, r.x, r.y, r.z});
    };
    cond(0, 0, 0);
    cond(0, nz - 1, 0);
    cond(np - 1, nz - 1, 0);
    cond(np - 1, 0, 0);
    for (auto [j, k] : g.ordinary) cond(j, k, 0);
    for (auto [j, k] : g.junction) cond(j, k, 1);
    return m;
}

// A copy of a source mesh as the copying of moved and mirrored walls makes it: id minus the source's,
// the given signs, every node and perimeter entry mapped so that the source's bottom-start corner lands
// on `corner0`; no boundary nodes yet.
inline SuperElementMesh MapCopy(const SuperElementMesh& s, Point3f corner0, int signX, int signY)
{
    SuperElementMesh c = s;
    c.id = -s.id;
    c.signX = signX;
    c.signY = signY;
    c.hasJunction = 0;
    c.condensation.clear();
    c.rigidBeams.clear();
    const float sx = static_cast<float>(signX), sy = static_cast<float>(signY);
    const float ox = corner0.x - sx * s.corner0.x, oy = corner0.y - sy * s.corner0.y, oz = corner0.z - s.corner0.z;
    auto map = [&](NodeRecord& n) {
        n.x = sx * n.x + ox;
        n.y = sy * n.y + oy;
        n.z = n.z + oz;
    };
    for (NodeRecord& n : c.nodes) map(n);
    for (NodeRecord& n : c.perimeter) map(n);
    c.corner0 = corner0;
    c.corner1 = {sx * s.corner1.x + ox, sy * s.corner1.y + oy, s.corner1.z + oz};
    return c;
}

inline int AddPoint(CPradelDoc& doc, float x, float y, float z)
{
    const int at = doc.FindPlanPointAt(x, y, z);
    if (at >= 0) return at;
    PlanPoint p;
    p.id = static_cast<int>(doc.m_planPoints.size()) + 1;
    p.x = x;
    p.y = y;
    p.z = z;
    doc.m_planPoints.push_back(p);
    return static_cast<int>(doc.m_planPoints.size()) - 1;
}

// Adds the panel that mesh m was meshed from to doc.m_unitPlanesIdx, with these openings.
inline void AddPanel(CPradelDoc& doc, const SuperElementMesh& m, const std::vector<OpeningRecord>& openings)
{
    UnitPlane u;
    u.id = static_cast<int>(doc.m_unitPlanesIdx.size()) + 1;
    u.corner = {
        AddPoint(doc, m.corner0.x, m.corner0.y, m.corner0.z), AddPoint(doc, m.corner0.x, m.corner0.y, m.corner1.z),
        AddPoint(doc, m.corner1.x, m.corner1.y, m.corner1.z), AddPoint(doc, m.corner1.x, m.corner1.y, m.corner0.z)};
    u.meshNumber = m.id;
    u.signX = m.signX;
    u.signY = m.signY;
    u.openings = openings;
    doc.m_unitPlanesIdx.push_back(u);
}

// An opening of a wall along x at y, from x0 to x1 and z0 to z1.
inline OpeningRecord OpeningAlongX(float y, float x0, float x1, float z0, float z1)
{
    OpeningRecord o;
    o.corner = {Point3f{x0, y, z0}, Point3f{x0, y, z1}, Point3f{x1, y, z1}, Point3f{x1, y, z0}};
    return o;
}

// The (x, z) of each node of a beam.
inline std::vector<std::pair<float, float>> XZ(const SuperElementMesh& m, const std::vector<int>& beam)
{
    std::vector<std::pair<float, float>> out;
    for (int id : beam)
        out.push_back({m.nodes.at(static_cast<size_t>(id - 1)).x, m.nodes.at(static_cast<size_t>(id - 1)).z});
    return out;
}

} // namespace handmesh
