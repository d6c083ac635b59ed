// End to end: the solver program on a two-shell strip under uniform tension writes ".str" and the shell
// rows of ".frc" in their exact layout, with the stresses of the closed form (sigma x = P / (t H)).
#include "../engine/result_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using results::Lines;

std::string Format(const char* fmt, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Checks that `line` is `prefix` followed by n values, each printed with `fmt`, and returns the values.
std::vector<double> Values(const std::string& line, const std::string& prefix, int n, const char* fmt)
{
    std::vector<double> v;
    EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
    std::string rest = line.substr(std::min(prefix.size(), line.size()));
    const size_t width = n > 0 ? rest.size() / static_cast<size_t>(n) : 0;
    std::string rebuilt;
    for (int i = 0; i < n; ++i) {
        const double x = std::strtod(rest.substr(static_cast<size_t>(i) * width, width).c_str(), nullptr);
        v.push_back(x);
        rebuilt += Format(fmt, x);
    }
    EXPECT_EQ(rest, rebuilt) << line;
    return v;
}

std::string Row(const char* fmt, int a, int b = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// Strip of two 100 x 50 shells in the X-Y plane (t = 10), held at x = 0 against X (and node 1 against Y),
// pulled along X at x = 200 with P = 100 (case 1) and 200 (case 2). All other DOFs are restrained.
const char* const kInput = "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END OF CONTROL DATA ]\n"
                           "[ MATERIAL ]\n1 CONC 0.0 0.0 20000 0.2 0.0\n[ END OF MATERIAL ]\n"
                           "[ NODE COORDINATES ]\n"
                           "1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n3 200 0 0 0 0 0 0\n"
                           "4 0 50 0 0 0 0 0\n5 100 50 0 0 0 0 0\n6 200 50 0 0 0 0 0\n"
                           "[ END OF NODE DATA ]\n"
                           "[ SHELL DATA ]\n//ID  N1  N2  N3  N4  MAT  THK  NCOPY   DX   DY   DZ\n"
                           "1  1  2  5  4  1  10  1   100   0   0\n"
                           "[ END OF SHELL DATA ]\n"
                           "[ RESTRAINT DATA ]\n"
                           "1 1 1 1 1 1 1\n2 -1 -1 1 1 1 1\n3 -1 -1 1 1 1 1\n"
                           "4 1 -1 1 1 1 1\n5 -1 -1 1 1 1 1\n6 -1 -1 1 1 1 1\n"
                           "[ END OF RESTRAINT DATA ]\n"
                           "[ NODE LOAD ]\n"
                           "3 1 50 0 0 0 0 0\n6 1 50 0 0 0 0 0\n3 2 100 0 0 0 0 0\n6 2 100 0 0 0 0 0\n"
                           "[ END OF NODE LOAD ]\n";

} // namespace

TEST(ShellResultsEndToEnd, StressAndForceRowsOfTwoLoadCases)
{
    const results::Run run(kInput);
    ASSERT_EQ(run.status, 0) << run.dir;
    const auto& dir = run.dir;

    const int shellNodes[2][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}};
    const char* const inner[5] = {"           #2 ", "           #4 ", "           #5 ", "           #6 ",
                                  "           #8 "};

    const auto str = Lines(dir / "Kelo_Input.str");
    ASSERT_EQ(str.size(), 2u * (4 + 2 * 10)) << "two cases, four header lines and 2 x (9 rows + empty line)";
    size_t i = 0;
    for (int c = 1; c <= 2; ++c) {
        const double sigma = 100.0 * c / (10 * 50);
        EXPECT_EQ(str[i++], "  하중조건 : " + std::to_string(c) + std::string(30, ' ') + "단위 : CM,TON");
        EXPECT_EQ(str[i++], "");
        EXPECT_EQ(str[i++], "  요소번호  절점   X-STRESS     Y-STRESS    XY-STRESS ");
        EXPECT_EQ(str[i++], "  " + std::string(56, '-'));
        for (int s = 0; s < 2; ++s) {
            for (int r = 0; r < 9; ++r) {
                const std::string prefix = r == 0  ? Row("   %3d     %3d", s + 1, shellNodes[s][0])
                                           : r < 4 ? Row("           %3d", shellNodes[s][r])
                                                   : inner[r - 4];
                const auto v = Values(str[i++], prefix, 3, " %12.4e");
                ASSERT_EQ(v.size(), 3u);
                EXPECT_NEAR(v[0], sigma, 1e-4 * sigma) << "case " << c << " shell " << s + 1 << " row " << r;
                EXPECT_NEAR(v[1], 0.0, 1e-9) << "case " << c << " shell " << s + 1 << " row " << r;
                EXPECT_NEAR(v[2], 0.0, 1e-9) << "case " << c << " shell " << s + 1 << " row " << r;
            }
            EXPECT_EQ(str[i++], "");
        }
    }

    // ".frc": the shell block of each case follows its own header; each edge node of a shell carries
    // half the edge force along local x (N1, N4 pulled back, N2, N3 forward), none along local y.
    const auto frc = Lines(dir / "Kelo_Input.frc");
    int blocks = 0;
    for (size_t j = 0; j < frc.size(); ++j) {
        if (frc[j].rfind("  요소번호  절점   X-이동", 0) != 0) continue;
        ++blocks;
        EXPECT_EQ(frc[j + 1], "  " + std::string(90, '-'));
        size_t k = j + 2;
        for (int s = 0; s < 2; ++s) {
            for (int r = 0; r < 4; ++r) {
                const std::string prefix =
                    r == 0 ? Row("   %3d     %3d", s + 1, shellNodes[s][0]) : Row("           %3d", shellNodes[s][r]);
                const auto v = Values(frc[k++], prefix, 6, " %12.4f");
                ASSERT_EQ(v.size(), 6u);
                const double half = 50.0 * blocks * ((r == 0 || r == 3) ? -1 : 1);
                EXPECT_NEAR(v[0], half, 2e-4) << "case " << blocks << " shell " << s + 1 << " row " << r;
                EXPECT_NEAR(v[1], 0.0, 2e-4);
                EXPECT_NEAR(v[2], 0.0, 2e-4);
            }
            EXPECT_EQ(frc[k++], "");
        }
    }
    EXPECT_EQ(blocks, 2);
}
