#pragma once
// Vesu's display lists: contour passes (vesu/ContourScene.h) packed into vertex arrays and compiled,
// and the lists the document's display flags select; the selected nodes. Plain OpenGL 1.1 (vertex
// arrays and display lists), no Qt; every function draws into the context its caller made current.
#include "vesu/ContourScene.h"

#include <array>
#include <string>
#include <vector>

class CNodeSelection;
class CVesuDoc;

namespace vesugl {

// The view's lists are base + 1 .. base + kListCount: 1-4 the model display (nothing compiled),
// 5-7 displaced wireframes (members, shells, placements), 8-10 the x, y and shear stress contours.
constexpr int kListCount = 10;

// The lists that lists 8-10 call: each holds a run of vertex arrays (fills or outlines) of a few
// thousand faces. A run is a list of its own because the cost of compiling one list grows faster
// than its size. Owned by the view's context: Delete before the context goes.
struct ContourRuns {
    std::array<std::vector<unsigned>, 3> lists; // per contour list (8, 9, 10)
    // Deletes the runs of contour list 8 + c, or of all three.
    void Delete(int c);
    void DeleteAll();
};

// Compiles the faces handed to it into runs: the band polygons of many faces, filled (triangles,
// quadrilaterals, larger polygons as fans from their first point; each vertex with its polygon's
// colour and normal), and separately the faces' outlines (quadrilaterals).
class ContourBatcher final : public ContourSink {
public:
    ContourBatcher();
    ~ContourBatcher() override;
    ContourBatcher(const ContourBatcher&) = delete;
    ContourBatcher& operator=(const ContourBatcher&) = delete;
    void AddFace(const ContourPolygon* first, std::size_t count,
                 const std::array<std::array<double, 3>, 4>& outline) override;
    // Compiles what is left and compiles into `list` the pass: back faces not culled, polygon mode
    // GL_FILL front and back, the fill runs, line width 1, grey 0.5, polygon mode GL_LINE front and
    // back, the outline runs, culling on again. The runs made are appended to `runs`.
    void Finish(unsigned list, std::vector<unsigned>& runs);

private:
    struct Fill {
        std::vector<float> points, colours, normals;
        void Add(const ContourPolygon& p, std::size_t i);
        std::size_t Vertices() const { return points.size() / 3; }
    };
    void FlushFills();
    void FlushOutlines();

    Fill triangles_, quads_;
    std::vector<float> outlines_;
    std::vector<unsigned> fillRuns_, outlineRuns_;
};

// What the contour passes collected, for the caller to show once after compiling.
struct ListBuild {
    bool missingStress = false;        // show kNoStressMessage
    std::vector<std::string> warnings; // faces or placements skipped
};

// Compiles the lists that the document's flags select (bit 2: lists 5-7; bits 4, 8, 16: lists 8, 9,
// 10), each replacing its earlier compilation (and the runs it called). The caller makes the context
// current.
ListBuild BuildDisplayLists(unsigned base, const CVesuDoc& doc, ContourRuns& runs);
// Calls the lists that `flags` selects, in list order.
void CallDisplayLists(unsigned base, int flags);

// Yellow points, 20 granules above the smallest point size, at the selected nodes' coordinates (not
// the displaced ones). Inside a frame.
void DrawSelectedNodes(const CNodeSelection& selection);

} // namespace vesugl
