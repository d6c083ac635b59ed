#pragma once
// Gradient filling of a convex polygon: the polygon as a fan of triangles with a colour per vertex,
// in the layout of the window system's gradient fill (16-bit channels, the 8-bit value in the high
// byte). Nothing in the suite draws with it; GradientPolygon builds the mesh and draws nothing.
#include "vint/Primitives.h"
#include "vint/VintExport.h"

#include <cstdint>
#include <vector>

struct VINT_API VintGradientVertex {
    int x = 0, y = 0; // window point
    std::uint16_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct VINT_API VintGradientTriangle {
    std::uint32_t vertex1 = 0, vertex2 = 0, vertex3 = 0; // indices into the vertices
};

struct VINT_API VintGradientMesh {
    std::vector<VintGradientVertex> vertices;
    std::vector<VintGradientTriangle> triangles;
};

class VINT_API CRvGradientDrawing {
public:
    CRvGradientDrawing() = default;
    CRvGradientDrawing(const CRvGradientDrawing&) = default;
    CRvGradientDrawing& operator=(const CRvGradientDrawing&) = default;
    virtual ~CRvGradientDrawing();

    // n vertices (the point; red, green and blue shifted into the high byte; alpha 0) and the n - 2
    // fan triangles (0, i + 1, i + 2). Fewer than three points make no triangle; null arrays or a
    // count below 1 make an empty mesh.
    static VintGradientMesh MakeGradientMesh(const VintColorRef* colors, const VintPoint* points, int n);
    // Builds the mesh of the polygon for the drawing context dc and releases it without drawing.
    static void GradientPolygon(void* dc, const VintColorRef* colors, const VintPoint* points, int n);
};
