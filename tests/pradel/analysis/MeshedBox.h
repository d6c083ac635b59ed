#pragma once
// A meshed and assembled rectangular building built by hand, as the mesh passes and the substructure
// assembly leave it for the solver-input writer: four walls on the sides of a w x d plan, storeys of
// one height h (one wall substructure placed once per storey), a slab substructure per storey top,
// shell meshes of size s with rigid beams on their edges and their four corners condensed. Analysis
// nodes: the four plan corners at every level, ground first; the ground nodes fully restrained.
#include "pradel/doc/PradelDoc.h"

#include <array>
#include <vector>

namespace fixture {

struct BoxSpec {
    float w = 600, d = 400, h = 300, s = 100;
    int stories = 2;
    bool window = false; // leaves a 200 x 100 hole in the first wall's mesh (cells 2..3 of row 1)
};

namespace detail {

// Nodes, shells, corner condensation and edge beams of an (n x m) grid from a to b (plan) and 0 to h.
template <class Mesh>
void Grid(Mesh& mesh, Point3f a, Point3f b, float up, int n, int m, bool vertical, bool window,
          std::array<int, 4>& cornerIds)
{
    auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i) {
            NodeRecord r;
            r.id = id(i, j);
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const float u = static_cast<float>(j) / static_cast<float>(m);
            r.x = a.x + (b.x - a.x) * t;
            r.y = vertical ? a.y + (b.y - a.y) * t : a.y + up * u;
            r.z = vertical ? a.z + up * u : a.z;
            mesh.nodes.push_back(r);
        }
    int shellId = 0;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            if (window && j == 1 && (i == 2 || i == 3)) continue;
            ShellRecord s;
            s.id = ++shellId;
            s.node = {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)};
            mesh.shells.push_back(s);
        }
    cornerIds = {id(0, 0), id(n, 0), id(n, m), id(0, m)};
    std::vector<int> bottom, top, end, start;
    for (int i = 0; i <= n; ++i) bottom.push_back(id(i, 0)), top.push_back(id(i, m));
    for (int j = 0; j <= m; ++j) end.push_back(id(n, j)), start.push_back(id(0, j));
    mesh.rigidBeams = {bottom, top, end, start};
}

} // namespace detail

inline void MeshedBox(CPradelDoc& doc, const BoxSpec& b = {})
{
    const std::array<Point2f, 4> c = {{{0, 0}, {b.w, 0}, {b.w, b.d}, {0, b.d}}};
    doc.m_stories.clear();
    for (int k = 1; k <= b.stories; ++k) doc.m_stories.push_back({k, b.h});
    // Analysis nodes: corner q at level L has id 4 L + q + 1.
    for (int level = 0; level <= b.stories; ++level)
        for (int q = 0; q < 4; ++q) {
            MeshNode n;
            n.id = 4 * level + q + 1;
            n.x = c[static_cast<size_t>(q)].x;
            n.y = c[static_cast<size_t>(q)].y;
            n.z = b.h * static_cast<float>(level);
            if (level == 0) n.code = SixValues<int>::Filled(1);
            doc.m_model.nodes.push_back(n);
        }
    // The wall substructure: its nodes are the corners of one storey (local ids 1..8).
    WallSubstructure ws;
    ws.id = 1;
    ws.story = doc.m_stories.front();
    for (int level = 0; level <= 1; ++level)
        for (int q = 0; q < 4; ++q)
            ws.nodes.push_back({4 * level + q + 1, 0, c[static_cast<size_t>(q)].x, c[static_cast<size_t>(q)].y,
                                b.h * static_cast<float>(level)});
    for (int k = 0; k < 4; ++k) {
        const int q0 = k, q1 = (k + 1) % 4;
        const Point2f a = c[static_cast<size_t>(q0)], e = c[static_cast<size_t>(q1)];
        const float len = a.x == e.x ? std::abs(e.y - a.y) : std::abs(e.x - a.x);
        SuperElementMesh m;
        m.id = m.superElementId = k + 1;
        m.story = ws.story;
        m.corner0 = {a.x, a.y, 0};
        m.corner1 = {e.x, e.y, b.h};
        std::array<int, 4> corners{};
        detail::Grid(m, m.corner0, {e.x, e.y, 0}, b.h, static_cast<int>(len / b.s), static_cast<int>(b.h / b.s), true,
                     b.window && k == 0, corners);
        for (int q = 0; q < 4; ++q) {
            const NodeRecord& r = m.nodes[static_cast<size_t>(corners[static_cast<size_t>(q)] - 1)];
            m.condensation.push_back({r.id, 0, r.x, r.y, r.z});
        }
        doc.m_seMeshes.push_back(m);
        SuperElementPlacement p;
        p.superElementId = m.superElementId;
        for (int local : {q0 + 1, q1 + 1, q1 + 5, q0 + 5}) p.nodes.push_back(ws.nodes[static_cast<size_t>(local - 1)]);
        ws.placements.push_back(p);
    }
    doc.m_wallSubstructures.push_back(ws);
    for (int level = 0; level < b.stories; ++level) {
        SubstructurePlacement p;
        p.subId = 1;
        for (int k = 1; k <= 8; ++k) p.nodeIds.push_back(4 * level + k);
        doc.m_model.wallPlacements.push_back(p);
    }
    // The slab: one super element over the plan, placed at every storey top.
    SlabSubstructure& ss = doc.m_slabSubstructure;
    ss.id = 2;
    ss.superElementId = 5;
    for (int q = 0; q < 4; ++q)
        ss.nodes.push_back({q + 1, 0, c[static_cast<size_t>(q)].x, c[static_cast<size_t>(q)].y, b.h});
    ss.origin = {0, 0, 0, 0, b.h};
    ss.placementNodes = ss.nodes;
    SlabMesh& slab = doc.m_slabMesh;
    slab.superElementId = 5;
    std::array<int, 4> corners{};
    detail::Grid(slab, {0, 0, b.h}, {b.w, 0, b.h}, b.d, static_cast<int>(b.w / b.s), static_cast<int>(b.d / b.s), false,
                 false, corners);
    // Corner order of the plan: (0,0), (w,0), (w,d), (0,d).
    for (int q = 0; q < 4; ++q)
        slab.condensation.push_back(slab.nodes[static_cast<size_t>(corners[static_cast<size_t>(q)] - 1)]);
    for (int level = 1; level <= b.stories; ++level) {
        SubstructurePlacement p;
        p.subId = 2;
        for (int q = 0; q < 4; ++q) p.nodeIds.push_back(4 * level + q + 1);
        doc.m_model.slabPlacements.push_back(p);
    }
}

} // namespace fixture
