#pragma once
// The blocks a static condensation eliminates (a definition's internal equations, the analysis's
// condensed set), factorised together with the equations they are condensed to, in a fill-reducing
// order. The factor is only ever used by substitution; no inverse of a factor is formed.
//
// The block of a meshed wall or slab is a sparse 2-D mesh matrix: its factor in a fill-reducing order
// costs about n^1.5 operations and n log n terms, where a profile order costs n b^2 and n b (b the
// half band) and a dense factor n^3 and n^2.
#include <cstddef>
#include <memory>
#include <vector>

namespace kelo {

// The upper triangle of a symmetric n x n matrix by columns: column j holds the rows row[k] (ascending,
// the diagonal last and always there) with the values value[k], k = start[j] .. start[j + 1] - 1.
struct SparseUpper {
    int n = 0;
    std::vector<long> start;
    std::vector<int> row;
    std::vector<double> value;
    // A zeroed store whose column j holds the rows `rows[j]` (any order, repeats allowed; those above
    // j count) and j, which it empties.
    static SparseUpper Pattern(std::vector<std::vector<int>>& rows);
    // The non-zero terms of the upper triangle of the symmetric n x n row-major a (rows `stride`
    // doubles apart), and its whole diagonal.
    static SparseUpper FromDense(const double* a, int n, int stride);
    long Terms() const { return static_cast<long>(row.size()); }
    // Term (i, j), 0-based, i <= j, which the store must hold.
    double& At(int i, int j);
    double At(int i, int j) const { return const_cast<SparseUpper*>(this)->At(i, j); }
    double& Diagonal(int j) { return value[static_cast<std::size_t>(start[static_cast<std::size_t>(j) + 1] - 1)]; }
    double Diagonal(int j) const { return value[static_cast<std::size_t>(start[static_cast<std::size_t>(j) + 1] - 1)]; }
    // Y := A X for the symmetric A held and the row-major n x nv X (Y as X, not aliased).
    void Times(const double* x, double* y, int nv) const;
    // The store of the equations j with keep[j] > 0, numbered keep[j] - 1 (in their order).
    SparseUpper Kept(const std::vector<int>& keep, int kept) const;
    void Clear() { *this = SparseUpper(); }
};

// What the factorisation found, as the dense Cholesky of the block judged it: the first equation
// (1-based, as numbered) whose pivot is not positive or keeps none of its digits against the
// equation's diagonal (a mechanism), and the first whose pivot has lost most of them (weak).
struct BlockPivots {
    int failed = 0;
    int weak = 0;
};

// The sparse L L^T factor of the bordered matrix [A B; B^T C] of a condensation: A the n x n block of
// the equations eliminated, B (n x nb) their coupling to the nb equations kept and C (nb x nb) the
// kept block. The equations are taken in a fill-reducing order with the kept ones last (CHOLMOD's
// constrained minimum degree and its supernodal factorisation), so that the factor's trailing block
// is the Cholesky factor of the condensed matrix C - B^T A^-1 B (taken with a shift that makes it
// positive definite, and the shift taken off again). The rest of the factor is the factor of A and
// A^-1 B's forward half: recoveries and the boundary columns are substitutions through it.
// Read-only once made: any number of threads may solve with it at once.
class CondensationFactor {
public:
    CondensationFactor();
    ~CondensationFactor();
    CondensationFactor(CondensationFactor&&) noexcept;
    CondensationFactor& operator=(CondensationFactor&&) noexcept;
    CondensationFactor(const CondensationFactor&) = delete;
    CondensationFactor& operator=(const CondensationFactor&) = delete;

    // Factorises [A B; B^T C] for A in `block`, the row-major n x nb B `b` and the
    // row-major nb x nb C `c` (both may be null when nb is 0). When a pivot of A in the order fails
    // or is not sound against its equation's diagonal, A is factorised as numbered instead, so that
    // failures and weak pivots name the equations they always did. After a failure the factor is not
    // to be used.
    BlockPivots Factorise(const SparseUpper& block, const double* b = nullptr, const double* c = nullptr, int nb = 0);
    // The condensed matrix C - B^T A^-1 B into the row-major nb x nb k, exactly symmetric.
    void Condensed(double* k) const;
    // W := A^-1 B into the row-major n x nb w (as numbered), by the back substitution alone (the
    // forward half is in the factor).
    void BoundaryColumns(double* w) const;
    // Y := A^-1 Y for the nv columns of the row-major n x nv Y (as numbered).
    void SolveMany(double* y, int nv) const;
    // x := A^-1 x for one vector (as numbered).
    void Solve(double* x) const;
    int Equations() const;
    int Kept() const;
    // Terms the factor holds (those of the kept equations included).
    long Terms() const;
    // Whether the factor is in a fill-reducing order (not as numbered).
    bool Ordered() const;

    // Terms of the factor of a bordered matrix with the pattern of `lists` (n + nb equations: 0..n-1
    // eliminated, n.. kept; every pair of equations in one list may be coupled; list k is
    // equations[starts[k]] up to equations[starts[k + 1]], excluded), as the analysis of the
    // factorisation finds them before any value is known.
    static long AnalysedTerms(int n, int nb, const std::vector<int>& equations, const std::vector<long>& starts);

private:
    struct Store;
    std::unique_ptr<Store> f_;
};

// K := K - (P + P^T) / 2 for the row-major n x n K and P: P is a product that is symmetric but for
// rounding (Kib^T Kii^-1 Kib), and K stays exactly symmetric.
void SubtractSymmetrised(double* k, const double* p, int n);

} // namespace kelo
