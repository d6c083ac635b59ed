// The contour engine's colour scale: knots, rank searches, custom knots, palettes and value colours.
#include "vint/GlPostTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void ExpectColour(const CGlRGB& c, double r, double g, double b, const char* what)
{
    EXPECT_NEAR(c.r, r / 255.0, 1e-6) << what;
    EXPECT_NEAR(c.g, g / 255.0, 1e-6) << what;
    EXPECT_NEAR(c.b, b / 255.0, 1e-6) << what;
}

bool SameColour(const CGlRGB& a, const CGlRGB& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

} // namespace

TEST(ContourScale, ConstructorsSpreadEvenKnotsAndSetTheReversedFlag)
{
    const CGlContourEngine def;
    ASSERT_EQ(def.m_nRank, 12);
    EXPECT_EQ(def.m_nPalette, 1);
    EXPECT_EQ(def.m_bReverse, 0);
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(def.m_knots[i], -1.0 + 2.0 * i / 11.0, 1e-15) << i;
    EXPECT_EQ(def.m_knots[11], 1.0);

    CGlContourEngine e(-10.0, 5.0);
    ASSERT_EQ(e.m_nRank, 24);
    EXPECT_EQ(e.m_nPalette, 0);
    for (int i = 0; i <= 22; ++i) EXPECT_NEAR(e.m_knots[i], -10.0 + 15.0 * i / 23.0, 1e-14) << i;
    EXPECT_EQ(e.m_knots[23], 5.0);
    EXPECT_EQ(e.m_bReverse, 1); // |-10| > |5|
    // The table was built before the flag was known: normal order until the colours are reset.
    ExpectColour(e.GetSerialColor(0), 0, 0, 255, "entry 0 before reset");
    e.ResetColors();
    ExpectColour(e.GetSerialColor(0), 170, 0, 170, "entry 0 reversed");
    ExpectColour(e.GetSerialColor(1), 255, 0, 255, "entry 1 reversed");
    ExpectColour(e.GetSerialColor(24), 0, 0, 255, "entry 24 reversed");

    EXPECT_EQ(CGlContourEngine(-5.0, 5.0).m_bReverse, 0); // equal magnitudes are not reversed
}

TEST(ContourScale, PaletteEntriesAreQuarterStepsBetweenKeys)
{
    CGlContourEngine e; // palette 1
    // Entry 6j + k lies j quarters of the way from key k to key k + 1.
    ExpectColour(e.GetSerialColor(13), 0, 255, 127.5, "cyan to green, half way");
    ExpectColour(e.GetSerialColor(6), 0, 63.75, 255, "blue to cyan, a quarter");
    ExpectColour(e.GetSerialColor(23), 255, 31.75, 0, "orange to red, three quarters");
    // Keys changed by the client are honoured by MakeColorTable.
    e.SetSerialColor(1, CGlRGB(1.0f, 1.0f, 1.0f));
    e.MakeColorTable();
    ExpectColour(e.GetSerialColor(6), 63.75, 63.75, 255, "blue to white, a quarter");
    // Entries outside the table: reads clamp, writes are ignored.
    e.SetSerialColor(25, CGlRGB(0.5f, 0.5f, 0.5f));
    e.SetSerialColor(-1, CGlRGB(0.5f, 0.5f, 0.5f));
    ExpectColour(e.GetSerialColor(99), 255, 0, 0, "entry 99 reads entry 24");
    ExpectColour(e.GetSerialColor(-4), 0, 0, 255, "entry -4 reads entry 0");
}

TEST(ContourScale, RanksWalkThePaletteInScaleOrder)
{
    // Along the scale the 25 entries run 0, 6, 12, 18, 1, 7, ... 5, 11, 17, 23, 24.
    std::vector<int> scaleOrder;
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 4; ++j) scaleOrder.push_back(6 * j + k);
    scaleOrder.push_back(24);

    struct Case {
        int rankCount;
        std::vector<int> entries; // entry of each rank 0 .. n-1
    };
    std::vector<Case> cases;
    {
        Case c{24, {}};
        for (int a = 0; a < 23; ++a) c.entries.push_back(scaleOrder[a]); // every quarter step up to K5 + 2/4
        c.entries.push_back(24);
        cases.push_back(c);
        Case h{12, {}};
        for (int a = 0; a < 11; ++a) h.entries.push_back(a % 2 ? 12 + a / 2 : a / 2); // keys and half steps
        h.entries.push_back(24);
        cases.push_back(h);
        Case q{18, {}};
        for (int seg = 0; seg < 6; ++seg)
            for (int j = 1; j <= 3; ++j)
                if (q.entries.size() < 17) q.entries.push_back(6 * j + seg); // quarter steps only
        q.entries.push_back(24);
        cases.push_back(q);
        cases.push_back(Case{6, {0, 1, 2, 3, 4, 24}});
        cases.push_back(Case{10, std::vector<int>(10, 24)});
    }
    for (const Case& c : cases) {
        CGlContourEngine e;
        e.m_nRank = c.rankCount;
        for (int a = 0; a < c.rankCount; ++a)
            EXPECT_TRUE(SameColour(e.GetRankColor(a), e.GetSerialColor(c.entries[a])))
                << "rank count " << c.rankCount << " rank " << a << " entry " << c.entries[a];
        // Ranks outside 0..n-1 clamp.
        EXPECT_TRUE(SameColour(e.GetRankColor(-3), e.GetRankColor(0))) << c.rankCount;
        EXPECT_TRUE(SameColour(e.GetRankColor(c.rankCount + 5), e.GetRankColor(c.rankCount - 1))) << c.rankCount;
    }
}

TEST(ContourScale, PackedColoursHoldRedInTheLowByte)
{
    const CGlContourEngine def;
    EXPECT_EQ(def.GetRankColorCR(10), 0x00007FFFu); // K5 of palette 1, (255, 127, 0)
    EXPECT_EQ(def.GetRankColorCR(11), 0x000000FFu); // K6, red
    EXPECT_EQ(def.GetRankColorCR(0), 0x00FF0000u);  // K0, blue
    EXPECT_EQ(def.GetValueColorCR(1.0), 0x000000FFu);
}

TEST(ContourScale, RankSearchTieRules)
{
    const CGlContourEngine e(0.0, 23.0); // knots 0, 1, ..., 23
    struct Case {
        double v;
        int upper, lower;
    } cases[] = {
        {-0.5, 0, 0},     {0.0, 1, 0},    {0.5, 1, 0},     {5.0, -5, -5},  {5.5, 6, 5},
        {22.0, -22, -22}, {22.5, 23, 22}, {23.0, -23, 22}, {30.0, 23, 23},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e.GetUpperRank(c.v), c.upper) << c.v;
        EXPECT_EQ(e.GetLowerRank(c.v), c.lower) << c.v;
    }
}

TEST(ContourScale, ValueColoursTakeTheBandBelowAKnot)
{
    const CGlContourEngine e(0.0, 23.0);
    ExpectColour(e.GetValueColor(0.0), 0, 63.75, 255, "min: entry 6");
    ExpectColour(e.GetValueColor(-3.0), 0, 0, 255, "below min: entry 0");
    ExpectColour(e.GetValueColor(23.0), 170, 0, 170, "max: entry 24");
    ExpectColour(e.GetValueColor(1e9), 170, 0, 170, "above max: entry 24");
    EXPECT_TRUE(SameColour(e.GetValueColor(5.0), e.GetValueColor(4.999)));
    EXPECT_FALSE(SameColour(e.GetValueColor(5.0), e.GetValueColor(5.001)));
    EXPECT_EQ(e.GetValueColorCR(5.0), e.GetRankColorCR(5));
    EXPECT_DOUBLE_EQ(e.GetSubFrameValue(10.0, 0.25), 2.5);
}

TEST(ContourScale, BlendedColoursRunBetweenNeighbouringRanks)
{
    const CGlContourEngine e(0.0, 23.0);
    const CGlRGB c2 = e.GetRankColor(2), c3 = e.GetRankColor(3);
    const CGlRGB mid = e.GetValueColorGrad(2.5);
    EXPECT_NEAR(mid.r, (c2.r + c3.r) / 2, 1e-6);
    EXPECT_NEAR(mid.g, (c2.g + c3.g) / 2, 1e-6);
    EXPECT_NEAR(mid.b, (c2.b + c3.b) / 2, 1e-6);
    EXPECT_TRUE(SameColour(e.GetValueColorGrad(3.0), c3)); // a knot hit is its rank's colour
    EXPECT_EQ(e.GetValueColorGradCR(3.0), e.GetRankColorCR(3));
    // Below the first knot there is nothing to blend with: rank 0's colour, no read before the table.
    EXPECT_TRUE(SameColour(e.GetValueColorGrad(-4.0), e.GetRankColor(0)));
    EXPECT_EQ(e.GetValueColorGradCR(-4.0), e.GetRankColorCR(0));
    // Above max the blend runs on past the top colour (no clamping) ...
    const CGlRGB c22 = e.GetRankColor(22), c23 = e.GetRankColor(23);
    const CGlRGB past = e.GetValueColorGrad(24.0);
    EXPECT_NEAR(past.r, c22.r + (c23.r - c22.r) * 2.0f, 1e-6);
    EXPECT_NEAR(past.g, c22.g + (c23.g - c22.g) * 2.0f, 1e-6);
    // ... and a value far out still packs to something without overflowing.
    (void)e.GetValueColorGradCR(1e300);
    (void)e.GetValueColorGradCR(-1e300);
}

TEST(ContourScale, CustomKnotsStayOrderedOnePerRankWithinTheInnerRanks)
{
    CGlContourEngine e(0.0, 23.0);
    e.InsertKnot(5, 4.0);
    e.InsertKnot(5, 4.5);
    e.InsertKnot(3, 2.0);
    e.InsertKnot(9, 10.0);
    ASSERT_EQ(e.m_customKnots.size(), 3u);
    EXPECT_EQ(e.m_customKnots[0].rank, 3);
    EXPECT_EQ(e.m_customKnots[1].rank, 5);
    EXPECT_EQ(e.m_customKnots[1].value, 4.5);
    EXPECT_EQ(e.m_customKnots[2].rank, 9);
    EXPECT_EQ(e.IsCustomRank(5), 1);
    EXPECT_EQ(e.IsCustomRank(4), 0);

    // Ranks 0, n-1 and anything outside are refused: they would move min or max or leave the table.
    for (int bad : {0, 23, -1, 24, 100}) e.InsertKnot(bad, 1.0);
    EXPECT_EQ(e.m_customKnots.size(), 3u);

    e.DeleteKnot(5);
    e.DeleteKnot(7); // none there
    ASSERT_EQ(e.m_customKnots.size(), 2u);
    EXPECT_EQ(e.IsCustomRank(5), 0);

    // Valid values lie strictly between the neighbouring custom knots (or min and max); the knot of
    // the same rank is the one being replaced.
    struct Case {
        int rank;
        double value;
        int valid;
    } cases[] = {{0, 5.0, 0},  {23, 5.0, 0}, {-2, 5.0, 0}, {30, 5.0, 0}, {1, 0.0, 0},  {1, 1.0, 1},   {2, 2.0, 0},
                 {2, 1.99, 1}, {5, 2.0, 0},  {5, 9.9, 1},  {9, 2.5, 1},  {9, 23.0, 0}, {12, 10.0, 0}, {12, 22.9, 1}};
    for (const Case& c : cases) EXPECT_EQ(e.IsValidKnot(c.rank, c.value), c.valid) << c.rank << " " << c.value;
}

TEST(ContourScale, CustomKnotsBendTheRankMap)
{
    CGlContourEngine e(0.0, 23.0);
    e.InsertKnot(6, 0.0);
    EXPECT_EQ(e.m_knots[6], 6.0); // the list changes nothing until the map is rebuilt
    e.MakeRankMap(-1.0, 5.0);
    for (int i = 0; i <= 6; ++i) EXPECT_NEAR(e.m_knots[i], -1.0 + i / 6.0, 1e-15) << i;
    for (int i = 6; i <= 23; ++i) EXPECT_NEAR(e.m_knots[i], 5.0 * (i - 6) / 17.0, 1e-14) << i;
    EXPECT_EQ(e.m_knots[23], 5.0);
    EXPECT_EQ(e.m_bReverse, 0);

    // A list edited by hand out of order or out of range is passed over, never written past the table.
    e.m_customKnots = {GlRankMapKnot{40, 1.0}, GlRankMapKnot{10, 2.0}, GlRankMapKnot{4, 3.0}};
    e.MakeRankMap();
    EXPECT_EQ(e.m_knots[10], 2.0);
    EXPECT_EQ(e.m_knots[23], 5.0);
    for (int i = 1; i < 23; ++i) EXPECT_LT(e.m_knots[i - 1], e.m_knots[i]) << i;
}
