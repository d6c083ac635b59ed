// The nine ".str" rows of a shell under a stress field that varies over it: in-plane bending about
// both axes. With X, Y measured from the centre and Poisson's ratio 0, the displacements
//   u = k1 X Y - k2 Y^2 / 2,   v = k2 X Y - k1 X^2 / 2,   thz = dv/dx = -du/dy = k2 Y - k1 X
// are pure bending (no shear strain), with sigma x = E k1 Y and sigma y = E k2 X exactly: every
// stress point has its own pair of values, so rows written in the wrong place show.
#include "kelo/core/TextWriter.h"
#include "tests/kelo/InputReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class ShellStressRows : public kelotest::InputReadingTest {};

} // namespace

TEST_F(ShellStressRows, InPlaneBendingAtAllNinePoints)
{
    const double E = 20000.0, lx = 100.0, ly = 50.0, k1 = 1e-4, k2 = 2e-4;
    auto a = Read("[ CONTROL DATA ]\n0 0 CM TON 0\n[ END ]\n[ MATERIAL ]\n1 CONC 0.0 0.0 20000 0.0 0.0\n[ END ]\n"
                  "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n3 100 50 0 0 0 0 0\n4 0 50 0 0 0 0 0\n"
                  "[ END ]\n[ SHELL DATA ]\n1 1 2 3 4 1 10 0 0 0 0\n[ END ]\n"
                  "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n[ END ]\n");
    a->CalMemberPropMatrix();
    a->CalGlobalStiffMassMatrix();
    a->nodeDisp.Resize(4, 6);
    const double corners[4][2] = {{0, 0}, {lx, 0}, {lx, ly}, {0, ly}};
    for (int n = 0; n < 4; ++n) {
        const double X = corners[n][0] - lx / 2, Y = corners[n][1] - ly / 2;
        a->nodeDisp.At(n + 1, 1) = k1 * X * Y - k2 * Y * Y / 2;
        a->nodeDisp.At(n + 1, 2) = k2 * X * Y - k1 * X * X / 2;
        a->nodeDisp.At(n + 1, 6) = k2 * Y - k1 * X;
    }
    a->CalShellStresses();
    {
        TextWriter out(a->strFile.get());
        CAnalysis::PrintShellStressRows(out, a->CaseRows(1));
    }
    std::fflush(a->strFile.get());
    const std::vector<std::string> lines = kelotest::Lines(a->pendingResults.paths.at(2));

    // Rows in file order: N1, N2, N3, N4, then points #2, #4, #5, #6, #8 (points run row by row from
    // the N4-N3 edge: 1 = N4, 3 = N3, 7 = N1, 9 = N2).
    const struct {
        const char* label;
        double X, Y;
    } rows[9] = {{"1", -50, -25}, {"2", 50, -25}, {"3", 50, 25}, {"4", -50, 25}, {"#2", 0, 25},
                 {"#4", -50, 0},  {"#5", 0, 0},   {"#6", 50, 0}, {"#8", 0, -25}};
    ASSERT_GE(lines.size(), 9u);
    for (int r = 0; r < 9; ++r) {
        const std::vector<std::string> w = kelotest::Words(lines[static_cast<size_t>(r)]);
        ASSERT_GE(w.size(), 4u) << lines[static_cast<size_t>(r)];
        const size_t first = w.size() - 3;
        EXPECT_EQ(w[first - 1], rows[r].label) << lines[static_cast<size_t>(r)];
        EXPECT_NEAR(std::stod(w[first]), E * k1 * rows[r].Y, 1e-3) << rows[r].label << " sigma x";
        EXPECT_NEAR(std::stod(w[first + 1]), E * k2 * rows[r].X, 1e-3) << rows[r].label << " sigma y";
        EXPECT_NEAR(std::stod(w[first + 2]), 0.0, 1e-3) << rows[r].label << " tau xy";
    }
}
