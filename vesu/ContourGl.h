#pragma once
// Vesu's display lists: contour passes (vesu/ContourScene.h) packed into vertex arrays and compiled,
// and the lists the document's display flags select; the selected nodes. Plain OpenGL 1.1 (vertex
// arrays and display lists), no Qt; every function draws into the context its caller made current.
#include "vesu/ContourScene.h"

#include <string>
#include <vector>

class CNodeSelection;
class CVesuDoc;

namespace vesugl {

// The view's lists are base + 1 .. base + kListCount: 1-4 the model display (nothing compiled),
// 5-7 displaced wireframes (members, shells, placements), 8-10 the x, y and shear stress contours.
constexpr int kListCount = 10;

// Draws (or, inside glNewList, compiles) the faces handed to it in a few batched primitives: the band
// polygons of a run of faces filled front and back (triangles, quadrilaterals, larger polygons as fans
// from their first point; each vertex with its polygon's colour and normal), then the runs' outlines
// (width 1, grey 0.5, polygon mode GL_LINE front and back). Back faces are not culled while drawing;
// culling is on again after Finish, and the polygon mode is left at GL_LINE.
class ContourBatcher final : public ContourSink {
public:
    ContourBatcher();
    ~ContourBatcher() override;
    ContourBatcher(const ContourBatcher&) = delete;
    ContourBatcher& operator=(const ContourBatcher&) = delete;
    void AddFace(const ContourPolygon* first, std::size_t count,
                 const std::array<std::array<double, 3>, 4>& outline) override;
    // Draws what is left.
    void Finish();

private:
    struct Fill {
        std::vector<float> points, colours, normals;
        void Add(const ContourPolygon& p, std::size_t i);
        std::size_t Vertices() const { return points.size() / 3; }
    };
    void Flush();

    Fill triangles_, quads_;
    std::vector<float> outlines_;
    bool cullingOff_ = false; // culling switched off by this batcher, on again at Finish
};

// A whole scene through a batcher (outside or inside a list).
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

// Yellow points, 20 granules above the smallest point size, at the selected nodes' coordinates (not
// the displaced ones). Inside a frame.
void DrawSelectedNodes(const CNodeSelection& selection);

} // namespace vesugl
