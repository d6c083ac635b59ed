#pragma once
// The block of the equations a static condensation eliminates (a definition's internal equations,
// the analysis's condensed set), held in a skyline store and factorised as L D L^T in an equation
// order of its own that shortens the columns. The factor is only ever used by substitution: the
// boundary columns K^-1 B go through it in blocks of right-hand sides, recoveries one vector at a
// time. No inverse of a factor is formed.
//
// The block of a meshed wall or slab is a sparse, narrow-banded 2-D mesh matrix: its factor in a
// profile-reducing order costs about n b^2 operations and n b terms (b the half band), where a dense
// factor and its inverse cost n^3 and n^2.
#include <cstddef>
#include <vector>

namespace kelo {

// Symmetric matrix in the skyline layout of profile::FactorSkyline: diag[j] (j = 0..n-1) is the
// 0-based position of the diagonal of column j, which holds rows top(j) .. j in that order, the
// diagonal last.
struct SkylineStore {
    std::vector<long> diag;
    std::vector<double> values;

    // A zeroed store whose column j holds rows top[j] .. j (top[j] <= j).
    void Shape(const std::vector<int>& top);
    // A zeroed store with the profile of the non-zero upper triangle of the symmetric n x n row-major
    // matrix a (rows `stride` doubles apart), its values copied in.
    void FromDense(const double* a, int n, int stride);
    int Size() const { return static_cast<int>(diag.size()); }
    long Terms() const { return static_cast<long>(values.size()); }
    int Top(int j) const
    {
        return j -
               static_cast<int>(diag[static_cast<std::size_t>(j)] -
                                (j > 0 ? diag[static_cast<std::size_t>(j) - 1] : -1)) +
               1;
    }
    // Term (i, j), 0-based, i <= j, inside the profile (top(j) <= i).
    double& At(int i, int j) { return values[static_cast<std::size_t>(diag[static_cast<std::size_t>(j)] - (j - i))]; }
    double At(int i, int j) const
    {
        return values[static_cast<std::size_t>(diag[static_cast<std::size_t>(j)] - (j - i))];
    }
    // Y := A X for the symmetric A held and the row-major n x nv X (Y as X, not aliased).
    void Times(const double* x, double* y, int nv) const;
    void Clear();
};

// What the factorisation found, as the dense Cholesky of the block judged it: the first equation
// (1-based, as numbered) whose pivot is not positive or keeps none of its digits against the
// equation's diagonal (a mechanism), and the first whose pivot has lost most of them (weak).
struct BlockPivots {
    int failed = 0;
    int weak = 0;
};

class CondensationFactor {
public:
    // Factorises the block, which it takes over. The factor is made in the block's profile-reducing
    // order; when a pivot there fails or is not sound against its equation's diagonal, the block is
    // factorised as numbered instead, so that failures and weak pivots name the equations they always
    // did. After a failure the factor is not to be used.
    BlockPivots Factorise(SkylineStore block);
    // Y := A^-1 Y for the nv columns of the row-major n x nv Y (as numbered), in blocks of right-hand
    // sides through the dense kernels (a large solve shared among threads).
    void SolveMany(double* y, int nv) const;
    // The same on the calling thread, one block of the factor at a time: for a definition's block,
    // threads and a whole copy of the factor cost more than they save.
    void SolveManyHere(double* y, int nv) const;
    // K := K - B^T A^-1 B for the row-major n x nb B (as numbered) and nb x nb K, through the forward
    // half of the solve alone (A = U^T D U: B^T A^-1 B = S^T S with S = D^-1/2 U^-T B); K stays exactly
    // symmetric.
    void Condense(const double* b, int nb, double* k) const;
    // x := A^-1 x for one vector (as numbered).
    void Solve(double* x) const;
    int Equations() const { return factor_.Size(); }
    // Terms the factor holds.
    long Terms() const { return factor_.Terms(); }
    bool Ordered() const { return !perm_.empty(); }

private:
    std::vector<int> perm_; // place -> equation; empty: as numbered
    SkylineStore factor_;
};

// K := K - (P + P^T) / 2 for the row-major n x n K and P: P is a product that is symmetric but for
// rounding (Kib^T Kii^-1 Kib), and K stays exactly symmetric.
void SubtractSymmetrised(double* k, const double* p, int n);

} // namespace kelo
