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

#include "kelo/core/Ordering.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kelo {
class Progress;
namespace parallel {
class SolveTeam;
}
} // namespace kelo

namespace profile {

// Has the dense kernels' library (OpenBLAS) work on its caller's thread alone, once for the process.
// The solver shares its work among threads of its own, several of which call the library at once; the
// library's own threads would crowd them out (a run of seconds instead of milliseconds).
void UseOneBlasThread();

// Band store: row-major n x nb; row i holds (i, i), (i, i+1), ..., (i, i+nb-1). Returns 0 or the
// failing 1-based column. The band runs through LAPACK's band Cholesky, whose layout it shares.
int FactorBand(double* a, int n, int nb);
// Full store: row-major n x n with rows `stride` doubles apart (0: n); only the upper triangle
// (r <= c) is read and written.
int FactorFull(double* a, int n, int maxBlock = 64, int stride = 0);
// Skyline store: diag[j] (j = 0..n-1) is the 0-based position of the diagonal of column j; column j
// holds rows j - h + 1 .. j at positions diag[j] - h + 1 .. diag[j], h = diag[j] - diag[j-1]
// (diag[-1] taken as -1). A column of height 0 fails like a zero pivot. The work goes in blocks of at
// most `maxBlock` columns; 0 chooses their width from the profile.
int FactorSkyline(double* a, const long* diag, int n, int maxBlock = 0);

// A term of a mass off its diagonal: rows i and j (0-based, as numbered, i != j), value v.
struct MassCoupling {
    int i, j;
    double v;
};

// An allocator that leaves the doubles of a growing vector unset, for stores whose every value is
// written before it is read: a large store is then touched once, by its writer, and not cleared first.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
// The dense panels of a factor's column blocks (SkylineFactor::SolveMany).
using PanelStore = std::vector<double, UnsetAllocator<double>>;

// Columns j0..j1 of a factorisation or solve worked together, with rows top..j1 in their dense panel.
struct ColumnBlock {
    int j0, j1, top;
};

// Solutions with the factors above: x = K^-1 b. b and x may be the same array.
void SolveBand(const double* a, int n, int nb, const double* b, double* x);
void SolveFull(const double* a, int n, const double* b, double* x);
void SolveSkyline(const double* a, const long* diag, int n, const double* b, double* x);
// X := K^-1 X for nv right-hand sides, column v at x + v * ld, with the factor read once; every
// column's result is the one SolveSkyline gives it, bit for bit.
void SolveSkylineSeveral(const double* a, const long* diag, int n, double* x, int nv, long ld);
// Y := K^-1 Y for the nv columns of the n x nv row-major Y, with the skyline factor (blocked, BLAS).
void SolveSkylineMany(const double* a, const long* diag, int n, double* y, int nv);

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

// Right-hand sides handed to a skyline factorisation, which carries them through the forward
// substitution (U^T y = b) column by column as its columns become final, while those are at hand; the
// solve then does only the rest. The hand-over may come while the factorisation runs on another thread.
class ForwardCases {
public:
    // Hands over nv vectors of n equations (vector v at b[v * n], as numbered); once.
    void Give(std::vector<double> b, int nv)
    {
        b_ = std::move(b);
        nv_ = nv;
        given_.store(true, std::memory_order_release);
    }
    bool Given() const { return given_.load(std::memory_order_acquire); }
    // The vectors handed over (none before Give) and their number.
    const std::vector<double>& Vectors() const { return b_; }
    int Count() const { return nv_; }
    void Clear()
    {
        given_.store(false);
        std::vector<double>().swap(b_);
        std::vector<double>().swap(y_);
        nv_ = next_ = 0;
        started_ = done_ = false;
    }

private:
    friend class SkylineFactor;
    std::atomic<bool> given_{false};
    std::vector<double> b_;
    int nv_ = 0;
    std::vector<double> y_; // b carried forward, in the factor's order
    int next_ = 0;          // columns carried through
    bool started_ = false, done_ = false;
};

// L D L^T factor of a symmetric skyline matrix, held apart from the matrix in an equation order of its
// own: a permuted copy of the matrix with its own column heights, factorised by FactorSkyline.
using kelo::parallel::SolveTeam;

class SkylineFactor {
public:
    // Factorises the matrix held in store order (a, diag as for FactorSkyline; a is not changed) with
    // its equations in `order` (ProfileOrder; empty: as numbered). When a pivot in that order fails or
    // is not sound against its equation's diagonal (CheckPivots: mechanism or weak), the matrix is
    // factorised again as numbered, so that failures and weak pivots name the equations they always
    // did. Returns 0, or the 1-based first failing equation (then Ordered() is false).
    // With `ready` (and no order) the matrix is still being assembled on another thread: a block of
    // columns is read once `ready` counts them all final. Returns -1 when `ready` is stopped first; the
    // factor is then unusable.
    // `orderTops`, when given, are the tops of `a` in `order` that ProfileOrder found, spared here.
    int Factorise(const double* a, const long* diag, int n, const std::vector<int>& order = {},
                  kelo::Progress* ready = nullptr, const std::vector<int>* orderTops = nullptr);
    // The factorisation in `order` of a matrix that another thread is still assembling, in three steps.
    // BeginFollowing makes the factor ready for the order, its tops `orderTops` and the pairs
    // `couplings` (ProfileOrderOfLists), which hold every term of the matrix; false when they do not
    // fit the store of `diag`. GatherFollowing (on any one thread) takes the columns of the order up to
    // `columns` from `a` (the store of `diag`, as Factorise reads it) once all their terms are final:
    // only the terms of those pairs are read. FactoriseFollowing factorises them as `ready` counts them
    // taken. It returns 0, as Factorise does in the order; -1 when stopped first, or when a pivot fails
    // (Factorise then names the equation): the factor is then unusable. A factor whose pivots are not
    // PivotsSound is not to be used either.
    bool BeginFollowing(const long* diag, int n, const std::vector<int>& order, const std::vector<int>& orderTops,
                        ListCouplings couplings);
    void GatherFollowing(const double* a, const long* diag, int columns);
    int FactoriseFollowing(kelo::Progress& ready);
    // Whether the pivots of the factor in its order are sound against the diagonal of the matrix it
    // was made from (`a`, `diag` as for Factorise), as Factorise requires of a factor in an order.
    bool PivotsSound(const double* a, const long* diag) const;
    // Room for a factor of up to `terms` values, made ahead of Factorise (which keeps it when it
    // suffices): fresh zero pages that another thread may populate (kelo::PopulatePages) meanwhile.
    // Returns the store.
    double* Provide(long terms);
    // With `keep`, the next ordered factorisation also keeps the matrix it factorised, in its order
    // and profile, for one CountNegativePivotsKept.
    void KeepMatrix(bool keep) { keepMatrix_ = keep; }
    // Empties the factor and frees its memory.
    void Clear();
    // Empties the factor but keeps its value store for the next factorisation.
    void Reset();
    bool Empty() const { return n_ == 0; }
    int Equations() const { return n_; }
    // Terms of the store the factor was made from, and held by the factor itself.
    long SourceTerms() const { return sourceTerms_; }
    long Terms() const { return terms_; }
    bool Ordered() const { return !perm_.empty(); }
    // Pivot d of the 0-based equation (as numbered).
    double PivotOf(int equation) const;

    // x = K^-1 b, both as numbered; b and x may be the same array.
    void Solve(const double* b, double* x) const;
    // X := K^-1 X for nv right-hand sides, column v at x + v * n, as numbered, with the factor read
    // once; each result is the one Solve gives, bit for bit. For a few vectors; SolveMany for many.
    void SolveSeveral(double* x, int nv) const;
    // Has the next factorisations carry `cases` forward as they go (nullptr: none).
    void CarryForward(ForwardCases* cases) { forward_ = cases; }
    // SolveSeveral for right-hand sides equal to those the last factorisation carried forward all the
    // way, with only the rest of the solve left to do; false, with x untouched, for any others.
    bool SolveCarried(double* x, int nv) const;
    // Y := K^-1 Y for the nv columns of the n x nv row-major Y, as numbered.
    void SolveMany(double* y, int nv) const;
    // The store of the dense panels that SolveMany works from, made now but filled by the first
    // SolveMany: untouched pages that another thread may populate (kelo::PopulatePages) meanwhile.
    // Empty when there is no factor or the panels are made.
    std::span<double> ProvidePanels();
    // Number of negative pivots of L D L^T of k - mu m in this factor's order: the eigenvalues of the
    // pencil (k, m) below mu. k and m have the profile of the factorised store; their column j holds
    // row i at pos[j] + step * (j - i) (step -1: store order; +1: diagonal first, rows upwards). With
    // diagonalMass m[j] is the diagonal of column j and the mass has no other terms. An exact zero pivot
    // counts as positive; a pivot that is not a number is not counted. Works in the store of the solve
    // panels when that is large enough (the next SolveMany makes them again).
    int CountNegativePivots(const double* k, const double* m, bool diagonalMass, const long* pos, int step,
                            double mu) const;
    // The same count for k in store order with the profile of the store this factor was made from and
    // a mass with the diagonal massDiagonal[j] of equation j alone: the factorisation reads k where it
    // stands (k is not changed) and takes mu m off each diagonal term as it reads the column. false,
    // with nothing done, when the factor's order is not the store's.
    bool CountNegativePivotsInStore(const double* k, const double* massDiagonal, double mu, int& count) const;
    // The same count for the mass with diagonal massDiagonal[j] of equation j (as numbered) and the
    // terms `couplings` off it, on the matrix kept by the factorisation (KeepMatrix): nothing is
    // gathered, and the kept matrix is spent. false, with nothing done, when no matrix is kept or a
    // coupling lies outside the kept profile.
    bool CountNegativePivotsKept(const double* massDiagonal, std::span<const MassCoupling> couplings, double mu,
                                 int& count);

private:
    // A store of `size` values for a count's factorisation: the solve panels' store when that is large
    // enough (the next SolveMany makes the panels again), else `own`, sized.
    double* CountStore(size_t size, std::vector<double>& own) const;
    int FactoriseAs(const double* a, const long* diag, const std::vector<int>& order, kelo::Progress* ready = nullptr,
                    const std::vector<int>* orderTops = nullptr);
    // Room for `terms` values, kept from an earlier factorisation when it suffices. With `zero` every
    // value is 0 (a new store comes from calloc, whose fresh pages need no clearing of ours);
    // otherwise the values are whatever the store held.
    double* Reserve(long terms, bool zero);
    // The forward substitution of the carried cases starts again with the next factorisation.
    void RestartCarry();
    // diag_ from top_ (n_ columns), and the zeroed store the matrix is gathered into in that profile:
    // the kept matrix's own when it is kept (KeepMatrix), else the value store.
    double* OrderedMatrixStore();
    struct FreeValues {
        void operator()(double* p) const noexcept { std::free(p); }
    };
    int n_ = 0;
    long sourceTerms_ = 0;
    std::vector<int> perm_;      // place -> equation; empty as numbered
    std::vector<int> place_;     // equation -> place
    std::vector<int> sourceTop_; // top row of every column of the source store
    std::vector<int> top_;       // top row of every column of the factor (its places)
    std::vector<long> diag_;     // factor's diagonal positions
    std::unique_ptr<double[], FreeValues> values_;
    long terms_ = 0, capacity_ = 0;
    bool valuesZero_ = false; // the store has not been written since calloc made it
    bool keepMatrix_ = false;
    std::unique_ptr<double[], FreeValues> matrix_; // the matrix factorised, when kept
    // A factorisation following the assembly: the pairs read, each equation's run, the columns taken.
    ListCouplings following_;
    std::vector<int> runOf_;
    int gathered_ = 0;
    ForwardCases* forward_ = nullptr;
    // The threads that share a large factorisation, made on its first use and kept; null for a
    // factorisation of the tops top_ too small to share.
    SolveTeam* FactorTeam();
    std::shared_ptr<SolveTeam> factorTeam_;
    // Carries forward_ through the columns of the factor in `store` as their count becomes final.
    std::function<void(int)> Carrier(const double* store);
    // The factor as dense panels of column blocks for solves with many right-hand sides, filled by the
    // first such solve (the store may be made before, by ProvidePanels).
    mutable std::vector<ColumnBlock> blocks_;
    mutable std::vector<long> panelStart_;
    mutable PanelStore panels_;
    mutable bool panelsFilled_ = false;
    mutable std::vector<double> manyWork_;  // SolveMany's right-hand sides in the factor's order, kept
    mutable std::vector<double> solveWork_; // SolveMany's forward results, kept
};

} // namespace profile
