// Element matrices formed on the stack must equal, bit for bit, the CMatrix products they replace:
// result files are compared byte for byte between versions, so a changed order of summation is a
// fault even where it stays within round-off.
#include "kelo/elements/Congruence.h"
#include "kelo/elements/ElementSequence.h"
#include "kelo/elements/Member.h"
#include "member_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Same bits, so +0 and -0 differ, and NaN equals NaN.
::testing::AssertionResult SameBits(const CMatrix& got, const CMatrix& want)
{
    if (got.Rows() != want.Rows() || got.Cols() != want.Cols())
        return ::testing::AssertionFailure()
               << "shape " << got.Rows() << " x " << got.Cols() << ", expected " << want.Rows() << " x " << want.Cols();
    for (int i = 1; i <= got.Rows(); ++i)
        for (int j = 1; j <= got.Cols(); ++j) {
            const double a = got.At(i, j), b = want.At(i, j);
            if (std::isnan(a) && std::isnan(b)) continue;
            if (std::memcmp(&a, &b, sizeof a) != 0)
                return ::testing::AssertionFailure() << "(" << i << ", " << j << "): " << a << " instead of " << b;
        }
    return ::testing::AssertionSuccess();
}

CMatrix DenseFrame(const CMatrix& k, const CMatrix& T, const CMatrix& O, const CMatrix& C)
{
    CMatrix g = T.TransMul(k * T);
    if (!O.Empty()) g = O * g.MulTrans(O);
    if (!C.Empty()) g = C * g.MulTrans(C);
    return g;
}

// Deterministic values of mixed sign and magnitude, so that another order of summation shows in the
// last bits.
double Value(int i)
{
    const double x = std::sin(1.7 * i + 0.3) * std::pow(10.0, (i * 7) % 9 - 4);
    return x;
}

// Block rotation of n / 3 copies of a frame rotation, and an identity with rigid links at every node
// of `perNode` DOFs (d differs per node; `links` false gives the identity).
CMatrix Rotation(int n, double cx, double cy, double cz, double angle)
{
    const double len = std::sqrt(cx * cx + cy * cy + cz * cz);
    const auto r = kelo::FrameRotation(cx / len, cy / len, cz / len, angle);
    CMatrix t(n, n);
    for (int b = 0; b < n / 3; ++b)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t.At(3 * b + i + 1, 3 * b + j + 1) = r[i][j];
    return t;
}

CMatrix Links(int n, int perNode, bool links)
{
    CMatrix c(n, n);
    for (int i = 1; i <= n; ++i) c.At(i, i) = 1.0;
    if (!links) return c;
    for (int node = 0; node < n / perNode; ++node) {
        const int b = node * perNode;
        const double d[3] = {Value(3 * node) * 100, Value(3 * node + 1) * 100, Value(3 * node + 2) * 100};
        c.At(b + 4, b + 2) = -d[2];
        c.At(b + 4, b + 3) = d[1];
        c.At(b + 5, b + 1) = d[2];
        c.At(b + 5, b + 3) = -d[0];
        if (perNode == 6) {
            c.At(b + 6, b + 1) = -d[1];
            c.At(b + 6, b + 2) = d[0];
        }
    }
    return c;
}

// A symmetric matrix with a pattern of exact zeros, as element matrices have.
CMatrix Local(int n)
{
    CMatrix k(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            if ((i * 5 + j * 3) % 4 != 0 || i == j) k.At(i, j) = k.At(j, i) = Value(i * 31 + j) + (i == j ? 50.0 : 0.0);
    return k;
}

const CMaterial kMat = fixture::Material(2.1e4, 0.3, 7.85e-6);
const CSection kSec = fixture::Section(120.0, 80.0, 60.0, 900.0, 4500.0, 8200.0);

} // namespace

// Inclined and rolled members with rigid end offsets, rigid-floor and full constraints at their
// joints, releases, lumped and consistent mass: K and M equal C (O (T^T k T) O^T) C^T formed with
// the CMatrix operators.
TEST(Congruence, MemberMatricesEqualTheDenseProducts)
{
    // Joints 1, 2; flexible ends 3, 4; constraint masters 5, 6.
    const auto nodes =
        fixture::Nodes({{0, 0, 0}, {430, 170, 350}, {12, -7, 25}, {418, 181, 322}, {215, 85, 0}, {200, 100, 350}});
    const std::array<int, 6> rigidFloor = {1, 1, 0, 0, 0, 1}, full = {1, 1, 1, 1, 1, 1};
    struct Case {
        const char* name;
        bool offsets;
        std::vector<CConstraint> constraints;
        std::array<int, 6> release;
        int dynamicType;
        double roll;
    };
    const Case cases[] = {
        {"plain", false, {}, {}, 1, 0},
        {"offsets, rolled", true, {}, {}, 2, 37},
        {"offsets, rigid floor at N2", true, {CConstraint(2, 6, rigidFloor)}, {}, 1, 90},
        {"rigid floors at both ends, releases",
         false,
         {CConstraint(1, 5, full), CConstraint(2, 6, rigidFloor)},
         {1, 0, 0, 0, 1, 1},
         2,
         -20},
        {"offsets, both ends tied, pinned",
         true,
         {CConstraint(1, 5, full), CConstraint(2, 6, full)},
         {1, 1, 0, 1, 1, 0},
         2,
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMember m;
        m.Init(c.dynamicType, 1, 1, 2, c.offsets ? 3 : 1, c.offsets ? 4 : 2, c.roll, kMat, kSec, nodes);
        m.release = c.release;
        FormElement(m, c.constraints, nodes);
        EXPECT_TRUE(SameBits(m.K, DenseFrame(m.k, m.T, m.O, m.C)));
        EXPECT_TRUE(SameBits(m.M, DenseFrame(m.m, m.T, m.O, m.C)));

        // End forces and flexible-end displacements on arrays against the matrix products.
        CMatrix u(12, 1);
        for (int i = 1; i <= 12; ++i) u.At(i, 1) = Value(i + 40);
        double ends[12], forces[12];
        m.FlexibleEndDisp(u.Data(), ends);
        const CMatrix wantEnds = m.O.TransMul(u);
        m.CalEndForces(wantEnds.Data(), forces);
        CMatrix gotEnds(12, 1), gotForces(12, 1);
        std::memcpy(gotEnds.Data(), ends, sizeof ends);
        std::memcpy(gotForces.Data(), forces, sizeof forces);
        EXPECT_TRUE(SameBits(gotEnds, wantEnds));
        EXPECT_TRUE(SameBits(gotForces, m.k * (m.T * wantEnds)));
        // A displacement that is not finite: the zero entries of T and O are skipped as in the products.
        u.At(5, 1) = std::numeric_limits<double>::infinity();
        m.FlexibleEndDisp(u.Data(), ends);
        std::memcpy(gotEnds.Data(), ends, sizeof ends);
        EXPECT_TRUE(SameBits(gotEnds, m.O.TransMul(u)));
        m.CalEndForces(u.Data(), forces);
        std::memcpy(gotForces.Data(), forces, sizeof forces);
        EXPECT_TRUE(SameBits(gotForces, m.k * (m.T * u)));
    }
}

// Shells (24 DOFs) and Q4 elements (20): (C (T^T k T)) C^T, with and without rigid links; frame
// transforms with an empty offset (spring members).
TEST(Congruence, ShellAndSpringTransformsEqualTheDenseProducts)
{
    for (int perNode : {6, 5}) {
        const int n = 4 * perNode;
        // The Q4's 20 DOFs are not whole 3 x 3 blocks; its rotation is block-diagonal in any case.
        const CMatrix T = Rotation(n - n % 3, 0.3, -0.8, 0.5, 0.4);
        CMatrix t(n, n);
        for (int i = 1; i <= T.Rows(); ++i)
            for (int j = 1; j <= T.Cols(); ++j) t.At(i, j) = T.At(i, j);
        for (int i = T.Rows() + 1; i <= n; ++i) t.At(i, i) = 1.0;
        for (bool links : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (links ? " DOFs, rigid links" : " DOFs, no links"));
            const CMatrix k = Local(n), C = Links(n, perNode, links);
            CMatrix got;
            kelo::ShellCongruence(k, t, C, got);
            EXPECT_TRUE(SameBits(got, (C * t.TransMul(k * t)).MulTrans(C)));
        }
    }
    const CMatrix k = Local(12), T = Rotation(12, 1, 2, -0.5, 1.1), C = Links(12, 6, true);
    CMatrix got;
    kelo::FrameCongruence(k, T, CMatrix(), C, got);
    EXPECT_TRUE(SameBits(got, DenseFrame(k, T, CMatrix(), C)));
}

// A local matrix holding an infinity or a NaN (a material without stiffness gives 0/0): the dense
// products are formed, so the non-finite entries land where they always did.
TEST(Congruence, NonFiniteLocalMatrixGivesTheDenseResult)
{
    const CMatrix T = Rotation(12, 0.6, 0.0, 0.8, 0.2), O = Links(12, 6, true), C = Links(12, 6, false);
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        CMatrix k = Local(12);
        k.At(6, 6) = bad;
        CMatrix got;
        kelo::FrameCongruence(k, T, O, C, got);
        EXPECT_TRUE(SameBits(got, DenseFrame(k, T, O, C)));
        kelo::FrameCongruence(k, T, CMatrix(), CMatrix(), got);
        EXPECT_TRUE(SameBits(got, DenseFrame(k, T, CMatrix(), CMatrix())));
        CMatrix shell = Local(24);
        shell.At(3, 9) = shell.At(9, 3) = bad;
        const CMatrix t24 = Rotation(24, 0.6, 0.0, 0.8, 0.2), c24 = Links(24, 6, true);
        kelo::ShellCongruence(shell, t24, c24, got);
        EXPECT_TRUE(SameBits(got, (c24 * t24.TransMul(shell * t24)).MulTrans(c24)));
    }
    // Overflow inside the products (finite inputs, infinite intermediate values) is caught as well.
    CMatrix k = Local(12);
    k.At(2, 2) = 1e308;
    CMatrix big = Links(12, 6, true);
    big.At(4, 2) = 1e10;
    CMatrix got;
    kelo::FrameCongruence(k, T, big, big, got);
    EXPECT_TRUE(SameBits(got, DenseFrame(k, T, big, big)));
}
