// Member strips cut into band polygons: the worked quadrilateral and triangles, the degenerate
// inputs, and strips whose values leave the scale.
#include "tests/vint/ContourChecks.h"
#include "vint/GlPostTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace contour_checks;

namespace {

struct Output {
    std::vector<int> sizes;
    std::vector<GlVtxInfo> vertices;
};

const CHomo3DP kSquare[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Checks that hold for any strip inside its domain: each polygon lies in one band below its first
// vertex, band edges join equal values, and the polygons cover the input's area.
void ExpectBandsCover(const CGlContourEngine& e, const Output& out, double area, const std::string& what)
{
    double sum = 0;
    for (const Polygon& p : Polygons(out.sizes, out.vertices)) {
        sum += std::fabs(SignedAreaXY(p));
        double bandLow = -INFINITY;
        for (int k = 0; k < e.m_nRank; ++k)
            if (e.m_knots[k] < p[0].value) bandLow = e.m_knots[k];
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_LE(p[i].value, p[0].value) << what;
            EXPECT_GE(p[i].value, bandLow) << what;
            if (p[i].flag == 1) {
                EXPECT_EQ(p[i].value, p[(i + 1) % p.size()].value) << what;
            }
        }
    }
    EXPECT_NEAR(sum, area, 1e-12) << what;
}

} // namespace

TEST(ContourStrips, QuadrilateralStripWithSideFlags)
{
    CGlContourEngine e(0.0, 23.0);
    CHomo3DP pts[4] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3]};
    double vals[4] = {2.5, 0.5, 0.5, 2.5};
    int flags[4] = {10, 11, 12, 13};
    Output out;
    e.SfdBmdFramePoly(pts, vals, flags, 4, out.sizes, out.vertices);
    EXPECT_EQ(out.sizes, (std::vector<int>{4, 4, 4}));
    auto expected = [](int f0, int f1, int f2, int f3) {
        return std::vector<Vtx>{{0, 0, 0, f3, 2.5}, {0, 1, 0, f2, 2.5},  {0.25, 1, 0, 1, 2}, {0.25, 0, 0, f0, 2},
                                {0.25, 0, 0, 1, 2}, {0.25, 1, 0, f2, 2}, {0.75, 1, 0, 1, 1}, {0.75, 0, 0, f0, 1},
                                {0.75, 0, 0, 1, 1}, {0.75, 1, 0, f2, 1}, {1, 1, 0, f1, 0.5}, {1, 0, 0, f0, 0.5}};
    };
    ExpectVertices(out.vertices, expected(10, 11, 12, 13), "with flags");

    // Without flags, through both forms of the call; output is appended, never replaced.
    Output plain;
    e.ContourFramePoly(pts, vals, 4, plain.sizes, plain.vertices);
    ExpectVertices(plain.vertices, expected(0, 0, 0, 0), "pointer form");
    std::vector<CHomo3DP> pv(pts, pts + 4);
    std::vector<double> vv(vals, vals + 4);
    e.ContourFramePoly(pv, vv, 4, plain.sizes, plain.vertices);
    EXPECT_EQ(plain.sizes.size(), 6u);
    ExpectVertices({plain.vertices.begin() + 12, plain.vertices.end()}, expected(0, 0, 0, 0), "array form");

    // The same strip running the other way (class 2, bottom end first) covers the square in bands.
    double up[4] = {0.5, 0.5, 2.5, 2.5};
    Output rev;
    e.SfdBmdFramePoly(pts, up, flags, 4, rev.sizes, rev.vertices);
    EXPECT_EQ(rev.sizes, (std::vector<int>{4, 4, 4}));
    ASSERT_FALSE(rev.vertices.empty());
    EXPECT_EQ(rev.vertices[0].value, 2.5);
    EXPECT_EQ(rev.vertices[0].flag, 12); // the top end, side 2-3
    ExpectBandsCover(e, rev, 1.0, "class 2");
}

TEST(ContourStrips, TrianglesWithTheApexAboveOrBelow)
{
    CGlContourEngine e(0.0, 23.0);
    CHomo3DP tri[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    int flags[3] = {20, 21, 22};

    double above[3] = {2.5, 0.5, 0.5};
    Output a;
    e.SfdBmdFramePoly(tri, above, flags, 3, a.sizes, a.vertices);
    EXPECT_EQ(a.sizes, (std::vector<int>{3, 4, 4}));
    ExpectVertices({a.vertices.begin(), a.vertices.begin() + 3},
                   {{0, 0, 0, 20, 2.5}, {0.25, 0, 0, 1, 2}, {0.25, 0.25, 0, 22, 2}}, "apex above, first triangle");
    ASSERT_EQ(a.vertices.size(), 11u);
    EXPECT_EQ(a.vertices[9].flag, 21); // the base closes the last band
    ExpectBandsCover(e, a, 0.5, "apex above");

    double below[3] = {0.5, 2.5, 2.5};
    Output b;
    e.SfdBmdFramePoly(tri, below, flags, 3, b.sizes, b.vertices);
    EXPECT_EQ(b.sizes, (std::vector<int>{4, 4, 3}));
    ASSERT_FALSE(b.vertices.empty());
    EXPECT_EQ(b.vertices[0].flag, 21); // the base opens the first band
    const GlVtxInfo& last = b.vertices.back();
    EXPECT_EQ(last.point.x, 0.0);
    EXPECT_EQ(last.point.y, 0.0);
    EXPECT_EQ(last.value, 0.5);
    ExpectBandsCover(e, b, 0.5, "apex below");

    // The apex alone at corner 2 (class 2) and at corner 1 (class 3).
    for (auto v : {std::vector<double>{2.5, 2.5, 0.5}, std::vector<double>{0.5, 2.5, 0.5}}) {
        Output o;
        e.SfdBmdFramePoly(tri, v.data(), flags, 3, o.sizes, o.vertices);
        EXPECT_EQ(o.sizes.size(), 3u);
        ExpectBandsCover(e, o, 0.5, "apex at another corner");
    }
}

TEST(ContourStrips, LevelAndUnusableInputs)
{
    CGlContourEngine e(0.0, 23.0);
    CHomo3DP pts[5] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3], {0.5, 2, 0}};
    int flags[5] = {10, 11, 12, 13, 14};

    double level[4] = {1.5, 1.5, 1.5, 9.0}; // the fourth value is not looked at
    Output one;
    e.SfdBmdFramePoly(pts, level, flags, 3, one.sizes, one.vertices);
    ExpectVertices(one.vertices, {{0, 0, 0, 10, 1.5}, {1, 0, 0, 11, 1.5}, {1, 1, 0, 12, 1.5}}, "level triangle");
    e.SfdBmdFramePoly(pts, level, flags, 4, one.sizes, one.vertices);
    EXPECT_EQ(one.sizes, (std::vector<int>{3, 4}));
    EXPECT_EQ(one.vertices.back().value, 9.0);

    double vals[5] = {2.5, 0.5, 0.5, 2.5, 1.0};
    double distinct[4] = {2.5, 0.5, 1.5, 2.5};
    std::vector<CHomo3DP> three(pts, pts + 3);
    std::vector<double> fourValues(vals, vals + 4);
    struct Case {
        const char* name;
        std::function<void(Output&)> call;
    } cases[] = {
        {"five corners", [&](Output& o) { e.SfdBmdFramePoly(pts, vals, flags, 5, o.sizes, o.vertices); }},
        {"two corners", [&](Output& o) { e.ContourFramePoly(pts, vals, 2, o.sizes, o.vertices); }},
        {"quadrilateral, three different values",
         [&](Output& o) { e.SfdBmdFramePoly(pts, distinct, flags, 4, o.sizes, o.vertices); }},
        {"array with fewer corners than asked",
         [&](Output& o) { e.ContourFramePoly(three, fourValues, 4, o.sizes, o.vertices); }},
    };
    for (const Case& c : cases) {
        Output o;
        c.call(o);
        EXPECT_TRUE(o.sizes.empty() && o.vertices.empty()) << c.name;
    }
}

TEST(ContourStrips, StripsLeavingTheScale)
{
    CGlContourEngine e(0.0, 23.0);
    CHomo3DP pts[4] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3]};
    int flags[4] = {10, 11, 12, 13};
    struct Case {
        double v0, v1; // values of the end 3-0 and of the end 1-2
        std::size_t polygons;
    } cases[] = {
        {-1, -5, 1},  // wholly below: one quadrilateral, no crossing outside the strip
        {30, 25, 1},  // wholly above
        {30, -5, 25}, // across the whole scale: every knot
        {0, -5, 1},   // top end on k[0]
        {2.5, -1, 4}, // knots 2, 1, 0
    };
    for (const Case& c : cases) {
        double vals[4] = {c.v0, c.v1, c.v1, c.v0};
        Output o;
        e.SfdBmdFramePoly(pts, vals, flags, 4, o.sizes, o.vertices);
        const std::string what = std::to_string(c.v0) + " to " + std::to_string(c.v1);
        EXPECT_EQ(o.sizes.size(), c.polygons) << what;
        for (const GlVtxInfo& v : o.vertices) {
            EXPECT_TRUE(v.point.x >= 0 && v.point.x <= 1) << what << ": a vertex outside the strip";
            // Values fall linearly along x.
            EXPECT_NEAR(v.value, c.v0 + (c.v1 - c.v0) * v.point.x, 1e-12) << what;
        }
        ExpectBandsCover(e, o, 1.0, what);
    }

    // Outside the domain the two chains differ in length: the shorter one bounds the walk.
    CHomo3DP tri[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (auto v :
         {std::vector<double>{9.5, 0.5, 4.5}, std::vector<double>{30, -5, 12}, std::vector<double>{-3, 40, 7}}) {
        Output o;
        e.SfdBmdFramePoly(tri, v.data(), flags, 3, o.sizes, o.vertices);
        double quad[4] = {v[0], v[1], v[2], v[0] + 1};
        e.SfdBmdFramePoly(pts, quad, flags, 4, o.sizes, o.vertices);
        for (int n : o.sizes) EXPECT_TRUE(n == 3 || n == 4);
        Polygons(o.sizes, o.vertices);
    }
}
