// Frame member: checked against beam theory, equilibrium and the standard matrix coefficients.
#include "kelo/elements/ElementSequence.h"
#include "kelo/elements/Member.h"
#include "member_fixture.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// E = 200, nu = 0.25 (G = 80); shear areas large enough for shear to show in the deflections.
const CMaterial kMat = fixture::Material(200.0, 0.25, 7.5);
constexpr double kL = 3.0;
constexpr double kA = 2.0, kAsy = 1.2, kAsz = 0.9, kJ = 0.5, kIy = 0.4, kIz = 0.7;

CSection Sec(bool shear) { return fixture::Section(kA, shear ? kAsy : 0.0, shear ? kAsz : 0.0, kJ, kIy, kIz); }

// One member from N1 = NA to N2 = NB (ids 1 and 2), formed with no constraints.
CMember Make(const std::array<double, 3>& a, const std::array<double, 3>& b, double localAng, const CSection& sec,
             std::array<int, 6> release = {}, int dynamicType = 0, const CMaterial& mat = kMat)
{
    const auto nodes = fixture::Nodes({a, b});
    CMember m;
    m.Init(dynamicType, 7, 1, 2, 1, 2, localAng, mat, sec, nodes);
    m.release = release;
    FormElement(m, {}, nodes);
    return m;
}

CMatrix Load(int dof, double p, int size = 12)
{
    CMatrix f(size, 1);
    f.At(dof, 1) = p;
    return f;
}

const std::vector<int> kTip = {7, 8, 9, 10, 11, 12};

} // namespace

// Cantilever fixed at N1, loaded at N2: tip translation P L^3 / 3EI + P L / (G As) and tip rotation
// P L^2 / 2EI in both bending planes, for horizontal and vertical members, with and without shear
// areas; axial P L / EA and torsion T L / GJ.
TEST(Member, CantileverTipMatchesBeamTheory)
{
    const double P = 1.7, E = kMat.e, G = kMat.g, L = kL;
    auto bend = [&](double I, double As) { return P * L * L * L / (3 * E * I) + (As > 0 ? P * L / (G * As) : 0.0); };
    auto slope = [&](double I) { return P * L * L / (2 * E * I); };
    struct Case {
        const char* name;
        std::array<double, 3> b;
        double ang;
        int loadDof;
        // (dof at N2, expected) as functions of the shear flag
        std::function<std::vector<std::pair<int, double>>(double asy, double asz)> expect;
    };
    const std::vector<Case> cases = {
        {"X, load Z (local y)",
         {L, 0, 0},
         0,
         3,
         [&](double asy, double) {
             return std::vector<std::pair<int, double>>{{3, bend(kIz, asy)}, {5, -slope(kIz)}};
         }},
        {"X, load Y (local -z)",
         {L, 0, 0},
         0,
         2,
         [&](double, double asz) {
             return std::vector<std::pair<int, double>>{{2, bend(kIy, asz)}, {6, slope(kIy)}};
         }},
        {"X rolled 90, load Y (local -y)",
         {L, 0, 0},
         90,
         2,
         [&](double asy, double) {
             return std::vector<std::pair<int, double>>{{2, bend(kIz, asy)}, {6, slope(kIz)}};
         }},
        {"vertical, load X (local z)",
         {0, L, 0},
         0,
         1,
         [&](double, double asz) {
             return std::vector<std::pair<int, double>>{{1, bend(kIy, asz)}, {6, -slope(kIy)}};
         }},
        {"vertical, load Z (local y)",
         {0, L, 0},
         0,
         3,
         [&](double asy, double) {
             return std::vector<std::pair<int, double>>{{3, bend(kIz, asy)}, {4, slope(kIz)}};
         }},
        {"X, axial",
         {L, 0, 0},
         0,
         1,
         [&](double, double) {
             return std::vector<std::pair<int, double>>{{1, P * L / (E * kA)}};
         }},
        {"vertical down, axial",
         {0, -L, 0},
         0,
         2,
         [&](double, double) {
             return std::vector<std::pair<int, double>>{{2, P * L / (E * kA)}};
         }},
        {"X, torsion",
         {L, 0, 0},
         0,
         4,
         [&](double, double) {
             return std::vector<std::pair<int, double>>{{4, P * L / (G * kJ)}};
         }},
    };
    for (bool shear : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shear ? ", with shear areas" : ", no shear areas"));
            const CMember m = Make({0, 0, 0}, c.b, c.ang, Sec(shear));
            const CMatrix u = fixture::SolveFree(m.K, kTip, Load(6 + c.loadDof, P));
            for (auto [dof, value] : c.expect(shear ? kAsy : 0.0, shear ? kAsz : 0.0))
                EXPECT_NEAR(u.At(6 + dof, 1), value, 1e-12 * (1 + std::abs(value))) << "DOF " << dof;
        }
    }
}

// Local axes: rows of the rotation are local x, y, z in global components.
TEST(Member, LocalAxes)
{
    struct Case {
        const char* name;
        std::array<double, 3> b;
        double ang;
        double r[3][3];
    };
    const Case cases[] = {
        {"+X, 0", {4, 0, 0}, 0, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        {"+X, 90", {4, 0, 0}, 90, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {"up, 0", {0, 4, 0}, 0, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
        {"up, 90", {0, 4, 0}, 90, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {"down, 0", {0, -4, 0}, 0, {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}},
        // X-Z projection of the direction below 0.001: still the vertical form
        {"nearly up, 0", {0.0009, 1, 0}, 0, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CMember m = Make({0, 0, 0}, c.b, c.ang, Sec(true));
        for (int blk = 0; blk < 4; ++blk)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.T.At(3 * blk + i + 1, 3 * blk + j + 1), c.r[i][j], 1e-6);
        EXPECT_NEAR(m.T.At(1, 4), 0.0, 0.0);
    }
    // A skew member: the rotation is orthonormal and right-handed.
    const CMember m = Make({1, 2, 3}, {4, -1, 5}, 33, Sec(true));
    const CMatrix tt = m.T.MulTrans(m.T);
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j) EXPECT_NEAR(tt.At(i, j), i == j ? 1.0 : 0.0, 1e-14);
    const double z0 = m.T.At(1, 2) * m.T.At(2, 3) - m.T.At(1, 3) * m.T.At(2, 2);
    EXPECT_NEAR(z0, m.T.At(3, 1), 1e-14);
}

// End releases, one plane at a time, on a member along +X (local y = +Z, local z = -Y). The plane
// with flags 4, 5 bends with Iz, ASY (global UZ and RY); flags 1, 2 with Iy, ASZ (global UY and RZ).
TEST(Member, ReleasedMemberMatchesClosedForms)
{
    const double P = 2.3, E = kMat.e, G = kMat.g, L = kL;
    struct Plane {
        int flagI, flagJ; // 0-based indices of the release flags
        int trans, rot;   // global DOFs (1-based within a node)
        double I, As;
        double sign; // rotation of N2 under a positive end moment, relative to the transverse sense
    };
    const Plane planes[] = {{3, 4, 3, 5, kIz, kAsy, 1}, {0, 1, 2, 6, kIy, kAsz, 1}};
    for (const Plane& pl : planes) {
        for (bool shear : {false, true}) {
            SCOPED_TRACE("plane of flags " + std::to_string(pl.flagI + 1) + "/" + std::to_string(pl.flagJ + 1) +
                         (shear ? ", with shear" : ", no shear"));
            const double As = shear ? pl.As : 0.0;
            const double fs = As > 0 ? 1.0 / (G * As) : 0.0; // shear flexibility per unit length
            const double phi = 12 * E * pl.I * fs / (L * L);
            std::array<int, 6> rel{};

            // No release: moment at N2 with its translation held (far end fixed):
            // rotation M L (1 + phi) / ((4 + phi) E I).
            CMember m = Make({0, 0, 0}, {L, 0, 0}, 0, Sec(shear), rel);
            CMatrix u = fixture::SolveFree(m.K, {6 + pl.rot}, Load(6 + pl.rot, P));
            EXPECT_NEAR(u.At(6 + pl.rot, 1), P * L * (1 + phi) / ((4 + phi) * E * pl.I), 1e-12);

            // Released at I (pinned far end): rotation M L / 3EI + M / (G As L).
            rel[pl.flagI] = 1;
            m = Make({0, 0, 0}, {L, 0, 0}, 0, Sec(shear), rel);
            u = fixture::SolveFree(m.K, {6 + pl.rot}, Load(6 + pl.rot, P));
            EXPECT_NEAR(u.At(6 + pl.rot, 1), P * L / (3 * E * pl.I) + P * fs / L, 1e-12);
            // ... and the transverse stiffness of the propped cantilever 1 / (L^3 / 3EI + L / G As).
            u = fixture::SolveFree(m.K, {6 + pl.trans}, Load(6 + pl.trans, P));
            EXPECT_NEAR(u.At(6 + pl.trans, 1), P * L * L * L / (3 * E * pl.I) + P * L * fs, 1e-12);

            // Released at J: a cantilever with a hinge at its tip, the joint rotation held.
            rel = {};
            rel[pl.flagJ] = 1;
            m = Make({0, 0, 0}, {L, 0, 0}, 0, Sec(shear), rel);
            u = fixture::SolveFree(m.K, {6 + pl.trans}, Load(6 + pl.trans, P));
            EXPECT_NEAR(u.At(6 + pl.trans, 1), P * L * L * L / (3 * E * pl.I) + P * L * fs, 1e-12);
            const double tiny = 1e-13 * fixture::MaxAbs(m.K);
            for (int i = 1; i <= 12; ++i) EXPECT_NEAR(m.K.At(6 + pl.rot, i), 0.0, tiny);

            // Both released: the plane carries nothing, axial and torsion are untouched.
            rel[pl.flagI] = 1;
            m = Make({0, 0, 0}, {L, 0, 0}, 0, Sec(shear), rel);
            for (int d : {pl.trans, pl.rot})
                for (int i = 1; i <= 12; ++i) {
                    EXPECT_NEAR(m.K.At(d, i), 0.0, tiny);
                    EXPECT_NEAR(m.K.At(6 + d, i), 0.0, tiny);
                }
            EXPECT_NEAR(m.K.At(1, 1), E * kA / L, 1e-12);
            EXPECT_NEAR(m.K.At(4, 4), G * kJ / L, 1e-12);
        }
    }
}

// Axial and torsional releases drop their DOFs; only the value 1 releases, only the pairs (1, 0),
// (0, 1) and (1, 1) act on a bending plane.
TEST(Member, ReleaseFlagValues)
{
    const CMember plain = Make({0, 0, 0}, {kL, 0, 0}, 0, Sec(true));
    struct Case {
        std::array<int, 6> flags;
        std::vector<int> zeroLocalDofs;
    };
    const Case cases[] = {
        {{0, 0, 1, 0, 0, 0}, {1, 7}},
        {{0, 0, 0, 0, 0, 1}, {4, 10}},
        {{1, 2, 2, 2, 1, 2}, {}},
        {{2, 1, 0, 0, 2, 0}, {}},
    };
    for (const Case& c : cases) {
        const CMember m = Make({0, 0, 0}, {kL, 0, 0}, 0, Sec(true), c.flags);
        for (int i = 1; i <= 12; ++i)
            for (int j = 1; j <= 12; ++j) {
                const bool zero = std::count(c.zeroLocalDofs.begin(), c.zeroLocalDofs.end(), i) ||
                                  std::count(c.zeroLocalDofs.begin(), c.zeroLocalDofs.end(), j);
                EXPECT_EQ(m.k.At(i, j), zero ? 0.0 : plain.k.At(i, j)) << i << "," << j;
            }
    }
}

// Without shear areas the condensed stiffness is the classic one of a beam with a hinge: the
// unreleased terms scaled by 1/4, 1/2, 3/4 (k(3,3) x 0.25, k(3,11) x 0.5, k(11,11) x 0.75 ...).
TEST(Member, ReleasesWithoutShearEqualClassicFactors)
{
    const CMember plain = Make({0, 0, 0}, {kL, 0, 0}, 0, Sec(false));
    struct Case {
        std::array<int, 6> flags;
        int v1, r1, v2, r2; // local DOFs of the plane
        bool atI;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0}, 3, 5, 9, 11, true},
        {{0, 1, 0, 0, 0, 0}, 3, 5, 9, 11, false},
        {{0, 0, 0, 1, 0, 0}, 2, 6, 8, 12, true},
        {{0, 0, 0, 0, 1, 0}, 2, 6, 8, 12, false},
    };
    for (const Case& c : cases) {
        CMatrix ref = plain.k;
        auto sym = [&](int i, int j, double v) { ref.At(i, j) = ref.At(j, i) = v; };
        const int freed = c.atI ? c.r1 : c.r2, kept = c.atI ? c.r2 : c.r1;
        sym(c.v1, c.v1, 0.25 * ref.At(c.v1, c.v1));
        sym(c.v2, c.v2, 0.25 * ref.At(c.v2, c.v2));
        sym(c.v1, c.v2, -ref.At(c.v1, c.v1));
        sym(c.v1, kept, 0.5 * ref.At(c.v1, kept));
        sym(c.v2, kept, 0.5 * ref.At(c.v2, kept));
        sym(kept, kept, 0.75 * ref.At(kept, kept));
        for (int i = 1; i <= 12; ++i) sym(freed, i, 0.0);
        const CMember m = Make({0, 0, 0}, {kL, 0, 0}, 0, Sec(false), c.flags);
        for (int i = 1; i <= 12; ++i)
            for (int j = 1; j <= 12; ++j)
                EXPECT_NEAR(m.k.At(i, j), ref.At(i, j), 1e-12 * (1 + std::abs(ref.At(i, j)))) << i << "," << j;
    }
}

// Rigid end offsets: joints N1, N2 joined to the flexible ends NA, NB by rigid links.
TEST(Member, RigidOffsetsMatchHandResults)
{
    const double P = 1.3, E = kMat.e, G = kMat.g, L = kL, e = 0.8, h = 0.6;
    struct Case {
        const char* name;
        std::array<double, 3> n1, n2, na, nb;
        int loadDof;
        std::vector<std::pair<int, double>> expect; // DOF of N2, value
    };
    // Tip offset along the axis, load Z: NB sees P and the moment P e.
    const double thetaB = P * L * L / (2 * E * kIz) + P * e * L / (E * kIz);
    const double wB = P * L * L * L / (3 * E * kIz) + P * L / (G * kAsy) + P * e * L * L / (2 * E * kIz);
    const Case cases[] = {
        {"axial tip offset, load Z",
         {0, 0, 0},
         {L + e, 0, 0},
         {0, 0, 0},
         {L, 0, 0},
         3,
         {{3, wB + e * thetaB}, {5, -thetaB}}},
        // Tip offset upwards, load X at N2: NB sees P and the moment -P h about Z.
        {"vertical tip offset, load X",
         {0, 0, 0},
         {L, h, 0},
         {0, 0, 0},
         {L, 0, 0},
         1,
         {{1, P * L / (E * kA) + h * h * P * L / (E * kIy)},
          {2, -h * P * L * L / (2 * E * kIy)},
          {6, -h * P * L / (E * kIy)}}},
        // Offset at the fixed end: the flexible part is a plain cantilever of length L.
        {"offset at I, load Z",
         {-e, 0, 0},
         {L, 0, 0},
         {0, 0, 0},
         {L, 0, 0},
         3,
         {{3, P * L * L * L / (3 * E * kIz) + P * L / (G * kAsy)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto nodes = fixture::Nodes({c.n1, c.n2, c.na, c.nb});
        CMember m;
        m.Init(0, 1, 1, 2, 3, 4, 0, kMat, Sec(true), nodes);
        EXPECT_NEAR(m.length, L, 1e-15);
        FormElement(m, {}, nodes);
        const CMatrix u = fixture::SolveFree(m.K, kTip, Load(6 + c.loadDof, P));
        for (auto [dof, value] : c.expect) EXPECT_NEAR(u.At(6 + dof, 1), value, 1e-12) << "DOF " << dof;
        // The end forces recovered at the flexible ends balance the load carried to NB.
        const CMatrix f = m.CalEndForces(m.FlexibleEndDisp(u));
        CMatrix fNB(3, 1);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) fNB.At(i, 1) += m.T.At(j, i) * f.At(6 + j, 1); // back to global
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(fNB.At(i, 1), i == c.loadDof ? P : 0.0, 1e-12);
    }
    // Without offsets O is the identity.
    const CMember plain = Make({0, 0, 0}, {L, 1, 2}, 10, Sec(true));
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j) EXPECT_EQ(plain.O.At(i, j), i == j ? 1.0 : 0.0);
}

// A rigid-body motion of the joints strains nothing: K u = 0 and every recovered end force is 0,
// with releases (shear-deformable too) and offsets.
TEST(Member, RigidBodyMotionGivesNoForces)
{
    const std::array<double, 3> n1 = {0.2, -0.1, 0.3}, na = {0.5, 0.4, 0.1}, nb = {3.1, 2.2, -1.4},
                                n2 = {3.4, 2.0, -1.0};
    const std::array<int, 6> patterns[] = {
        {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, {0, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 1, 0}, {1, 0, 1, 0, 1, 1}};
    for (bool offsets : {false, true}) {
        for (const auto& rel : patterns) {
            SCOPED_TRACE(std::string(offsets ? "offsets" : "no offsets") + ", flags " + std::to_string(rel[0]) +
                         std::to_string(rel[1]) + std::to_string(rel[2]) + std::to_string(rel[3]) +
                         std::to_string(rel[4]) + std::to_string(rel[5]));
            const auto nodes = offsets ? fixture::Nodes({n1, n2, na, nb}) : fixture::Nodes({na, nb, na, nb});
            CMember m;
            m.Init(2, 1, 1, 2, 3, 4, 25, kMat, Sec(true), nodes);
            m.release = rel;
            FormElement(m, {}, nodes);
            const double scale = fixture::MaxAbs(m.K);
            for (int mode = 0; mode < 6; ++mode) {
                std::array<double, 3> t{}, w{};
                (mode < 3 ? t : w)[mode % 3] = 1.0;
                const CMatrix u =
                    fixture::RigidMotion({{nodes[0].x, nodes[0].y, nodes[0].z}, {nodes[1].x, nodes[1].y, nodes[1].z}},
                                         t, w, {1.0, -2.0, 0.5});
                EXPECT_LT(fixture::MaxAbs(m.K * u), 1e-12 * scale * 5) << "mode " << mode;
                EXPECT_LT(fixture::MaxAbs(m.CalEndForces(m.FlexibleEndDisp(u))), 1e-12 * scale * 5) << "mode " << mode;
            }
        }
    }
}

// K and M are symmetric for a skew member with offsets, releases and a constraint on a joint.
TEST(Member, GlobalMatricesAreSymmetric)
{
    const auto nodes = fixture::Nodes({{0, 0, 0}, {3, 2, -1}, {0.2, 0.1, 0}, {2.9, 1.7, -1}, {-1, 1, 1}});
    const std::vector<CConstraint> constraints = {CConstraint(2, 5, {1, 1, 1, 1, 1, 1})};
    for (int dyn : {1, 2}) {
        CMember m;
        m.Init(dyn, 1, 1, 2, 3, 4, 40, kMat, Sec(true), nodes);
        m.release = {1, 0, 0, 0, 1, 0};
        FormElement(m, constraints, nodes);
        EXPECT_LT(fixture::Asymmetry(m.K), 1e-12 * fixture::MaxAbs(m.K));
        EXPECT_LT(fixture::Asymmetry(m.M), 1e-12 * fixture::MaxAbs(m.M));
        EXPECT_LT(fixture::Asymmetry(m.k), 1e-12 * fixture::MaxAbs(m.k));
    }
}

// Consistent mass: the cubic and linear interpolations reproduce the kinetic energy of any cubic
// transverse and linear axial and twist velocity field exactly; the lumped mass halves r A L.
TEST(Member, MassMatrices)
{
    const double r = kMat.mass, L = kL;
    const CMember cm = Make({0, 0, 0}, {L, 0, 0}, 0, Sec(true), {1, 1, 1, 1, 1, 1}, 2);
    const CMember c3 = Make({0, 0, 0}, {L, 0, 0}, 0, Sec(true), {}, 3);
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j) EXPECT_EQ(cm.m.At(i, j), c3.m.At(i, j)); // type 3 is consistent too

    auto energy = [&](const CMatrix& m, const CMatrix& u) { return (u.TransMul(m * u)).At(1, 1); };
    // v(x) = a + b x + c x^2 + d x^3 in the local x-y plane (rotation about z = v'), and
    // w(x) likewise in the x-z plane (rotation about y = -w').
    const double a = 0.3, b = -0.7, c = 0.4, d = 0.25;
    auto v = [&](double x) { return a + b * x + c * x * x + d * x * x * x; };
    auto dv = [&](double x) { return b + 2 * c * x + 3 * d * x * x; };
    // Exact integral of r A v^2 over the length from the coefficients of v^2.
    const double p[4] = {a, b, c, d};
    double exact = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) exact += p[i] * p[j] * std::pow(L, i + j + 1) / (i + j + 1);
    exact *= r * kA;
    CMatrix uy(12, 1), uz(12, 1), ux(12, 1), ut(12, 1);
    uy.At(2, 1) = v(0), uy.At(6, 1) = dv(0), uy.At(8, 1) = v(L), uy.At(12, 1) = dv(L);
    uz.At(3, 1) = v(0), uz.At(5, 1) = -dv(0), uz.At(9, 1) = v(L), uz.At(11, 1) = -dv(L);
    EXPECT_NEAR(energy(cm.m, uy), exact, 1e-9 * exact);
    EXPECT_NEAR(energy(cm.m, uz), exact, 1e-9 * exact);
    // Linear axial field u0 -> u1: r A L (u0^2 + u0 u1 + u1^2) / 3; twist likewise with J.
    ux.At(1, 1) = 0.6, ux.At(7, 1) = -0.2;
    ut.At(4, 1) = 0.6, ut.At(10, 1) = -0.2;
    const double lin = (0.36 - 0.12 + 0.04) / 3.0 * L;
    EXPECT_NEAR(energy(cm.m, ux), r * kA * lin, 1e-12);
    EXPECT_NEAR(energy(cm.m, ut), r * kJ * lin, 1e-12);
    // The standard coefficients of the x-y plane (r A L / 420).
    const double q = r * kA * L / 420.0;
    EXPECT_NEAR(cm.m.At(2, 2), 156 * q, 1e-12);
    EXPECT_NEAR(cm.m.At(2, 6), 22 * L * q, 1e-12);
    EXPECT_NEAR(cm.m.At(2, 8), 54 * q, 1e-12);
    EXPECT_NEAR(cm.m.At(2, 12), -13 * L * q, 1e-12);
    EXPECT_NEAR(cm.m.At(6, 6), 4 * L * L * q, 1e-12);
    EXPECT_NEAR(cm.m.At(6, 12), -3 * L * L * q, 1e-12);

    // Global mass of a skew member: a unit translation in any direction carries r A L.
    const CMember sk = Make({1, 0, 2}, {3, 4, -1}, 17, Sec(true), {}, 2);
    const double total = r * kA * sk.length;
    for (int dir = 1; dir <= 3; ++dir) {
        CMatrix u(12, 1);
        u.At(dir, 1) = u.At(6 + dir, 1) = 1.0;
        EXPECT_NEAR(energy(sk.M, u), total, 1e-12 * total);
    }

    // Lumped: r A L / 2 on the translations, a thousand times that on the rotations.
    const CMember lm = Make({0, 0, 0}, {L, 0, 0}, 0, Sec(true), {}, 1);
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j) {
            const double mt = r * kA * L * 0.5;
            const double want = i != j ? 0.0 : ((i - 1) % 6 < 3 ? mt : 1000.0 * mt);
            EXPECT_NEAR(lm.m.At(i, j), want, 1e-12 * mt);
        }

    // Static runs form no mass.
    const CMember st = Make({0, 0, 0}, {L, 0, 0}, 0, Sec(true), {}, 0);
    EXPECT_TRUE(st.m.Empty());
    EXPECT_TRUE(st.M.Empty());
}

// Constraint matrix: the moment of a slave joint's forces about its master for every tied
// rotation; translational flags add nothing; the last record naming a slave decides.
TEST(Member, ConstraintMatrix)
{
    const auto nodes = fixture::Nodes({{1, 2, 3}, {4, 2, 3}, {0, 0, 0}, {4, 5, 7}});
    struct Case {
        const char* name;
        std::vector<CConstraint> list;
        bool identity;
    };
    const Case cases[] = {
        {"translations only", {CConstraint(1, 3, {1, 1, 1, 0, 0, 0})}, true},
        {"no slave", {CConstraint(3, 4, {1, 1, 1, 1, 1, 1})}, true},
        {"later record wins", {CConstraint(2, 3, {0, 0, 0, 1, 1, 1}), CConstraint(2, 4, {0, 0, 0, 0, 0, 0})}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMember m;
        m.Init(0, 1, 1, 2, 1, 2, 0, kMat, Sec(true), nodes);
        m.CalConstraintMatrix(c.list, nodes);
        for (int i = 1; i <= 12; ++i)
            for (int j = 1; j <= 12; ++j) EXPECT_EQ(m.C.At(i, j), i == j ? 1.0 : 0.0);
    }
    // N1 tied in RX and RZ to node 3, N2 in all rotations to node 4: C F adds d x F to the moments.
    CMember m;
    m.Init(0, 1, 1, 2, 1, 2, 0, kMat, Sec(true), nodes);
    m.CalConstraintMatrix({CConstraint(1, 3, {1, 1, 1, 1, 0, 1}), CConstraint(2, 4, {0, 0, 0, 1, 1, 1})}, nodes);
    CMatrix f(12, 1);
    const double F[3] = {0.3, -1.1, 0.7};
    for (int i = 0; i < 3; ++i) f.At(i + 1, 1) = f.At(i + 7, 1) = F[i];
    const CMatrix g = m.C * f;
    const double d1[3] = {1, 2, 3}, d2[3] = {0, -3, -4};
    auto cross = [&](const double* d, int i) {
        return d[(i + 1) % 3] * F[(i + 2) % 3] - d[(i + 2) % 3] * F[(i + 1) % 3];
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.At(i + 1, 1), F[i]);
        EXPECT_NEAR(g.At(i + 4, 1), i == 1 ? 0.0 : cross(d1, i), 1e-14);
        EXPECT_NEAR(g.At(i + 10, 1), cross(d2, i), 1e-14);
    }
}

// Node ids and the zero-length member.
TEST(Member, NodesAndBadNodes)
{
    const auto nodes = fixture::Nodes({{0, 0, 0}, {5, 0, 0}, {0.5, 0, 0}, {4.5, 0, 0}, {0.5, 0.00005, 0}});
    CMember m;
    m.Init(0, 9, 1, 2, 3, 4, 0, kMat, Sec(true), nodes);
    int a, b, c, d;
    m.GetNodes(a, b, c, d);
    EXPECT_EQ((std::array<int, 4>{a, b, c, d}), (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(m.length, 4.0);
    EXPECT_DOUBLE_EQ(m.rollAngle, 90.0);

    EXPECT_EQ(CMember::NodeProblem(9, 1, 2, 3, 4, nodes), "");
    const std::string same = CMember::NodeProblem(9, 1, 2, 3, 5, nodes);
    EXPECT_NE(same.find("member 9"), std::string::npos) << same;
    EXPECT_NE(same.find("one point"), std::string::npos) << same;
    EXPECT_NE(CMember::NodeProblem(9, 1, 6, 3, 4, nodes).find("N2 = 6 does not exist"), std::string::npos);
    EXPECT_NE(CMember::NodeProblem(9, 0, 2, 3, 4, nodes).find("N1 = 0"), std::string::npos);
    CMember z;
    EXPECT_THROW(z.Init(0, 9, 1, 2, 3, 3, 0, kMat, Sec(true), nodes), platform::FatalError);
}

// The mass goes through the rigid end offsets: a rigid rotation of the joints about global Z moves the
// flexible part as v(x) = x (the offsets carry the joints' rotation to the flexible ends), whose
// kinetic energy is r A L^3 / 3 for the flexible part from x = 0 to L, whatever the offsets' lengths;
// a rigid translation carries r A L.
TEST(Member, MassThroughRigidEndOffsets)
{
    const double r = kMat.mass, L = kL, e1 = 0.7, e2 = 1.1;
    for (int dynamicType : {1, 2}) {
        SCOPED_TRACE(dynamicType == 1 ? "lumped" : "consistent");
        const auto nodes = fixture::Nodes({{-e1, 0, 0}, {L + e2, 0, 0}, {0, 0, 0}, {L, 0, 0}});
        CMember m;
        m.Init(dynamicType, 1, 1, 2, 3, 4, 0, kMat, Sec(true), nodes);
        FormElement(m, {}, nodes);
        CMatrix turn(12, 1), shift(12, 1);
        turn.At(2, 1) = -e1, turn.At(6, 1) = 1.0;     // joint 1 at x = -e1
        turn.At(8, 1) = L + e2, turn.At(12, 1) = 1.0; // joint 2 at x = L + e2
        shift.At(2, 1) = shift.At(8, 1) = 1.0;
        const double energy = (turn.TransMul(m.M * turn)).At(1, 1);
        // Lumped: r A L / 2 at each flexible end (at x = 0 and x = L) and 1000 times that for each
        // end's rotation: r A L / 2 (L^2 + 2000).
        const double want = dynamicType == 2 ? r * kA * L * L * L / 3.0 : r * kA * L / 2.0 * (L * L + 2000.0);
        EXPECT_NEAR(energy, want, 1e-12 * want);
        EXPECT_NEAR((shift.TransMul(m.M * shift)).At(1, 1), r * kA * L, 1e-12 * r * kA * L);
    }
}
