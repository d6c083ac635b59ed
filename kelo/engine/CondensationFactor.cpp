// Factor of the eliminated block of a static condensation, in a profile-reducing order.
#include "kelo/engine/CondensationFactor.h"

#include "kelo/engine/ProfileSolver.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Packs a symmetric block into skyline columns, factorises it, and then answers solves and
// condensations by substitution alone. Factorise first tries a copy in a shorter-column order and
// keeps it only if every pivot is sound; otherwise it factorises the block as numbered. The choice
// lives in perm_, which is empty for the block's own numbering. The solving methods read perm_ to
// take rows into the factor's order and, where they return a solution, back again, so callers see
// only the original numbering. Factorise must therefore run before the others, which do nothing
// while no factor is held.
extern "C" void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* beta, double* c, const int* ldc, std::size_t,
                       std::size_t);

namespace kelo {

// Each column adds j - top[j] + 1 terms, and diag holds the position of its last one. Tops 0, 0,
// 2, 1 give diag 0, 2, 3, 6 and seven values. Starting at -1 makes the first diagonal land on 0
// and leaves an empty store for an empty top.
void SkylineStore::Shape(const std::vector<int>& top)
{
    diag.resize(top.size());
    long at = -1;
    for (size_t j = 0; j < top.size(); ++j) {
        at += static_cast<long>(j) - top[j] + 1;
        diag[j] = at;
    }
    values.assign(static_cast<size_t>(at + 1), 0.0);
}

// Only the upper triangle of a is read. A column starts at its first non-zero row, or at its
// diagonal when there is none; zeros below that row stay stored, since elimination can fill them.
void SkylineStore::FromDense(const double* a, int n, int stride)
{
    std::vector<int> top(static_cast<size_t>(std::max(n, 0)));
    for (int j = 0; j < n; ++j) {
        int t = j;
        for (int i = 0; i < j; ++i)
            if (a[static_cast<long>(i) * stride + j] != 0.0) {
                t = i;
                break;
            }
        top[static_cast<size_t>(j)] = t;
    }
    Shape(top);
    for (int j = 0; j < n; ++j)
        for (int i = top[static_cast<size_t>(j)]; i <= j; ++i) At(i, j) = a[static_cast<long>(i) * stride + j];
}

// Each off-diagonal term is stored once but acts twice, as (i, j) and as (j, i), so one pass down
// the columns gives the full symmetric product. The diagonal is added separately so that it counts
// once.
void SkylineStore::Times(const double* x, double* y, int nv) const
{
    const int n = Size();
    std::fill(y, y + static_cast<long>(n) * nv, 0.0);
    for (int j = 0; j < n; ++j) {
        const double* xj = x + static_cast<long>(j) * nv;
        double* yj = y + static_cast<long>(j) * nv;
        for (int i = Top(j); i < j; ++i) {
            const double v = At(i, j);
            if (v == 0.0) continue;
            const double* xi = x + static_cast<long>(i) * nv;
            double* yi = y + static_cast<long>(i) * nv;
            for (int c = 0; c < nv; ++c) {
                yi[c] += v * xj[c];
                yj[c] += v * xi[c];
            }
        }
        const double d = At(j, j);
        for (int c = 0; c < nv; ++c) yj[c] += d * xj[c];
    }
}

void SkylineStore::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<long>().swap(diag);
    std::vector<double>().swap(values);
}

namespace {

// The pivots of a factor held in `f`, judged against `diagonal` (both in the factor's order), over
// its first `valid` equations.
profile::PivotReport Judge(const SkylineStore& f, const std::vector<double>& diagonal, int valid)
{
    std::vector<double> pivots(static_cast<size_t>(valid));
    // The factorisation leaves D where the diagonal was, so the pivots are read from there and the
    // original diagonal has to come from a copy saved earlier.
    for (int j = 0; j < valid; ++j) pivots[static_cast<size_t>(j)] = f.At(j, j);
    return profile::CheckPivots(diagonal.data(), pivots.data(), valid);
}

} // namespace

BlockPivots CondensationFactor::Factorise(SkylineStore block)
{
    perm_.clear();
    factor_.Clear();
    const int n = block.Size();
    BlockPivots result;
    if (n == 0) return result;
    // Saved before any factorisation, because the factor overwrites the diagonal the pivots are
    // judged against.
    std::vector<double> diagonal(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) diagonal[static_cast<size_t>(j)] = block.At(j, j);

    std::vector<int> tops;
    const std::vector<int> order =
        profile::ProfileOrder(block.values.data(), nullptr, block.diag.data(), n, 0.75, &tops);
    if (!order.empty() && tops.size() == order.size()) {
        // The inverse of order: with order 2, 0, 1 equation 0 goes to place 1 and equation 2 to
        // place 0, so term (0, 2) is stored at (0, 1).
        std::vector<int> place(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) place[static_cast<size_t>(order[static_cast<size_t>(k)])] = k;
        SkylineStore ordered;
        ordered.Shape(tops);
        std::vector<double> orderedDiagonal(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            const int pj = place[static_cast<size_t>(j)];
            orderedDiagonal[static_cast<size_t>(pj)] = diagonal[static_cast<size_t>(j)];
            for (int i = block.Top(j); i <= j; ++i) {
                const double v = block.At(i, j);
                // A stored zero may fall above the top of its new column, where At would address a
                // term of another column.
                if (v == 0.0) continue;
                const int pi = place[static_cast<size_t>(i)];
                // The new order can turn a pair round; min and max keep it in the upper triangle.
                ordered.At(std::min(pi, pj), std::max(pi, pj)) = v;
            }
        }
        // This works on the copy, so block is still intact for the fallback below.
        const int failed = profile::FactorSkyline(ordered.values.data(), ordered.diag.data(), n);
        if (failed == 0) {
            const profile::PivotReport r = Judge(ordered, orderedDiagonal, n);
            if (r.mechanism == 0 && r.weak == 0) {
                perm_ = order;
                factor_ = std::move(ordered);
                return result;
            }
        }
    }
    // As numbered: the pivots are those of the dense Cholesky of the block (squared), equation by equation.
    const int failed = profile::FactorSkyline(block.values.data(), block.diag.data(), n);
    // The failing equation is 1-based, so a failure at 5 leaves four pivots to judge. A mechanism
    // found among those comes earlier and is reported in preference to the failure itself.
    const int valid = failed > 0 ? failed - 1 : n;
    const profile::PivotReport r = Judge(block, diagonal, valid);
    result.failed = r.mechanism ? r.mechanism : failed;
    result.weak = r.weak;
    factor_ = std::move(block);
    return result;
}

namespace {

// The nv columns of the row-major n x nv y (as numbered) in the factor's order (place -> equation).
std::vector<double> InOrder(const std::vector<int>& perm, const double* y, int n, int nv)
{
    const size_t row = static_cast<size_t>(nv);
    std::vector<double> z(static_cast<size_t>(n) * row);
    for (int k = 0; k < n; ++k)
        std::memcpy(&z[static_cast<size_t>(k) * row], y + static_cast<size_t>(perm[static_cast<size_t>(k)]) * row,
                    sizeof(double) * row);
    return z;
}

// Y := A^-1 Y through `solve` (a kernel on the factor's store), the rows of Y taken into the
// factor's order and back when it has one.
template <class Kernel>
void SolveInOrder(const std::vector<int>& perm, const SkylineStore& factor, double* y, int nv, Kernel solve)
{
    const int n = factor.Size();
    if (n == 0 || nv <= 0) return;
    // Without an order of its own the factor solves directly in y, with no copy.
    if (perm.empty()) {
        solve(factor.values.data(), factor.diag.data(), n, y, nv);
        return;
    }
    const size_t row = static_cast<size_t>(nv);
    std::vector<double> z = InOrder(perm, y, n, nv);
    solve(factor.values.data(), factor.diag.data(), n, z.data(), nv);
    for (int k = 0; k < n; ++k)
        std::memcpy(y + static_cast<size_t>(perm[static_cast<size_t>(k)]) * row, &z[static_cast<size_t>(k) * row],
                    sizeof(double) * row);
}

} // namespace

void CondensationFactor::SolveMany(double* y, int nv) const
{
    SolveInOrder(perm_, factor_, y, nv, profile::SolveSkylineMany);
}

void CondensationFactor::SolveManyHere(double* y, int nv) const
{
    SolveInOrder(perm_, factor_, y, nv, profile::SolveSkylineManyOnCaller);
}

void CondensationFactor::Condense(const double* b, int nb, double* k) const
{
    const int n = factor_.Size();
    // With nothing eliminated or no boundary columns there is nothing to subtract, and k is left
    // as it is.
    if (n == 0 || nb <= 0) return;
    // S = D^-1/2 U^-T B in the factor's order (the order of the sum S^T S is immaterial).
    std::vector<double> s = perm_.empty() ? std::vector<double>(b, b + static_cast<size_t>(n) * static_cast<size_t>(nb))
                                          : InOrder(perm_, b, n, nb);
    profile::ForwardSkylineMany(factor_.values.data(), factor_.diag.data(), n, s.data(), nb);
    // Row-major n x nb S is the column-major nb x n S^T: S^T S = S^T (S^T)^T, its upper triangle (column
    // major) by dsyrk, then mirrored.
    std::vector<double> p(static_cast<size_t>(nb) * static_cast<size_t>(nb), 0.0);
    const double one = 1.0, zero = 0.0;
    // The trailing ones are the lengths of the two character arguments, which the Fortran calling
    // convention passes by value at the end.
    dsyrk_("U", "N", &nb, &n, &one, s.data(), &nb, &zero, p.data(), &nb, 1, 1);
    // dsyrk fills one triangle only. SubtractSymmetrised averages both, so without this mirroring
    // the off-diagonal terms would be halved.
    for (long c = 0; c < nb; ++c)
        for (long r = 0; r < c; ++r) p[static_cast<size_t>(r * nb + c)] = p[static_cast<size_t>(c * nb + r)];
    SubtractSymmetrised(k, p.data(), nb);
}

void CondensationFactor::Solve(double* x) const
{
    const int n = factor_.Size();
    if (n == 0) return;
    if (perm_.empty()) {
        profile::SolveSkyline(factor_.values.data(), factor_.diag.data(), n, x, x);
        return;
    }
    std::vector<double> z(static_cast<size_t>(n));
    // Gathers x by place; the loop after the solve scatters by the same perm_, which undoes the
    // reordering.
    for (int k = 0; k < n; ++k) z[static_cast<size_t>(k)] = x[perm_[static_cast<size_t>(k)]];
    profile::SolveSkyline(factor_.values.data(), factor_.diag.data(), n, z.data(), z.data());
    for (int k = 0; k < n; ++k) x[perm_[static_cast<size_t>(k)]] = z[static_cast<size_t>(k)];
}

// Both halves of K receive the same v: terms 2 and 4 in P take 3 from each. The diagonal is
// visited once, hence the test on c and r.
void SubtractSymmetrised(double* k, const double* p, int n)
{
    for (long r = 0; r < n; ++r)
        for (long c = r; c < n; ++c) {
            const double v = 0.5 * (p[r * n + c] + p[c * n + r]);
            k[r * n + c] -= v;
            if (c != r) k[c * n + r] -= v;
        }
}

} // namespace kelo
