// The block-solve kernels against the plain loops they stand for: each entry is the same sum in the same
// order, one fused multiply-add per term, so the results must agree to the bit. The shapes cover right-
// hand sides that do not fill a vector or a tile, panels narrower than a tile and rows that end inside
// a tile, products over a part of the panel's rows and forward products continued from partial sums;
// the arrays are surrounded by guard values that must survive.
#include "kelo/core/PanelKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Shape {
    int nv, cols, rows;
};

constexpr double kGuard = -12345.5;

// Pseudo-random values of mixed sign and size, so that the order of the sums shows in the last bits.
std::vector<double> Values(size_t count, unsigned seed)
{
    std::vector<double> v(count);
    unsigned x = seed * 2654435761u + 1u;
    for (double& d : v) {
        x = x * 1664525u + 1013904223u;
        d = (static_cast<double>(x >> 8) / 16777216.0 - 0.5) * std::ldexp(1.0, static_cast<int>(x % 7) - 3);
    }
    return v;
}

// An array of `count` values with `pad` guard values on each side; data() + pad is its start.
std::vector<double> Guarded(std::vector<double> v, size_t pad)
{
    v.insert(v.begin(), pad, kGuard);
    v.insert(v.end(), pad, kGuard);
    return v;
}

// The guarded array `got` holds `want` between its guards, which are untouched.
void ExpectGuardedEqual(const std::vector<double>& got, const std::vector<double>& want, size_t pad, const char* what)
{
    for (size_t i = 0; i < pad; ++i) {
        EXPECT_EQ(got[i], kGuard) << what << ": guard before";
        EXPECT_EQ(got[got.size() - 1 - i], kGuard) << what << ": guard after";
    }
    for (size_t e = 0; e < want.size(); ++e) ASSERT_EQ(got[pad + e], want[e]) << what << " entry " << e;
}

TEST(PanelKernels, ForwardAndBackEqualThePlainLoopsBitForBit)
{
    if (!profile::PanelKernelsAvailable()) GTEST_SKIP() << "this processor has no 512-bit vectors";
    const Shape shapes[] = {{1, 1, 1},   {2, 3, 5},    {7, 8, 8},     {8, 8, 9},    {9, 9, 17},
                            {13, 1, 40}, {16, 32, 33}, {20, 5, 3},    {23, 16, 64}, {24, 32, 320},
                            {25, 7, 11}, {47, 12, 30}, {48, 32, 100}, {50, 3, 2}};
    const size_t pad = 16;
    unsigned seed = 1;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(::testing::Message() << "nv " << s.nv << " cols " << s.cols << " rows " << s.rows);
        const size_t nv = static_cast<size_t>(s.nv), cols = static_cast<size_t>(s.cols),
                     rows = static_cast<size_t>(s.rows);
        const std::vector<double> w = Values(nv * rows, seed++), g = Values(rows * cols, seed++),
                                  t0 = Values(nv * cols, seed++);

        // Forward: t = w g.
        std::vector<double> want(nv * cols);
        for (size_t c = 0; c < cols; ++c)
            for (size_t i = 0; i < nv; ++i) {
                double sum = 0.0;
                for (size_t k = 0; k < rows; ++k) sum = std::fma(w[k * nv + i], g[c * rows + k], sum);
                want[c * nv + i] = sum;
            }
        std::vector<double> t = Guarded(t0, pad);
        profile::PanelForward(s.nv, s.cols, s.rows, w.data(), g.data(), t.data() + pad);
        ExpectGuardedEqual(t, want, pad, "forward");

        // Back: w += t g^T.
        std::vector<double> back = w;
        for (size_t r = 0; r < rows; ++r)
            for (size_t i = 0; i < nv; ++i) {
                double sum = back[r * nv + i];
                for (size_t k = 0; k < cols; ++k) sum = std::fma(t0[k * nv + i], g[k * rows + r], sum);
                back[r * nv + i] = sum;
            }
        std::vector<double> got = Guarded(w, pad);
        profile::PanelBack(s.nv, s.cols, s.rows, t0.data(), g.data(), got.data() + pad);
        ExpectGuardedEqual(got, back, pad, "back");

        // The forward product in two runs of rows, the second going on from the first's sums, and the
        // back product of the later rows alone, the panel read at its own leading dimension.
        if (rows < 2) continue;
        const int h = s.rows / 2;
        const size_t hs = static_cast<size_t>(h);
        std::vector<double> twice = Guarded(t0, pad);
        profile::PanelForward(s.nv, s.cols, h, w.data(), g.data(), twice.data() + pad, s.rows);
        profile::PanelForward(s.nv, s.cols, s.rows - h, w.data() + hs * nv, g.data() + hs, twice.data() + pad, s.rows,
                              true);
        ExpectGuardedEqual(twice, want, pad, "forward in two runs of rows");
        std::vector<double> later = w;
        std::copy(back.begin() + static_cast<long>(hs * nv), back.end(), later.begin() + static_cast<long>(hs * nv));
        std::vector<double> part = Guarded(w, pad);
        profile::PanelBack(s.nv, s.cols, s.rows - h, t0.data(), g.data() + hs, part.data() + pad + hs * nv, s.rows);
        ExpectGuardedEqual(part, later, pad, "back of the later rows");
    }
}

} // namespace
