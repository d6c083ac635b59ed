/*
 * Forms a frame member's 12 x 12 stiffness and mass in local axes, carries them to the structure's
 * DOFs, and later recovers end forces from displacements. The local matrices describe the flexible
 * part NA-NB; T turns them to global axes, O moves them from the flexible ends to the joints N1
 * and N2, and C moves them on to the masters of constrained joints. Each step leaves its matrix in
 * the member for later steps, so the global products come last. Recovery runs the other way: O
 * transposed gives the flexible-end displacements, then T and k give local forces.
 */
#include "kelo/elements/Member.h"

#include "kelo/elements/Congruence.h"
#include "platform/Error.h"

#include <cmath>

namespace kelo {

bool SamePoint(const Point3& a, const Point3& b)
{
    return std::abs(a[0] - b[0]) < kSamePointTolerance && std::abs(a[1] - b[1]) < kSamePointTolerance &&
           std::abs(a[2] - b[2]) < kSamePointTolerance;
}

// Rows are the local x, y and z axes in global components. For cx = 1 and an angle of 90 degrees,
// h = 1, ca = 0 and sa = 1, so local y is (0, 0, 1) and local z is (0, -1, 0).
std::array<std::array<double, 3>, 3> FrameRotation(double cx, double cy, double cz, double angleRad)
{
    const double h = std::sqrt(cx * cx + cz * cz);
    const double ca = std::cos(angleRad);
    const double sa = std::sin(angleRad);
    if (h > 0.001) {
        return {{{cx, cy, cz},
                 {(-cx * cy * ca - cz * sa) / h, h * ca, (-cy * cz * ca + cx * sa) / h},
                 {(cx * cy * sa - cz * ca) / h, -h * sa, (cy * cz * sa + cx * ca) / h}}};
    }
    // Here h is too near zero to divide by. The axis is taken as vertical, and cy, close to +1 or
    // -1, tells whether it runs up or down.
    return {{{0.0, cy, 0.0}, {-cy * ca, 0.0, sa}, {cy * sa, 0.0, ca}}};
}

CMatrix BlockRotation12(const std::array<std::array<double, 3>, 3>& r)
{
    CMatrix t(12, 12);
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t.At(3 * b + i + 1, 3 * b + j + 1) = r[i][j];
    return t;
}

namespace {

CMatrix Identity12()
{
    CMatrix c(12, 12);
    for (int i = 1; i <= 12; ++i) c.At(i, i) = 1.0;
    return c;
}

// Writes the moment rows of a rigid link from `from` to `to` (d = from - to) into the 12 x 12
// matrix at the node block starting at row/column `base` (0 for node 1, 6 for node 2), for the
// rotations selected by `rx`, `ry`, `rz`.
void AddRigidLink(CMatrix& c, int base, const Point3& d, bool rx, bool ry, bool rz)
{
    // Each row is a component of the cross product of d and the force: Fy = 3 at d = (2, 0, 0)
    // gives RZ = d[0] * Fy = 6. A rotation not selected keeps its identity row.
    if (rx) {
        c.At(base + 4, base + 2) = -d[2];
        c.At(base + 4, base + 3) = d[1];
    }
    if (ry) {
        c.At(base + 5, base + 1) = d[2];
        c.At(base + 5, base + 3) = -d[0];
    }
    if (rz) {
        c.At(base + 6, base + 1) = -d[1];
        c.At(base + 6, base + 2) = d[0];
    }
}

} // namespace

CMatrix RigidLinkMatrix(int node1, const Point3& p1, int node2, const Point3& p2,
                        const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes)
{
    CMatrix c = Identity12();
    const int joint[2] = {node1, node2};
    const Point3* point[2] = {&p1, &p2};
    for (int end = 0; end < 2; ++end) {
        const CConstraint* match = nullptr;
        for (const CConstraint& rec : constraints)
            if (rec.slave == joint[end]) match = &rec;
        if (!match) continue;
        if (match->master < 1 || match->master > static_cast<int>(nodes.size()))
            platform::Fail("constraint of node " + std::to_string(match->slave) + ": master node " +
                           std::to_string(match->master) + " does not exist");
        const CNode& master = nodes[match->master - 1];
        const Point3 d = {(*point[end])[0] - master.x, (*point[end])[1] - master.y, (*point[end])[2] - master.z};
        // Only the rotation flags count here; flags[0] to flags[2] do not change this matrix.
        AddRigidLink(c, 6 * end, d, match->flags[3] != 0, match->flags[4] != 0, match->flags[5] != 0);
    }
    return c;
}

CMatrix TransformToGlobal(const CMatrix& local, const CMatrix& trans, const CMatrix& offset, const CMatrix& constraint)
{
    CMatrix g;
    FrameCongruence(local, trans, offset, constraint, g);
    return g;
}

} // namespace kelo

namespace {

// Removes DOF r by static condensation (the released end carries no generalised force), leaving
// its row and column zero. A DOF without stiffness of its own is simply dropped.
void CondenseDof(CMatrix& k, int r)
{
    const int n = k.Rows();
    const double krr = k.At(r, r);
    if (krr > 0.0) {
        for (int i = 1; i <= n; ++i) {
            const double kir = k.At(i, r);
            if (i == r || kir == 0.0) continue;
            for (int j = 1; j <= n; ++j)
                if (j != r) k.At(i, j) -= kir * k.At(r, j) / krr;
        }
    }
    for (int i = 1; i <= n; ++i) k.At(i, r) = k.At(r, i) = 0.0;
}

void ZeroDof(CMatrix& k, int r)
{
    for (int i = 1; i <= k.Rows(); ++i) k.At(i, r) = k.At(r, i) = 0.0;
}

// Releases of one bending plane: flags (1, 0) free the rotation at end I, (0, 1) at end J; (1, 1)
// leaves the plane without any stiffness (a member pinned at both ends carries no moment and so no
// shear); any other pair acts not at all.
void ReleasePlane(CMatrix& k, int flagI, int flagJ, const std::array<int, 4>& dofs)
{
    // dofs holds displacement and rotation at I, then displacement and rotation at J, so dofs[1]
    // and dofs[3] are the rotations.
    if (flagI == 1 && flagJ == 0) {
        CondenseDof(k, dofs[1]);
    } else if (flagI == 0 && flagJ == 1) {
        CondenseDof(k, dofs[3]);
    } else if (flagI == 1 && flagJ == 1) {
        // Written as exact zeros, where condensing the two rotations in turn could leave round-off
        // in the displacement terms.
        for (int d : dofs) ZeroDof(k, d);
    }
}

} // namespace

// All four ids are checked before a node is read, so the lookups of NA and NB stay in range. N1
// and N2 may share a point, because the length that later steps divide by is that of NA-NB.
std::string CMember::NodeProblem(int id_, int n1_, int n2_, int na_, int nb_, const std::vector<CNode>& nodes)
{
    const int count = static_cast<int>(nodes.size());
    const int ids[4] = {n1_, n2_, na_, nb_};
    const char* names[4] = {"N1", "N2", "NA", "NB"};
    for (int i = 0; i < 4; ++i)
        if (ids[i] < 1 || ids[i] > count)
            return "member " + std::to_string(id_) + ": node " + names[i] + " = " + std::to_string(ids[i]) +
                   " does not exist (" + std::to_string(count) + " nodes)";
    const CNode& a = nodes[na_ - 1];
    const CNode& b = nodes[nb_ - 1];
    if (kelo::SamePoint({a.x, a.y, a.z}, {b.x, b.y, b.z}))
        return "member " + std::to_string(id_) + ": NA (node " + std::to_string(na_) + ") and NB (node " +
               std::to_string(nb_) + ") are at one point, the member has no length";
    return {};
}

void CMember::Init(int dynamicType_, int id_, int n1_, int n2_, int na_, int nb_, double localAng,
                   const CMaterial& material_, const CSection& section_, const std::vector<CNode>& nodes)
{
    // Tested before the first field is written, so a refused member keeps its former data.
    const std::string problem = NodeProblem(id_, n1_, n2_, na_, nb_, nodes);
    if (!problem.empty()) platform::Fail(problem);
    dynamicType = dynamicType_;
    id = id_;
    rollAngle = localAng + 90.0;
    n1 = n1_;
    n2 = n2_;
    na = na_;
    nb = nb_;
    material = material_;
    section = section_;
    const int ids[4] = {n1, n2, na, nb};
    for (int i = 0; i < 4; ++i) {
        const CNode& p = nodes[ids[i] - 1];
        coord[i] = {p.x, p.y, p.z};
    }
    const kelo::Point3& a = coord[2];
    const kelo::Point3& b = coord[3];
    length = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
    // Releases have to be set after Init, which clears them, and before CalStiffMatrix, which
    // reads them.
    release = {};
}

void CMember::CalTransMatrix()
{
    const kelo::Point3& a = coord[2];
    const kelo::Point3& b = coord[3];
    const double cx = (b[0] - a[0]) / length;
    const double cy = (b[1] - a[1]) / length;
    const double cz = (b[2] - a[2]) / length;
    T = kelo::BlockRotation12(kelo::FrameRotation(cx, cy, cz, rollAngle * kelo::kDegToRad));
}

void CMember::CalStiffMatrix()
{
    const double E = material.e, G = material.g;
    const double A = section.area, Ay = section.asy, Az = section.asz;
    const double J = section.ix, Iy = section.iy, Iz = section.iz;
    const double L = length;

    // py and pz weigh shear against bending deformation; a zero shear area leaves shear
    // deformation out. With py = 0 the terms are those of a slender beam: bz = 4EIz/L, sz =
    // 6EIz/L^2, vz = 12EIz/L^3.
    const double py = Ay != 0.0 ? 6.0 * E * Iz / (G * Ay * L * L) : 0.0;
    const double pz = Az != 0.0 ? 6.0 * E * Iy / (G * Az * L * L) : 0.0;
    const double bz = 4.0 * E * Iz / (L * (2.0 * py + 1.0));
    const double sz = 1.5 * bz / L;
    const double vz = 2.0 * sz / L;
    const double by = 4.0 * E * Iy / (L * (2.0 * pz + 1.0));
    const double sy = 1.5 * by / L;
    const double vy = 2.0 * sy / L;

    // Entries not set below are relied on to be zero. The displacement-rotation terms of the x-z
    // plane have the opposite signs of the x-y plane because a positive rotation about local y
    // turns the x axis towards negative z.
    k.Resize(12, 12);
    auto set = [this](int i, int j, double v) { k.At(i, j) = k.At(j, i) = v; };
    set(1, 1, E * A / L);
    set(7, 7, E * A / L);
    set(1, 7, -E * A / L);
    set(4, 4, G * J / L);
    set(10, 10, G * J / L);
    set(4, 10, -G * J / L);

    set(2, 2, vz);
    set(8, 8, vz);
    set(2, 8, -vz);
    set(2, 6, sz);
    set(2, 12, sz);
    set(6, 8, -sz);
    set(8, 12, -sz);
    set(6, 6, (0.5 * py + 1.0) * bz);
    set(12, 12, (0.5 * py + 1.0) * bz);
    set(6, 12, 0.5 * (1.0 - py) * bz);

    set(3, 3, vy);
    set(9, 9, vy);
    set(3, 9, -vy);
    set(3, 5, -sy);
    set(3, 11, -sy);
    set(5, 9, sy);
    set(9, 11, sy);
    set(5, 5, (0.5 * pz + 1.0) * by);
    set(11, 11, (0.5 * pz + 1.0) * by);
    set(5, 11, 0.5 * (1.0 - pz) * by);

    // Releases act on the finished matrix, since condensation needs all coupling terms. Axial and
    // torsion releases clear both ends, because one end of such a pair cannot resist alone.
    ReleasePlane(k, release[0], release[1], {3, 5, 9, 11});
    if (release[2] == 1) {
        ZeroDof(k, 1);
        ZeroDof(k, 7);
    }
    ReleasePlane(k, release[3], release[4], {2, 6, 8, 12});
    if (release[5] == 1) {
        ZeroDof(k, 4);
        ZeroDof(k, 10);
    }
}

void CMember::CalMassMatrix()
{
    if (dynamicType == 0) return;
    const double r = material.mass, A = section.area, J = section.ix, L = length;
    m.Resize(12, 12);
    if (dynamicType == 1) {
        const double mt = r * A * L * 0.5;
        for (int i : {1, 2, 3, 7, 8, 9}) m.At(i, i) = mt;
        for (int i : {4, 5, 6, 10, 11, 12}) m.At(i, i) = 1000.0 * mt;
        return;
    }
    // The factor is 1/420, so c is the mass over 420. Along one axis the entries add up to the
    // whole mass: 140 + 140 + 2 * 70 = 420 axially, 156 + 156 + 2 * 54 = 420 across.
    const double c = r * A * L * 0.002380952380952381;
    auto set = [this](int i, int j, double v) { m.At(i, j) = m.At(j, i) = v; };
    set(1, 1, 140.0 * c);
    set(7, 7, 140.0 * c);
    set(1, 7, 70.0 * c);
    for (int i : {2, 3, 8, 9}) set(i, i, 156.0 * c);
    set(2, 8, 54.0 * c);
    set(3, 9, 54.0 * c);
    set(2, 6, 22.0 * c * L);
    set(9, 11, 22.0 * c * L);
    set(3, 5, -22.0 * c * L);
    set(8, 12, -22.0 * c * L);
    set(3, 11, 13.0 * c * L);
    set(6, 8, 13.0 * c * L);
    set(2, 12, -13.0 * c * L);
    set(5, 9, -13.0 * c * L);
    for (int i : {5, 6, 11, 12}) set(i, i, 4.0 * c * L * L);
    set(5, 11, -3.0 * c * L * L);
    set(6, 12, -3.0 * c * L * L);
    // c contains A, so the diagonal becomes r * L * J / 3; a zero area has to be skipped because
    // of the division.
    if (A != 0.0) {
        set(4, 4, 140.0 * c * J / A);
        set(10, 10, 140.0 * c * J / A);
        set(4, 10, 70.0 * c * J / A);
    }
}

void CMember::CalOffsetMatrix()
{
    O = kelo::Identity12();
    const kelo::Point3 dI = {coord[2][0] - coord[0][0], coord[2][1] - coord[0][1], coord[2][2] - coord[0][2]};
    const kelo::Point3 dJ = {coord[3][0] - coord[1][0], coord[3][1] - coord[1][1], coord[3][2] - coord[1][2]};
    kelo::AddRigidLink(O, 0, dI, true, true, true);
    kelo::AddRigidLink(O, 6, dJ, true, true, true);
}

void CMember::CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes)
{
    // Records are matched against the joints N1 and N2, not against the flexible ends.
    C = kelo::RigidLinkMatrix(n1, coord[0], n2, coord[1], constraints, nodes);
}

void CMember::CalGlobalStiff() { kelo::FrameCongruence(k, T, O, C, K); }

void CMember::CalGlobalMass()
{
    if (dynamicType == 0) return;
    kelo::FrameCongruence(m, T, O, C, M);
}

void CMember::GetNodes(int& n1_, int& n2_, int& na_, int& nb_) const
{
    n1_ = n1;
    n2_ = n2;
    na_ = na;
    nb_ = nb;
}

CMatrix CMember::FlexibleEndDisp(const CMatrix& jointDisp) const
{
    // O moves forces from the flexible ends to the joints, so its transpose moves displacements
    // from the joints to the ends. While O is empty, both are taken to move alike.
    return O.Empty() ? jointDisp : O.TransMul(jointDisp);
}

void CMember::FlexibleEndDisp(const double* jointDisp, double* endDisp) const
{
    if (O.Empty()) {
        for (int i = 0; i < 12; ++i) endDisp[i] = jointDisp[i];
        return;
    }
    kelo::TransMulVector(O, jointDisp, endDisp);
}

CMatrix CMember::CalEndForces(const CMatrix& endDisp) const
{
    // Other shapes go through the general product, because the array version reads exactly twelve
    // values.
    if (endDisp.Rows() != 12 || endDisp.Cols() != 1 || k.Rows() != 12 || T.Rows() != 12) return k * (T * endDisp);
    CMatrix f(12, 1);
    CalEndForces(endDisp.Data(), f.Data());
    return f;
}

void CMember::CalEndForces(const double* endDisp, double* forces) const
{
    double local[12];
    kelo::MulVector(T, endDisp, local);
    // A released DOF has a zero row and column in k, so its force is zero and its displacement has
    // no effect.
    kelo::MulVector(k, local, forces);
}
