// Q4 element: the bilinear in-plane part in closed form and in any orientation, the plate block shared
// with the shell, masses, constraints and the three stiffness dumps.
#include "kelo/elements/ElementSequence.h"
#include "kelo/elements/Q4Element.h"
#include "kelo/elements/Shell.h"
#include "platform/Messages.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using shelltest::Material;
using shelltest::Rectangle;

namespace {

const double E = 2.0e4, NU = 0.3, RHO = 2.0, THK = 0.25;

// Returns an element with its matrices already formed. The first four entries of nodes are the
// corners; further entries can serve as the far node of a constraint. Forming also writes the
// stiffness dumps into the current directory.
CQ4Element MakeQ4(const std::vector<CNode>& nodes, int dynType = 0, const std::vector<CConstraint>& cons = {})
{
    CQ4Element q;
    q.Init(dynType, 5, 1, 2, 3, 4, nodes, Material(E, NU, RHO), THK);
    FormElement(q, cons, nodes);
    return q;
}

// Degrees of freedom are numbered from 1 with five per corner: two in-plane displacements, then
// three belonging to plate bending. Corner 2 thus owns 6 to 10, with 6 and 7 in kMembrane and 8 to
// 10 here.
const int kPlate[12] = {3, 4, 5, 8, 9, 10, 13, 14, 15, 18, 19, 20};
const int kMembrane[8] = {1, 2, 6, 7, 11, 12, 16, 17};

} // namespace

TEST(Q4Element, HorizontalSquareMatchesTheExactBilinearRectangle)
{
    const double L = 2.5;
    const CQ4Element q = MakeQ4(Rectangle({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, L, L));
    // The sides run along global X and Y, so the transformation must be exactly the identity.
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) EXPECT_EQ(q.T.At(i, j), i == j ? 1.0 : 0.0);
    // For a square the side length cancels out of the in-plane stiffness, which is why L is absent
    // below. Here f = 5000 / 0.91, about 5494.5, so k(1,1) is 0.45 f, about 2472.5, and k(1,2) is
    // 5000 / 5.6, about 892.9.
    const double f = THK * E / (1 - NU * NU);
    EXPECT_NEAR(q.k.At(1, 1), f * (0.5 - NU / 6), 1e-8 * f);
    EXPECT_NEAR(q.k.At(1, 2), THK * E / (8 * (1 - NU)), 1e-8 * f);
    shelltest::ExpectSymmetric(q.K);

    // The plate block is the shell's plate block, entry for entry.
    CShell s;
    const auto nodes = Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3.0, 2.0);
    // Local k is all that is compared, so the shell needs just CalStiffMatrix and not the full
    // forming sequence. The two index tables list matching freedoms in the same order, which lets
    // the entries be compared exactly.
    s.Init(0, 1, 1, 2, 3, 4, nodes, Material(E, NU, RHO), THK, 0);
    s.CalStiffMatrix();
    const CQ4Element r = MakeQ4(nodes);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            EXPECT_EQ(r.k.At(kPlate[i], kPlate[j]),
                      s.k.At(quadshell::kShellPlateDofs[i], quadshell::kShellPlateDofs[j]));
}

TEST(Q4Element, InPlanePartIsFormedInTheElementsOwnAxes)
{
    // The same 3 x 2 element lying flat along X, turned 30 degrees in plan, and standing as a wall
    // (N1->N2 along Y, N1->N4 along Z): the local stiffness is the same and rigid motions give no force.
    const double c = std::sqrt(3.0) / 2, s = 0.5;
    const std::vector<std::vector<CNode>> placements = {
        Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2),
        Rectangle({5, -2, 1}, {c, s, 0}, {-s, c, 0}, 3, 2),
        Rectangle({1, 2, 3}, {0, 1, 0}, {0, 0, 1}, 3, 2),
    };
    const CQ4Element flat = MakeQ4(placements[0]);
    for (size_t p = 0; p < placements.size(); ++p) {
        const CQ4Element q = MakeQ4(placements[p]);
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j) {
                // Seen in plan the wall is a line with no area, so a Jacobian built from global x
                // and y would be zero there; this catches the resulting infinities or NaNs.
                ASSERT_TRUE(std::isfinite(q.K.At(i, j)));
                EXPECT_NEAR(q.k.At(i, j), flat.k.At(i, j), 1e-9 * E) << p << ": " << i << "," << j;
            }
        // Rigid translations along the element's own x and y, and the rigid rotation about its normal.
        const auto& n = placements[p];
        // These edge vectors are not normalised: their lengths are 3 and 2, and the divisions by
        // 3.0 and 2.0 below make up for it.
        const double e1[3] = {n[1].x - n[0].x, n[1].y - n[0].y, n[1].z - n[0].z};
        const double e2[3] = {n[3].x - n[0].x, n[3].y - n[0].y, n[3].z - n[0].z};
        for (int mode = 0; mode < 3; ++mode) {
            std::vector<double> u(20, 0.0);
            for (int k = 0; k < 4; ++k) {
                // local coordinates of corner k
                const double d[3] = {n[k].x - n[0].x, n[k].y - n[0].y, n[k].z - n[0].z};
                const double x = (d[0] * e1[0] + d[1] * e1[1] + d[2] * e1[2]) / 3.0;
                const double y = (d[0] * e2[0] + d[1] * e2[1] + d[2] * e2[2]) / 2.0;
                // Mode 2 is a small rotation about the normal at corner 1, u = -y and v = x: the
                // corner at local (3, 2) moves by (-2, 3).
                const double ul = mode == 0 ? 1.0 : (mode == 1 ? 0.0 : -y);
                const double vl = mode == 0 ? 0.0 : (mode == 1 ? 1.0 : x);
                // Turns the local movement into global components in the first three of the
                // corner's five freedoms. The two rotations stay zero, as none of the three modes
                // tilts the element.
                for (int a = 0; a < 3; ++a) u[static_cast<size_t>(5 * k + a)] = ul * e1[a] / 3.0 + vl * e2[a] / 2.0;
            }
            for (double f : shelltest::Mul(q.K, u)) EXPECT_NEAR(f, 0.0, 1e-9 * E) << p << " mode " << mode;
        }
    }
}

TEST(Q4Element, Masses)
{
    const auto nodes = Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
    // A quarter of the element mass goes to each corner: 2 * 0.25 * 6 / 4 = 0.75. The lumped
    // matrix puts this value on the rotational freedoms too.
    const double q = RHO * THK * 6.0 / 4;
    const CQ4Element lumped = MakeQ4(nodes, 1), consistent = MakeQ4(nodes, 2);
    for (int i = 1; i <= 20; ++i) EXPECT_NEAR(lumped.m.At(i, i), q, 1e-12);
    // The consistent run changes only the plate-bending block.
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            // An entry belongs to the plate block just when both its row and its column are plate
            // freedoms; coupling entries must stay as in the lumped matrix.
            const bool plate = std::find(std::begin(kPlate), std::end(kPlate), i) != std::end(kPlate) &&
                               std::find(std::begin(kPlate), std::end(kPlate), j) != std::end(kPlate);
            if (!plate) {
                EXPECT_EQ(lumped.m.At(i, j), consistent.m.At(i, j)) << i << "," << j;
            }
        }
    // About 0.411, against 0.75 for the lumped value at the same freedom.
    EXPECT_NEAR(consistent.m.At(3, 3), 1727.0 / 12600 * RHO * THK * 6.0, 1e-12);
    for (int i : kMembrane) EXPECT_NEAR(consistent.m.At(i, i), q, 1e-12);
    shelltest::ExpectSymmetric(consistent.M);
    // Dynamic type 0 leaves the mass matrix unallocated, whereas type 4 below gives one of full
    // size with a zero diagonal. Code reading m has to tell these two apart.
    EXPECT_TRUE(MakeQ4(nodes, 0).m.Empty());
    const CQ4Element other = MakeQ4(nodes, 4);
    ASSERT_EQ(other.m.Rows(), 20);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(other.m.At(i, i), 0.0);
}

TEST(Q4Element, ConstraintMatrixHasNoDrillingRow)
{
    auto nodes = Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
    nodes.emplace_back(5, 1.0, -1.0, 4.0);
    // Flags 1 to 3 and 6 leave C as the identity. The sixth flag is the rotation about global Z,
    // for which a corner with five freedoms has no row.
    const CQ4Element rz = MakeQ4(nodes, 0, {CConstraint(2, 5, {1, 1, 1, 0, 0, 1})});
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) EXPECT_EQ(rz.C.At(i, j), i == j ? 1.0 : 0.0);
    const CQ4Element rxy = MakeQ4(nodes, 0, {CConstraint(2, 5, {0, 0, 0, 1, 1, 1})});
    // The arm runs from node 5 at (1, -1, 4) to corner 2 at (3, 0, 0), giving (2, 1, -4). The
    // rotation rows hold the moments of the corner forces about node 5: Mx = dy Fz - dz Fy and My
    // = dz Fx - dx Fz, so C(9, 7) = 4 and C(10, 8) = -2.
    const double dx = 3 - 1, dy = 0 + 1, dz = 0 - 4;
    const int b = 5;
    EXPECT_EQ(rxy.C.At(b + 4, b + 2), -dz);
    EXPECT_EQ(rxy.C.At(b + 4, b + 3), dy);
    EXPECT_EQ(rxy.C.At(b + 5, b + 1), dz);
    EXPECT_EQ(rxy.C.At(b + 5, b + 3), -dx);
}

TEST(Q4Element, StiffnessDumps)
{
    shelltest::ScopedWorkDir work;
    // The element stands upright with its local y along global Z, so the local and the transformed
    // stiffness differ and swapped dumps would be noticed.
    const CQ4Element q = MakeQ4(Rectangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 3, 2));
    const CMatrix P = q.T.TransMul(q.k * q.T);
    const std::pair<const char*, const CMatrix*> files[3] = {{"0000100", &q.k}, {"0000101", &P}, {"0000102", &q.K}};
    for (const auto& [name, matrix] : files) {
        std::ifstream in(name);
        ASSERT_TRUE(in.good()) << name;
        std::string line;
        int rows = 0;
        while (std::getline(in, line)) {
            ++rows;
            std::istringstream fields(line);
            double v;
            int cols = 0;
            while (fields >> v) {
                // Fields count from 1 to match At. The tolerance is relative for large entries and
                // falls back to an absolute 1e-10 for those below 1.
                ++cols;
                EXPECT_NEAR(v, matrix->At(rows, cols), 1e-10 * std::max(1.0, std::abs(v))) << name;
            }
            EXPECT_EQ(cols, 20) << name;
        }
        EXPECT_EQ(rows, 20) << name;
    }

    // A dump that cannot be written (a folder stands in its place) is a warning; the others are written.
    std::filesystem::remove("0000101");
    std::filesystem::create_directories("0000101");
    platform::ScriptedMessages messages;
    platform::SetMessages(&messages);
    const CQ4Element again = MakeQ4(Rectangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 3, 2));
    platform::SetMessages(nullptr);
    const bool others = std::filesystem::is_regular_file("0000100") && std::filesystem::is_regular_file("0000102");
    EXPECT_TRUE(messages.Contains("0000101"));
    EXPECT_TRUE(others);
    // The failed dump must not alter the stiffness itself.
    EXPECT_NEAR(again.K.At(1, 1), q.K.At(1, 1), 1e-12);
}
