#pragma once
// Two-node spring member: six spring constants in the member's local axes (local x from node 1 to
// node 2, global Y up for the other two axes, no roll angle). Stiffness only; its matrices are formed
// when its owner assembles: CalTransMatrix, CalStiffMatrix, CalConstraintMatrix, CalGlobalStiff.
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"
#include "kelo/elements/Member.h"

#include <array>
#include <string>
#include <vector>

class CSpringMem : public CModelItem {
public:
    // Two nodes, six DOFs each; formed as it is added, after the placements and springs.
    static constexpr int kCorners = 2;
    static constexpr int kDofsPerCorner = 6;
    static constexpr const char* kLabel = "spring member";
    static constexpr bool kFormedAhead = false;

    // Problem with the nodes of the spring member numbered `number` (an id outside `nodes`, or both
    // nodes at one point), as a sentence naming it; empty when the nodes are usable.
    static std::string NodeProblem(int number, int node1_, int node2_, const std::vector<CNode>& nodes);

    // Stores the two node ids (resolved in `nodes` at position id - 1), the six constants and the
    // length. Raises platform::FatalError with NodeProblem's message (number 0 meaning "unnumbered")
    // when the nodes are not usable.
    void Init(int node1_, int node2_, double sx_, double sy_, double sz_, double srx_, double sry_, double srz_,
              const std::vector<CNode>& nodes);

    void CalTransMatrix();
    void CalStiffMatrix();
    void CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes);
    // K = C (T^T k T) C^T.
    void CalGlobalStiff();
    std::array<int, kCorners> CornerIds() const { return {node1, node2}; }

    int node1 = 0, node2 = 0;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    double srx = 0.0, sry = 0.0, srz = 0.0;
    double length = 0.0;
    CMatrix T, k, K, C;

    // Coordinates of node 1 and node 2, copied at Init.
    kelo::Point3 p1{}, p2{};
};
