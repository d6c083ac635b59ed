#pragma once
// Virtual rigid beams of the super elements: chains of node numbers that the solver ties together with
// rigid members. Every wall panel mesh gets beams along its bottom and top edges (split by doors) and
// along its two vertical edges (left out where an opening meets the edge); every ground-storey wall
// adds beams to the slab along its line. Plain code over the document: no Qt, no GL; every message
// goes through the sink handed in. Positions are compared for exact float equality.
#include "platform/Messages.h"
#include "pradel/doc/Records.h"

#include <vector>

class CPradelDoc;

namespace mesh {

inline constexpr const char* kQuadKeyMissing[4] = {
    "Quad의 1번절점 Key값을 받아올 수 없습니다.",
    "Quad의 2번절점 Key값을 받아올 수 없습니다.",
    "Quad의 3번절점 Key값을 받아올 수 없습니다.",
    "Quad의 4번절점 Key값을 받아올 수 없습니다.",
};
inline constexpr const char* kCountOrderFailed = "CountSpecificCDNSorder()함수에서 잘못되었습니다.";
inline constexpr const char* kDegenerateWall = "이런 쉘은 존재하면 안됩니다.";

// A door of a panel along its bottom (or, shifted, its top) edge: its start-side and end-side corner
// positions, each with the number of the panel mesh node there (0 until found).
struct DoorSpan {
    NodeRecord start;
    NodeRecord end;
};

// One step of an edge: the value compared against the door spans and the last value (a node number on
// a wall, a coordinate along the line on the slab) and the node number that goes into the beam.
template <class V>
struct EdgeStep {
    V value;
    int node;
};

// A door on an edge as values of the same kind as EdgeStep::value: where it starts and where it ends.
template <class V>
struct SpanValues {
    V start;
    V end;
};

// The run rule: walks the steps in order and cuts them into beams. A step equal to a span's start
// opens that door (closing the current beam with it); while a door is open, steps are skipped until
// one equals that span's end, which closes the door and starts the next beam. The step equal to
// `last` closes the current beam. Every beam made has at least two nodes.
template <class V>
std::vector<std::vector<int>> CutIntoBeams(const std::vector<EdgeStep<V>>& steps,
                                           const std::vector<SpanValues<V>>& spans, V last)
{
    std::vector<std::vector<int>> beams;
    std::vector<int> run;
    bool inDoor = false;
    auto close = [&] {
        beams.push_back(run);
        run.clear();
    };
    for (const EdgeStep<V>& s : steps) {
        bool doorStart = false, doorEnd = false;
        for (const SpanValues<V>& span : spans) {
            if (s.value == span.start) {
                doorStart = true;
                break;
            }
            if (inDoor && s.value == span.end) {
                doorEnd = true;
                break;
            }
        }
        if (doorStart) {
            inDoor = true;
            if (!run.empty()) {
                run.push_back(s.node);
                close();
            }
            continue;
        }
        if (doorEnd) inDoor = false;
        else if (inDoor) continue;
        if (s.value == last) {
            if (!run.empty()) {
                run.push_back(s.node);
                close();
            }
        } else {
            run.push_back(s.node);
        }
    }
    return beams;
}

// Number of entries of m.perimeter from the entry numbered fromId to the entry numbered toId, both
// included; 1 when they are equal. When the walk runs off the end without meeting toId after fromId,
// kCountOrderFailed is shown and `ok` (when given) is set false; the count so far is returned.
int CountSpecificCDNSorder(const SuperElementMesh& m, int fromId, int toId,
                           platform::IMessages& msgs = platform::Messages(), bool* ok = nullptr);

// Replaces m.rigidBeams: bottom beams, top beams, end-edge beam, start-edge beam. A panel whose bottom
// is at z 0 also appends its line's beams to doc.m_slabMesh.rigidBeams. A corner or door corner without
// a mesh node is reported and gives false (the panel's beams are then left empty).
bool BuildWallRigidBeams(CPradelDoc& doc, SuperElementMesh& m, platform::IMessages& msgs = platform::Messages());

// Appends to doc.m_slabMesh.rigidBeams the beams of the slab nodes along the line of the ground-storey
// wall m, split by its doors. A wall whose two corners share one plan position shows kDegenerateWall; a
// wall that is not parallel to x or y adds nothing.
void BuildSlabRigidBeams(CPradelDoc& doc, const SuperElementMesh& m, const std::vector<DoorSpan>& doors,
                         platform::IMessages& msgs = platform::Messages());

} // namespace mesh
