#pragma once
// Two-node 3-D frame member: shear-deformable bending, end releases, rigid end offsets between the
// joint nodes and the flexible ends, and rigid links for joints that are constraint slaves.
//
// Element convention shared by every element class (no base class, no virtual interface): the owner
// calls, once per run and in this order, CalTransMatrix, CalStiffMatrix, CalMassMatrix,
// CalOffsetMatrix (members only), CalConstraintMatrix, CalGlobalStiff, CalGlobalMass, and then reads
// the matrices the element keeps. DOFs are six per node in global axes (UX, UY, UZ, RX, RY, RZ),
// node 1's first. Nodes are kept as 1-based ids into the owner's node array.
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"
#include "platform/PointSearch.h"

#include <array>
#include <string>
#include <vector>

namespace kelo {

constexpr double kDegToRad = 0.017453292519943295;
// Two points closer than this on every axis are one point (the suite's rule of node matching).
constexpr double kSamePointTolerance = platform::kSamePointTolerance;

using Point3 = std::array<double, 3>;

bool SamePoint(const Point3& a, const Point3& b);

// 3 x 3 rotation, global to local, of a two-node element running from a to b (unit direction
// cx, cy, cz) with roll angle `angleRad`; the vertical form applies when the X-Z projection of the
// direction is at most 0.001.
std::array<std::array<double, 3>, 3> FrameRotation(double cx, double cy, double cz, double angleRad);

// 12 x 12 matrix with the rotation in its four diagonal blocks.
CMatrix BlockRotation12(const std::array<std::array<double, 3>, 3>& r);

// Rigid-link constraint matrix of a two-node element whose joints are node1 and node2 (ids into
// `nodes`, coordinates p1, p2): identity plus, for each joint that is the slave of a constraint
// record (the last matching record wins), the moment of the slave's forces about the master for
// every tied rotation. Raises platform::FatalError for a master id outside `nodes`.
CMatrix RigidLinkMatrix(int node1, const Point3& p1, int node2, const Point3& p2,
                        const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes);

// C (L (T^T k T) L^T) C^T; an empty `offset` stands for the identity.
CMatrix TransformToGlobal(const CMatrix& local, const CMatrix& trans, const CMatrix& offset, const CMatrix& constraint);

} // namespace kelo

class CMember : public CModelItem {
public:
    // Its joints N1, N2, six DOFs each (the flexible ends follow them); formed ahead of the assembly.
    static constexpr int kCorners = 2;
    static constexpr int kDofsPerCorner = 6;
    static constexpr const char* kLabel = "member";
    static constexpr bool kFormedAhead = true;

    // Problem with the nodes of a member (an id outside `nodes`, or NA and NB at one point), as a
    // sentence naming the member; empty when the nodes are usable. Readers ask before Init so that
    // they can report the problem with its file and line.
    static std::string NodeProblem(int id, int n1, int n2, int na, int nb, const std::vector<CNode>& nodes);

    // Stores the member's data: node ids N1, N2 (joints), NA, NB (flexible ends) resolved in `nodes`
    // at position id - 1, roll angle = localAng + 90 degrees, copies of the material and section,
    // length |NB - NA|. Release flags are all 0 afterwards. Raises platform::FatalError with
    // NodeProblem's message when the nodes are not usable.
    void Init(int dynamicType_, int id_, int n1_, int n2_, int na_, int nb_, double localAng,
              const CMaterial& material_, const CSection& section_, const std::vector<CNode>& nodes);

    void CalTransMatrix();
    // Local stiffness with shear deformation; released DOFs are removed by static condensation.
    void CalStiffMatrix();
    // Lumped (dynamic type 1) or consistent (any other non-zero type) local mass; nothing for type 0.
    void CalMassMatrix();
    void CalOffsetMatrix();
    void CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes);
    // K = C (O (T^T k T) O^T) C^T.
    void CalGlobalStiff();
    // M likewise from m; nothing for dynamic type 0.
    void CalGlobalMass();

    void GetNodes(int& n1_, int& n2_, int& na_, int& nb_) const;
    std::array<int, kCorners> CornerIds() const { return {n1, n2}; }

    // Flexible-end displacements (u_NA; u_NB) = O^T (u_N1; u_N2), 12 x 1 in global axes.
    CMatrix FlexibleEndDisp(const CMatrix& jointDisp) const;
    // The same on plain arrays of 12 values (no temporaries; the same sums).
    void FlexibleEndDisp(const double* jointDisp, double* endDisp) const;
    // Local end forces f = k T (u_NA; u_NB) from the flexible-end displacements (12 x 1): axial,
    // shear y, shear z, torsion, moment y, moment z at NA, then the same at NB.
    CMatrix CalEndForces(const CMatrix& endDisp) const;
    // The same on plain arrays of 12 values (no temporaries; the same sums).
    void CalEndForces(const double* endDisp, double* forces) const;

    int id = 0;
    double rollAngle = 0.0; // degrees
    int n1 = 0, n2 = 0, na = 0, nb = 0;
    CMaterial material;
    CSection section;
    double length = 0.0;
    int dynamicType = 0;
    // (1) rotation about local y at end I, (2) the same at end J, (3) axial, (4) rotation about local
    // z at end I, (5) the same at end J, (6) torsion. End I is NA, end J is NB. 1 releases.
    std::array<int, 6> release{};
    CMatrix T, k, m, O, K, M, C;

    // Coordinates of N1, N2, NA, NB, copied at Init.
    std::array<kelo::Point3, 4> coord{};
};
