#pragma once
// Shared checks of the contour engine's output: polygons cut back out of the size and vertex arrays,
// their areas, and comparison with vertex lists worked out by hand.
#include "vint/GlPostTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace contour_checks {

using Polygon = std::vector<GlVtxInfo>;

// The polygons of one output, or an empty list (and a failure) when sizes and vertices disagree.
inline std::vector<Polygon> Polygons(const std::vector<int>& sizes, const std::vector<GlVtxInfo>& vertices)
{
    std::vector<Polygon> out;
    std::size_t next = 0;
    for (int n : sizes) {
        if (n < 0 || next + static_cast<std::size_t>(n) > vertices.size()) {
            ADD_FAILURE() << "sizes run past the vertices";
            return {};
        }
        out.emplace_back(vertices.begin() + static_cast<std::ptrdiff_t>(next),
                         vertices.begin() + static_cast<std::ptrdiff_t>(next + n));
        next += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(next, vertices.size()) << "vertices left over";
    return out;
}

// Signed area in the xy plane (positive counter-clockwise).
inline double SignedAreaXY(const Polygon& p)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const CHomo3DP& a = p[i].point;
        const CHomo3DP& b = p[(i + 1) % p.size()].point;
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// A vertex worked out by hand: position, edge flag, value.
struct Vtx {
    double x, y, z;
    int flag;
    double value;
};

inline void ExpectVertices(const std::vector<GlVtxInfo>& got, const std::vector<Vtx>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const GlVtxInfo& g = got[i];
        const Vtx& w = want[i];
        EXPECT_NEAR(g.point.x, w.x, 1e-12) << what << ", vertex " << i;
        EXPECT_NEAR(g.point.y, w.y, 1e-12) << what << ", vertex " << i;
        EXPECT_NEAR(g.point.z, w.z, 1e-12) << what << ", vertex " << i;
        EXPECT_EQ(g.flag, w.flag) << what << ", vertex " << i;
        EXPECT_EQ(g.value, w.value) << what << ", vertex " << i;
    }
}

// The band of a rank: [k[r-1], k[r]], open below for rank 0 and open above for the top rank.
inline void BandOfRank(const CGlContourEngine& e, int rank, double& lo, double& hi)
{
    lo = rank == 0 ? -INFINITY : e.m_knots[rank - 1];
    hi = rank == e.m_nRank - 1 ? INFINITY : e.m_knots[rank];
}

} // namespace contour_checks
