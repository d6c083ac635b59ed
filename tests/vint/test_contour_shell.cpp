// Shell faces cut into band polygons: worked triangles, an exact linear field on a quadrilateral, and
// properties over random quadrilaterals (values on knots and outside the scale included).
#include "tests/vint/ContourChecks.h"
#include "vint/GlPostTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace contour_checks;

namespace {

// Reaches the engine's protected triangle step.
class Engine : public CGlContourEngine {
public:
    using CGlContourEngine::CGlContourEngine;
    using CGlContourEngine::DoTriangleContour;
};

struct Output {
    std::vector<int> sizes;
    std::vector<GlVtxInfo> vertices;
};

Output Triangle(CGlContourEngine& e, double s0, double s1, double s2, CHomo3DP p0, CHomo3DP p1, CHomo3DP p2, int f0 = 0,
                int f1 = 0, int f2 = 0)
{
    Output out;
    e.ContourTriangle(s0, s1, s2, p0, p1, p2, f0, f1, f2, out.sizes, out.vertices);
    return out;
}

const CHomo3DP kO(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0);

} // namespace

TEST(ContourShell, WorkedTriangleWithSideFlags)
{
    // Values 2.5, 0.5, 1.5 at (0,0,0), (1,0,0), (0,1,0) on knots 0..23: H is corner 0, M corner 2, L
    // corner 1. Sides H-M, M-L and L-H are the input sides 2-0, 1-2 and 0-1.
    struct Case {
        int f0, f1, f2;
    } cases[] = {{0, 0, 0}, {7, 8, 9}};
    for (const Case& c : cases) {
        const int hm = c.f2, ml = c.f1, lh = c.f0;
        CGlContourEngine e(0.0, 23.0);
        const Output out = Triangle(e, 2.5, 0.5, 1.5, kO, kX, kY, c.f0, c.f1, c.f2);
        const std::string what =
            "flags " + std::to_string(c.f0) + "," + std::to_string(c.f1) + "," + std::to_string(c.f2);
        EXPECT_EQ(out.sizes, (std::vector<int>{3, 5, 3})) << what;
        ExpectVertices(out.vertices,
                       {{0, 0, 0, hm, 2.5},
                        {0, 0.5, 0, 1, 2},
                        {0.25, 0, 0, lh, 2},
                        {0.25, 0, 0, 1, 2},
                        {0, 0.5, 0, hm, 2},
                        {0, 1, 0, ml, 1.5},
                        {0.5, 0.5, 0, 1, 1},
                        {0.75, 0, 0, lh, 1},
                        {0.75, 0, 0, 1, 1},
                        {0.5, 0.5, 0, ml, 1},
                        {1, 0, 0, lh, 0.5}},
                       what);
        // Each polygon's first value picks its band: ranks 3, 2 and 1.
        const std::vector<Polygon> polys = Polygons(out.sizes, out.vertices);
        ASSERT_EQ(polys.size(), 3u);
        for (int p = 0; p < 3; ++p) EXPECT_EQ(std::abs(e.GetUpperRank(polys[p][0].value)), 3 - p) << what;
    }
}

TEST(ContourShell, TrianglesOnKnotsAndInsideOneBand)
{
    CGlContourEngine e(0.0, 23.0);
    const CHomo3DP a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case {
        const char* name;
        double s0, s1, s2;
        std::vector<int> sizes;
        double firstValue; // of the first polygon
    } cases[] = {
        {"one band: a single triangle", 2.2, 2.7, 2.5, {3}, 2.7},
        {"middle on a knot", 2.5, 0.5, 1.0, {3, 4, 3}, 2.5},
        {"two upper corners level: no top triangle", 2.5, 0.5, 2.5, {4, 4, 3}, 2.5},
        {"lowest corner on a knot is no crossing", 2.5, 1.0, 1.5, {3, 4}, 2.5},
        {"highest corner on a knot", 3.0, 1.5, 2.5, {4, 3}, 3.0},
    };
    for (const Case& k : cases) {
        const Output out = Triangle(e, k.s0, k.s1, k.s2, a, b, c);
        EXPECT_EQ(out.sizes, k.sizes) << k.name;
        ASSERT_FALSE(out.vertices.empty()) << k.name;
        EXPECT_EQ(out.vertices[0].value, k.firstValue) << k.name;
    }
    // One band: corners in descending value order, the input sides' flags 0.
    ExpectVertices(Triangle(e, 2.2, 2.7, 2.5, a, b, c).vertices,
                   {{4, 0, 0, 0, 2.7}, {0, 4, 0, 0, 2.5}, {0, 0, 0, 0, 2.2}}, "one band");
    // Middle on knot 1: the middle polygon closes along the iso-line through M ([M, 1]) and the last
    // polygon starts at knot 1's crossing of the long side.
    const Output mid = Triangle(e, 2.5, 0.5, 1.0, a, b, c);
    const std::vector<Polygon> polys = Polygons(mid.sizes, mid.vertices);
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_EQ(polys[1][2].point.y, 4.0);
    EXPECT_EQ(polys[1][2].flag, 1);
    EXPECT_EQ(polys[2][0].value, 1.0);
    EXPECT_NEAR(polys[2][0].point.x, 3.0, 1e-12); // 1.0 lies 3/4 of the way from 2.5 to 0.5
    // A highest corner on knot 3 takes the colour of the band below it.
    EXPECT_EQ(e.GetUpperRank(Triangle(e, 3.0, 1.5, 2.5, a, b, c).vertices[0].value), -3);
}

TEST(ContourShell, FindMinMaxOrdersTiesByDescendingIndex)
{
    const CGlContourEngine e(0.0, 23.0);
    struct Case {
        double v[3];
        int order[3];
    } cases[] = {{{1, 1, 0}, {1, 0, 2}},       {{0, 1, 1}, {2, 1, 0}}, {{5, 5, 5}, {2, 1, 0}},
                 {{2.5, 0.5, 1.5}, {0, 2, 1}}, {{0, 0, 1}, {2, 1, 0}}, {{3, 1, 2}, {0, 2, 1}}};
    for (Case& c : cases) {
        int order[3];
        int flags[3] = {10, 11, 12}; // sides 0-1, 1-2, 2-0
        e.FindMinMax(c.v, order, flags);
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(order[m], c.order[m]) << c.v[0] << "," << c.v[1] << "," << c.v[2] << " position " << m;
            // flags[m] now belongs to the side between order[m] and order[m+1].
            const int x = order[m], y = order[(m + 1) % 3];
            const int side = (x + 1) % 3 == y ? x : y;
            EXPECT_EQ(flags[m], 10 + side) << c.v[0] << "," << c.v[1] << "," << c.v[2] << " position " << m;
        }
    }
}

TEST(ContourShell, FourEqualValuesGiveFourTrianglesAroundTheCentre)
{
    CGlContourEngine e(0.0, 23.0);
    Output out;
    const CHomo3DP p[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const double v = 0.1 + 0.2; // not exactly representable: the centre must still equal it
    e.ContourRectangle(v, v, v, v, p[0], p[1], p[2], p[3], 11, 12, 13, 14, out.sizes, out.vertices);
    EXPECT_EQ(out.sizes, (std::vector<int>{3, 3, 3, 3}));
    ASSERT_EQ(out.vertices.size(), 12u);
    for (int t = 0; t < 4; ++t) {
        // Equal values sort by descending index: (centre, second corner, first corner); the outer
        // side runs from the second corner back to the first.
        ExpectVertices({out.vertices.begin() + 3 * t, out.vertices.begin() + 3 * t + 3},
                       {{1, 1, 0, 0, v}, {p[(t + 1) % 4].x, p[(t + 1) % 4].y, 0, 11 + t, v}, {p[t].x, p[t].y, 0, 0, v}},
                       "triangle " + std::to_string(t));
    }
}

TEST(ContourShell, LinearFieldOnASquareCutsExactBands)
{
    // Values 0, 4, 8, 4 at the corners of the square [0,4]^2: the field is exactly x + y.
    CGlContourEngine e(0.0, 23.0);
    Output out;
    e.ContourRectangle(0, 4, 8, 4, CHomo3DP(0, 0, 0), CHomo3DP(4, 0, 0), CHomo3DP(4, 4, 0), CHomo3DP(0, 4, 0), 0, 0, 0,
                       0, out.sizes, out.vertices);
    EXPECT_EQ(out.sizes, (std::vector<int>{4, 4, 4, 3, 3, 4, 4, 4, 3, 4, 4, 4, 4, 4, 4, 3}));
    std::map<int, double> areaByRank;
    for (const Polygon& p : Polygons(out.sizes, out.vertices))
        areaByRank[std::abs(e.GetUpperRank(p[0].value))] += std::fabs(SignedAreaXY(p));
    // The strip k-1 < x + y <= k of the square, by hand.
    const double expected[] = {0.5, 1.5, 2.5, 3.5, 3.5, 2.5, 1.5, 0.5};
    ASSERT_EQ(areaByRank.size(), 8u);
    for (int r = 1; r <= 8; ++r) EXPECT_NEAR(areaByRank[r], expected[r - 1], 1e-12) << "rank " << r;
    for (const GlVtxInfo& v : out.vertices) EXPECT_NEAR(v.point.x + v.point.y, v.value, 1e-12);
}

TEST(ContourShell, RankVerticesTakeOnlyKnotsStrictlyBetween)
{
    const CGlContourEngine e(0.0, 23.0);
    struct Case {
        double high, low;
        std::vector<double> knots;
        int lowOnKnot;
    } cases[] = {
        {5.0, 2.0, {4, 3}, 1}, {5.0, 0.0, {4, 3, 2, 1}, 0}, {4.5, 3.5, {4}, 0},  {2.0, 2.0, {}, 1},
        {1.0, 2.0, {}, 1},     {23.0, 22.5, {}, 0},         {-1.0, -5.0, {}, 0}, {0.0, -5.0, {}, 0},
        {30.0, 25.0, {}, 0},   {30.0, 23.0, {}, 1},         {0.5, -0.5, {0}, 0},
    };
    for (const Case& c : cases) {
        std::vector<CHomo3DP> points;
        std::vector<double> values;
        int lowOnKnot = -1;
        // Along the x axis from x = high to x = low, so a crossing's x is its value.
        e.GetRankVertices(CHomo3DP(c.high, 0, 0), CHomo3DP(c.low, 0, 0), c.high, c.low, points, values, &lowOnKnot);
        EXPECT_EQ(values, c.knots) << c.high << " to " << c.low;
        EXPECT_EQ(lowOnKnot, c.lowOnKnot) << c.high << " to " << c.low;
        ASSERT_EQ(points.size(), values.size());
        for (std::size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i].x, values[i], 1e-12);
    }
    std::vector<CHomo3DP> points;
    std::vector<double> values;
    e.GetRankVertices(CHomo3DP(30, 0, 0), CHomo3DP(-5, 0, 0), 30, -5, points, values, nullptr);
    EXPECT_EQ(values.size(), 24u);
}

TEST(ContourShell, TrianglesOutsideTheScaleStayWhole)
{
    CGlContourEngine e(0.0, 23.0);
    const CHomo3DP a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case {
        double s0, s1, s2;
    } cases[] = {{-1, -3, -5}, {30, 26, 25}, {0, -2, -3}, {25, 23, 24}, {-2, 0, -3}};
    for (const Case& k : cases) {
        const Output out = Triangle(e, k.s0, k.s1, k.s2, a, b, c);
        EXPECT_EQ(out.sizes, (std::vector<int>{3})) << k.s0 << "," << k.s1 << "," << k.s2;
    }
}

// Random convex quadrilaterals with values on knots, between them and outside the scale. Checks that
// hold whatever the values: the polygons tile the face, each is convex and lies in one band under its
// first vertex, each vertex value is the face's linear interpolation at that point, and every edge flag
// says truly where the edge lies.
TEST(ContourShell, RandomQuadsTileTheFaceInBands)
{
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    std::vector<CGlContourEngine> engines;
    engines.emplace_back(0.0, 23.0);
    engines.emplace_back(-7.5, 12.25);
    engines.back().InsertKnot(4, -6.0);
    engines.back().InsertKnot(15, 3.0);
    engines.back().MakeRankMap();
    engines.emplace_back(); // 12 ranks over -1..1

    int polygonsSeen = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        CGlContourEngine& e = engines[iteration % engines.size()];
        const int n = e.m_nRank;
        const double lo = e.m_min, hi = e.m_max, span = hi - lo;

        // A convex quadrilateral: four points around a centre, one per quarter turn.
        CHomo3DP p[4];
        const double cx = 20 * unit(rng) - 10, cy = 20 * unit(rng) - 10, radius = 0.5 + 5 * unit(rng);
        for (int i = 0; i < 4; ++i) {
            const double angle = (i + 0.8 * unit(rng) - 0.4) * M_PI / 2;
            const double r = radius * (0.7 + 0.3 * unit(rng));
            p[i] = CHomo3DP(cx + r * std::cos(angle), cy + r * std::sin(angle), 0);
        }
        bool convex = true;
        for (int i = 0; i < 4; ++i) {
            const CHomo3DP &a = p[i], &b = p[(i + 1) % 4], &c = p[(i + 2) % 4];
            if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) <= 1e-6) convex = false;
        }
        if (!convex) continue;

        double s[4];
        for (double& v : s) {
            const double pick = unit(rng);
            if (pick < 0.5) v = e.m_knots[static_cast<int>(unit(rng) * n) % n];
            else v = lo - 0.3 * span + 1.6 * span * unit(rng);
        }
        if (unit(rng) < 0.1) s[1] = s[0]; // level sides
        if (unit(rng) < 0.05) s[3] = s[2] = s[1] = s[0];

        Output out;
        e.ContourRectangle(s[0], s[1], s[2], s[3], p[0], p[1], p[2], p[3], 10, 11, 12, 13, out.sizes, out.vertices);

        // The four triangles around the centre, with the values the face takes there.
        const CHomo3DP pc((p[0].x + p[1].x + p[2].x + p[3].x) / 4, (p[0].y + p[1].y + p[2].y + p[3].y) / 4, 0);
        const double sc = (s[0] + s[1] + s[2] + s[3]) / 4;
        auto barycentric = [&](int t, double x, double y, double w[3]) {
            const CHomo3DP &a = p[t], &b = p[(t + 1) % 4];
            const double det = (b.x - a.x) * (pc.y - a.y) - (pc.x - a.x) * (b.y - a.y);
            w[1] = ((x - a.x) * (pc.y - a.y) - (pc.x - a.x) * (y - a.y)) / det;
            w[2] = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
            w[0] = 1 - w[1] - w[2];
        };
        auto onSegment = [](const CHomo3DP& q, const CHomo3DP& a, const CHomo3DP& b) {
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
            return std::fabs(cross) / len < 1e-9 * (1 + len);
        };

        const std::string what = "iteration " + std::to_string(iteration);
        double area = 0;
        for (const Polygon& poly : Polygons(out.sizes, out.vertices)) {
            ++polygonsSeen;
            ASSERT_GE(poly.size(), 3u) << what;
            ASSERT_LE(poly.size(), 5u) << what;
            const double signedArea = SignedAreaXY(poly);
            area += std::fabs(signedArea);

            // Its band: from the highest knot strictly below the first value up to the first value.
            const double top = poly[0].value;
            double bandLow = -INFINITY;
            for (int k = 0; k < n; ++k)
                if (e.m_knots[k] < top) bandLow = e.m_knots[k];
            for (const GlVtxInfo& v : poly) {
                EXPECT_LE(v.value, top) << what << ": the first vertex is not the highest";
                EXPECT_GE(v.value, bandLow) << what << ": a vertex below the polygon's band";
            }

            // Convex, turning one way.
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const CHomo3DP &a = poly[i].point, &b = poly[(i + 1) % poly.size()].point,
                               &c = poly[(i + 2) % poly.size()].point;
                const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
                const double scale = std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y);
                EXPECT_GE(turn * (signedArea >= 0 ? 1 : -1), -1e-9 * scale - 1e-12 * radius * radius)
                    << what << ": not convex";
            }

            // Its triangle (the one holding its vertex centroid) interpolates every vertex value.
            double gx = 0, gy = 0;
            for (const GlVtxInfo& v : poly) gx += v.point.x / poly.size(), gy += v.point.y / poly.size();
            int tri = -1;
            double w[3];
            for (int t = 0; t < 4 && tri < 0; ++t) {
                barycentric(t, gx, gy, w);
                if (w[0] >= -1e-9 && w[1] >= -1e-9 && w[2] >= -1e-9) tri = t;
            }
            ASSERT_GE(tri, 0) << what << ": a polygon outside the face";
            for (const GlVtxInfo& v : poly) {
                barycentric(tri, v.point.x, v.point.y, w);
                for (double wi : w) EXPECT_GE(wi, -1e-9) << what << ": a vertex outside its triangle";
                const double f = w[0] * s[tri] + w[1] * s[(tri + 1) % 4] + w[2] * sc;
                EXPECT_NEAR(f, v.value, 1e-9 * (1 + std::fabs(f))) << what << ": value off the linear field";
            }

            // Edge flags: 1 along an iso-line, 10 + i along outer side i, 0 along an inner side.
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const GlVtxInfo &a = poly[i], &b = poly[(i + 1) % poly.size()];
                if (a.flag == 1) {
                    EXPECT_EQ(a.value, b.value) << what << ": a band edge across values";
                } else if (a.flag >= 10 && a.flag <= 13) {
                    const int side = a.flag - 10;
                    EXPECT_TRUE(onSegment(a.point, p[side], p[(side + 1) % 4]) &&
                                onSegment(b.point, p[side], p[(side + 1) % 4]))
                        << what << ": flag " << a.flag << " off its side";
                } else {
                    ASSERT_EQ(a.flag, 0) << what;
                    EXPECT_TRUE((onSegment(a.point, p[tri], pc) && onSegment(b.point, p[tri], pc)) ||
                                (onSegment(a.point, p[(tri + 1) % 4], pc) && onSegment(b.point, p[(tri + 1) % 4], pc)))
                        << what << ": an inner-side edge off the inner sides";
                }
            }
        }
        double quadArea = 0;
        for (int i = 0; i < 4; ++i) quadArea += (p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y) / 2;
        EXPECT_NEAR(area, quadArea, 1e-9 * quadArea) << what << ": the polygons do not tile the face";
        if (HasFailure()) return; // one broken face is enough to read
    }
    EXPECT_GT(polygonsSeen, 20000);
}

TEST(ContourShell, DegenerateScalesCutSafely)
{
    // A scale of zero width and a reversed one: the output is not a picture, but nothing is read past
    // the crossing lists and every polygon is well formed.
    for (auto [lo, hi] : {std::pair{2.0, 2.0}, std::pair{5.0, -5.0}}) {
        Engine e(lo, hi);
        Output out;
        const double values[][4] = {{0, 4, 8, 4}, {2, 2, 2, 2}, {-9, 9, 2, 2}, {NAN, 1, 2, 3}};
        for (const auto& v : values)
            e.ContourRectangle(v[0], v[1], v[2], v[3], CHomo3DP(0, 0, 0), CHomo3DP(4, 0, 0), CHomo3DP(4, 4, 0),
                               CHomo3DP(0, 4, 0), 0, 0, 0, 0, out.sizes, out.vertices);
        e.DoTriangleContour(9, -9, 3, CHomo3DP(0, 0, 0), CHomo3DP(1, 0, 0), CHomo3DP(0, 1, 0), 0, 0, 0, out.sizes,
                            out.vertices); // unsorted corners
        for (int n : out.sizes) EXPECT_TRUE(n >= 3 && n <= 5) << n;
        Polygons(out.sizes, out.vertices);
    }
}
