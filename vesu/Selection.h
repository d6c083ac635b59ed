#pragma once
// The document's node selection: model nodes picked by a window rectangle, drawn as yellow points
// over the contours and written with their displacements to "node-disp.txt". The rectangle query
// sorts the projected points by screen x and by screen y and scans only the narrower side of the
// rectangle. The selection refers to nodes of the document's model and never outlives it. Plain
// code, no GL: the view draws the selection (vesugl::DrawSelectedNodes).
#include "formats/ResultStamp.h"
#include "vint/Primitives.h"

#include <optional>
#include <string>
#include <vector>

class CCamera;
class CDBase;
class CObjNode;
class CVintNode;
namespace platform {
class IMessages;
}

// The file the export writes, in the working directory.
inline constexpr const char* kNodeDispFile = "node-disp.txt";
// The export's messages.
inline constexpr const char* kNoDisplacementResults = "절점 변위 결과가 없습니다.";
inline constexpr const char* kCannotCreateNodeDisp = "파일을 만들 수 없습니다.";

// One line of the export: node id and the displacement (cm) along x, y and z.
struct NodeDisplacement {
    int id = 0;
    double dx = 0.0, dy = 0.0, dz = 0.0;
};

// Sorts indices[0 .. n-1] by the points' x (axis 0) or y (axis 1): an iterative quicksort with an
// explicit stack, the left part of every partition sorted before the right part.
void SortIndicesByAxis(const std::vector<VintPoint>& points, std::vector<int>& indices, int axis);
// Both index arrays 0 .. n-1, then sorted by x and by y.
void BuildSortedIndices(const std::vector<VintPoint>& points, std::vector<int>& xIndices, std::vector<int>& yIndices);
// The indices of the points with xmin <= x <= xmax and ymin <= y <= ymax (bounds included), in the
// order of the axis searched: x when the rectangle is narrower than high, else y.
void QueryPointsInRect(const std::vector<VintPoint>& points, int xmin, int ymin, int xmax, int ymax,
                       std::vector<int>& result);

// The export's text: one line " %d   %20.5f   %20.5f   %20.5f \n" per node, numbers in the "C"
// locale whatever the user's.
std::string FormatNodeDisplacements(const std::vector<NodeDisplacement>& rows);

class CNodeSelection {
public:
    CNodeSelection() = default;
    CNodeSelection(const CNodeSelection&) = delete;
    CNodeSelection& operator=(const CNodeSelection&) = delete;
    virtual ~CNodeSelection() = default;

    // Appends a node (not null).
    void Add(CObjNode* node);
    void RemoveAll() { m_nodes.clear(); }
    bool IsNodeSelected(int id) const;
    int GetSize() const { return static_cast<int>(m_nodes.size()); }
    const std::vector<CObjNode*>& Nodes() const { return m_nodes; }

    // Adds every node of the group whose projection through the camera falls inside the window
    // rectangle with corners (x1, y1) and (x2, y2) in any order, unless a node of its id is already
    // selected. Returns the number added.
    int SelectNodesInRect(const CCamera& camera, CVintNode& nodes, int x1, int y1, int x2, int y2);

    // The stamp of the input the model was read from (set by the document; none: no results belong to
    // the model).
    void SetInputStamp(const std::optional<formats::InputStamp>& stamp) { m_inputStamp = stamp; }

    // The displacements of the selected nodes, in selection order: the first load case of
    // basePath + ".dsp" at scale 1, read for the purpose into a copy of the nodes (the model and any
    // drawing scale stay as they are); zeros are results like any other. False with `error` (the file
    // and the reason) when ".dsp" is missing, not a regular file, not computed from the input of the
    // stamp set (basePath + ".stamp"), refused, has no first load case, or has no row for a selected
    // node.
    bool CollectDisplacements(const CDBase& model, const std::string& basePath, std::vector<NodeDisplacement>& rows,
                              std::string& error) const;
    // Writes "node-disp.txt" (or `outPath`) with the selected nodes' displacements. Without
    // displacement results it says so and writes nothing; a file that cannot be created is reported.
    bool WriteSelectedNodeDisplacements(const CDBase& model, const std::string& basePath, platform::IMessages& messages,
                                        const std::string& outPath = kNodeDispFile) const;

private:
    std::vector<CObjNode*> m_nodes;                  // in the order of selection; owned by the model
    std::optional<formats::InputStamp> m_inputStamp; // of the input the model was read from
};
