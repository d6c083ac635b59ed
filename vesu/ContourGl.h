#pragma once
// Vesu's display lists and contour arrays: contour passes (vesu/ContourScene.h) packed into vertex
// arrays, and what the document's display flags select; the selected nodes. Plain OpenGL 1.1 (vertex
// arrays and display lists), no Qt; every function draws into the context its caller made current.
#include "vesu/ContourScene.h"

#include <array>
#include <string>
#include <vector>

class CNodeSelection;
class CVesuDoc;

namespace vesugl {

// The view's lists are base + 1 .. base + kListCount: 1-4 the model display (nothing compiled),
// 5-7 displaced wireframes (members, shells, placements). 8-10 are the places of the x, y and shear
// stress contours, which are drawn from vertex arrays kept in ContourRuns instead: compiling millions
// of band polygons into a list costs far more than drawing them from arrays.
constexpr int kListCount = 10;

// One run of a contour pass: the band polygons of a few thousand faces (triangles and
// quadrilaterals, each vertex with its polygon's colour and normal), or their faces' outlines.
struct ContourRun {
    std::vector<float> trianglePoints, triangleColours, triangleNormals;
    std::vector<float> quadPoints, quadColours, quadNormals;
};

// The arrays of the three contour passes (x, y and shear stress).
struct ContourPass {
    bool drawn = false;                       // the pass was built and has a range
    std::vector<ContourRun> fills;            // band polygons
    std::vector<std::vector<float>> outlines; // quadrilateral outlines, four points each
};
struct ContourRuns {
    std::array<ContourPass, 3> passes; // per contour (8, 9, 10)
    // Forgets the arrays of contour 8 + c, or of all three.
    void Delete(int c);
    void DeleteAll();
};

// Packs the faces handed to it into runs: the band polygons of many faces, filled (triangles,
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
    // Keeps what is left and hands the pass's runs over.
    void Finish(ContourPass& pass);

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
    ContourPass pass_;
};

// What the contour passes collected, for the caller to show once after compiling.
struct ListBuild {
    bool missingStress = false;        // show kNoStressMessage
    std::vector<std::string> warnings; // faces or placements skipped
};

// Builds what the document's flags select (bit 2: lists 5-7; bits 4, 8, 16: the contour arrays of
// 8, 9, 10), each replacing its earlier build. The caller makes the context current.
ListBuild BuildDisplayLists(unsigned base, const CVesuDoc& doc, ContourRuns& runs);
// Draws what `flags` selects, in list order. A contour: back faces not culled, polygon mode GL_FILL
// front and back, the fill runs, line width 1, grey 0.5, polygon mode GL_LINE front and back, the
// outline runs, culling on again.
void CallDisplayLists(unsigned base, int flags, const ContourRuns& runs);

// Yellow points, 20 granules above the smallest point size, at the selected nodes' coordinates (not
// the displaced ones). Inside a frame.
void DrawSelectedNodes(const CNodeSelection& selection);

} // namespace vesugl
