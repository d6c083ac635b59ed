#pragma once
// Raw kernels of the band, full and skyline solvers: symmetric L D L^T factorisation (K = U^T D U with
// U unit upper triangular) and solution, on the three stores of the analysis object.
//
// After a factorisation every diagonal position holds the pivot d(j) and every stored off-diagonal
// position (i, j), i < j, holds the multiplier U(i, j). The pivots are tested in column order; the first
// that is not greater than zero (or is not a number) stops the factorisation, and the kernel returns
// that column (1-based). 0 means success.
//
// The full and skyline stores are worked in blocks of columns whose reductions run through BLAS
// (dgemm, dtrmm with the inverses of the finished blocks' triangles, dsyrk), with the column algorithm
// inside each block; results agree with the plain column loops up to rounding.

namespace profile {

// Band store: row-major n x nb; row i holds (i, i), (i, i+1), ..., (i, i+nb-1). Returns 0 or the
// failing 1-based column. The band runs through LAPACK's band Cholesky, whose layout it shares.
int FactorBand(double* a, int n, int nb);
// Full store: row-major n x n with rows `stride` doubles apart (0: n); only the upper triangle
// (r <= c) is read and written.
int FactorFull(double* a, int n, int maxBlock = 64, int stride = 0);
// Skyline store: diag[j] (j = 0..n-1) is the 0-based position of the diagonal of column j; column j
// holds rows j - h + 1 .. j at positions diag[j] - h + 1 .. diag[j], h = diag[j] - diag[j-1]
// (diag[-1] taken as -1). A column of height 0 fails like a zero pivot.
int FactorSkyline(double* a, const long* diag, int n, int maxBlock = 64);

// Solutions with the factors above: x = K^-1 b. b and x may be the same array.
void SolveBand(const double* a, int n, int nb, const double* b, double* x);
void SolveFull(const double* a, int n, const double* b, double* x);
void SolveSkyline(const double* a, const long* diag, int n, const double* b, double* x);

// Pivots measured against the original diagonal terms of their equations. A pivot at or below
// kMechanismRatio times its diagonal has kept none of the digits that matter: the equation belongs to a
// mechanism (rounding alone kept it positive). One below kWeakRatio times its diagonal has lost most of
// them: the results there are doubtful.
constexpr double kMechanismRatio = 1e-12;
constexpr double kWeakRatio = 1e-8;
struct PivotReport {
    int mechanism = 0; // first 1-based equation with a mechanism pivot, 0 for none
    int weak = 0;      // first 1-based equation with a weak (but not mechanism) pivot, 0 for none
    int weakCount = 0;
};
// Judges pivots[0..n-1] against diagonal[0..n-1].
PivotReport CheckPivots(const double* diagonal, const double* pivots, int n);

} // namespace profile
