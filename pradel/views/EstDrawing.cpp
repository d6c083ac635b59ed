#include "pradel/views/EstDrawing.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr Rgb kRed{1, 0, 0};
constexpr Rgb kYellow{1, 1, 0};
constexpr Rgb kWhite{1, 1, 1};

Point3f P(const PlanPoint& p) { return {p.x, p.y, p.z}; }
Point3f P(float x, float y, float z) { return {x, y, z}; }

// The four corner positions of a panel of m_unitPlanesIdx; false when the panel is unusable.
bool Corners(const CPradelDoc& doc, const UnitPlane& panel, std::array<Point3f, 4>& c)
{
    if (!panel.usable) return false;
    for (int k = 0; k < 4; ++k) {
        const PlanPoint* pt = doc.PanelCorner(panel, k);
        if (!pt) return false;
        c[static_cast<size_t>(k)] = P(*pt);
    }
    return true;
}

// The x, y, z translations of a corner point's results.
Point3f Translation(const PlanPoint& p) { return {p.result[Dof::UX], p.result[Dof::UY], p.result[Dof::UZ]}; }

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::string Format(const char* fmt, int a)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

std::string Format(const char* fmt, int a, int b)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

DrawOp& Shape(DrawList& out, Prim prim, Rgb colour, std::initializer_list<Point3f> v, int size = -1)
{
    DrawOp& op = out.Add(prim, colour, size);
    op.v.assign(v.begin(), v.end());
    return op;
}

DrawOp& Shape(DrawList& out, Prim prim, Rgb colour, const std::array<Point3f, 4>& v, int size = -1)
{
    DrawOp& op = out.Add(prim, colour, size);
    op.v.assign(v.begin(), v.end());
    return op;
}

// Axis line of the mirror tool through a point: x = const over the y grid with the "y-Axis" choice,
// else y = const over the x grid.
void MirrorLine(const EstViewState& s, Point3f through, Rgb colour, int width, DrawList& out)
{
    if (s.m_gridX.empty() || s.m_gridY.empty()) return;
    const bool yAxis = s.m_pMirrorDlg && s.m_pMirrorDlg->MirrorAxis() == 1;
    if (yAxis)
        Shape(out, Prim::Lines, colour,
              {P(through.x, s.m_gridY.front(), through.z), P(through.x, s.m_gridY.back(), through.z)}, width);
    else
        Shape(out, Prim::Lines, colour,
              {P(s.m_gridX.front(), through.y, through.z), P(s.m_gridX.back(), through.y, through.z)}, width);
}

} // namespace

void DrawGrid(const CPradelDoc&, const EstViewState& s, DrawList& out)
{
    if (s.m_gridX.empty() || s.m_gridY.empty()) return;
    DrawOp& op = out.Add(Prim::Lines, {0.7f, 0.7f, 0.7f}, 5);
    op.stipple = true;
    for (float x : s.m_gridX) {
        op.v.push_back(P(x, s.m_gridY.front(), 0));
        op.v.push_back(P(x, s.m_gridY.back(), 0));
    }
    for (float y : s.m_gridY) {
        op.v.push_back(P(s.m_gridX.front(), y, 0));
        op.v.push_back(P(s.m_gridX.back(), y, 0));
    }
}

void DrawLines(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    DrawOp& op = out.Add(Prim::Lines, kRed, 15);
    for (const PlanLine& l : doc.m_planLines) {
        op.v.push_back(P(l.start));
        op.v.push_back(P(l.end));
    }
    if (!s.m_bShowLineNumbers) return;
    const float d = s.m_labelOffset;
    for (const PlanLine& l : doc.m_planLines) {
        const Point3f mid{(l.start.x + l.end.x) / 2 + d, (l.start.y + l.end.y) / 2 + d, (l.start.z + l.end.z) / 2 + d};
        out.Label(LabelFont::Line, kRed, mid, Format("%d_(%d)", l.id, l.sourceLine));
    }
}

void DrawOutline(const CPradelDoc& doc, const EstViewState&, DrawList& out)
{
    std::array<Point3f, 4> c;
    for (const UnitPlane& panel : doc.m_unitPlanesIdx)
        if (Corners(doc, panel, c)) Shape(out, Prim::LineStrip, {0.2f, 0.2f, 0.2f}, c, 10);
}

void DrawPoints(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    DrawOp& op = out.Add(Prim::Points, kYellow, 20);
    for (const PlanPoint& p : doc.m_planPoints) op.v.push_back(P(p));
    if (!s.m_bShowPointNumbers) return;
    const float d = s.m_labelOffset;
    for (const PlanPoint& p : doc.m_planPoints)
        out.Label(LabelFont::Point, kYellow, P(p.x + d, p.y + d, p.z + d), Format("%d", p.id));
}

void DrawSelectedLines(const CPradelDoc& doc, const EstViewState&, DrawList& out)
{
    DrawOp& op = out.Add(Prim::Lines, {1, 0.45f, 0}, 30);
    for (const PlanLine& l : doc.m_planLines)
        if (Contains(doc.m_selLines, l.id)) {
            op.v.push_back(P(l.start));
            op.v.push_back(P(l.end));
        }
}

void DrawSelectedPoints(const CPradelDoc& doc, const EstViewState&, DrawList& out)
{
    DrawOp& op = out.Add(Prim::Points, {1, 0.7f, 0}, 50);
    for (const PlanPoint& p : doc.m_planPoints)
        if (Contains(doc.m_selPoints, p.id)) op.v.push_back(P(p));
}

void DrawCopyPreview(const CPradelDoc&, const EstViewState& s, DrawList& out)
{
    DrawOp& op = out.Add(Prim::Points, kYellow, 40);
    for (const PlanPoint& p : s.m_copyPreview) op.v.push_back(P(p));
}

void DrawRubberBand(const CPradelDoc&, const EstViewState& s, DrawList& out)
{
    Shape(out, Prim::Lines, {0.7f, 0.1f, 0.1f}, {P(s.m_basePoint), s.m_cursorPoint}, 15);
}

void DrawMirrorAxis(const CPradelDoc&, const EstViewState& s, DrawList& out)
{
    if (s.m_bMirrorPicked != 1) return;
    MirrorLine(s, s.m_mirrorPoint, {0, 1, 1}, 15, out);
}

void DrawMirrorCursorAxis(const CPradelDoc&, const EstViewState& s, DrawList& out)
{
    MirrorLine(s, s.m_cursorPoint, kYellow, 10, out);
}

void DrawLoads(const CPradelDoc&, const EstViewState& s, DrawList& out)
{
    const float d = s.m_labelOffset;
    DrawOp pts, shafts, heads;
    pts.prim = Prim::Points;
    pts.colour = {0, 1, 0.5f};
    pts.size = 30;
    shafts.prim = Prim::Lines;
    shafts.colour = {1, 0.7f, 0.3f};
    shafts.size = 10;
    heads.prim = Prim::Triangles;
    heads.colour = kRed;
    for (const MeshNode& n : s.m_loadNodes) {
        const float fx = n.load[Dof::UX], fy = n.load[Dof::UY];
        const Point3f at = P(n.x, n.y, n.z);
        pts.v.push_back(at);
        if (fx != 0) {
            shafts.v.insert(shafts.v.end(), {at, P(n.x - fx, n.y, n.z)});
            heads.v.insert(heads.v.end(),
                           {at, P(n.x - 0.4f * fx, n.y - 3 * d, n.z), P(n.x - 0.4f * fx, n.y + 3 * d, n.z)});
        }
        if (fy != 0) {
            shafts.v.insert(shafts.v.end(), {at, P(n.x, n.y - fy, n.z)});
            heads.v.insert(heads.v.end(),
                           {at, P(n.x - 3 * d, n.y - 0.4f * fy, n.z), P(n.x + 3 * d, n.y - 0.4f * fy, n.z)});
        }
    }
    out.ops.push_back(std::move(pts));
    out.ops.push_back(std::move(shafts));
    out.ops.push_back(std::move(heads));
}

void DrawWallMesh(const CPradelDoc& doc, const EstViewState&, DrawList& out)
{
    for (const SuperElementMesh& m : doc.m_seMeshes) {
        if (m.corner0.z != 0.0f) continue;
        for (const ShellRecord& sh : m.shells) {
            Shape(out, Prim::Quads, {0.3f, 0.3f, 0.3f}, sh.corner, 10);
            Shape(out, Prim::LineLoop, {0.7f, 0.7f, 0.7f}, sh.corner, 10);
        }
    }
    std::array<Point3f, 4> c;
    for (const UnitPlane& panel : doc.m_unitPlanesIdx)
        if (panel.firstOfHeight && Corners(doc, panel, c) && c[0].z == 0.0f) Shape(out, Prim::LineLoop, kWhite, c, 20);
}

void DrawSlabMesh(const CPradelDoc& doc, const EstViewState&, DrawList& out)
{
    out.blended = true;
    if (doc.m_stories.empty()) return;
    const float z = doc.m_stories.front().height;
    for (const SuperElementRecord& se : doc.m_superElements) {
        if (!se.firstOfHeight || se.corner[0].z != z) continue;
        for (const ShellRecord& sh : doc.m_slabMesh.shells) {
            std::array<Point3f, 4> q;
            for (size_t k = 0; k < 4; ++k) q[k] = P(sh.corner[k].x, sh.corner[k].y, z);
            Shape(out, Prim::Quads, {0.05f, 0.05f, 0.05f}, q, 10);
            Shape(out, Prim::LineLoop, {0.1f, 0.1f, 0.1f}, q, 10);
        }
    }
}

void DrawOpenings(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    std::array<Point3f, 4> c;
    for (const UnitPlane& panel : doc.m_unitPlanesIdx) {
        if (panel.openings.empty() || !panel.firstOfHeight || panel.baseWall < s.m_bUnitPlaneSwitch) continue;
        if (!Corners(doc, panel, c)) continue;
        for (const OpeningRecord& o : panel.openings) Shape(out, Prim::Quads, kWhite, o.corner);
    }
}

void DrawSlabs(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    if (s.m_bUnitPlaneSwitch) return;
    for (const SuperElementRecord& se : doc.m_superElements) {
        if (!se.firstOfHeight) continue;
        const std::array<Point3f, 4> q{P(se.corner[0]), P(se.corner[1]), P(se.corner[2]), P(se.corner[3])};
        Shape(out, Prim::Quads, {0.3f, 0.4f, 0.12f}, q, 15);
        Shape(out, Prim::LineLoop, kRed, q, 15);
    }
}

void DrawUnitPlanes(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    out.blended = true;
    std::array<Point3f, 4> c;
    if (s.m_bUnitPlaneSwitch == 0) {
        for (const UnitPlane& panel : doc.m_unitPlanesIdx) {
            if (!panel.firstOfHeight || panel.baseWall || !Corners(doc, panel, c)) continue;
            Shape(out, Prim::Quads, {0.15f, 0.15f, 0.15f}, c, 15);
            Shape(out, Prim::LineStrip, kRed, c, 15);
        }
    }
    for (const UnitPlane& panel : doc.m_unitPlanesIdx) {
        if (!panel.firstOfHeight || !panel.baseWall || !Corners(doc, panel, c)) continue;
        Shape(out, Prim::Quads, {0.2f, 0.2f, 0.25f}, c, 15).name = panel.id;
        Shape(out, Prim::LineStrip, kRed, c, 15);
    }
}

void DrawSuperElementChoice(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    out.blended = true;
    const auto picked = std::find_if(doc.m_unitPlanesIdx.begin(), doc.m_unitPlanesIdx.end(),
                                     [&](const UnitPlane& p) { return p.usable && p.id == s.m_nPickedName; });
    if (picked == doc.m_unitPlanesIdx.end()) return;
    const int n = picked->sourceLine;
    std::array<Point3f, 4> c;
    for (const UnitPlane& panel : doc.m_unitPlanesIdx) {
        if (!panel.firstOfHeight || !Corners(doc, panel, c)) continue;
        if (panel.sourceLine == n) Shape(out, Prim::Quads, kYellow, c);
        else if (panel.sourceLine == -n) Shape(out, Prim::Quads, kRed, c);
    }
}

void DrawArrow(const CPradelDoc&, const EstViewState& s, DrawList& out)
{
    const auto& a = s.m_arrow;
    Shape(out, Prim::Triangles, {0, 0.5f, 1}, {P(a[3], a[4], a[5]), P(a[0], a[1], a[2]), P(a[6], a[7], a[8])}, 30);
}

void DrawSupports(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    const float d = s.m_labelOffset;
    DrawOp& op = out.Add(Prim::Lines, {0, 1, 0}, 5);
    for (const MeshNode& n : doc.m_model.nodes) {
        if (n.z != 0.0f) continue;
        const float zb = n.z - 6 * d;
        op.v.insert(op.v.end(), {P(n.x, n.y, n.z), P(n.x, n.y, zb), P(n.x + 5 * d, n.y, zb), P(n.x - 5 * d, n.y, zb),
                                 P(n.x, n.y + 5 * d, zb), P(n.x, n.y - 5 * d, zb)});
    }
}

void DrawWireFrame(const CPradelDoc& doc, const EstViewState&, DrawList& out)
{
    std::array<Point3f, 4> c;
    for (const UnitPlane& panel : doc.m_unitPlanesIdx)
        if (Corners(doc, panel, c)) Shape(out, Prim::LineStrip, {0.2f, 0.6f, 0.8f}, c, 10);
}

void DrawStoryNodes(const CPradelDoc& doc, const EstViewState& s, float level, DrawList& out)
{
    DrawOp& op = out.Add(Prim::Points, kYellow, 20);
    std::vector<const MeshNode*> shown;
    for (const MeshNode& n : doc.m_model.nodes)
        if (level == 0.0f || n.z == level) {
            op.v.push_back(P(n.x, n.y, n.z));
            shown.push_back(&n);
        }
    const float d = s.m_labelOffset;
    for (const MeshNode* n : shown) out.Label(LabelFont::Point, kYellow, P(n->x + d, n->y, n->z), Format("%d", n->id));
}

void DrawDeformedShape(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    const float scale = static_cast<float>(s.m_nDispScale);
    for (const UnitPlane& panel : doc.m_unitPlanesIdx) {
        std::array<Point3f, 4> c;
        if (!Corners(doc, panel, c)) continue;
        std::array<Point3f, 4> q;
        for (int k = 0; k < 4; ++k) {
            const Point3f d = Translation(*doc.PanelCorner(panel, k));
            const Point3f& p = c[static_cast<size_t>(k)];
            q[static_cast<size_t>(k)] = {p.x + scale * d.x, p.y + scale * d.y, p.z + scale * d.z};
        }
        const Point3f a{c[0].x - c[1].x, c[0].y - c[1].y, c[0].z - c[1].z};
        const Point3f b{c[1].x - c[2].x, c[1].y - c[2].y, c[1].z - c[2].z};
        Point3f n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0) n = {n.x / len, n.y / len, n.z / len};
        n = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
        auto lit = [&](DrawOp& op) {
            op.lighting = true;
            op.normal = n;
            return &op;
        };
        lit(Shape(out, Prim::Quads, {0.35f, 0.55f, 0.75f}, q, 15));
        lit(Shape(out, Prim::LineStrip, {0.5f, 0.4f, 0.7f}, q, 15));
        for (const OpeningRecord& o : panel.openings) {
            std::array<Point3f, 4> v;
            for (size_t k = 0; k < 4; ++k)
                v[k] = {o.corner[k].x + scale * o.displacement[k].x, o.corner[k].y + scale * o.displacement[k].y,
                        o.corner[k].z + scale * o.displacement[k].z};
            lit(Shape(out, Prim::LineLoop, {0.3f, 0.3f, 1}, v, 15))->polygonOffset = true;
            lit(Shape(out, Prim::Quads, {0.2f, 0.2f, 0.4f}, v, 15))->polygonOffset = true;
        }
    }
}

void DrawOpeningOutlines(const CPradelDoc& doc, const EstViewState&, DrawList& out)
{
    const Rgb colour{0.3f, 0.3f, 0.6f};
    std::array<Point3f, 4> c;
    for (const UnitPlane& panel : doc.m_unitPlanesIdx) {
        if (!Corners(doc, panel, c)) continue;
        for (const OpeningRecord& o : panel.openings) {
            Shape(out, Prim::LineLoop, colour, o.corner).polygonOffset = true;
            DrawOp& quad = Shape(out, Prim::Quads, colour, o.corner);
            quad.polygonOffset = true;
            quad.blended = true;
        }
    }
}

void DrawAllSlabs(const CPradelDoc& doc, const EstViewState&, DrawList& out)
{
    out.blended = true;
    for (const SuperElementRecord& se : doc.m_superElements) {
        const std::array<Point3f, 4> q{P(se.corner[0]), P(se.corner[1]), P(se.corner[2]), P(se.corner[3])};
        Shape(out, Prim::Quads, {0.3f, 0.4f, 1}, q, 15);
        Shape(out, Prim::LineLoop, kRed, q, 15);
    }
}

void DrawSuperElementFaces(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    out.blended = true;
    if (s.m_nSelectedItem == 0) return DrawAllSlabs(doc, s, out);
    std::array<Point3f, 4> c;
    for (const SuperElementMesh& m : doc.m_seMeshes) {
        if (m.superElementId != s.m_nSelectedItem) continue;
        const float h = m.corner1.z - m.corner0.z;
        for (const UnitPlane& panel : doc.m_unitPlanesIdx) {
            if (panel.height != h || !Corners(doc, panel, c)) continue;
            if (c[0].x != m.corner0.x || c[0].y != m.corner0.y || c[2].x != m.corner1.x || c[2].y != m.corner1.y)
                continue;
            const float x1 = m.corner0.x, y1 = m.corner0.y, x2 = m.corner1.x, y2 = m.corner1.y;
            const float z1 = c[0].z, z3 = c[2].z;
            Shape(out, Prim::Quads, {0.3f, 0.4f, 1}, {P(x1, y1, z1), P(x2, y2, z1), P(x2, y2, z3), P(x1, y1, z3)})
                .name = panel.id;
        }
    }
}

void DrawPickedUnitPlane(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    out.blended = true;
    std::array<Point3f, 4> c;
    for (const UnitPlane& panel : doc.m_unitPlanesIdx)
        if (panel.id == s.m_nPickedName && Corners(doc, panel, c)) {
            Shape(out, Prim::Quads, {0, 1, 0.3f}, c);
            return;
        }
}

void DrawSubstructureStory(const CPradelDoc& doc, const EstViewState& s, DrawList& out)
{
    out.blended = true;
    if (s.m_nSelectedItem == 0) return DrawAllSlabs(doc, s, out);
    const std::vector<StoryRecord> heights = DistinctStoryHeights(doc.m_stories);
    if (s.m_nSelectedItem < 1 || static_cast<size_t>(s.m_nSelectedItem) > heights.size()) return;
    const float h = heights[static_cast<size_t>(s.m_nSelectedItem - 1)].height;
    std::array<Point3f, 4> c;
    for (const UnitPlane& panel : doc.m_unitPlanesIdx)
        if (panel.height == h && Corners(doc, panel, c)) Shape(out, Prim::Quads, {0.3f, 0.4f, 1}, c);
}

DrawList DrawLayer(const CPradelDoc& doc, const EstViewState& s, Layer layer)
{
    DrawList out;
    switch (layer) {
    case Layer::Grid: DrawGrid(doc, s, out); break;
    case Layer::Lines: DrawLines(doc, s, out); break;
    case Layer::Outline: DrawOutline(doc, s, out); break;
    case Layer::Points: DrawPoints(doc, s, out); break;
    case Layer::SelectedLines: DrawSelectedLines(doc, s, out); break;
    case Layer::SelectedPoints: DrawSelectedPoints(doc, s, out); break;
    case Layer::CopyPreview: DrawCopyPreview(doc, s, out); break;
    case Layer::RubberBand: DrawRubberBand(doc, s, out); break;
    case Layer::MirrorAxis: DrawMirrorAxis(doc, s, out); break;
    case Layer::MirrorCursorAxis: DrawMirrorCursorAxis(doc, s, out); break;
    case Layer::Loads: DrawLoads(doc, s, out); break;
    case Layer::WallMesh: DrawWallMesh(doc, s, out); break;
    case Layer::SlabMesh: DrawSlabMesh(doc, s, out); break;
    case Layer::Openings: DrawOpenings(doc, s, out); break;
    case Layer::Slabs: DrawSlabs(doc, s, out); break;
    case Layer::UnitPlanes: DrawUnitPlanes(doc, s, out); break;
    case Layer::SuperElementChoice: DrawSuperElementChoice(doc, s, out); break;
    case Layer::Arrow: DrawArrow(doc, s, out); break;
    case Layer::Supports: DrawSupports(doc, s, out); break;
    case Layer::WireFrame: DrawWireFrame(doc, s, out); break;
    case Layer::StoryNodes: DrawStoryNodes(doc, s, s.m_storyNodeLevel, out); break;
    case Layer::DeformedShape: DrawDeformedShape(doc, s, out); break;
    case Layer::OpeningOutlines: DrawOpeningOutlines(doc, s, out); break;
    case Layer::SuperElementFaces: DrawSuperElementFaces(doc, s, out); break;
    case Layer::PickedUnitPlane: DrawPickedUnitPlane(doc, s, out); break;
    case Layer::SubstructureStory: DrawSubstructureStory(doc, s, out); break;
    }
    return out;
}

std::vector<StoryRecord> DistinctStoryHeights(const std::vector<StoryRecord>& stories)
{
    return mesh::FirstStoriesOfHeight(stories);
}

void InterpolateOpeningDisplacements(CPradelDoc& doc)
{
    auto ratio = [](float num, float den) { return den != 0.0f ? num / den : 0.0f; };
    auto lerp = [](Point3f a, Point3f b, float t) {
        return Point3f{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    };
    for (size_t i = 0; i < doc.m_unitPlanesIdx.size(); ++i) {
        UnitPlane& panel = doc.m_unitPlanesIdx[i];
        std::array<Point3f, 4> c;
        if (panel.openings.empty() || !Corners(doc, panel, c)) continue;
        std::array<Point3f, 4> d;
        for (int k = 0; k < 4; ++k) d[static_cast<size_t>(k)] = Translation(*doc.PanelCorner(panel, k));
        const float length = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
        const float h1 = c[1].z - c[0].z, h2 = c[2].z - c[3].z;
        for (OpeningRecord& o : panel.openings) {
            for (size_t k = 0; k < 4; ++k) {
                const Point3f& v = o.corner[k];
                const float t1 = ratio(v.z - c[0].z, h1), t2 = ratio(v.z - c[3].z, h2);
                const float sAlong = ratio(std::hypot(v.x - c[0].x, v.y - c[0].y), length);
                o.displacement[k] = lerp(lerp(d[0], d[1], t1), lerp(d[3], d[2], t2), sAlong);
            }
        }
        // The id-cornered list holds the same panels in the same order; keep its openings equal.
        if (i < doc.m_unitPlanes.size() && doc.m_unitPlanes[i].id == panel.id &&
            doc.m_unitPlanes[i].openings.size() == panel.openings.size())
            doc.m_unitPlanes[i].openings = panel.openings;
    }
}
