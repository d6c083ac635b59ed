#pragma once
// One layer of the structure view's picture as a list of primitives. The drawing routines
// (EstDrawing.h) only fill such lists from the model and the view state; the GL widget plays them
// back in its context (normal rendering and selection-mode picking alike). Keeping the lists plain
// lets the geometry, colours, sizes and pick names be checked without a window.
#include "pradel/doc/Records.h"

#include <string>
#include <vector>

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    bool operator==(const Rgb&) const = default;
};

enum class Prim { Points, Lines, LineStrip, LineLoop, Quads, Triangles, Label };

enum class LabelFont { Point, Line };

struct DrawOp {
    Prim prim = Prim::Lines;
    Rgb colour;
    // Point size (for points) or line width (for lines and outlines) in steps of the implementation:
    // the smallest supported size plus this many granularity steps. -1 leaves the size alone.
    int size = -1;
    bool stipple = false;       // line stipple, factor 2, pattern 0x5555
    bool lighting = false;      // lighting on; normal below
    bool polygonOffset = false; // polygon offset fill, factor 1, units 1
    bool blended = false;       // blended (depth test off) for this primitive alone
    int name = -1;              // when >= 0: loaded as the current pick name before drawing
    std::vector<Point3f> v;     // vertices (Label: the raster position)
    Point3f normal;             // used with lighting
    LabelFont font = LabelFont::Point;
    std::string text; // Label only
};

// A routine's output. A blended routine switches blending on and the depth test off for its whole
// duration; the player restores blending off and depth test on afterwards.
struct DrawList {
    bool blended = false;
    std::vector<DrawOp> ops;

    DrawOp& Add(Prim prim, Rgb colour, int size = -1)
    {
        DrawOp op;
        op.prim = prim;
        op.colour = colour;
        op.size = size;
        ops.push_back(std::move(op));
        return ops.back();
    }
    void Label(LabelFont font, Rgb colour, Point3f at, std::string text)
    {
        DrawOp& op = Add(Prim::Label, colour);
        op.font = font;
        op.v.push_back(at);
        op.text = std::move(text);
    }
};
