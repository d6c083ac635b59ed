// Shell with rectangular openings: equality with the plain shell, openings removing in-plane stiffness,
// quadrant masses and the rejection of openings that do not fit.
#include "kelo/elements/CutOffShell.h"
#include "kelo/elements/ElementSequence.h"
#include "kelo/elements/Shell.h"
#include "platform/Error.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using shelltest::Material;

namespace {

// The 4 x 3 wall of the worked examples: N1 (0,0,0), N2 (4,0,0), N3 (4,0,3), N4 (0,0,3).
const std::vector<CNode> kWall = shelltest::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4, 3);
// With thickness 0.2 and density 2.5, the 4 x 3 wall has mass 4 * 3 * 0.2 * 2.5 = 6, so a full
// quadrant carries 1.5; the expected masses further down rest on these numbers.
const CMaterial kMat = Material(3.0e4, 0.2, 2.5);

// Offsets run from N1, x towards N2 (0 to 4) and y towards N4 (0 to 3), so {3, 1.5, 0, 1} would
// end at x = 4.5, past the edge.
struct Opening {
    double xoff, xlen, yoff, ylen;
};

// Init throws platform::FatalError for an opening it refuses, and the exception passes through
// here to the caller; the rejection test relies on that.
CCutOffShell MakeCut(const std::vector<Opening>& openings, int dynType = 1, int baseFlag = 0)
{
    // Init takes the openings as four parallel arrays, so entry i of each must describe the same
    // opening.
    std::vector<double> xo, xl, yo, yl;
    for (const Opening& o : openings) {
        xo.push_back(o.xoff);
        xl.push_back(o.xlen);
        yo.push_back(o.yoff);
        yl.push_back(o.ylen);
    }
    CCutOffShell s;
    s.Init(dynType, 3, 1, 2, 3, 4, kWall, kMat, 0.2, xo, xl, yo, yl, static_cast<int>(openings.size()), baseFlag);
    // The empty list means no constraints, as in MakePlain, so both shells are formed under the
    // same conditions and can be compared entry by entry.
    FormElement(s, {}, kWall);
    return s;
}

CShell MakePlain(int dynType, int baseFlag)
{
    CShell s;
    s.Init(dynType, 3, 1, 2, 3, 4, kWall, kMat, 0.2, baseFlag);
    FormElement(s, {}, kWall);
    return s;
}

// Maps a 1-based element DOF to its place 1..6 within the node: 7 gives 1 and 12 gives 6. Places
// 1, 2 and 6 are the two in-plane translations and the rotation about the normal.
bool InPlaneDof(int i)
{
    const int j = (i - 1) % 6 + 1;
    return j == 1 || j == 2 || j == 6;
}

// Gives the scale for relative tolerances, since stiffness entries are far larger than 1.
double MaxAbs(const CMatrix& m)
{
    double r = 0.0;
    for (int i = 1; i <= m.Rows(); ++i)
        for (int j = 1; j <= m.Cols(); ++j) r = std::max(r, std::abs(m.At(i, j)));
    return r;
}

} // namespace

TEST(CutOffShell, WithoutOpeningsItIsThePlainShell)
{
    // Must come before any shell is formed: the folder starts empty, so the matrix.txt check at
    // the end can only see a file written during this test.
    shelltest::ScopedWorkDir work;
    for (int dyn : {1, 2})
        for (int base : {0, 1}) {
            const CCutOffShell c = MakeCut({}, dyn, base);
            const CShell s = MakePlain(dyn, base);
            for (int i = 1; i <= 24; ++i)
                for (int j = 1; j <= 24; ++j) {
                    EXPECT_NEAR(c.k.At(i, j), s.k.At(i, j), 1e-9 * MaxAbs(s.k)) << i << "," << j;
                    EXPECT_NEAR(c.m.At(i, j), s.m.At(i, j), 1e-12) << dyn << " " << base << " " << i << "," << j;
                    EXPECT_NEAR(c.K.At(i, j), s.K.At(i, j), 1e-9 * MaxAbs(s.k));
                }
        }
    EXPECT_FALSE(std::filesystem::exists("matrix.txt"));
}

TEST(CutOffShell, OpeningsRemoveInPlaneStiffnessOnly)
{
    const CShell plain = MakePlain(1, 0);
    const double scale = MaxAbs(plain.k);
    struct Case {
        const char* name;
        std::vector<Opening> openings;
    };
    // Each case leaves no in-plane stiffness at all.
    const std::vector<Case> empty = {
        {"whole element", {{0, 4, 0, 3}}},
        {"two halves side by side", {{0, 1.5, 0, 3}, {1.5, 2.5, 0, 3}}},
        {"four quarters", {{0, 2, 0, 1.5}, {2, 2, 0, 1.5}, {2, 2, 1.5, 1.5}, {0, 2, 1.5, 1.5}}},
    };
    for (const Case& c : empty) {
        const CCutOffShell s = MakeCut(c.openings);
        for (int i = 1; i <= 24; ++i)
            for (int j = 1; j <= 24; ++j) {
                // One in-plane index is enough for a zero, which also covers the coupling terms
                // between in-plane and bending DOFs. The remaining bending entries must match the
                // plain shell exactly, without tolerance.
                if (InPlaneDof(i) || InPlaneDof(j))
                    EXPECT_NEAR(s.k.At(i, j), 0.0, 1e-12 * scale) << c.name << " " << i << "," << j;
                else EXPECT_EQ(s.k.At(i, j), plain.k.At(i, j)) << c.name;
            }
        for (double q : s.quadMass) EXPECT_NEAR(q, 0.0, 1e-12) << c.name;
    }
    // Two openings sharing an edge equal the one opening that covers both.
    const CCutOffShell two = MakeCut({{0.5, 1.0, 0.5, 2.0}, {1.5, 1.5, 0.5, 2.0}});
    // The pair spans x = 0.5 to 1.5 and 1.5 to 3.0, which joins to 0.5 to 3.0, a length of 2.5.
    const CCutOffShell one = MakeCut({{0.5, 2.5, 0.5, 2.0}});
    for (int i = 1; i <= 24; ++i)
        for (int j = 1; j <= 24; ++j) {
            EXPECT_NEAR(two.k.At(i, j), one.k.At(i, j), 1e-10 * scale);
            EXPECT_NEAR(two.m.At(i, j), one.m.At(i, j), 1e-12);
        }
    // A partial opening keeps a positive in-plane stiffness below the plain one.
    EXPECT_GT(one.k.At(1, 1), 0.0);
    EXPECT_LT(one.k.At(1, 1), plain.k.At(1, 1));
}

TEST(CutOffShell, QuadrantMasses)
{
    struct Case {
        const char* name;
        std::vector<Opening> openings;
        int baseFlag;
        double q[4];   // quadMass at N1..N4
        double thz[4]; // m at the z rotation of N1..N4
    };
    // An opening takes area * 0.2 * 2.5 from the quadrant it lies in. The 0.5 x 0.5 corner removes
    // 0.125 from N1, leaving 1.375; the centred 2 x 2 covers 1 x 1 of each quadrant, leaving 1.5 -
    // 0.5 = 1. The base flag halves only the z-rotation entries of N1 and N2, while quadMass stays
    // at 1.5.
    const std::vector<Case> cases = {
        {"no opening", {}, 0, {1.5, 1.5, 1.5, 1.5}, {1.5, 1.5, 1.5, 1.5}},
        {"corner opening", {{0.5, 0.5, 0.5, 0.5}}, 0, {1.375, 1.5, 1.5, 1.5}, {1.375, 1.5, 1.5, 1.5}},
        {"centred opening", {{1, 2, 0.5, 2}}, 0, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"base wall", {}, 1, {1.5, 1.5, 1.5, 1.5}, {0.75, 0.75, 1.5, 1.5}},
    };
    for (const Case& c : cases) {
        const CCutOffShell s = MakeCut(c.openings, 1, c.baseFlag);
        for (int n = 0; n < 4; ++n) {
            EXPECT_NEAR(s.quadMass[n], c.q[n], 1e-12) << c.name << " N" << n + 1;
            for (int j = 1; j <= 5; ++j) EXPECT_NEAR(s.m.At(6 * n + j, 6 * n + j), c.q[n], 1e-12) << c.name;
            EXPECT_NEAR(s.m.At(6 * n + 6, 6 * n + 6), c.thz[n], 1e-12) << c.name << " N" << n + 1;
        }
    }
    // The consistent mass does not see the openings.
    const CCutOffShell full = MakeCut({}, 2), cut = MakeCut({{1, 2, 0.5, 2}}, 2);
    for (int i = 1; i <= 24; ++i)
        for (int j = 1; j <= 24; ++j) EXPECT_EQ(full.m.At(i, j), cut.m.At(i, j));
    // Static runs form no mass.
    EXPECT_TRUE(MakeCut({{1, 2, 0.5, 2}}, 0).m.Empty());
}

TEST(CutOffShell, OpeningsThatDoNotFitAreRejected)
{
    struct Case {
        const char* name;
        std::vector<Opening> openings;
        const char* fragment; // empty: accepted
    };
    // In the overlap case opening 3 covers x 1.5 to 2.5 and y 1 to 2, so it cuts into opening 1
    // but stays clear of opening 2; the message must name the right pair, counted from 1. Touching
    // openings share only the edge x = 2 and are accepted.
    const std::vector<Case> cases = {
        {"beyond the right edge", {{3, 1.5, 0, 1}}, "opening 1 reaches outside"},
        {"negative offset", {{-0.5, 1, 0, 1}}, "opening 1 reaches outside"},
        {"above the top", {{0, 1, 2.5, 1}}, "opening 1 reaches outside"},
        {"zero width", {{1, 0, 0, 1}}, "opening 1 has a side that is not positive"},
        {"negative height", {{1, 1, 2, -1}}, "opening 1 has a side that is not positive"},
        {"overlap", {{0, 2, 0, 2}, {3, 1, 2, 1}, {1.5, 1, 1, 1}}, "opening 3 overlaps opening 1"},
        {"touching", {{0, 2, 0, 2}, {2, 1, 1, 1}}, ""},
        {"whole element", {{0, 4, 0, 3}}, ""},
    };
    for (const Case& c : cases) {
        try {
            MakeCut(c.openings);
            // Reached only when nothing was thrown, so it fails for each case that expects a
            // message.
            EXPECT_STREQ(c.fragment, "") << c.name << " accepted";
        } catch (const platform::FatalError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("shell with openings 3"), std::string::npos) << what;
            // Needed because searching for an empty fragment succeeds in any text; without it, a
            // wrongly rejected valid case would pass the next check.
            EXPECT_NE(std::string(c.fragment), "") << c.name << ": " << what;
            EXPECT_NE(what.find(c.fragment), std::string::npos) << c.name << ": " << what;
        }
    }
}
