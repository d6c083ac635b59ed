#pragma once
// Vesu's display lists: a contour scene (vesu/ContourScene.h) played into OpenGL, and the lists the
// document's display flags select. Plain OpenGL 1.1 immediate mode and display lists, no Qt; every
// function draws into the context its caller made current.
#include "vesu/ContourScene.h"

#include <string>
#include <vector>

class CVesuDoc;

namespace vesugl {

// The view's lists are base + 1 .. base + kListCount: 1-4 the model display (nothing compiled),
// 5-7 displaced wireframes (members, shells, placements), 8-10 the x, y and shear stress contours.
constexpr int kListCount = 10;

// Band polygons (filled, front and back; a triangle, quadrilateral or polygon by size; the normal of
// the first three points; the polygon's colour) and after each face its outline (width 1, grey 0.5,
// lines front and back), face after face. Back faces are not culled while drawing.
void DrawContourScene(const ContourScene& scene);

// What the contour passes collected, for the caller to show once after compiling.
struct ListBuild {
    bool missingStress = false;        // show kNoStressMessage
    std::vector<std::string> warnings; // faces or placements skipped
};

// Compiles the lists that the document's flags select (bit 2: lists 5-7; bits 4, 8, 16: lists 8, 9,
// 10), each replacing its earlier compilation. The caller makes the context current.
ListBuild BuildDisplayLists(unsigned base, const CVesuDoc& doc);
// Calls the lists that `flags` selects, in list order.
void CallDisplayLists(unsigned base, int flags);

} // namespace vesugl
