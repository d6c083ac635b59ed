// The dense matrix kernels at sizes where they run blocked or through BLAS: Cholesky and products.
#include "kelo/core/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// K = U^T U from a known upper factor U with a positive diagonal.
struct Known {
    CMatrix u, k;
};

// U is drawn first and K formed from it, so a test can compare a computed factor with the exact
// one. The diagonal lies between 1 and 2, and dividing the other entries by sqrt(n) keeps the sum
// of squares in a column below about 1 at any size, so K stays well conditioned.
Known MakeKnown(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    Known p{CMatrix(n, n), CMatrix(n, n)};
    for (int i = 1; i <= n; ++i) {
        p.u.At(i, i) = 1.0 + 0.5 * (uni(rng) + 1.0);
        for (int j = i + 1; j <= n; ++j) p.u.At(i, j) = uni(rng) / std::sqrt(n);
    }
    p.k = p.u.TransMul(p.u);
    return p;
}

TEST(DenseKernels, LargeCholeskyRecoversTheFactor)
{
    for (int n : {63, 64, 150, 301}) {
        Known p = MakeKnown(n, static_cast<unsigned>(n));
        CMatrix a = p.k;
        a.At(n, 1) = 99.0; // the lower triangle is cleared
        ASSERT_EQ(a.Cholesky(), 1) << n;
        EXPECT_EQ(LastCholeskyFailedPivot(), 0);
        // The whole square is compared: the 99 planted at (n, 1) must come back as 0 and must not
        // have disturbed the upper factor.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                ASSERT_NEAR(a.At(i, j), j >= i ? p.u.At(i, j) : 0.0, 1e-10) << n << ": " << i << ", " << j;
    }
}

TEST(DenseKernels, LargeCholeskyFailsAtTheFirstBadPivot)
{
    // Rows 1..n-1 of a 200 x 200 identity-like matrix with an exact zero pivot at 130 (row 130 equals
    // row 129 in the leading block), then a negative and a NaN pivot.
    const int n = 200;
    CMatrix a(n, n);
    for (int i = 1; i <= n; ++i) a.At(i, i) = 4.0;
    // With 4 on the diagonal and 1 beside it the pivots run 4, 3.75, 3.733 and settle near 3.732,
    // so only an entry spoiled below can make the factorisation fail.
    for (int i = 1; i < n; ++i) a.At(i, i + 1) = a.At(i + 1, i) = 1.0;
    CMatrix singular = a;
    singular.At(130, 130) = 0.0;
    // Without coupling nothing is subtracted from the diagonal, so pivot 130 is exactly 0 and not
    // a rounding residue of either sign.
    for (int j = 1; j <= n; ++j) singular.At(130, j) = singular.At(j, 130) = 0.0;
    EXPECT_EQ(singular.Cholesky(), -1);
    EXPECT_EQ(LastCholeskyFailedPivot(), 130);

    CMatrix negative = a;
    // The pivot becomes -4 - 1 / 3.732, about -4.27.
    negative.At(77, 77) = -4.0;
    EXPECT_EQ(CholeskyInPlace(negative.Data(), n, n), -1);
    EXPECT_EQ(LastCholeskyFailedPivot(), 77);

    CMatrix nan = a;
    // Comparisons with NaN are false, so a plain "pivot <= 0" test would let this one pass.
    nan.At(150, 150) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(nan.Cholesky(), -1);
    EXPECT_EQ(LastCholeskyFailedPivot(), 150);
    // Entry (150, 149) went in as 1, so the failing row is cleared left of its diagonal too.
    for (int j = 1; j < 150; ++j) EXPECT_EQ(nan.At(150, j), 0.0);
}

TEST(DenseKernels, LargeProductsMatchTheirDefinition)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    auto random = [&](int r, int c) {
        CMatrix m(r, c);
        for (int i = 1; i <= r; ++i)
            for (int j = 1; j <= c; ++j) m.At(i, j) = uni(rng);
        return m;
    };
    // The matrices share one generator, so their order here fixes their values. The unequal
    // dimensions expose a swapped or untransposed operand.
    const CMatrix a = random(70, 90), b = random(90, 60), c = random(70, 60), d = random(50, 90);
    const CMatrix ab = a * b, atc = a.TransMul(c), adt = a.MulTrans(d);
    ASSERT_EQ(ab.Rows(), 70);
    ASSERT_EQ(ab.Cols(), 60);
    ASSERT_EQ(atc.Rows(), 90);
    ASSERT_EQ(atc.Cols(), 60);
    ASSERT_EQ(adt.Rows(), 70);
    ASSERT_EQ(adt.Cols(), 50);
    for (int i = 1; i <= 70; ++i)
        for (int j = 1; j <= 60; ++j) {
            double s = 0;
            for (int k = 1; k <= 90; ++k) s += a.At(i, k) * b.At(k, j);
            ASSERT_NEAR(ab.At(i, j), s, 1e-12);
        }
    for (int i = 1; i <= 90; ++i)
        for (int j = 1; j <= 60; ++j) {
            double s = 0;
            // The summed index runs down the rows of both operands here, and along the columns of
            // both for a.MulTrans(d).
            for (int k = 1; k <= 70; ++k) s += a.At(k, i) * c.At(k, j);
            ASSERT_NEAR(atc.At(i, j), s, 1e-12);
        }
    for (int i = 1; i <= 70; ++i)
        for (int j = 1; j <= 50; ++j) {
            double s = 0;
            for (int k = 1; k <= 90; ++k) s += a.At(i, k) * d.At(j, k);
            ASSERT_NEAR(adt.At(i, j), s, 1e-12);
        }
}

} // namespace
