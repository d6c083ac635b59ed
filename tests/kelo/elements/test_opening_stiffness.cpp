// Closed-form in-plane stiffness of a rectangular region of the 16-term field, and its scratch dump.
#include "kelo/elements/CutOffShell.h"
#include "platform/Messages.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the closed-form integration on construction and keeps the result. The array is 17 by 17 so
// that the terms can be addressed by their numbers 1 to 16; it is not initialised here, so the
// zeros expected in row 0, column 0 and the lower triangle must come from CalOpeningStiff itself.
struct Region {
    double out[17 * 17];
    Region(double nu, double xi1, double xi2, double eta1, double eta2, double a, double b)
    {
        CCutOffShell::CalOpeningStiff(out, nu, xi1, xi2, eta1, eta2, a, b);
    }
    double operator()(int j, int l) const { return out[17 * j + l]; }
};

} // namespace

TEST(OpeningStiffness, WorkedValues)
{
    struct Case {
        double nu, xi1, xi2, eta1, eta2, a, b;
        int j, l;
        double expected;
    };
    // The expected values are exact fractions, so the tolerance has to cover rounding alone.
    // Limits -1 to 1 span the whole element and -1 to 0 one quarter of it. In the quarter cases nu
    // is 0 and a equals b, so exchanging the two directions changes nothing: terms 9 and 10 agree,
    // as do 11 and 12.
    const std::vector<Case> cases = {
        {0.2, -1, 1, -1, 1, 2, 1.5, 1, 1, 1033.0 / 2100},  {0.2, -1, 1, -1, 1, 2, 1.5, 1, 2, -3.0 / 20},
        {0.2, -1, 1, -1, 1, 2, 1.5, 2, 2, 323.0 / 525},    {0.2, -1, 1, -1, 1, 2, 1.5, 3, 3, 656.0 / 1575},
        {0.2, -1, 1, -1, 1, 2, 1.5, 4, 4, 583.0 / 2100},   {0.2, -1, 1, -1, 1, 2, 1.5, 1, 4, 719.0 / 4200},
        {0.2, -1, 1, -1, 1, 2, 1.5, 3, 4, -1.0 / 20},      {0.2, -1, 1, -1, 1, 2, 1.5, 1, 9, -491.0 / 4200},
        {0.2, -1, 1, -1, 1, 2, 1.5, 2, 10, -457.0 / 1050}, {0.0, -1, 0, -1, 0, 1, 1, 9, 9, 579.0 / 2240},
        {0.0, -1, 0, -1, 0, 1, 1, 10, 10, 579.0 / 2240},   {0.0, -1, 0, -1, 0, 1, 1, 11, 11, 2897.0 / 40320},
        {0.0, -1, 0, -1, 0, 1, 1, 12, 12, 2897.0 / 40320}, {0.0, -1, 0, -1, 0, 1, 1, 9, 10, 121.0 / 2048},
    };
    for (const Case& c : cases) {
        const Region r(c.nu, c.xi1, c.xi2, c.eta1, c.eta2, c.a, c.b);
        EXPECT_NEAR(r(c.j, c.l), c.expected, 1e-13) << c.j << "," << c.l;
    }
}

TEST(OpeningStiffness, RegionsAddUpNegateAndVanish)
{
    // Unequal sides and off-centre limits keep odd terms from cancelling by symmetry.
    const double nu = 0.3, a = 1.7, b = 0.9;
    const Region whole(nu, -0.8, 0.6, -0.5, 0.9, a, b);
    // An integral is additive over its range, so cutting at xi = 0.1 must give two parts that sum
    // to the whole.
    const Region left(nu, -0.8, 0.1, -0.5, 0.9, a, b), right(nu, 0.1, 0.6, -0.5, 0.9, a, b);
    const Region low(nu, -0.8, 0.6, -0.5, -0.2, a, b), high(nu, -0.8, 0.6, -0.2, 0.9, a, b);
    // Exchanging the two limits in one direction reverses the sign of the integral.
    const Region swapped(nu, 0.6, -0.8, -0.5, 0.9, a, b), swappedEta(nu, -0.8, 0.6, 0.9, -0.5, a, b);
    // Regions of zero width; their entries are compared with 0 exactly, without a tolerance.
    const Region flat(nu, 0.3, 0.3, -1, 1, a, b), thin(nu, -1, 1, 0.2, 0.2, a, b);
    for (int j = 0; j <= 16; ++j)
        for (int l = 0; l <= 16; ++l) {
            const double w = whole(j, l);
            EXPECT_NEAR(left(j, l) + right(j, l), w, 1e-12) << j << "," << l;
            EXPECT_NEAR(low(j, l) + high(j, l), w, 1e-12) << j << "," << l;
            EXPECT_NEAR(swapped(j, l), -w, 1e-12);
            EXPECT_NEAR(swappedEta(j, l), -w, 1e-12);
            EXPECT_EQ(flat(j, l), 0.0);
            EXPECT_EQ(thin(j, l), 0.0);
            // Just the upper triangle is filled, so a caller needing the full symmetric matrix has
            // to read (l, j) for entries with l < j.
            if (j == 0 || l == 0 || l < j) {
                EXPECT_EQ(w, 0.0) << j << "," << l;
            }
        }
    // The whole element's region is positive semi-definite on the diagonal.
    const Region full(nu, -1, 1, -1, 1, a, b);
    for (int j = 1; j <= 16; ++j) EXPECT_GT(full(j, j), 0.0);
}

TEST(OpeningStiffness, DumpHoldsTheUnscaledUpperTriangle)
{
    // The dump goes to the current directory while Region is constructed, so the scratch directory
    // must be in place first.
    shelltest::ScopedWorkDir work;
    const Region r(0.2, -1, 1, -1, 1, 2, 1.5);
    std::ifstream in("matrix.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        ++rows;
        // The line must divide into 16 equal fields, which holds as long as no value outgrows its
        // 15 characters.
        ASSERT_EQ(line.size() % 16, 0u);
        ASSERT_GE(line.size(), 16u * 16u);
        const size_t width = line.size() / 16;
        for (int l = 1; l <= 16; ++l) {
            const std::string field = line.substr((l - 1) * width, width);
            EXPECT_EQ(field[0], ' ');
            char expected[64];
            // The counter rows doubles as the 1-based row index. Entry (1, 1) is 1033/2100 and
            // prints as 0.49190, padded to 15 characters behind one separating space; entries
            // below the diagonal print as zero.
            std::snprintf(expected, sizeof expected, " %15.5f", r(rows, l));
            EXPECT_EQ(field, std::string(expected));
        }
    }
    EXPECT_EQ(rows, 16);
}

TEST(OpeningStiffness, UnwritableDumpIsAWarningOnly)
{
    shelltest::ScopedWorkDir work;
    std::filesystem::create_directories("matrix.txt"); // a directory where the file should go
    platform::ScriptedMessages messages;
    // The warning is raised inside the Region constructor, so the recorder has to be attached
    // before it. It is detached straight afterwards because it is a local object.
    platform::SetMessages(&messages);
    const Region r(0.2, -1, 1, -1, 1, 2, 1.5);
    platform::SetMessages(nullptr);
    EXPECT_NEAR(r(1, 1), 1033.0 / 2100, 1e-13);
    EXPECT_TRUE(messages.Contains("matrix.txt")) << (messages.All().empty() ? "" : messages.All()[0].text);
}
