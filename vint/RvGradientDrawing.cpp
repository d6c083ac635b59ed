/*
 * Turns a polygon with one packed colour per corner into a vertex list and a list of triangles
 * that index it.
 */
#include "vint/RvGradientDrawing.h"

#include <cstddef>

CRvGradientDrawing::~CRvGradientDrawing() = default;

VintGradientMesh CRvGradientDrawing::MakeGradientMesh(const VintColorRef* colors, const VintPoint* points, int n)
{
    VintGradientMesh mesh;
    // The count is checked before the cast below, which would turn a negative n into a huge
    // reserve.
    if (!colors || !points || n < 1) return mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const VintColorRef c = colors[i];
        VintGradientVertex v;
        v.x = points[i].x;
        v.y = points[i].y;
        // The low byte stays 0: channel 128 becomes 0x8000 and 255 becomes 0xFF00, not 0xFFFF.
        v.red = static_cast<std::uint16_t>((c & 0xFFu) << 8);
        v.green = static_cast<std::uint16_t>(((c >> 8) & 0xFFu) << 8);
        v.blue = static_cast<std::uint16_t>(((c >> 16) & 0xFFu) << 8);
        mesh.vertices.push_back(v);
    }
    // Every triangle shares vertex 0: four points give (0, 1, 2) and (0, 2, 3).
    for (int i = 0; i + 2 < n; ++i)
        mesh.triangles.push_back(
            VintGradientTriangle{0, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 2)});
    return mesh;
}

void CRvGradientDrawing::GradientPolygon(void* /*dc*/, const VintColorRef* colors, const VintPoint* points, int n)
{
    // Nothing in the suite fills polygons this way yet: the mesh is built and released.
    VintGradientMesh mesh = MakeGradientMesh(colors, points, n);
    (void)mesh;
}
