// 4-node shell: closed-form matrix entries, masses, stresses, transformation, constraints and the
// rejection of corners that are no rectangle.
#include "kelo/elements/ElementSequence.h"
#include "kelo/elements/Shell.h"
#include "platform/Error.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using shelltest::Material;
using shelltest::Rectangle;

namespace {

// The sides are unequal, so a matrix entry with lx and ly exchanged comes out as a wrong number;
// in a square it would go unnoticed.
const double E = 2.0e4, NU = 0.25, RHO = 2.5, THK = 0.2, LX = 4.0, LY = 3.0;

// Gives a shell whose sides run along global X and Y. Init has to come first, since FormElement
// builds the matrices from what it set. In these tests dynType 0 means no mass, 1 a lumped and 2 a
// consistent mass matrix.
CShell MakeShell(int dynType = 0, int baseFlag = 0, double lx = LX, double ly = LY)
{
    const auto nodes = Rectangle({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, lx, ly);
    CShell s;
    s.Init(dynType, 7, 1, 2, 3, 4, nodes, Material(E, NU, RHO), THK, baseFlag);
    FormElement(s, {}, nodes);
    return s;
}

// Indices are one-based, six to a corner: 1 to 6 are the displacements and then the rotations
// along x, y, z at N1, 7 to 12 those at N2, up to 24 at N4.
struct Entry {
    int i, j;
    double expected;
};

// The tolerance is relative for expected values above 1 in size and absolute below that, so an
// entry expected to be 0 still has a margin of 1e-10, while one of 5000 has 5e-7.
void ExpectEntries(const CMatrix& m, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries)
        EXPECT_NEAR(m.At(e.i, e.j), e.expected, 1e-10 * std::max(1.0, std::abs(e.expected))) << e.i << "," << e.j;
}

} // namespace

TEST(ShellElement, StiffnessMatchesClosedFormEntries)
{
    const CShell s = MakeShell();
    // D is the bending stiffness of the plate and f the in-plane one. Here D = 160 / 11.25 =
    // 14.222 and f = 4000 / 0.9375 = 4266.67, so entry (4, 5) is -3.556 and entry (1, 2) is
    // 666.67.
    const double D = E * THK * THK * THK / (12 * (1 - NU * NU)), f = THK * E / (1 - NU * NU);
    const double lx = LX, ly = LY, nu = NU;
    ExpectEntries(
        s.k,
        {
            // plate bending at N1
            {3, 3, D * (4 * ly / (lx * lx * lx) + 4 * lx / (ly * ly * ly) + (14 - 4 * nu) / (5 * lx * ly))},
            {3, 4, D * (2 * lx / (ly * ly) + (1 + 4 * nu) / (5 * lx))},
            {3, 5, -D * (2 * ly / (lx * lx) + (1 + 4 * nu) / (5 * ly))},
            {4, 4, D * (4 * lx / (3 * ly) + 4 * (1 - nu) * ly / (15 * lx))},
            {5, 5, D * (4 * ly / (3 * lx) + 4 * (1 - nu) * lx / (15 * ly))},
            {4, 5, -nu * D},
            // in-plane
            {1, 1, f * (13 * ly / (35 * lx) + (1 - nu) * lx / (5 * ly))},
            {2, 2, f * (13 * lx / (35 * ly) + (1 - nu) * ly / (5 * lx))},
            {1, 2, f * (1 + nu) / 8},
            {1, 7, f * (-13 * ly / (35 * lx) + (1 - nu) * lx / (10 * ly))},
            {6, 6, f * (ly * ly * ly / (105 * lx) + lx * lx * lx / (105 * ly) + (3.0 / 80 - 37 * nu / 720) * lx * ly)},
            // no coupling between bending and in-plane action
            {1, 3, 0.0},
            {6, 5, 0.0},
        });
    // In a base wall the drilling rotation at N1 no longer acts on v, so the lx^3 / (105 ly) term
    // drops out and only the share from u stays: its direct strain plus its shear. With these
    // sides the entry falls from about 2403.4 to 1127.6.
    const CShell base = MakeShell(0, 1);
    ExpectEntries(base.k, {{6, 6, f * (ly * ly * ly / (105 * lx) + (1 - nu) * lx * ly / 45)}});

    // Square plate: the ACM diagonal in closed form.
    const CShell sq = MakeShell(0, 0, 2.0, 2.0);
    // D does not depend on the sides, so the value from above still holds. With lx = ly the
    // entries for the two bending rotations become equal, and (3, 3) is 2.65 D = 37.69.
    ExpectEntries(sq.k, {{3, 3, D * (8 + (14 - 4 * nu) / 5) / 4.0},
                         {4, 4, D * (4.0 / 3 + 4 * (1 - nu) / 15)},
                         {5, 5, D * (4.0 / 3 + 4 * (1 - nu) / 15)}});
}

TEST(ShellElement, BaseWallChangesOnlyDrillingRowsOfFirstTwoCorners)
{
    for (int dyn : {0, 1}) {
        const CShell a = MakeShell(dyn, 0), b = MakeShell(dyn, 1);
        // The loop walks over the matrices of a; the address of the current one tells which matrix
        // of b is its counterpart.
        for (const auto* pair : {&a.k, &a.m}) {
            // With dynType 0 there is no mass matrix, so there are no entries to read.
            if (pair->Empty()) continue;
            const CMatrix& ma = *pair;
            const CMatrix& mb = (pair == &a.k) ? b.k : b.m;
            bool differs = false;
            for (int i = 1; i <= 24; ++i)
                for (int j = 1; j <= 24; ++j) {
                    // Rows and columns 6 and 12 belong to the drilling rotations of N1 and N2.
                    // Everything else is compared without tolerance, so both variants must compute
                    // it in the same way.
                    const bool drill = i == 6 || i == 12 || j == 6 || j == 12;
                    if (!drill) {
                        EXPECT_EQ(ma.At(i, j), mb.At(i, j)) << i << "," << j;
                    }
                    // Without this check a base flag that is ignored would pass, as the comparison
                    // above only asks for equality.
                    differs = differs || ma.At(i, j) != mb.At(i, j);
                }
            EXPECT_TRUE(differs);
        }
    }
    const CShell lumped = MakeShell(1, 1);
    // The element mass q is 6. A corner's usual share is q / 4 = 1.5; the drilling terms of N1 and
    // N2 get half of that, 0.75.
    const double q = RHO * THK * LX * LY;
    ExpectEntries(lumped.m, {{6, 6, q / 8}, {12, 12, q / 8}, {18, 18, q / 4}, {24, 24, q / 4}});
}

TEST(ShellElement, MassesMatchClosedForms)
{
    const double rt = RHO * THK, lx = LX, ly = LY, A = LX * LY;
    const CShell c = MakeShell(2);
    // The in-plane entries are products of a cubic and a linear integral, because u is cubic along
    // y and linear along x: (1, 1) is 13/35 * 1/3, (1, 7) towards N2 is 13/35 * 1/6, and (1, 19)
    // towards N4 is 9/70 * 1/3.
    ExpectEntries(c.m, {
                           {3, 3, 1727.0 / 12600 * rt * A},
                           {3, 4, 461.0 / 25200 * rt * lx * ly * ly},
                           {3, 5, -461.0 / 25200 * rt * lx * lx * ly},
                           {4, 4, rt * lx * ly * ly * ly / 315},
                           {4, 5, -rt * lx * lx * ly * ly / 400},
                           {1, 1, 13.0 / 105 * rt * A},
                           {1, 7, 13.0 / 210 * rt * A},
                           {1, 19, 3.0 / 70 * rt * A},
                           {6, 6, rt * (lx * lx * lx * ly + lx * ly * ly * ly) / 315},
                       });
    // Total translational mass of the consistent matrix: a rigid translation carries the whole element.
    for (int dir : {1, 2, 3}) {
        // This vector is zero-based, unlike the matrix: direction 1 sets places 0, 6, 12 and 18.
        // Summing the product over those same places gives the mass that moves in that direction,
        // 6 here.
        std::vector<double> u(24, 0.0);
        for (int n = 0; n < 4; ++n) u[static_cast<size_t>(6 * n + dir - 1)] = 1.0;
        const auto f = shelltest::Mul(c.m, u);
        double total = 0.0;
        for (int n = 0; n < 4; ++n) total += f[static_cast<size_t>(6 * n + dir - 1)];
        EXPECT_NEAR(total, rt * A, 1e-12 * rt * A) << dir;
    }

    const CShell l = MakeShell(1);
    double trace = 0.0;
    // Lumping puts a quarter of the mass, 1.5, on rotations as well as translations, so the trace
    // is 24 * 1.5 = 36, six times the element mass.
    for (int i = 1; i <= 24; ++i) {
        EXPECT_NEAR(l.m.At(i, i), rt * A / 4, 1e-12);
        trace += l.m.At(i, i);
    }
    EXPECT_NEAR(trace, 6 * rt * A, 1e-10);

    const CShell none = MakeShell(0);
    EXPECT_TRUE(none.m.Empty());
    EXPECT_TRUE(none.M.Empty());
    // Type 3 differs from type 0: the local mass matrix has its 24 rows, yet the global one holds
    // nothing but zeros.
    const CShell other = MakeShell(3);
    ASSERT_EQ(other.m.Rows(), 24);
    for (int i = 1; i <= 24; ++i)
        for (int j = 1; j <= 24; ++j) EXPECT_EQ(other.M.At(i, j), 0.0);
}

namespace {
// Local in-plane displacements (u, v, thz) of N4, N3, N1, N2 for given fields.
std::array<double, 12> InPlane(double (*u)(double, double), double (*v)(double, double), double thz)
{
    // The corner order is that of the in-plane vector, N4, N3, N1, N2, and not the node order of
    // the matrices: (0, 3), (4, 3), (0, 0), (4, 0). CalStress reads its input by this order.
    const double x[4] = {0, LX, 0, LX}, y[4] = {LY, LY, 0, 0};
    std::array<double, 12> d{};
    for (int c = 0; c < 4; ++c) {
        d[static_cast<size_t>(3 * c)] = u(x[c], y[c]);
        d[static_cast<size_t>(3 * c + 1)] = v(x[c], y[c]);
        d[static_cast<size_t>(3 * c + 2)] = thz;
    }
    return d;
}
} // namespace

TEST(ShellElement, StressesOfStretchRotationAndCornerShear)
{
    CShell s = MakeShell();
    // InPlane takes plain function pointers, so the lambdas cannot capture e or th and repeat
    // their values as literals. Change both together.
    const double e = 1e-3;
    // Uniform stretch along x.
    auto d = InPlane([](double x, double) { return 1e-3 * x; }, [](double, double) { return 0.0; }, 0.0);
    // Fills stress with one column for each of nine points and the rows sigma x, sigma y and tau,
    // from local displacements, so no transformation is involved.
    s.CalStress(d.data());
    ASSERT_EQ(s.stress.Rows(), 3);
    ASSERT_EQ(s.stress.Cols(), 9);
    for (int g = 1; g <= 9; ++g) {
        // Plane stress with the strain across held at zero: sigma x = 20 / 0.9375 = 21.33, and
        // sigma y is a quarter of it, 5.33.
        EXPECT_NEAR(s.stress.At(1, g), E * e / (1 - NU * NU), 1e-9);
        EXPECT_NEAR(s.stress.At(2, g), NU * E * e / (1 - NU * NU), 1e-9);
        EXPECT_NEAR(s.stress.At(3, g), 0.0, 1e-9);
    }
    // Corner values of a shear u = g y / 2, v = g x / 2 without corner rotation: the field interpolates u
    // along y and v along x by cubics with zero end slopes, so at the centre du/dy = dv/dx = 3/4 g and
    // tau = 3/2 G g, while tau is 0 at the four corners (each corner rotation stands for both slopes).
    d = InPlane([](double, double y) { return 0.5e-3 * y; }, [](double x, double) { return 0.5e-3 * x; }, 0.0);
    s.CalStress(d.data());
    const double G = E / (2 * (1 + NU));
    // Column 5 is the centre and columns 1, 3, 7 and 9 are the corners. With G = 8000 the expected
    // centre value is 1.5 * 8 = 12.
    EXPECT_NEAR(s.stress.At(3, 5), 1.5 * G * e, 1e-9);
    for (int g : {1, 3, 7, 9}) EXPECT_NEAR(s.stress.At(3, g), 0.0, 1e-12) << g;

    // Rigid in-plane rotation: no stress, and no in-plane force.
    const double th = 2e-3;
    // The corner rotation must equal that of the field, dv/dx = -du/dy = 2e-3. With zero corner
    // rotations the same displacements would strain the element.
    d = InPlane([](double, double y) { return -2e-3 * y; }, [](double x, double) { return 2e-3 * x; }, th);
    s.CalStress(d.data());
    for (int g = 1; g <= 9; ++g)
        for (int r = 1; r <= 3; ++r) EXPECT_NEAR(s.stress.At(r, g), 0.0, 1e-9);
    std::vector<double> u24(24, 0.0);
    // Zero-based start of each corner's six values in the order of the stiffness matrix. Drilling
    // is five places further on; the out-of-plane values stay zero. The vector is local, so it is
    // multiplied by k and not by K.
    const int base[4] = {18, 12, 0, 6}; // N4, N3, N1, N2
    for (int c = 0; c < 4; ++c) {
        u24[static_cast<size_t>(base[c])] = d[static_cast<size_t>(3 * c)];
        u24[static_cast<size_t>(base[c] + 1)] = d[static_cast<size_t>(3 * c + 1)];
        u24[static_cast<size_t>(base[c] + 5)] = th;
    }
    for (double f : shelltest::Mul(s.k, u24)) EXPECT_NEAR(f, 0.0, 1e-9);
}

TEST(ShellElement, TransformationOfAVerticalWall)
{
    // Wall in the X-Z plane: N1->N2 along +X, N1->N4 along +Z, so the local z axis is -Y.
    const auto nodes = Rectangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4, 3);
    CShell s;
    s.Init(0, 1, 1, 2, 3, 4, nodes, Material(E, NU), THK, 0);
    s.CalTransMatrix();
    // Each row is a local axis written in global components. The third is the cross product of the
    // first two, X x Z = -Y.
    const double expected[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    // The same 3 x 3 block stands eight times on the diagonal, once for the displacements and once
    // for the rotations of each corner.
    for (int blk = 0; blk < 8; ++blk)
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) EXPECT_NEAR(s.T.At(3 * blk + i, 3 * blk + j), expected[i - 1][j - 1], 1e-15);
    EXPECT_EQ(s.T.At(1, 4), 0.0);
}

TEST(ShellElement, ConstraintMatrixTiesSlaveRotationsToTheMaster)
{
    auto nodes = Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 3);
    nodes.emplace_back(5, 1.0, 1.0, 5.0); // master
    nodes.emplace_back(6, 9.0, 9.0, 9.0); // another master
    CShell s;
    s.Init(0, 1, 1, 2, 3, 4, nodes, Material(E, NU), THK, 0);
    // N3 (4, 3, 0) is tied to node 6 first, then to node 5: the later record decides.
    const std::vector<CConstraint> cons = {CConstraint(3, 6, {1, 1, 1, 1, 1, 1}), CConstraint(3, 5, {1, 1, 0, 1, 1, 1}),
                                           CConstraint(2, 5, {1, 1, 1, 0, 0, 0})};
    s.CalConstraintMatrix(cons, nodes);
    // Lever arm from master node 5 to N3: (4, 3, 0) - (1, 1, 5). Node 6 would give (-5, -6, -9),
    // so a matrix built from the earlier record cannot match.
    const double dx = 3, dy = 2, dz = -5;
    const int b = 12;
    CMatrix expected(24, 24);
    for (int i = 1; i <= 24; ++i) expected.At(i, i) = 1.0;
    // The three rotation rows hold the cross product of the lever arm with the translation
    // columns: row 4 is dy * c3 - dz * c2, here 2 * c3 + 5 * c2. The record for N2 sets no
    // rotation flag and leaves its rows those of the identity.
    expected.At(b + 4, b + 2) = -dz;
    expected.At(b + 4, b + 3) = dy;
    expected.At(b + 5, b + 1) = dz;
    expected.At(b + 5, b + 3) = -dx;
    expected.At(b + 6, b + 1) = -dy;
    expected.At(b + 6, b + 2) = dx;
    for (int i = 1; i <= 24; ++i)
        for (int j = 1; j <= 24; ++j) EXPECT_EQ(s.C.At(i, j), expected.At(i, j)) << i << "," << j;

    // No constraints: C is the identity and K = T^T k T.
    const CShell plain = MakeShell();
    const CMatrix P = plain.T.TransMul(plain.k * plain.T);
    for (int i = 1; i <= 24; ++i)
        for (int j = 1; j <= 24; ++j) {
            EXPECT_EQ(plain.C.At(i, j), i == j ? 1.0 : 0.0);
            EXPECT_NEAR(plain.K.At(i, j), P.At(i, j), 1e-9);
        }
}

TEST(ShellElement, CornersThatAreNoRectangleAreRejected)
{
    // The fragment tells the two reasons for rejection apart, so a degenerate shape must not be
    // reported as merely not rectangular.
    struct Case {
        const char* name;
        std::vector<CNode> nodes;
        const char* fragment;
    };
    const std::vector<Case> cases = {
        {"parallelogram", {CNode(1, 0, 0, 0), CNode(2, 4, 0, 0), CNode(3, 5, 3, 0), CNode(4, 1, 3, 0)}, "rectangle"},
        {"trapezoid", {CNode(1, 0, 0, 0), CNode(2, 4, 0, 0), CNode(3, 3, 3, 0), CNode(4, 0, 3, 0)}, "rectangle"},
        {"warped", {CNode(1, 0, 0, 0), CNode(2, 4, 0, 0), CNode(3, 4, 3, 0.5), CNode(4, 0, 3, 0)}, "rectangle"},
        {"crossed order", {CNode(1, 0, 0, 0), CNode(2, 4, 0, 0), CNode(3, 0, 3, 0), CNode(4, 4, 3, 0)}, "rectangle"},
        {"coinciding corners",
         {CNode(1, 0, 0, 0), CNode(2, 0, 0, 0), CNode(3, 0, 3, 0), CNode(4, 0, 3, 0)},
         "zero length"},
        {"all at one point",
         {CNode(1, 1, 1, 1), CNode(2, 1, 1, 1), CNode(3, 1, 1, 1), CNode(4, 1, 1, 1)},
         "zero length"},
    };
    for (const Case& c : cases) {
        CShell s;
        try {
            // Init itself has to throw; no matrix is formed. A shape that gets through is recorded
            // as a failure and the remaining cases still run.
            s.Init(0, 42, 1, 2, 3, 4, c.nodes, Material(E, NU), THK, 0);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const platform::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find("shell 42"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // A rectangle tilted in space, with coordinates rounded to 4 decimals, is accepted.
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    // Rounding moves a corner by up to 5e-5 per coordinate, for example x = 12.598076 to 12.5981,
    // so the right angles hold only approximately and the check needs a tolerance.
    auto nodes = Rectangle({10, 20, 30}, {c30, s30, 0}, {0, 0, 1}, 3.0, 2.5);
    for (CNode& n : nodes) {
        n.x = std::round(n.x * 1e4) / 1e4;
        n.y = std::round(n.y * 1e4) / 1e4;
    }
    CShell ok;
    EXPECT_NO_THROW(ok.Init(0, 1, 1, 2, 3, 4, nodes, Material(E, NU), THK, 0));
    // Unknown node ids are named.
    CShell bad;
    EXPECT_THROW(bad.Init(0, 1, 1, 2, 3, 9, nodes, Material(E, NU), THK, 0), platform::FatalError);
}

// The in-plane displacements of the stress blocks are the rows of the product T u, to the last bit:
// a rotated shell (a sparse T), a dense T, and displacements with signed zeros and cancelling terms.
TEST(ShellElement, InPlaneDisplacementsAreThoseOfTheProduct)
{
    const auto nodes = Rectangle({1, 2, 3}, {0.6, 0.8, 0}, {-0.8 * 0.28, 0.6 * 0.28, 0.96}, LX, LY);
    CShell rotated;
    rotated.Init(0, 7, 1, 2, 3, 4, nodes, Material(E, NU, RHO), THK, 0);
    FormElement(rotated, {}, nodes);
    // One in five columns of each row is zero, (1, 1) for instance as 7 + 13 = 20, so zero terms
    // turn up at irregular places among the others.
    CMatrix dense(24, 24);
    for (int i = 1; i <= 24; ++i)
        for (int j = 1; j <= 24; ++j) dense.At(i, j) = (i * 7 + j * 13) % 5 == 0 ? 0.0 : std::sin(i * 0.37 + j * 1.3);
    double u[3][24];
    for (int k = 0; k < 24; ++k) {
        // The three vectors are ordinary values, then negative zeros among thirds of either sign,
        // then 1e300 beside -1e-300, where a changed order of summation or a skipped term can
        // alter the result.
        u[0][k] = 1e-3 * std::cos(k * 0.7);
        u[1][k] = k % 3 == 0 ? -0.0 : (k % 2 ? 1.0 / 3.0 : -1.0 / 3.0);
        u[2][k] = k % 4 == 1 ? 1e300 : -1e-300;
    }
    quadshell::InPlaneTerms terms;
    // The order of the Add calls gives the index that Apply takes: 0 is the rotated shell, 1 the
    // dense matrix.
    terms.Add(rotated.T);
    terms.Add(dense);
    static const int kRows[12] = {19, 20, 24, 13, 14, 18, 1, 2, 6, 7, 8, 12};
    for (size_t q = 0; q < 2; ++q) {
        const CMatrix& T = q == 0 ? rotated.T : dense;
        for (const auto& values : u) {
            CMatrix column(24, 1);
            for (int k = 0; k < 24; ++k) column.At(k + 1, 1) = values[k];
            const CMatrix product = T * column;
            double fromTerms[12], direct[12];
            terms.Apply(q, values, fromTerms);
            quadshell::LocalInPlane(T, values, direct);
            for (int i = 0; i < 12; ++i) {
                const double want = product.At(kRows[i], 1);
                // Bytes are compared because == takes 0.0 and -0.0 as equal and would hide a lost
                // sign.
                EXPECT_EQ(std::memcmp(&fromTerms[i], &want, sizeof want), 0) << q << " " << i;
                EXPECT_EQ(std::memcmp(&direct[i], &want, sizeof want), 0) << q << " " << i;
            }
        }
    }
    double d[12];
    // A transformation with only 12 rows must be refused, as the rows picked go up to 24.
    EXPECT_THROW(quadshell::LocalInPlane(CMatrix(12, 24), u[0], d), platform::FatalError);
}
