// The spatial index of the same-point rule against a plain scan of every point: the same first match
// for points near cell edges, at cell middles, at grid values, across zero and far out, where
// neighbouring doubles are already more than the tolerance apart.
#include "platform/PointSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct P {
    double x, y, z;
};

int Scan(const std::vector<P>& points, const P& q)
{
    for (size_t i = 0; i < points.size(); ++i)
        if (platform::SamePoint(points[i].x, points[i].y, points[i].z, q.x, q.y, q.z)) return static_cast<int>(i);
    return -1;
}

TEST(PointIndex, FindsWhatAScanFinds)
{
    const double tol = platform::kSamePointTolerance;
    // Values on every axis: grid values, cell edges and middles (cells are 4 tol wide, centred on multiples of 4 tol),
    // points just inside and just outside the tolerance, both signs, and far-out values up to where every double is its
    // own point (from 2^39 on, neighbouring doubles are more than the tolerance apart).
    std::vector<double> values = {0.0,     100.0, -100.0,          2 * tol, 3 * tol, 4 * tol,
                                  6 * tol, 1e9,   1099511627776.0, -1e13,   1e300};
    const double far = 1099511627776.0; // 2^40
    for (double v : {0.0, 100.0, 2 * tol, 3 * tol, 6 * tol, 1e9, -1e13}) {
        for (double d : {0.999 * tol, 0.5 * tol, 1.001 * tol, 0.01 * tol})
            for (double s : {-1.0, 1.0}) values.push_back(v + s * d);
    }
    values.push_back(std::nextafter(far, 0.0));
    values.push_back(std::nextafter(far, 2 * far));
    values.push_back(std::nextafter(1e13, 0.0));

    std::vector<P> points;
    platform::PointIndex index;
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = 0; j < values.size(); j += 3) {
            points.push_back({values[i], values[j], values[(i + j) % values.size()]});
            index.Add(points.back().x, points.back().y, points.back().z);
        }
    for (double a : values)
        for (double b : values) {
            const P q{a, b, 100.0};
            const P r{b, a, (a + b) / 2};
            EXPECT_EQ(index.Find(q.x, q.y, q.z), Scan(points, q)) << a << " " << b;
            EXPECT_EQ(index.Find(r.x, r.y, r.z), Scan(points, r)) << b << " " << a;
        }
}

// Far-out points spread over cells as near ones do: copies 1e13 apart are each found, and a point
// not added is not.
TEST(PointIndex, FarOutPointsAreFoundByValue)
{
    platform::PointIndex index;
    for (int k = 0; k < 1000; ++k) index.Add(k * 1e13, 0.0, 100.0);
    for (int k = 0; k < 1000; ++k) EXPECT_EQ(index.Find(k * 1e13, 0.0, 100.0), k);
    EXPECT_EQ(index.Find(5e13 + 0.5, 0.0, 100.0), -1);
    EXPECT_EQ(index.Find(5e13, 0.0, 100.00005), 5);
}

// Far-out values keep cells of their own: among 200000 far-out points, a search compares a handful of
// points whether it finds one or not, however many share a magnitude on one axis.
TEST(PointIndex, FarOutPointsKeepTheSearchShort)
{
    const int n = 200000;
    auto point = [](int k) { return P{(k + 1) * 1e13, -3e15 - (k % 7) * 1e14, 2e12 * (k % 2 ? 1 : -1)}; };
    platform::PointIndex index;
    for (int k = 0; k < n; ++k) index.Add(point(k).x, point(k).y, point(k).z);
    std::size_t most = 0;
    for (int k = 0; k < n; k += 997) {
        const P q = point(k);
        std::size_t compared = 0;
        EXPECT_EQ(index.Find(q.x, q.y, q.z, &compared), k);
        most = std::max(most, compared);
        EXPECT_EQ(index.Find(q.x, q.y + 1e3, q.z, &compared), -1);
        most = std::max(most, compared);
    }
    EXPECT_LE(most, 4u) << "points compared by one search";
}

} // namespace
