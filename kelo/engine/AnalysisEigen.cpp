// Natural modes and mass participation.
//
// Band path: all modes of the dense pencil (K, M): M = U^T U, C = U^-T K U^-1, Householder
// tridiagonalisation, implicit QR with Wilkinson shifts, back transformation and mass normalisation.
// Skyline path: the lowest p modes by subspace iteration with the generalized Jacobi method on the
// projected problem.
//
// Dense kernels run through BLAS and LAPACK (column-major). A row-major CMatrix seen column-major is its
// transpose; for symmetric matrices the two views agree, and the upper triangle of a row-major matrix is
// the lower triangle of the column-major view.
#include "kelo/engine/Analysis.h"

#include "kelo/core/PanelKernels.h"
#include "kelo/core/ProfileSolver.h"
#include "kelo/core/TextWriter.h"
#include "platform/Error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

extern "C" {
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
            const double* alpha, const double* a, const int* lda, double* b, const int* ldb, std::size_t, std::size_t,
            std::size_t, std::size_t);
void dtrmm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
            const double* alpha, const double* a, const int* lda, double* b, const int* ldb, std::size_t, std::size_t,
            std::size_t, std::size_t);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t, std::size_t);
void dsymv_(const char* uplo, const int* n, const double* alpha, const double* a, const int* lda, const double* x,
            const int* incx, const double* beta, double* y, const int* incy, std::size_t);
void dsyr2_(const char* uplo, const int* n, const double* alpha, const double* x, const int* incx, const double* y,
            const int* incy, double* a, const int* lda, std::size_t);
}

namespace {

constexpr double kInvTwoPi = 0.15915494309189535;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kQrSweepLimit = 30;

const char* const kTableHeader = "    모드    진동수(angular)    진동수(cyclic)    주기   \n";
const char* const kTableRule = "  ------------------------------------------------------\n";

// ---------------------------------------------------------------- small helpers

std::FILE* CreateText(const char* name)
{
    std::FILE* f = std::fopen(name, "w");
    if (!f) platform::Fail(std::string("cannot create the file \"") + name + "\" in the working directory");
    return f;
}

void CloseText(std::FILE* f, const char* name)
{
    bool ok = !std::ferror(f);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) platform::Fail(std::string("cannot write the file \"") + name + "\"");
}

void Put(std::FILE* f, const char* text) { std::fputs(text, f); }

// ---------------------------------------------------------------- band path: tridiagonal QR

// e counts as negligible beside d when adding it does not change |d| in double precision.
inline bool Negligible(double e, double d) { return std::fabs(d) + std::fabs(e) == std::fabs(d); }

// Rotates two contiguous vectors: x := c x + s y, y := -s x + c y.
void Rotate(double* __restrict x, double* __restrict y, int n, double c, double s)
{
    for (int i = 0; i < n; ++i) {
        const double a = x[i], b = y[i];
        x[i] = c * a + s * b;
        y[i] = c * b - s * a;
    }
}

// Householder tridiagonalisation of the lower triangle of the column-major n x n matrix a (the upper
// triangle of a row-major matrix). Leaves d, e (e[i] couples i and i+1) and the reflectors: u_i in
// column i below row i, with tau[i] = 1/H_i (0 when the step was skipped).
void Tridiagonalise(int n, double* a, std::vector<double>& d, std::vector<double>& e, std::vector<double>& tau)
{
    const long ld = n;
    auto A = [&](int r, int c) -> double& { return a[static_cast<long>(c) * ld + r]; };
    std::vector<double> p(static_cast<size_t>(n));
    for (int i = 0; i + 2 < n; ++i) {
        d[i] = A(i, i);
        const int m = n - i - 1;
        double* u = &A(i + 1, i);
        double sigma = 0.0;
        for (int k = 0; k < m; ++k) sigma += u[k] * u[k];
        if (sigma == 0.0) {
            e[i] = 0.0;
            tau[i] = 0.0;
            continue;
        }
        const double x0 = u[0];
        e[i] = x0 >= 0.0 ? -std::sqrt(sigma) : std::sqrt(sigma);
        u[0] = x0 - e[i];
        const double H = sigma - e[i] * x0;
        tau[i] = 1.0 / H;
        // p := A22 u / H; K := u.p / (2H); q := p - K u; A22 := A22 - q u^T - u q^T.
        const double alpha = 1.0 / H, zero = 0.0, minusOne = -1.0;
        const int one = 1, lda = n;
        dsymv_("L", &m, &alpha, &A(i + 1, i + 1), &lda, u, &one, &zero, p.data(), &one, 1);
        double up = 0.0;
        for (int k = 0; k < m; ++k) up += u[k] * p[static_cast<size_t>(k)];
        const double kk = up / (2.0 * H);
        for (int k = 0; k < m; ++k) p[static_cast<size_t>(k)] -= kk * u[k];
        dsyr2_("L", &m, &minusOne, p.data(), &one, u, &one, &A(i + 1, i + 1), &lda, 1);
    }
    if (n >= 2) {
        d[n - 2] = A(n - 2, n - 2);
        e[n - 2] = A(n - 1, n - 2);
    }
    d[n - 1] = A(n - 1, n - 1);
    e[n - 1] = 0.0;
}

// z (column-major n x n) := H_0 H_1 ... H_{n-3}, the reflectors of Tridiagonalise, accumulated backwards
// in blocks (I - V T V^T, T upper triangular).
void AccumulateReflectors(int n, const double* a, const std::vector<double>& tau, double* z)
{
    std::fill(z, z + static_cast<long>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) z[static_cast<long>(i) * n + i] = 1.0;
    const int last = n - 3; // reflectors 0..last
    if (last < 0) return;
    constexpr int kBlock = 32;
    std::vector<double> V, T, W;
    for (int k1 = last; k1 >= 0; k1 -= kBlock) {
        const int k0 = std::max(0, k1 - kBlock + 1);
        const int kb = k1 - k0 + 1;
        const int m = n - k0 - 1; // indices k0+1 .. n-1
        V.assign(static_cast<size_t>(m) * kb, 0.0);
        for (int c = 0; c < kb; ++c) {
            const int i = k0 + c; // reflector i acts on indices i+1..n-1, rows c.. of V
            const double* u = a + static_cast<long>(i) * n + (i + 1);
            std::copy(u, u + (n - i - 1), V.data() + static_cast<size_t>(c) * m + c);
        }
        T.assign(static_cast<size_t>(kb) * kb, 0.0);
        for (int c = 0; c < kb; ++c) {
            const double t = tau[static_cast<size_t>(k0 + c)];
            T[static_cast<size_t>(c) * kb + c] = t;
            if (c == 0 || t == 0.0) continue;
            // w = V(:, 0..c-1)^T v_c; T(0..c-1, c) = -t T(0..c-1, 0..c-1) w
            std::vector<double> w(static_cast<size_t>(c), 0.0);
            const double* vc = V.data() + static_cast<size_t>(c) * m;
            for (int j = 0; j < c; ++j) {
                const double* vj = V.data() + static_cast<size_t>(j) * m;
                double s = 0.0;
                for (int r = c; r < m; ++r) s += vj[r] * vc[r];
                w[static_cast<size_t>(j)] = s;
            }
            for (int r = 0; r < c; ++r) {
                double s = 0.0;
                for (int j = r; j < c; ++j) s += T[static_cast<size_t>(j) * kb + r] * w[static_cast<size_t>(j)];
                T[static_cast<size_t>(c) * kb + r] = -t * s;
            }
        }
        // Z_sub := (I - V T V^T) Z_sub, Z_sub = rows and columns k0+1..n-1.
        double* zs = z + static_cast<long>(k0 + 1) * n + (k0 + 1);
        W.assign(static_cast<size_t>(kb) * m, 0.0);
        const double one = 1.0, zero = 0.0, minusOne = -1.0;
        dgemm_("T", "N", &kb, &m, &m, &one, V.data(), &m, zs, &n, &zero, W.data(), &kb, 1, 1);
        dtrmm_("L", "U", "N", "N", &kb, &m, &one, T.data(), &kb, W.data(), &kb, 1, 1, 1, 1);
        dgemm_("N", "N", &m, &m, &kb, &minusOne, V.data(), &m, W.data(), &kb, &one, zs, &n, 1, 1);
    }
}

// Implicit symmetric QR on the tridiagonal (d, e); the rotations also turn the columns of z
// (column-major, one contiguous column per eigenvector). 0, or the 1-based row whose eigenvalue did not
// converge within the sweep limit.
int TridiagonalQR(int n, std::vector<double>& d, std::vector<double>& e, double* z)
{
    bool allZero = true;
    for (int i = 0; i < n && allZero; ++i) allZero = d[i] == 0.0 && e[i] == 0.0;
    if (allZero) return 0;
    int h = n - 1;
    int sweeps = 0;
    while (h > 0) {
        e[h] = 0.0;
        int j = h - 1;
        while (j >= 0 && !(Negligible(e[j], d[j + 1]) || Negligible(e[j], d[j]))) --j;
        if (j == h - 1) {
            e[h - 1] = 0.0;
            --h;
            sweeps = 0;
            continue;
        }
        if (++sweeps > kQrSweepLimit) return h + 1;
        const int l = j + 1;
        // Wilkinson shift from the trailing 2 x 2 block.
        const double c0 = e[h - 1], delta = d[h] - d[h - 1];
        double t;
        if (std::fabs(c0) + std::fabs(delta) == std::fabs(c0)) {
            t = 1.0;
        } else {
            const double g = 2.0 * c0 / delta;
            t = g / (std::sqrt(g * g + 1.0) + 1.0);
        }
        const double mu = d[h] + c0 * t;
        double x = d[l] - mu, y = e[l];
        for (int k = l; k < h; ++k) {
            const double r = std::hypot(x, y);
            double c = 1.0, s = 0.0;
            if (r != 0.0) {
                c = x / r;
                s = y / r;
            }
            if (k > l) e[k - 1] = r;
            const double a = d[k], b = d[k + 1], f = e[k];
            const double cc = c * c, ss = s * s, cs = c * s;
            d[k] = cc * a + 2.0 * cs * f + ss * b;
            d[k + 1] = ss * a - 2.0 * cs * f + cc * b;
            e[k] = cs * (b - a) + (cc - ss) * f;
            if (k + 1 < h) {
                y = s * e[k + 1];
                e[k + 1] *= c;
                x = e[k];
            }
            Rotate(z + static_cast<long>(k) * n, z + static_cast<long>(k + 1) * n, n, c, s);
        }
    }
    return 0;
}

// ---------------------------------------------------------------- skyline path: layouts and kernels

// Column starts (0-based) of the diagonal-first layout: column j occupies start[j] .. start[j+1]-1,
// diagonal first, then rows j-1, j-2, ... upwards.
std::vector<long> ColumnStarts(const CMatrix& addr, int n)
{
    if (addr.Size() < n + 1)
        platform::Fail("the skyline address vector holds " + std::to_string(addr.Size()) + " entries, " +
                       std::to_string(n + 1) + " needed");
    std::vector<long> s(static_cast<size_t>(n) + 1);
    for (int j = 0; j <= n; ++j) s[static_cast<size_t>(j)] = static_cast<long>(addr.Data()[j]) - 1;
    for (int j = 0; j < n; ++j) {
        const long h = s[static_cast<size_t>(j) + 1] - s[static_cast<size_t>(j)];
        if (h < 1 || h > j + 1)
            platform::Fail("skyline column " + std::to_string(j + 1) + " has the height " + std::to_string(h));
    }
    return s;
}

void ReverseColumns(double* a, const std::vector<long>& start, int n)
{
    for (int j = 0; j < n; ++j) std::reverse(a + start[static_cast<size_t>(j)], a + start[static_cast<size_t>(j) + 1]);
}

} // namespace

// ================================================================ band path

int HouseholderQR(int n, CMatrix& A, CMatrix& eigenvalues, CMatrix& Z)
{
    if (A.Rows() != n || A.Cols() != n)
        platform::Fail("HouseholderQR: the matrix is " + std::to_string(A.Rows()) + " x " + std::to_string(A.Cols()) +
                       " for " + std::to_string(n) + " equations");
    eigenvalues.Resize(n, n > 0 ? 1 : 0);
    Z.Resize(n, n);
    if (n == 0) return 0;
    if (n == 1) {
        eigenvalues.At(1, 1) = A.At(1, 1);
        Z.At(1, 1) = 1.0;
        return 0;
    }
    std::vector<double> d(static_cast<size_t>(n)), e(static_cast<size_t>(n)), tau(static_cast<size_t>(n), 0.0);
    Tridiagonalise(n, A.Data(), d, e, tau);
    // Column-major eigenvectors: Z's storage read as rows holds one eigenvector per row.
    CMatrix zc(n, n);
    AccumulateReflectors(n, A.Data(), tau, zc.Data());
    const int failed = TridiagonalQR(n, d, e, zc.Data());
    for (int i = 0; i < n; ++i) eigenvalues.At(i + 1, 1) = d[static_cast<size_t>(i)];
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) Z.At(r, c) = zc.At(c, r);
    return failed;
}

void SortEigenvalues(int n, CMatrix eigenvalues, std::vector<int>& order)
{
    order.resize(static_cast<size_t>(std::max(n, 0)));
    // Higher index first among equals: start from descending indices and sort stably.
    for (int m = 0; m < n; ++m) order[static_cast<size_t>(m)] = n - m;
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return eigenvalues.At(x, 1) < eigenvalues.At(y, 1); });
}

std::string CAnalysis::DescribeEquation(int equation) const
{
    static const char* const names[] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};
    for (size_t p = 0; p < dofTable.size(); ++p)
        for (size_t k = 0; k < 6; ++k)
            if (dofTable[p][k] == -equation) return "node " + std::to_string(p + 1) + ", " + names[k];
    return {};
}

namespace {

std::string EquationText(const CAnalysis& a, int eq)
{
    const std::string where = a.DescribeEquation(eq);
    return "equation " + std::to_string(eq) + (where.empty() ? std::string() : " (" + where + ")");
}

// An eigenvalue that is zero, negative or not a number: the structure is a mechanism.
[[noreturn]] void MechanismFailure(int mode, double lambda)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "Eigenvalue analysis: mode %d has the eigenvalue %g, which is not positive: the structure is a "
                  "mechanism (a part or a degree of freedom without stiffness). No periods are written.",
                  mode, lambda);
    platform::Fail(text);
}

} // namespace

void CAnalysis::BandEigen()
{
    const int n = nf;
    if (K.Rows() != n || K.Cols() != n || M.Rows() != n || M.Cols() != n)
        platform::Fail("BandEigen: the stiffness is " + std::to_string(K.Rows()) + " x " + std::to_string(K.Cols()) +
                       " and the mass " + std::to_string(M.Rows()) + " x " + std::to_string(M.Cols()) + " for " +
                       std::to_string(n) + " equations");

    // The mass matrix, row by row.
    {
        std::FILE* f = CreateText("mass_band.txt");
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) std::fprintf(f, " %20.10e ", M.At(i, j));
            std::fputc('\n', f);
        }
        CloseText(f, "mass_band.txt");
    }

    eigenValues.Resize(n, n > 0 ? 1 : 0);
    Phi.Resize(n, n);
    omega.Resize(n, n > 0 ? 1 : 0);
    eigenOrder.assign(static_cast<size_t>(n), 0);
    if (n == 0) {
        Put(eigFile.get(), kTableHeader);
        Put(eigFile.get(), kTableRule);
        return;
    }

    // M = U^T U (row-major upper U = column-major lower factor).
    CMatrix U(M);
    int info = 0;
    dpotrf_("L", &n, U.Data(), &n, &info, 1);
    if (info != 0)
        platform::Fail("Eigenvalue analysis: the mass matrix is not positive definite at " + EquationText(*this, info) +
                       ": every retained degree of freedom needs a mass on the band path (give it a mass, restrain "
                       "it or condense it).");

    // C = U^-T K U^-1, in place in K (column-major: L^-1 K L^-T with L = U^T).
    const double one = 1.0;
    dtrsm_("R", "L", "T", "N", &n, &n, &one, U.Data(), &n, K.Data(), &n, 1, 1, 1, 1);
    dtrsm_("L", "L", "N", "N", &n, &n, &one, U.Data(), &n, K.Data(), &n, 1, 1, 1, 1);

    const int failed = HouseholderQR(n, K, eigenValues, Phi);
    if (failed)
        platform::Fail("Eigenvalue analysis: the QR iteration did not converge for eigenvalue " +
                       std::to_string(failed) + " within " + std::to_string(kQrSweepLimit) + " sweeps.");
    double largest = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double v = eigenValues.At(i, 1);
        if (!std::isfinite(v))
            platform::Fail("Eigenvalue analysis: eigenvalue " + std::to_string(i) + " is not a number");
        largest = std::max(largest, std::fabs(v));
    }
    SortEigenvalues(n, eigenValues, eigenOrder);
    // Below a few units of rounding of the largest eigenvalue, an eigenvalue cannot be told from zero.
    const double floor = 64.0 * 2.220446049250313e-16 * largest;
    for (int m = 1; m <= n; ++m) {
        const double lambda = eigenValues.At(eigenOrder[static_cast<size_t>(m - 1)], 1);
        if (!(lambda > floor)) MechanismFailure(m, lambda);
        omega.At(m, 1) = std::sqrt(lambda) * kInvTwoPi;
    }

    std::FILE* f = eigFile.get();
    Put(f, kTableHeader);
    Put(f, kTableRule);
    for (int m = 1; m <= n; ++m) {
        const double cyc = omega.At(m, 1);
        std::fprintf(f, " %3d  %10.4f  %10.4f  %10.4f  \n", m, cyc * kTwoPi, cyc, 1.0 / cyc);
    }

    // phi := U^-1 z for every column: row-major Phi seen column-major is Phi^T = Z^T U^-T. As M = U^T U,
    // phi^T M phi = z^T z, so the generalized mass of each column follows from the norm of z.
    std::vector<double> zz(static_cast<size_t>(n), 0.0);
    for (int i = 1; i <= n; ++i) {
        const double* row = Phi.Data() + static_cast<long>(i - 1) * n;
        for (int c = 0; c < n; ++c) zz[static_cast<size_t>(c)] += row[c] * row[c];
    }
    dtrsm_("R", "L", "N", "N", &n, &n, &one, U.Data(), &n, Phi.Data(), &n, 1, 1, 1, 1);
    // Largest entry made +1 (the first of equal magnitudes), then unit generalized mass: with the
    // scaled column phi / s, g = z^T z / s^2, so the result is phi sign(s) / |z|.
    std::vector<double> scale(static_cast<size_t>(n));
    std::vector<int> at(static_cast<size_t>(n), 1);
    for (int i = 2; i <= n; ++i)
        for (int c = 1; c <= n; ++c)
            if (std::fabs(Phi.At(i, c)) > std::fabs(Phi.At(at[static_cast<size_t>(c - 1)], c)))
                at[static_cast<size_t>(c - 1)] = i;
    for (int c = 1; c <= n; ++c) {
        const double s = Phi.At(at[static_cast<size_t>(c - 1)], c);
        const double g = zz[static_cast<size_t>(c - 1)];
        if (!(g > 0.0) || s == 0.0) platform::Fail("Eigenvalue analysis: mode shape " + std::to_string(c) + " is zero");
        scale[static_cast<size_t>(c - 1)] = (s > 0.0 ? 1.0 : -1.0) / std::sqrt(g);
    }
    for (int i = 1; i <= n; ++i) {
        double* row = Phi.Data() + static_cast<long>(i - 1) * n;
        for (int c = 0; c < n; ++c) row[c] *= scale[static_cast<size_t>(c)];
    }
}

// ================================================================ skyline path

namespace {

// Packed index (0-based) of entry (i, j), i <= j, of a row-wise packed upper triangle of order q.
inline int Packed(int i, int j, int q) { return i * q - i * (i - 1) / 2 + (j - i); }

// Starting and refill vectors draw on one pseudo-random sequence: x := frac((pi + x)^5), from 0.5.
struct RandomSequence {
    double x = 0.5;
    double Next()
    {
        x = std::pow(3.141592653589793 + x, 5.0);
        x -= std::trunc(x);
        return x;
    }
};

// g := the column-major m x m matrix X^T Y (symmetrised) of the row-major n x m arrays X and Y.
void Gram(const double* X, const double* Y, int n, int m, std::vector<double>& g)
{
    g.assign(static_cast<size_t>(m) * m, 0.0);
    // The rows go in slices that stay in the cache while every tile of g takes its products from them
    // (each tile sums its terms in the same order as over the whole arrays at once).
    constexpr int kSlice = 256;
    for (int k = 0; k < n; k += kSlice) {
        const long offset = static_cast<long>(k) * m;
        profile::PanelBack(m, std::min(kSlice, n - k), m, X + offset, Y + offset, g.data());
    }
    for (int i = 0; i < m; ++i)
        for (int j = i + 1; j < m; ++j) {
            const double s = 0.5 * (g[static_cast<size_t>(j) * m + i] + g[static_cast<size_t>(i) * m + j]);
            g[static_cast<size_t>(j) * m + i] = g[static_cast<size_t>(i) * m + j] = s;
        }
}

// Z := Y^T X for the q x r column-major Y and the n x q row-major X (seen column-major: q x n), Z being
// r x n column-major with leading dimension ldz: the r combinations of X's columns that Y's columns
// give, row by row.
void Combine(const std::vector<double>& Y, int q, int r, const double* X, int n, double* Z, int ldz)
{
    if (r == q && ldz == q) {
        std::vector<double> yt(static_cast<size_t>(q) * q);
        for (int i = 0; i < q; ++i)
            for (int j = 0; j < q; ++j) yt[static_cast<size_t>(j) * q + i] = Y[static_cast<size_t>(i) * q + j];
        profile::PanelForward(q, n, q, yt.data(), X, Z);
        return;
    }
    const double one = 1.0, zero = 0.0;
    dgemm_("T", "N", &r, &n, &q, &one, Y.data(), &q, X, &q, &zero, Z, &ldz, 1, 1);
}

// A basis of the span of m vectors that is orthonormal in the metric whose Gram matrix is G (column-
// major m x m): the r columns of C (column-major m x r) with C^T G C = I. The vectors are first scaled
// to unit length in the metric; directions whose scaled Gram eigenvalue is below 1e-13 of the largest
// (vectors dependent on the others, or without metric) are dropped. Returns r, or -1 when the dense
// eigen solution fails.
int OrthonormalBasis(const std::vector<double>& G, int m, std::vector<double>& C)
{
    std::vector<double> d(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        const double gii = G[static_cast<size_t>(i) * m + i];
        d[static_cast<size_t>(i)] = gii > 0.0 && std::isfinite(gii) ? 1.0 / std::sqrt(gii) : 0.0;
    }
    CMatrix S(m, m), lambda, Z;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            S.At(i + 1, j + 1) =
                d[static_cast<size_t>(i)] * G[static_cast<size_t>(j) * m + i] * d[static_cast<size_t>(j)];
    if (HouseholderQR(m, S, lambda, Z) != 0) return -1;
    double largest = 0.0;
    for (int k = 1; k <= m; ++k) largest = std::max(largest, lambda.At(k, 1));
    C.clear();
    int r = 0;
    for (int k = 1; k <= m; ++k) {
        const double s = lambda.At(k, 1);
        if (!(s > 1e-13 * largest)) continue;
        const double f = 1.0 / std::sqrt(s);
        for (int i = 0; i < m; ++i) C.push_back(d[static_cast<size_t>(i)] * Z.At(i + 1, k) * f);
        ++r;
    }
    return r;
}

// f(c) for c = 0 .. m-1, four at a time, so that the compiler pairs the operations of a row.
template <class F>
inline void Lanes(int m, F f)
{
    int c = 0;
    for (; c + 4 <= m; c += 4) {
        f(c);
        f(c + 1);
        f(c + 2);
        f(c + 3);
    }
    for (; c < m; ++c) f(c);
}

// Calls f(p) for every p in [begin, end) where a[p] is not below `floor` (> 0) in magnitude (not a
// number counts as a term), passing over runs of zeros eight at a time.
template <class F>
void ForEachTerm(const double* a, long begin, long end, double floor, F f)
{
    long p = begin;
    for (; p + 8 <= end; p += 8) {
        std::uint64_t bits = 0; // the magnitudes' bits: 0 when all eight are +0 or -0
        for (int k = 0; k < 8; ++k) bits |= std::bit_cast<std::uint64_t>(a[p + k]) & 0x7fffffffffffffffULL;
        if (bits == 0) continue;
        for (int k = 0; k < 8; ++k)
            if (!(std::fabs(a[p + k]) < floor)) f(p + k);
    }
    for (; p < end; ++p)
        if (!(std::fabs(a[p]) < floor)) f(p);
}

// The non-zero terms of a skyline mass, gathered by one walk of the profile, so that every product
// afterwards costs only the non-zeros (a lumped mass: the n diagonal terms and, where rigid links tie
// masses to a master node, a few couplings).
class SkylineMassTerms {
public:
    // The store (column j: rows ascending, the diagonal last at maxa(j)); terms below 1e-20 in magnitude
    // count as 0, as the store's term reader gives them. Products add the terms in the store's order.
    SkylineMassTerms(const CMatrix& m, const CMatrix& maxa, int n) : n_(n)
    {
        const double* a = m.Data();
        long first = 0;
        for (int j = 0; j < n; ++j) {
            const long diag = static_cast<long>(maxa.Data()[j]) - 1;
            ForEachTerm(a, first, diag + 1, 1e-20, [&](long p) {
                terms_.push_back({j - static_cast<int>(diag - p), j, a[p]});
            });
            first = diag + 1;
        }
    }
    // The same terms for a store whose terms off the diagonal are all 0, read from the diagonal alone.
    static SkylineMassTerms Diagonal(const CMatrix& m, const CMatrix& maxa, int n)
    {
        SkylineMassTerms t(n);
        for (int j = 0; j < n; ++j) {
            const double v = m.Data()[static_cast<long>(maxa.Data()[j]) - 1];
            if (!(std::fabs(v) < 1e-20)) t.terms_.push_back({j, j, v});
        }
        return t;
    }
    // The diagonal-first layout of the subspace iteration (column j from start[j]: the diagonal, then
    // rows j-1, j-2, ... upwards), or the n diagonal terms alone when diagonalOnly; exact zeros are
    // left out. A product adds the terms as a walk of the columns meets them: an equation's diagonal
    // term comes first, so the diagonal is applied as one scaling before the couplings. With
    // storeOrder the columns lie in the same places in store order (rows ascending, the diagonal
    // last), and the terms are taken in the same order as from the diagonal-first layout.
    SkylineMassTerms(const double* b, bool diagonalOnly, const std::vector<long>& start, int n, bool storeOrder = false)
        : n_(n), diagonal_(static_cast<size_t>(n)), diagonalFirst_(true)
    {
        for (int j = 0; j < n; ++j) {
            if (diagonalOnly) {
                diagonal_[static_cast<size_t>(j)] = b[j];
                continue;
            }
            const long first = start[static_cast<size_t>(j)], end = start[static_cast<size_t>(j) + 1];
            if (!storeOrder) {
                diagonal_[static_cast<size_t>(j)] = b[first];
                ForEachTerm(b, first + 1, end, std::numeric_limits<double>::denorm_min(), [&](long p) {
                    terms_.push_back({j - static_cast<int>(p - first), j, b[p]});
                });
                continue;
            }
            const long last = end - 1;
            diagonal_[static_cast<size_t>(j)] = b[last];
            const size_t from = terms_.size();
            ForEachTerm(b, first, last, std::numeric_limits<double>::denorm_min(), [&](long p) {
                terms_.push_back({j - static_cast<int>(last - p), j, b[p]});
            });
            std::reverse(terms_.begin() + static_cast<long>(from), terms_.end()); // rows upwards
        }
    }
    // Terms off the diagonal (diagonal-first layout): none for a lumped mass.
    std::span<const profile::MassCoupling> Couplings() const { return terms_; }
    // The diagonal, one term per equation (diagonal-first layout).
    const double* Diagonal() const { return diagonal_.data(); }
    // y := M x.
    void Times(const double* x, double* y) const { Times(x, y, 1); }
    // Y := M X for the n x m row-major arrays X and Y.
    void Times(const double* __restrict x, double* __restrict y, int m) const
    {
        if (diagonalFirst_) {
            // Without couplings a plain scaling; with them, 0 + d x as the walk's first addition gives.
            const bool coupled = !terms_.empty();
            for (int i = 0; i < n_; ++i) {
                const double d = diagonal_[static_cast<size_t>(i)];
                double* __restrict yi = y + static_cast<long>(i) * m;
                const double* __restrict xi = x + static_cast<long>(i) * m;
                if (!coupled) {
                    Lanes(m, [&](int c) { yi[c] = d * xi[c]; });
                } else if (d != 0.0) {
                    Lanes(m, [&](int c) { yi[c] = 0.0 + d * xi[c]; });
                } else {
                    std::fill(yi, yi + m, 0.0);
                }
            }
        } else {
            std::fill(y, y + static_cast<long>(n_) * m, 0.0);
        }
        for (const Term& t : terms_) {
            const double v = t.v;
            double* __restrict yi = y + static_cast<long>(t.i) * m;
            const double* __restrict xj = x + static_cast<long>(t.j) * m;
            Lanes(m, [&](int c) { yi[c] += v * xj[c]; });
            if (t.i == t.j) continue;
            double* __restrict yj = y + static_cast<long>(t.j) * m;
            const double* __restrict xi = x + static_cast<long>(t.i) * m;
            Lanes(m, [&](int c) { yj[c] += v * xi[c]; });
        }
    }

private:
    explicit SkylineMassTerms(int n) : n_(n) {}
    using Term = profile::MassCoupling;
    int n_;
    std::vector<Term> terms_;      // in the order a product adds them
    std::vector<double> diagonal_; // diagonal-first layout: the diagonal, applied before the couplings
    bool diagonalFirst_ = false;
};

// The gap between Ritz values k and k+1 (1-based k) as the Sturm count takes it.
void SturmGap(const std::vector<double>& lam, const std::vector<double>& err, int k, double& upper, double& lower)
{
    upper = lam[static_cast<size_t>(k - 1)] * (1.0 + 1e-6);
    const double slack = std::min(std::max(err[static_cast<size_t>(k)], 1e-4), 0.05);
    lower = lam[static_cast<size_t>(k)] * (1.0 - slack);
}

// Shift for the Sturm count and the number of eigenvalues expected below it: the midpoint of the
// first clear gap between Ritz values k and k+1, searched from k = p upwards and then downwards. A
// value counts as known to the larger of its error measure and 1e-4 (at most 5 %), so a pair of equal
// eigenvalues is never split. false when the values leave no gap.
bool SturmShift(const std::vector<double>& lam, const std::vector<double>& err, int p, int q, double& mu, int& expected)
{
    auto gap = [&](int k) {
        double upper = 0.0, lower = 0.0;
        SturmGap(lam, err, k, upper, lower);
        if (!(lower > upper)) return false;
        mu = 0.5 * (upper + lower);
        expected = k;
        return true;
    };
    for (int k = p; k < q; ++k)
        if (gap(k)) return true;
    for (int k = p - 1; k >= 1; --k)
        if (gap(k)) return true;
    return false;
}

} // namespace

void CAnalysis::SkylineEigen()
{
    const int n = nf;
    if (na > 0)
        platform::Fail("Eigenvalue analysis: the subspace iteration needs the skyline store, and the model has " +
                       std::to_string(na) + " condensed degrees of freedom");
    const long stored = n > 0 && MAXA.Size() >= n ? static_cast<long>(MAXA.At(n, 1)) : 0;
    if (n > 0 && (K.Size() < stored || M.Size() < stored || stored < n))
        platform::Fail("SkylineEigen: the skyline stores hold " + std::to_string(K.Size()) + " and " +
                       std::to_string(M.Size()) + " terms, " + std::to_string(stored) + " needed");

    int p = nMode;
    if (p < 0) platform::Fail("Eigenvalue analysis: the number of modes " + std::to_string(p) + " is negative");
    // Twice as many iteration vectors as modes: with p + 8 the iteration stalls on many modes.
    int q = 2 * p;
    if (p > n) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "%d modes were asked for, but the model has only %d retained equations: %d modes are computed.",
                      p, n, n);
        messages.Info(text);
        p = n;
        q = 2 * p;
    }
    if (q > n) q = n;
    // Degrees of freedom that carry mass bound the number of finite modes.
    int massed = 0;
    for (int j = 1; j <= n; ++j)
        if (M.Data()[static_cast<long>(MAXA.At(j, 1)) - 1] > 0.0) ++massed;
    if (massed < p)
        platform::Fail("Eigenvalue analysis: " + std::to_string(p) + " modes were asked for, but only " +
                       std::to_string(massed) + " retained degrees of freedom carry mass. No periods are written.");
    if (q > massed) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Only %d retained degrees of freedom carry mass: the subspace iteration uses %d iteration "
                      "vectors instead of %d.",
                      massed, massed, q);
        messages.Info(text);
        q = massed;
    }
    nMode = p;
    Phi.Resize(n, p);
    eigenValues.Resize(p, p > 0 ? 1 : 0);
    if (p == 0) {
        WriteModeShapes();
        return;
    }

    CMatrix R(n, q), EIGV(q, 1), addr(n + 1, 1);
    // The iteration reads K and M where they stand, in the store's order (its columns hold the same
    // places as in the diagonal-first layout, each one reversed), so they are never turned. "000mmm"
    // holds the mass in the store's order; the writer reads M while the iteration runs.
    const kelo::WriterScope writing(scratchWriter, kelo::WriterScope::End::Drain);
    scratchWriter.Post([this] {
        RemoveForRewrite("000mmm");
        RefuseScratchWithoutRoom("000mmm", 8.0 * static_cast<double>(M.Size()));
        M.WriteBinary("000mmm");
    });
    addr.At(1, 1) = MAXA.At(1, 1);
    for (int j = 2; j <= n + 1; ++j) addr.At(j, 1) = MAXA.At(j - 1, 1) + 1.0;

    const int nw = static_cast<int>(stored);
    SubspaceIteration(K, M, addr, R, EIGV, n, nw, nw, p, 1e-6, q, 20, true);

    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= p; ++k) Phi.At(i, k) = R.At(i, k);
    for (int k = 1; k <= p; ++k) eigenValues.At(k, 1) = EIGV.At(k, 1);

    scratchWriter.Wait();

    for (int k = 1; k <= p; ++k)
        if (!(eigenValues.At(k, 1) > 0.0) || !std::isfinite(eigenValues.At(k, 1)))
            MechanismFailure(k, eigenValues.At(k, 1));
    // The iteration has looked at every term of M: a lumped M needs no second look. The terms go with
    // this call unless Run keeps them for its participation.
    eigenMassTerms = subspaceMassCoupled
                         ? std::make_shared<const SkylineMassTerms>(M, MAXA, n)
                         : std::make_shared<const SkylineMassTerms>(SkylineMassTerms::Diagonal(M, MAXA, n));
    struct DropMassTerms {
        CAnalysis& a;
        ~DropMassTerms()
        {
            if (!a.keepEigenMassTerms) a.eigenMassTerms.reset();
        }
    } drop{*this};
    ScaleModesToUnitMax();
    WriteModeShapes();
    MassNormalizeModes();
}

void CAnalysis::SubspaceIteration(CMatrix& A, CMatrix& B, const CMatrix& addr, CMatrix& R, CMatrix& EIGV, int n,
                                  int nwk, int nwm, int p, double rtol, int q, int nitem, bool storeOrder)
{
    if (p < 1 || q < p || q > n || R.Rows() != n || R.Cols() != q || EIGV.Size() < q || A.Size() < nwk ||
        B.Size() < nwm)
        platform::Fail("SubspaceIteration: inconsistent sizes (n " + std::to_string(n) + ", p " + std::to_string(p) +
                       ", q " + std::to_string(q) + ")");
    const std::vector<long> start = ColumnStarts(addr, n);
    // Where each column's diagonal term lies: first in the diagonal-first layout, last in store order.
    std::vector<long> diagonalAt(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        diagonalAt[static_cast<size_t>(j)] =
            storeOrder ? start[static_cast<size_t>(j) + 1] - 1 : start[static_cast<size_t>(j)];
    // Column ends (1-based, as MAXA) for writing a store-order A diagonal first.
    CMatrix ends;
    if (storeOrder) {
        ends.Resize(n, 1);
        for (int j = 1; j <= n; ++j) ends.At(j, 1) = static_cast<double>(start[static_cast<size_t>(j)]);
    }
    const CMatrix& unfactored = A; // for the refill vectors and the Sturm count (the factor is apart)
    // "NSTIF" is written from A while the iteration runs (A is only read); every way out waits for it.
    const kelo::WriterScope writing(scratchWriter, kelo::WriterScope::End::Drain);
    scratchWriter.Post([&A, &ends, storeOrder] {
        RemoveForRewrite("NSTIF");
        RefuseScratchWithoutRoom("NSTIF", 8.0 * static_cast<double>(A.Size()));
        if (storeOrder) A.WriteBinaryColumnsReversed("NSTIF", ends);
        else A.WriteBinary("NSTIF");
    });
    const double* a = A.Data();
    const double* b = B.Data();

    // Starting vectors: the mass diagonal, then unit vectors at the largest mass/stiffness ratios.
    const int nd = n / q;
    std::vector<double> w(static_cast<size_t>(n));
    const bool diagonalMass = nwm <= n;
    int positive = 0;
    R.Zero();
    for (int i = 0; i < n; ++i) {
        const double m = diagonalMass ? b[i] : b[diagonalAt[static_cast<size_t>(i)]];
        const double k = a[diagonalAt[static_cast<size_t>(i)]];
        R.At(i + 1, 1) = m;
        w[static_cast<size_t>(i)] = k > 0.0 ? m / k : 0.0;
        if (m > 0.0) ++positive;
    }
    if (diagonalMass && positive < q)
        platform::Fail("Eigenvalue analysis: only " + std::to_string(positive) + " degrees of freedom carry mass, " +
                       std::to_string(q) + " iteration vectors are needed. No periods are written.");
    int l = n - nd;
    for (int j = 2; j <= q; ++j) {
        double rt = 0.0;
        int ij = std::max(l, 1);
        for (int i = 1; i <= l; ++i)
            if (w[static_cast<size_t>(i - 1)] >= rt) {
                rt = w[static_cast<size_t>(i - 1)];
                ij = i;
            }
        for (int i = std::max(l, 1); i <= n; ++i)
            if (w[static_cast<size_t>(i - 1)] > rt) {
                rt = w[static_cast<size_t>(i - 1)];
                ij = i;
            }
        R.At(ij, j) = 1.0;
        w[static_cast<size_t>(ij - 1)] = 0.0;
        l -= nd;
    }
    RandomSequence random;
    for (int k = 1; k <= n; ++k) R.At(k, q) += random.Next();
    // Unit vectors and the mass diagonal can miss whole families of modes (torsion of a symmetric
    // plan): every other vector gets pseudo-random components of its own size too.
    if (!subspacePlainStart)
        for (int j = 1; j < q; ++j) {
            double size = 0.0;
            for (int i = 1; i <= n; ++i) size = std::max(size, std::fabs(R.At(i, j)));
            if (size == 0.0) size = 1.0;
            for (int i = 1; i <= n; ++i) R.At(i, j) += size * (random.Next() - 0.5);
        }

    // The static stage's factor of the same stiffness when there is one; else A is factorised here (a
    // copy in store order: A keeps the assembled terms).
    profile::SkylineFactor& factor = skylineFactor;
    // The factor is emptied however the iteration ends.
    struct Release {
        profile::SkylineFactor& f;
        ~Release() { f.Clear(); }
    } release{factor};
    if (factor.Equations() != n || factor.SourceTerms() != start[static_cast<size_t>(n)] ||
        factor.SourceTerms() != nwk) {
        std::vector<double> store(static_cast<size_t>(start[static_cast<size_t>(n)]));
        std::vector<long> diag(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            const long first = start[static_cast<size_t>(j)], last = start[static_cast<size_t>(j) + 1] - 1;
            diag[static_cast<size_t>(j)] = last;
            for (long t = first; t <= last; ++t)
                store[static_cast<size_t>(t)] = A.Data()[storeOrder ? t : first + last - t];
        }
        factor.KeepMatrix(true); // for the Sturm count
        const int failed = factor.Factorise(store.data(), diag.data(), n,
                                            profile::ProfileOrder(store.data(), nullptr, diag.data(), n));
        if (failed)
            platform::Fail("Eigenvalue analysis: the stiffness is not positive definite at " +
                           EquationText(*this, failed) + ". No periods are written.");
    }
    const SkylineMassTerms mass(b, diagonalMass, start, n, storeOrder);
    subspaceMassCoupled = !mass.Couplings().empty();
    // Number of eigenvalues below mu: the factorisation of A - mu B. The first count works on the
    // stiffness the factorisation kept in its own order; a factor in the store's own order reads a
    // store-order A where it stands when the mass is lumped.
    auto sturmCount = [&](double mu) {
        int count = 0;
        if (!factor.CountNegativePivotsKept(mass.Diagonal(), mass.Couplings(), mu, count) &&
            !(storeOrder && mass.Couplings().empty() &&
              factor.CountNegativePivotsInStore(unfactored.Data(), mass.Diagonal(), mu, count)))
            count = factor.CountNegativePivots(unfactored.Data(), b, diagonalMass, diagonalAt.data(),
                                               storeOrder ? -1 : 1, mu);
        return count;
    };
    auto massTimes = [&](CMatrix& T, const CMatrix& V) {
        if (T.Rows() != n || T.Cols() != V.Cols()) T.Resize(n, V.Cols());
        mass.Times(V.Data(), T.Data(), V.Cols());
    };

    struct Pass {
        int passes = 0;
        bool converged = false;
        std::vector<double> lambda, err;
    };
    // One attempt from the right-hand sides `rhs` (n x q): passes until the measures of the p wanted
    // values are below rtol and stay there after one more pass, or until the pass limit and one more
    // pass. Leaves the Ritz vectors in R.
    auto attempt = [&](CMatrix rhs) {
        Pass out;
        // The n x q arrays of a pass, allocated once: rhs holds K W, and each pass's Ritz vectors and
        // their mass products become the next pass's previous vectors and right-hand sides. Every term
        // is written before it is read (previous from the second pass on), so they are left unset.
        CMatrix W, MW, ritz, mritz, previous;
        for (CMatrix* a : {&W, &MW, &ritz, &mritz, &previous}) a->ResizeUnset(n, q);
        std::vector<double> G, Kp, C, KC, Ar, X, Y, sum;
        int state = 0; // 0 iterating, 1 converged, 2 at the pass limit; 1 and 2 make one more pass
        const double one = 1.0, zero = 0.0, minusOne = -1.0;
        for (int pass = 1;; ++pass) {
            out.passes = pass;
            // W := K^-1 X for the right-hand sides X; MW := M W.
            std::copy(rhs.Data(), rhs.Data() + rhs.Size(), W.Data());
            factor.SolveMany(W.Data(), q);
            mass.Times(W.Data(), MW.Data(), q);
            // The vectors are made mass-orthonormal before the projection: directions that have become
            // dependent are dropped.
            Gram(W.Data(), MW.Data(), n, q, G);
            Gram(W.Data(), rhs.Data(), n, q, Kp);
            const int r = OrthonormalBasis(G, q, C);
            if (r < 1)
                platform::Fail("Eigenvalue analysis: the iteration vectors of iteration " + std::to_string(pass) +
                               " have no mass. No periods are written.");
            // Projected stiffness on the orthonormal basis, solved by the generalized Jacobi method
            // (the projected mass is the identity), the dense symmetric solver as the fallback.
            KC.resize(static_cast<size_t>(q) * r);
            Ar.resize(static_cast<size_t>(r) * r);
            dgemm_("N", "N", &q, &r, &q, &one, Kp.data(), &q, C.data(), &q, &zero, KC.data(), &q, 1, 1);
            dgemm_("T", "N", &r, &r, &q, &one, C.data(), &q, KC.data(), &q, &zero, Ar.data(), &r, 1, 1);
            const int nwa = r * (r + 1) / 2;
            CMatrix AR(nwa, 1), BR(nwa, 1), Z(r, r), lam(r, 1), D(r, 1);
            for (int i = 0; i < r; ++i)
                for (int j = i; j < r; ++j) {
                    AR.Data()[Packed(i, j, r)] =
                        0.5 * (Ar[static_cast<size_t>(j) * r + i] + Ar[static_cast<size_t>(i) * r + j]);
                    BR.Data()[Packed(i, j, r)] = i == j ? 1.0 : 0.0;
                }
            if (!GeneralizedJacobi(AR, BR, Z, lam, D, r, nwa, 1e-12, 12)) {
                CMatrix dense(r, r), values;
                for (int i = 0; i < r; ++i)
                    for (int j = 0; j < r; ++j) dense.At(i + 1, j + 1) = Ar[static_cast<size_t>(j) * r + i];
                if (HouseholderQR(r, dense, values, Z) != 0)
                    platform::Fail("Eigenvalue analysis: the projected eigenproblem of iteration " +
                                   std::to_string(pass) + " has no solution. No periods are written.");
                lam = values;
            }
            std::vector<int> order(static_cast<size_t>(r));
            std::iota(order.begin(), order.end(), 1);
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return lam.At(x, 1) < lam.At(y, 1); });
            // Y (column-major q x r): the Ritz vectors in the coordinates of W, ascending.
            X.resize(static_cast<size_t>(r) * r);
            for (int c = 0; c < r; ++c)
                for (int i = 0; i < r; ++i)
                    X[static_cast<size_t>(c) * r + i] = Z.At(i + 1, order[static_cast<size_t>(c)]);
            Y.resize(static_cast<size_t>(q) * r);
            dgemm_("N", "N", &q, &r, &r, &one, C.data(), &q, X.data(), &r, &zero, Y.data(), &q, 1, 1);
            out.lambda.assign(static_cast<size_t>(q), 0.0);
            out.err.assign(static_cast<size_t>(q), 1.0);
            for (int c = 0; c < r; ++c) out.lambda[static_cast<size_t>(c)] = lam.At(order[static_cast<size_t>(c)], 1);
            // Ritz vectors and their mass products, n x q row-major (columns r.. refilled below).
            // Error measure of each Ritz pair: with the previous (mass-orthonormal) Ritz vectors X,
            // K phi = M X y, and e = |X y - lambda phi|_M / lambda, the residual in the norm of M^-1.
            // Formed from the difference vectors d := X y - lambda phi (n x r row-major), so that it does
            // not cancel below 1e-8, and d^T M d column by column; W and MW, spent once the Ritz vectors
            // are formed, hold d and M d.
            double* xy = W.Data();
            double* md = MW.Data();
            const double* __restrict l = out.lambda.data();
            sum.assign(static_cast<size_t>(r), 0.0);
            double* __restrict total = sum.data();
            const bool sliced = pass >= 2 && r == q && mass.Couplings().empty();
            if (sliced) {
                // A lumped mass: M d is d scaled by the equation's mass, summed as it is formed, slice
                // by slice of rows while the slice's Ritz vectors and X y are in the cache (each row is
                // formed as over the whole arrays).
                const double* __restrict m = mass.Diagonal();
                constexpr int kSlice = 256;
                for (int i0 = 0; i0 < n; i0 += kSlice) {
                    const int rows = std::min(kSlice, n - i0);
                    const long at = static_cast<long>(i0) * q;
                    Combine(Y, q, r, W.Data() + at, rows, ritz.Data() + at, q);
                    Combine(Y, q, r, MW.Data() + at, rows, mritz.Data() + at, q);
                    Combine(Y, q, r, previous.Data() + at, rows, xy + at, r);
                    for (int i = i0; i < i0 + rows; ++i) {
                        double* __restrict di = xy + static_cast<long>(i) * r;
                        const double* __restrict ri = ritz.Data() + static_cast<long>(i) * q;
                        const double mi = m[i];
                        Lanes(r, [&](int c) {
                            di[c] -= l[c] * ri[c];
                            total[c] += di[c] * (mi * di[c]);
                        });
                    }
                }
            } else {
                Combine(Y, q, r, W.Data(), n, ritz.Data(), q);
                Combine(Y, q, r, MW.Data(), n, mritz.Data(), q);
            }
            if (pass >= 2 && !sliced) {
                Combine(Y, q, r, previous.Data(), n, xy, r);
                for (int i = 0; i < n; ++i) {
                    double* __restrict di = xy + static_cast<long>(i) * r;
                    const double* __restrict ri = ritz.Data() + static_cast<long>(i) * q;
                    Lanes(r, [&](int c) { di[c] -= l[c] * ri[c]; });
                }
                mass.Times(xy, md, r);
                for (long k = 0; k < static_cast<long>(n) * r; k += r) {
                    const double* __restrict dk = xy + k;
                    const double* __restrict mk = md + k;
                    Lanes(r, [&](int c) { total[c] += dk[c] * mk[c]; });
                }
            }
            if (pass >= 2) {
                for (int c = 0; c < r; ++c) {
                    const double lc = out.lambda[static_cast<size_t>(c)];
                    out.err[static_cast<size_t>(c)] =
                        lc > 0.0 ? std::sqrt(std::max(sum[static_cast<size_t>(c)], 1e-24 * lc * lc)) / lc : 1.0;
                }
            }
            if (r < q) {
                // Dropped directions are replaced by fresh pseudo-random vectors, mass-orthonormal to the
                // Ritz vectors and to each other; they are not passed through K^-1, which would damp
                // again the stiff directions that were lost. Their values are Rayleigh quotients, after
                // the Ritz values, with the largest error measure.
                const int add = q - r;
                CMatrix g(n, add), mg, kg;
                for (int i = 1; i <= n; ++i)
                    for (int c = 1; c <= add; ++c) g.At(i, c) = random.Next() - 0.5;
                for (int sweep = 0; sweep < 2; ++sweep) {
                    massTimes(mg, g);
                    // g := g - Ritz (Ritz^T M g)
                    std::vector<double> h(static_cast<size_t>(r) * add);
                    dgemm_("N", "T", &add, &r, &n, &one, mg.Data(), &add, ritz.Data(), &q, &zero, h.data(), &add, 1, 1);
                    dgemm_("N", "N", &add, &n, &r, &minusOne, h.data(), &add, ritz.Data(), &q, &one, g.Data(), &add, 1,
                           1);
                }
                massTimes(mg, g);
                std::vector<double> Gg, Cg;
                Gram(g.Data(), mg.Data(), n, add, Gg);
                if (OrthonormalBasis(Gg, add, Cg) != add)
                    platform::Fail("Eigenvalue analysis: no independent vectors with mass are left to refill the "
                                   "subspace. No periods are written.");
                CMatrix gn(n, add), mgn(n, add);
                // Cg is column-major add x add: gn^T = Cg^T g^T.
                dgemm_("T", "N", &add, &n, &add, &one, Cg.data(), &add, g.Data(), &add, &zero, gn.Data(), &add, 1, 1);
                dgemm_("T", "N", &add, &n, &add, &one, Cg.data(), &add, mg.Data(), &add, &zero, mgn.Data(), &add, 1, 1);
                if (storeOrder) {
                    // The product walks the diagonal-first layout: a copy of A in it.
                    CMatrix turned(A.Rows(), A.Cols());
                    for (int j = 0; j < n; ++j) {
                        const long first = start[static_cast<size_t>(j)], last = start[static_cast<size_t>(j) + 1] - 1;
                        for (long t = first; t <= last; ++t) turned.Data()[t] = A.Data()[first + last - t];
                    }
                    SkyMultiply(kg, turned, gn, addr, n, nwk);
                } else {
                    SkyMultiply(kg, unfactored, gn, addr, n, nwk);
                }
                std::vector<double> kgg;
                Gram(gn.Data(), kg.Data(), n, add, kgg);
                for (int c = 0; c < add; ++c) {
                    out.lambda[static_cast<size_t>(r + c)] =
                        std::max(kgg[static_cast<size_t>(c) * add + c], out.lambda[static_cast<size_t>(r - 1)]);
                    for (int i = 1; i <= n; ++i) {
                        ritz.At(i, r + c + 1) = gn.At(i, c + 1);
                        mritz.At(i, r + c + 1) = mgn.At(i, c + 1);
                    }
                }
            }
            // The measure compares the new vectors with the previous ones, which are mass-orthonormal only
            // from the second pass on: the first pass never counts as converged.
            bool below = pass >= 2;
            for (int i = 0; i < p; ++i)
                if (!(out.err[static_cast<size_t>(i)] <= rtol)) below = false;
            if (state != 0 && (below || state == 2 || pass >= nitem)) {
                // The final pass: its vectors are the modes, its measures decide.
                out.converged = below;
                R = std::move(ritz);
                return out;
            }
            state = below ? 1 : pass >= nitem ? 2 : 0;
            std::swap(previous, ritz);
            std::swap(rhs, mritz);
        }
    };

    // The starting vectors are kept for a second attempt only when it starts from them again.
    const CMatrix startVectors = subspacePlainStart ? R : CMatrix();
    Pass result;
    for (int round = 1;; ++round) {
        if (round == 1) {
            result = attempt(std::move(R));
        } else if (subspacePlainStart) {
            result = attempt(startVectors);
        } else {
            CMatrix fresh(n, q);
            for (int i = 1; i <= n; ++i)
                for (int c = 1; c <= q; ++c) fresh.At(i, c) = random.Next() - 0.5;
            result = attempt(fresh);
        }
        // Sturm sequence check: the number of eigenvalues below a shift past the wanted ones must equal
        // the number of Ritz values there; one more attempt from fresh vectors, then a refusal.
        double mu = 0.0;
        int expected = 0;
        const bool shifted = SturmShift(result.lambda, result.err, p, q, mu, expected);
        if (!shifted) break;
        const int count = sturmCount(mu);
        if (count == expected) break;
        if (round == 2) {
            char text[400];
            std::snprintf(text, sizeof text,
                          "Eigenvalue analysis: the Sturm sequence check finds %d eigenvalues below %g, where the "
                          "subspace iteration found %d: a mode is missing. No periods are written.",
                          count, mu, expected);
            platform::Fail(text);
        }
    }
    for (int i = 1; i <= q; ++i) EIGV.At(i, 1) = result.lambda[static_cast<size_t>(i - 1)];
    if (!result.converged) {
        int worst = 0;
        for (int i = 1; i < p; ++i)
            if (!(result.err[static_cast<size_t>(i)] <= result.err[static_cast<size_t>(worst)])) worst = i;
        char text[400];
        std::snprintf(text, sizeof text,
                      "Eigenvalue analysis: the subspace iteration did not converge in %d iterations (mode %d: "
                      "error measure %.3g, tolerance %g). The modes of the last iteration are written.",
                      nitem, worst + 1, result.err[static_cast<size_t>(worst)], rtol);
        messages.Info(text);
    }
    scratchWriter.Wait();
}

int CAnalysis::SkyDecompose(CMatrix& A, const CMatrix& addr, int n)
{
    if (n <= 1) return n == 1 && !(A.Data()[0] > 0.0) ? 1 : 0;
    const std::vector<long> start = ColumnStarts(addr, n);
    if (A.Size() < start[static_cast<size_t>(n)])
        platform::Fail("SkyDecompose: the store holds " + std::to_string(A.Size()) + " terms, " +
                       std::to_string(start[static_cast<size_t>(n)]) + " needed");
    // The factorisation kernel works on the store order (rows ascending, diagonal last).
    ReverseColumns(A.Data(), start, n);
    std::vector<long> diag(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) diag[static_cast<size_t>(j)] = start[static_cast<size_t>(j) + 1] - 1;
    const int failed = profile::FactorSkyline(A.Data(), diag.data(), n);
    ReverseColumns(A.Data(), start, n);
    return failed;
}

void CAnalysis::SkyReduceBack(const CMatrix& A, CMatrix& V, const CMatrix& addr, int n)
{
    if (n <= 0) return;
    if (V.Rows() != n)
        platform::Fail("SkyReduceBack: the vectors have " + std::to_string(V.Rows()) + " rows, " + std::to_string(n) +
                       " needed");
    const std::vector<long> start = ColumnStarts(addr, n);
    // The solve kernel reads the store order (rows ascending, diagonal last).
    std::vector<double> store(A.Data(), A.Data() + start[static_cast<size_t>(n)]);
    ReverseColumns(store.data(), start, n);
    std::vector<long> diag(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) diag[static_cast<size_t>(j)] = start[static_cast<size_t>(j) + 1] - 1;
    profile::SolveSkylineMany(store.data(), diag.data(), n, V.Data(), V.Cols());
}

void CAnalysis::SkyMultiply(CMatrix& T, const CMatrix& B, const CMatrix& V, const CMatrix& addr, int n, int nwm)
{
    const int m = V.Cols();
    if (V.Rows() != n)
        platform::Fail("SkyMultiply: the vectors have " + std::to_string(V.Rows()) + " rows, " + std::to_string(n) +
                       " needed");
    if (T.Rows() != n || T.Cols() != m) T.Resize(n, m);
    else T.Zero();
    if (n <= 0) return;
    const double* b = B.Data();
    const double* v = V.Data();
    double* t = T.Data();
    if (nwm <= n) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < m; ++k) t[static_cast<long>(i) * m + k] = b[i] * v[static_cast<long>(i) * m + k];
        return;
    }
    const std::vector<long> start = ColumnStarts(addr, n);
    for (int j = 0; j < n; ++j) {
        const long s = start[static_cast<size_t>(j)];
        const int h = static_cast<int>(start[static_cast<size_t>(j) + 1] - s);
        double* tj = t + static_cast<long>(j) * m;
        const double* vj = v + static_cast<long>(j) * m;
        for (int k = 0; k < h; ++k) {
            const double bij = b[s + k];
            if (bij == 0.0) continue;
            const int i = j - k;
            double* ti = t + static_cast<long>(i) * m;
            const double* vi = v + static_cast<long>(i) * m;
            for (int c = 0; c < m; ++c) ti[c] += bij * vj[c];
            if (k == 0) continue;
            for (int c = 0; c < m; ++c) tj[c] += bij * vi[c];
        }
    }
}

bool CAnalysis::GeneralizedJacobi(CMatrix& AR, CMatrix& BR, CMatrix& X, CMatrix& EIGV, CMatrix& D, int q, int nwa,
                                  double tolj, int nsmax)
{
    if (q < 1 || AR.Size() < nwa || BR.Size() < nwa || nwa < q * (q + 1) / 2 || EIGV.Size() < q || D.Size() < q)
        platform::Fail("GeneralizedJacobi: inconsistent sizes");
    if (X.Rows() != q || X.Cols() != q) X.Resize(q, q);
    double* a = AR.Data();
    double* b = BR.Data();
    double* eig = EIGV.Data();
    double* d = D.Data();
    auto A = [&](int i, int j) -> double& { return a[Packed(std::min(i, j), std::max(i, j), q)]; };
    auto Bm = [&](int i, int j) -> double& { return b[Packed(std::min(i, j), std::max(i, j), q)]; };
    // Row starts of the packed triangle: entry (i, j), i <= j, at row[i] + j.
    std::vector<int> row(static_cast<size_t>(q));
    for (int i = 0; i < q; ++i) row[static_cast<size_t>(i)] = Packed(i, i, q) - i;
    for (int i = 0; i < q; ++i) {
        if (!(A(i, i) > 0.0) || !(Bm(i, i) > 0.0)) return false;
        d[i] = eig[i] = A(i, i) / Bm(i, i);
    }
    X.Zero();
    for (int i = 1; i <= q; ++i) X.At(i, i) = 1.0;
    if (q == 1) {
        X.At(1, 1) /= std::sqrt(Bm(0, 0));
        return true;
    }
    for (int sweep = 1; sweep <= nsmax; ++sweep) {
        const double eps = std::pow(0.01, 2.0 * sweep);
        for (int j = 0; j < q - 1; ++j) {
            for (int k = j + 1; k < q; ++k) {
                const double ratioA = A(j, k) * A(j, k) / (A(j, j) * A(k, k));
                const double ratioB = Bm(j, k) * Bm(j, k) / (Bm(j, j) * Bm(k, k));
                if (ratioA < eps && ratioB < eps) continue;
                const double akk = A(k, k) * Bm(j, k) - Bm(k, k) * A(j, k);
                const double ajj = A(j, j) * Bm(j, k) - Bm(j, j) * A(j, k);
                const double ab = A(j, j) * Bm(k, k) - A(k, k) * Bm(j, j);
                const double check = (ab * ab + 4.0 * akk * ajj) / 4.0;
                if (check < 0.0) return false;
                const double sq = std::sqrt(check);
                const double d1 = ab / 2.0 + sq, d2 = ab / 2.0 - sq;
                const double den = std::fabs(d2) > std::fabs(d1) ? d2 : d1;
                double ca, cg;
                if (den == 0.0) {
                    ca = 0.0;
                    cg = -A(j, k) / A(k, k);
                } else {
                    ca = akk / den;
                    cg = -ajj / den;
                }
                // Rotation of rows and columns j and k of both matrices (j < k): the packed positions of
                // (i, j) and (i, k) for i above j, between j and k, and below k.
                auto rotate = [&](int pj, int pk) {
                    const double aj = a[pj], bj = b[pj], ak = a[pk], bk = b[pk];
                    a[pj] = aj + cg * ak;
                    b[pj] = bj + cg * bk;
                    a[pk] = ak + ca * aj;
                    b[pk] = bk + ca * bj;
                };
                const int rj = row[static_cast<size_t>(j)], rk = row[static_cast<size_t>(k)];
                for (int i = 0; i < j; ++i) rotate(row[static_cast<size_t>(i)] + j, row[static_cast<size_t>(i)] + k);
                for (int i = j + 1; i < k; ++i) rotate(rj + i, row[static_cast<size_t>(i)] + k);
                for (int i = k + 1; i < q; ++i) rotate(rj + i, rk + i);
                const double ak = A(k, k), bk = Bm(k, k);
                A(k, k) = ak + 2.0 * ca * A(j, k) + ca * ca * A(j, j);
                Bm(k, k) = bk + 2.0 * ca * Bm(j, k) + ca * ca * Bm(j, j);
                A(j, j) = A(j, j) + 2.0 * cg * A(j, k) + cg * cg * ak;
                Bm(j, j) = Bm(j, j) + 2.0 * cg * Bm(j, k) + cg * cg * bk;
                A(j, k) = 0.0;
                Bm(j, k) = 0.0;
                for (int i = 1; i <= q; ++i) {
                    const double xj = X.At(i, j + 1), xk = X.At(i, k + 1);
                    X.At(i, j + 1) = xj + cg * xk;
                    X.At(i, k + 1) = xk + ca * xj;
                }
            }
        }
        for (int i = 0; i < q; ++i) {
            if (!(A(i, i) > 0.0) || !(Bm(i, i) > 0.0)) return false;
            eig[i] = A(i, i) / Bm(i, i);
        }
        bool converged = true;
        for (int i = 0; i < q && converged; ++i)
            if (std::fabs(eig[i] - d[i]) > tolj * d[i]) converged = false;
        const double eps2 = tolj * tolj;
        for (int j = 0; j < q - 1 && converged; ++j)
            for (int k = j + 1; k < q && converged; ++k) {
                const double ratioA = A(j, k) * A(j, k) / (A(j, j) * A(k, k));
                const double ratioB = Bm(j, k) * Bm(j, k) / (Bm(j, j) * Bm(k, k));
                if (!(ratioA < eps2 && ratioB < eps2)) converged = false;
            }
        if (converged) break;
        for (int i = 0; i < q; ++i) d[i] = eig[i];
    }
    for (int jcol = 0; jcol < q; ++jcol) {
        const double s = std::sqrt(Bm(jcol, jcol));
        for (int i = 1; i <= q; ++i) X.At(i, jcol + 1) /= s;
    }
    return true;
}

void CAnalysis::ScaleModesToUnitMax()
{
    for (int c = 1; c <= Phi.Cols(); ++c) {
        double big = 0.0;
        for (int i = 1; i <= Phi.Rows(); ++i)
            if (std::fabs(Phi.At(i, c)) > big) big = std::fabs(Phi.At(i, c));
        if (big == 0.0) continue;
        for (int i = 1; i <= Phi.Rows(); ++i) Phi.At(i, c) /= big;
    }
}

void CAnalysis::WriteModeShapes()
{
    std::FILE* f = eigFile.get();
    if (!f) platform::Fail("the eigenvalue result file is not open");
    const int p = eigenValues.Rows();
    Put(f, kTableHeader);
    Put(f, kTableRule);
    for (int i = 1; i <= p; ++i) {
        const double w = std::sqrt(eigenValues.At(i, 1));
        const double cyc = w * kInvTwoPi;
        std::fprintf(f, " %3d  %14.4f  %14.4f  %14.4f  \n", i, w, cyc, 1.0 / cyc);
    }
    Put(f, "  \n");
    Put(f, "  \n");
    const char* rule79 = "  -------------------------------------------------------------------------------\n";
    Put(f, rule79);
    Put(f, "  ||||||||||||||||||              Mode Shape Matrix             ||||||||||||||||||\n");
    Put(f, rule79);
    const int rows = Phi.Rows(), modes = std::min(p, Phi.Cols());
    if (rows >= 1 && modes >= 1) {
        std::fprintf(f, "            ");
        for (int j = 1; j <= modes; ++j) std::fprintf(f, "%15d", j);
        std::fputc('\n', f);
    }
    {
        TextWriter out(f);
        for (int i = 1; i <= rows; ++i) {
            out.Char(' ').Int(i).Text("자유도 ");
            for (int j = 1; j <= modes; ++j) out.Fixed(Phi.At(i, j), 15, 7);
            out.Char('\n');
        }
    }
    Put(f, "END\n");
}

void CAnalysis::MassNormalizeModes()
{
    const int n = Phi.Rows(), p = Phi.Cols();
    if (n == 0 || p == 0) return;
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    // SkylineEigen hands over the terms it made of M.
    std::shared_ptr<const SkylineMassTerms> made = std::static_pointer_cast<const SkylineMassTerms>(eigenMassTerms);
    if (!made) made = std::make_shared<const SkylineMassTerms>(M, MAXA, n);
    const SkylineMassTerms& mass = *made;
    for (int c = 1; c <= p; ++c) {
        for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = Phi.At(i + 1, c);
        mass.Times(x.data(), y.data());
        double g = 0.0;
        for (int i = 0; i < n; ++i) g += x[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
        if (!(g > 0.0)) platform::Fail("Eigenvalue analysis: mode " + std::to_string(c) + " has no generalized mass");
        const double r = 1.0 / std::sqrt(g);
        for (int i = 1; i <= n; ++i) Phi.At(i, c) *= r;
    }
}

// ================================================================ mass participation

namespace {

// Influence vectors r_d (1 at every retained equation of translation d) of the three directions.
std::vector<std::vector<double>> Directions(const CAnalysis& a)
{
    std::vector<std::vector<double>> r(3, std::vector<double>(static_cast<size_t>(a.nf), 0.0));
    for (const DofRow& row : a.dofTable)
        for (int d = 0; d < 3; ++d) {
            const int code = row[static_cast<size_t>(d)];
            if (code < 0 && code != kEliminatedDof && -code <= a.nf)
                r[static_cast<size_t>(d)][static_cast<size_t>(-code - 1)] = 1.0;
        }
    return r;
}

// Participation factors and percentages of `modes` mode columns (mode(m) gives the nf values of mode
// position m) for the three directions, with I_d = -M r_d from `massTimes`; writes `file`.
template <class ModeColumn, class MassTimes>
void Participation(CAnalysis& a, int modes, const ModeColumn& mode, const MassTimes& massTimes, const char* file)
{
    const int n = a.nf;
    const std::vector<std::vector<double>> r = Directions(a);
    CMatrix* factors[3] = {&a.partFactorX, &a.partFactorY, &a.partFactorZ};
    CMatrix* ratios[3] = {&a.partRatioX, &a.partRatioY, &a.partRatioZ};
    std::vector<double> inf(static_cast<size_t>(n));
    for (int d = 0; d < 3; ++d) {
        factors[d]->Resize(modes, modes > 0 ? 1 : 0);
        ratios[d]->Resize(modes, modes > 0 ? 1 : 0);
        massTimes(r[static_cast<size_t>(d)].data(), inf.data());
        double total = 0.0; // r_d^T M r_d: the mass that moves with direction d
        for (int i = 0; i < n; ++i) {
            inf[static_cast<size_t>(i)] = -inf[static_cast<size_t>(i)];
            total -= r[static_cast<size_t>(d)][static_cast<size_t>(i)] * inf[static_cast<size_t>(i)];
        }
        double sum = 0.0;
        for (int m = 1; m <= modes; ++m) {
            const double* phi = mode(m);
            double g = 0.0;
            for (int j = 0; j < n; ++j) g += phi[j] * inf[static_cast<size_t>(j)];
            factors[d]->At(m, 1) = g;
            sum += g * g;
        }
        // A direction without mass, or whose captured participation is rounding noise beside its mass,
        // shows 0 percent.
        const bool none = !(total > 0.0) || !(sum > 1e-12 * total);
        for (int m = 1; m <= modes; ++m) {
            const double g = factors[d]->At(m, 1);
            if (none) factors[d]->At(m, 1) = 0.0;
            ratios[d]->At(m, 1) = none ? 0.0 : g * g / sum * 100.0;
        }
    }
    std::FILE* f = CreateText(file);
    Put(f, "=== Mass Participation Factor ===\n");
    for (int m = 1; m <= modes; ++m)
        std::fprintf(f, "%f %f %f\n", a.partRatioX.At(m, 1), a.partRatioY.At(m, 1), a.partRatioZ.At(m, 1));
    CloseText(f, file);
}

} // namespace

void CAnalysis::BandMassParticipation()
{
    const int n = nf;
    if (M.Rows() != n || M.Cols() != n || Phi.Rows() != n || Phi.Cols() != n ||
        eigenOrder.size() != static_cast<size_t>(n))
        platform::Fail("BandMassParticipation: the mass, the modes or their order do not match " + std::to_string(n) +
                       " equations");
    // Mode columns in ascending eigenvalue order, gathered once.
    CMatrix modes(n, n);
    for (int m = 1; m <= n; ++m) {
        const int c = eigenOrder[static_cast<size_t>(m - 1)];
        for (int i = 1; i <= n; ++i) modes.At(m, i) = Phi.At(i, c);
    }
    Participation(
        *this, n, [&](int m) { return modes.Data() + static_cast<long>(m - 1) * n; },
        [&](const double* x, double* y) {
            for (int i = 0; i < n; ++i) {
                const double* row = M.Data() + static_cast<long>(i) * n;
                double s = 0.0;
                for (int k = 0; k < n; ++k) s += row[k] * x[k];
                y[i] = s;
            }
        },
        "mass_part_band");
}

void CAnalysis::SkylineMassParticipation()
{
    const int n = nf, p = Phi.Cols();
    if (Phi.Rows() != n || (n > 0 && M.Size() < static_cast<long>(MAXA.At(n, 1))))
        platform::Fail("SkylineMassParticipation: the mass or the modes do not match " + std::to_string(n) +
                       " equations");
    CMatrix modes(p, n);
    for (int m = 1; m <= p; ++m)
        for (int i = 1; i <= n; ++i) modes.At(m, i) = Phi.At(i, m);
    std::shared_ptr<const SkylineMassTerms> made;
    if (keepEigenMassTerms) made = std::static_pointer_cast<const SkylineMassTerms>(eigenMassTerms);
    eigenMassTerms.reset();
    if (!made) made = std::make_shared<const SkylineMassTerms>(M, MAXA, n);
    const SkylineMassTerms& mass = *made;
    Participation(
        *this, p, [&](int m) { return modes.Data() + static_cast<long>(m - 1) * n; },
        [&](const double* x, double* y) { mass.Times(x, y); }, "mass_part_sky");
}
