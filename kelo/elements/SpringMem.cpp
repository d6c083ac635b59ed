/*
 * Turns two node ids and six spring constants into a 12 x 12 stiffness matrix in global axes. Init
 * checks the nodes and stores ids, constants, end points and length; the Cal methods then work
 * from those stored values. CalGlobalStiff comes last, since it combines the T, k and C that the
 * other three leave behind.
 */
#include "kelo/elements/SpringMem.h"

#include "platform/Error.h"

#include <cmath>

std::string CSpringMem::NodeProblem(int number, int node1_, int node2_, const std::vector<CNode>& nodes)
{
    const std::string name = std::string(kLabel) + (number > 0 ? " " + std::to_string(number) : std::string());
    const int count = static_cast<int>(nodes.size());
    const int ids[2] = {node1_, node2_};
    // Both ids must pass before the lookups below, which index `nodes` at id - 1.
    for (int i = 0; i < 2; ++i)
        if (ids[i] < 1 || ids[i] > count)
            return name + ": node N" + std::to_string(i + 1) + " = " + std::to_string(ids[i]) + " does not exist (" +
                   std::to_string(count) + " nodes)";
    const CNode& a = nodes[node1_ - 1];
    const CNode& b = nodes[node2_ - 1];
    if (kelo::SamePoint({a.x, a.y, a.z}, {b.x, b.y, b.z}))
        return name + ": N1 (node " + std::to_string(node1_) + ") and N2 (node " + std::to_string(node2_) +
               ") are at one point, the spring has no direction";
    return {};
}

void CSpringMem::Init(int node1_, int node2_, double sx_, double sy_, double sz_, double srx_, double sry_, double srz_,
                      const std::vector<CNode>& nodes)
{
    // Checked before any field is assigned, so a rejected call leaves the member as it was.
    const std::string problem = NodeProblem(0, node1_, node2_, nodes);
    if (!problem.empty()) platform::Fail(problem);
    node1 = node1_;
    node2 = node2_;
    sx = sx_;
    sy = sy_;
    sz = sz_;
    srx = srx_;
    sry = sry_;
    srz = srz_;
    const CNode& a = nodes[node1 - 1];
    const CNode& b = nodes[node2 - 1];
    p1 = {a.x, a.y, a.z};
    p2 = {b.x, b.y, b.z};
    length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// Needs Init first: a default member has length 0 and the divisions would fail. Ends at (0, 0, 0)
// and (3, 0, 4) give length 5 and cosines 0.6, 0, 0.8.
void CSpringMem::CalTransMatrix()
{
    const double cx = (p2[0] - p1[0]) / length;
    const double cy = (p2[1] - p1[1]) / length;
    const double cz = (p2[2] - p1[2]) / length;
    T = kelo::BlockRotation12(kelo::FrameRotation(cx, cy, cz, 0.0));
}

void CSpringMem::CalStiffMatrix()
{
    const double c[6] = {sx, sy, sz, srx, sry, srz};
    k.Resize(12, 12);
    // Rows 1-6 belong to node 1 and 7-12 to node 2, so constant i sits at i and i + 6.
    for (int i = 1; i <= 6; ++i) {
        k.At(i, i) = c[i - 1];
        k.At(i + 6, i + 6) = c[i - 1];
    }
    // Axial, shear and torsion couple with the full constant and a negative sign; the two bending
    // rotations with half the constant and a positive sign.
    for (int i = 1; i <= 4; ++i) k.At(i, i + 6) = k.At(i + 6, i) = -c[i - 1];
    k.At(5, 11) = k.At(11, 5) = 0.5 * sry;
    k.At(6, 12) = k.At(12, 6) = 0.5 * srz;
}

void CSpringMem::CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes)
{
    C = kelo::RigidLinkMatrix(node1, p1, node2, p2, constraints, nodes);
}

void CSpringMem::CalGlobalStiff() { K = kelo::TransformToGlobal(k, T, CMatrix(), C); }
