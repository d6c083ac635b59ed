// Blocked L D L^T factorisation of the band, full and skyline stores.
//
// The three stores differ only in where U(i, j) lives; the factorisation is one left-looking algorithm
// over blocks of consecutive columns J = j0..j1:
//   1. gather the block's columns into a dense panel (rows t..j1, t the highest top of the block);
//   2. rows above the block (t..j0-1): G = U^-T A, a triangular solve with the factored columns, in
//      chunks that are the earlier blocks: the chunk's triangle through the inverse of its unit upper
//      triangle, kept from when that block was factored (dtrmm), then its share of the rows below it
//      (dgemm). All but the rows of the block just before come without it, so that the next block's
//      share of this step may go beside the end of the block before it, on another thread;
//   3. the block's own rows: A_JJ -= G^T D^-1 G (dsyrk);
//   4. the column algorithm on the dense block, pivot by pivot, and the multipliers go back.
// Profiles are respected: entries outside a column's profile are zero in the panel and stay zero, and
// the work skips the rows of a chunk above every column's top. A block's inverse is kept only while
// some later column reaches into the block, so the workspace stays within the block size times the
// tallest column.
#include "kelo/core/ProfileSolver.h"
#include "kelo/core/LargeStore.h"
#include "kelo/core/PanelKernels.h"
#include "kelo/parallel/Handoff.h"
#include "kelo/parallel/Progress.h"
#include "kelo/parallel/Threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t, std::size_t);
void dtrmm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
            const double* alpha, const double* a, const int* lda, double* b, const int* ldb, std::size_t, std::size_t,
            std::size_t, std::size_t);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void daxpy_(const int* n, const double* alpha, const double* x, const int* incx, double* y, const int* incy);
void dpbtrf_(const char* uplo, const int* n, const int* kd, double* ab, const int* ldab, int* info, std::size_t);
void dtbsv_(const char* uplo, const char* trans, const char* diag, const int* n, const int* k, const double* a,
            const int* lda, double* x, const int* incx, std::size_t, std::size_t, std::size_t);
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
            const double* alpha, const double* a, const int* lda, double* b, const int* ldb, std::size_t, std::size_t,
            std::size_t, std::size_t);
void dtrsv_(const char* uplo, const char* trans, const char* diag, const int* n, const double* a, const int* lda,
            double* x, const int* incx, std::size_t, std::size_t, std::size_t);
void openblas_set_num_threads(int);
}

namespace profile {

void UseOneBlasThread()
{
    static std::once_flag once;
    std::call_once(once, [] { openblas_set_num_threads(1); });
}

using kelo::parallel::SolveTeam;
using kelo::parallel::SpinBarrier;

namespace {

// A team of `runs` threads whose kernels call BLAS side by side, each on its own thread.
std::shared_ptr<SolveTeam> MakeTeam(int runs)
{
    UseOneBlasThread();
    return std::make_shared<SolveTeam>(runs);
}

} // namespace

namespace {

constexpr double kOne = 1.0;
constexpr double kMinusOne = -1.0;

// Where U(i, j) (i <= j, inside the profile) lives: a + base(j) + i * rowStride.
struct Layout {
    double* a;
    long rowStride;
    const long* colBase; // per-column base; null: base(j) = j
    double* At(int i, int j) const
    {
        return a + (colBase ? colBase[j] : static_cast<long>(j)) + static_cast<long>(i) * rowStride;
    }
    // Rows from..to-1 of column j into dst, and back.
    void CopyColumn(int j, int from, int to, double* dst) const
    {
        if (to <= from) return;
        const double* src = At(from, j);
        if (rowStride == 1) {
            std::memcpy(dst, src, sizeof(double) * static_cast<size_t>(to - from));
            return;
        }
        for (int k = 0; k < to - from; ++k) dst[k] = src[static_cast<long>(k) * rowStride];
    }
    void StoreColumn(int j, int from, int to, const double* src) const
    {
        if (to <= from) return;
        double* dst = At(from, j);
        if (rowStride == 1) {
            std::memcpy(dst, src, sizeof(double) * static_cast<size_t>(to - from));
            return;
        }
        for (int k = 0; k < to - from; ++k) dst[static_cast<long>(k) * rowStride] = src[k];
    }
    // The same with every value multiplied by its factor.
    void StoreScaled(int j, int from, int to, const double* src, const double* factor) const
    {
        double* dst = At(from, j);
        if (rowStride == 1) {
            for (int k = 0; k < to - from; ++k) dst[k] = src[k] * factor[k];
            return;
        }
        for (int k = 0; k < to - from; ++k) dst[static_cast<long>(k) * rowStride] = src[k] * factor[k];
    }
};

inline double Dot(const double* x, const double* y, int n)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += x[k] * y[k];
        s1 += x[k + 1] * y[k + 1];
        s2 += x[k + 2] * y[k + 2];
        s3 += x[k + 3] * y[k + 3];
    }
    for (; k < n; ++k) s0 += x[k] * y[k];
    return (s0 + s1) + (s2 + s3);
}

// Inverse of the unit upper triangle of one finished block of columns (start .. start+size-1),
// column-major size x size; only its strict upper part is meaningful (the diagonal is 1). Any run of
// consecutive rows of the block has as its inverse the matching diagonal part of this one.
// With a skyline store, `following` may hold U(start..start+size-1, start+size..) for the later columns that
// reach into the block, column-major with leading dimension size and zeros above each column's top: the
// products below the block read it there instead of gathering it again for every later block.
struct BlockInverse {
    int start = 0;
    int size = 0;
    std::vector<double> inv;
    std::vector<double> following;
};

// inv = U^-1 for the unit upper triangle held in u (B x B, column-major, leading dimension ld), into inv
// (leading dimension ldInv; its strict lower part is left alone). Small triangles column by column:
// column j of the inverse is e_j - sum over k < j of U(k, j) times column k. Larger ones by halves:
// [[A, C], [0, E]]^-1 = [[A^-1, -A^-1 C E^-1], [0, E^-1]].
void InvertUnitUpper(const double* u, int ld, int B, double* inv, int ldInv)
{
    if (B > 16) {
        int h = B / 2, rest = B - h;
        double* corner = inv + static_cast<size_t>(h) * ldInv;
        InvertUnitUpper(u, ld, h, inv, ldInv);
        InvertUnitUpper(u + static_cast<size_t>(h) * ld + h, ld, rest, corner + h, ldInv);
        for (int c = 0; c < rest; ++c)
            std::memcpy(corner + static_cast<size_t>(c) * ldInv, u + static_cast<size_t>(h + c) * ld,
                        sizeof(double) * static_cast<size_t>(h));
        dtrmm_("L", "U", "N", "U", &h, &rest, &kMinusOne, inv, &ldInv, corner, &ldInv, 1, 1, 1, 1);
        dtrmm_("R", "U", "N", "U", &h, &rest, &kOne, corner + h, &ldInv, corner, &ldInv, 1, 1, 1, 1);
        return;
    }
    for (int j = 0; j < B; ++j) {
        double* x = inv + static_cast<size_t>(j) * ldInv;
        std::fill(x, x + j, 0.0);
        x[j] = 1.0;
        for (int k = 0; k < j; ++k) {
            const double c = -u[static_cast<size_t>(j) * ld + k];
            if (c == 0.0) continue;
            const double* y = inv + static_cast<size_t>(k) * ldInv;
            for (int i = 0; i < k; ++i) x[i] += c * y[i];
            x[k] += c;
        }
    }
}

// Rows r0..r1-1 of the columns j0..j0+count-1 of U into dst, column after column (r1 - r0 apart),
// zero above each column's top.
void GatherRows(const Layout& L, const int* top, int r0, int r1, int j0, int count, double* dst)
{
    for (int c = 0; c < count; ++c, dst += r1 - r0) {
        const int j = j0 + c;
        const int from = std::min(std::max(top[j], r0), r1);
        std::fill(dst, dst + (from - r0), 0.0);
        L.CopyColumn(j, from, r1, dst + (from - r0));
    }
}

// Rows t..rowEnd-1 of the panel (m rows from row t, B columns from colStart, column-major) become
// G = U^-T A as far as the finished blocks [first, last) give it, in chunks that are those blocks: a
// chunk's own triangle through its kept inverse (dtrmm), then its share of the rows below it, up to
// rowEnd, through dgemm. A column of the panel has zeros above its top, so a chunk skips the rows of G
// that are still zero in a column.
void ReduceAboveBlock(const Layout& L, const int* top, int t, int rowEnd, int colStart, double* panel, int m, int B,
                      const BlockInverse* first, const BlockInverse* last, std::vector<double>& chunk,
                      const kelo::Progress* ready = nullptr)
{
    const int j0 = rowEnd;
    const int* colTop = top + colStart;
    for (const BlockInverse* it = first; it != last; ++it) {
        const BlockInverse& blk = *it;
        // A block of tall columns takes long: a factorisation no longer wanted ends between its chunks.
        if (ready && ready->Stopped()) return;
        const int r1 = blk.start + blk.size;
        if (r1 <= t) continue;
        if (blk.start >= j0) break;
        const int r0 = std::max(blk.start, t);
        int rc = r1 - r0;
        // Columns past the last one reaching this chunk stay zero here.
        int width = B;
        while (width > 0 && colTop[width - 1] >= r1) --width;
        if (width == 0) continue;
        double* g = panel + (r0 - t);
        const long off = static_cast<long>(r0 - blk.start) * (blk.size + 1);
        dtrmm_("L", "U", "T", "U", &rc, &width, &kOne, blk.inv.data() + off, &blk.size, g, &m, 1, 1, 1, 1);
        int below = j0 - r1;
        if (below <= 0) continue;

        // U(r0..r1-1, r1..j0-1): in place when the store has it at a fixed leading dimension, else
        // gathered with zeros above each column's top. `rowStep` is the distance between its rows.
        const double* u = nullptr;
        int ld = 0;
        long rowStep = 1;
        const char* op = "T";
        bool reached = true; // every column below the chunk holds rows r0..r1-1
        for (int r = r1; reached && r < j0; ++r) reached = top[r] <= r0;
        if (reached && !L.colBase) {
            u = L.At(r0, r1); // U^T: rows r, leading dimension the row stride
            ld = static_cast<int>(L.rowStride);
            rowStep = L.rowStride;
            op = "N";
        } else if (static_cast<long>(below) * blk.size <= static_cast<long>(blk.following.size())) {
            u = blk.following.data() + (r0 - blk.start);
            ld = blk.size;
        } else if (reached && L.rowStride == 1) {
            const long step = below > 1 ? L.colBase[r1 + 1] - L.colBase[r1] : rc;
            bool uniform = step >= rc;
            for (int r = r1 + 1; uniform && r < j0; ++r) uniform = L.colBase[r] - L.colBase[r - 1] == step;
            if (uniform) {
                u = L.At(r0, r1);
                ld = static_cast<int>(step);
            }
        }
        if (!u) {
            chunk.resize(static_cast<size_t>(rc) * below);
            GatherRows(L, top, r0, r1, r1, below, chunk.data());
            u = chunk.data();
            ld = rc;
        }
        // Runs of columns with the same first nonzero row of G in this chunk (groups of kGroup columns).
        constexpr int kGroup = 16;
        auto firstRow = [&](int c0) {
            int f = r1;
            for (int c = c0; c < std::min(width, c0 + kGroup); ++c) f = std::min(f, colTop[c]);
            return std::max(f, r0);
        };
        for (int c0 = 0; c0 < width;) {
            const int f = firstRow(c0);
            int c1 = std::min(width, c0 + kGroup);
            while (c1 < width && firstRow(c1) == f) c1 = std::min(width, c1 + kGroup);
            int cols = c1 - c0, k = r1 - f;
            if (k > 0)
                dgemm_(op, "N", &below, &cols, &k, &kMinusOne, u + (f - r0) * rowStep, &ld,
                       g + (f - r0) + static_cast<long>(c0) * m, &m, &kOne,
                       panel + (r1 - t) + static_cast<long>(c0) * m, &m, 1, 1);
            c0 = c1;
        }
    }
}

// The block that starts at column j0: it grows while the zero padding above short columns stays moderate.
ColumnBlock NextBlock(const int* top, int n, int j0, int maxBlock)
{
    int t = top[j0];
    long useful = j0 - top[j0];
    int j1 = j0;
    while (j1 + 1 < n && j1 + 2 - j0 <= maxBlock) {
        const int j = j1 + 1;
        const int tn = std::min(t, top[j]);
        const long count = j - j0 + 1;
        const long u = useful + std::max(0, j0 - top[j]);
        if (static_cast<long>(j0 - tn) * count > 2 * u + 16 * count) break;
        t = tn;
        useful = u;
        j1 = j;
    }
    return {j0, j1, t};
}

// The widest block ProfileBlock chooses.
constexpr int kWidestProfileBlock = 48;

// The widest block for a profile: 48 columns, or 24 where the columns' tops vary so much that the
// wider blocks would carry much more zero padding (as with a profile-reducing order around rigid
// floors); the work above the blocks is taken as the sum over blocks of their height squared times
// their width.
int ProfileBlock(const int* top, int n)
{
    auto work = [&](int maxBlock) {
        double sum = 0.0;
        for (int j0 = 0; j0 < n;) {
            const ColumnBlock block = NextBlock(top, n, j0, maxBlock);
            const double above = j0 - block.top;
            sum += above * above * (block.j1 - j0 + 1);
            j0 = block.j1 + 1;
        }
        return sum;
    };
    return work(kWidestProfileBlock) > 1.1 * work(24) ? 24 : kWidestProfileBlock;
}

// A block width that has FactorLdl take ProfileBlock's choice.
constexpr int kProfileBlock = 0;

// A factorisation hands the early parts of its blocks to a second thread (FactorLdl) from this work
// on (the sum of its columns' squared heights, twice its multiply-adds): below it, the hand-over costs
// more than it saves.
constexpr double kFactorTeamWork = 4e7;

// Left-looking blocked L D L^T in blocks of at most `maxBlock` columns (kProfileBlock: as ProfileBlock
// chooses);
// returns 0 or the 1-based column of the first non-positive pivot. With
// `negatives` the matrix may be indefinite: no pivot stops the work, the negative ones are counted and
// an exact zero pivot is taken as 1e-300. With `source` the matrix is read from there (same layout) and
// the factor written to L, which needs no copy of the matrix first; after a failure L holds the
// factored columns before the failing one and the matrix's own terms from it on, as in place. With
// `shift` the matrix factorised has shift[j] taken off each diagonal term j as the columns are read.
//
// The rows above a block are worked out in two parts: the early one needs only the blocks before the
// one just before it (step 2 with every chunk but that block, its rows left out), the late one that
// block (its rows: one dgemm with the rows above them, then its triangle). With `team` (two threads),
// the other thread does the early parts of the blocks ahead while the calling one ends the block at
// hand; the work and its results are the same with or without it.
int FactorLdl(const Layout& L, const int* top, int n, int maxBlock, int* negatives = nullptr,
              const Layout* source = nullptr, const double* shift = nullptr, kelo::Progress* ready = nullptr,
              const std::function<void(int)>* finished = nullptr, SolveTeam* team = nullptr)
{
    const Layout& S = source ? *source : L;
    if (n <= 0) return 0;
    if (maxBlock <= 0) maxBlock = ProfileBlock(top, n);
    std::vector<ColumnBlock> blocks;
    for (int j = 0; j < n; j = blocks.back().j1 + 1) blocks.push_back(NextBlock(top, n, j, maxBlock));
    const int count = static_cast<int>(blocks.size());
    std::vector<double> scale, signed_, above;
    std::vector<double> panels[2]; // the panels of consecutive blocks
    std::vector<double> chunks[2]; // each thread's gathering store
    // 1 / sqrt|d| of every pivot found, and the number of negative pivots before each column.
    std::vector<double> rootInverse(static_cast<size_t>(n));
    std::vector<int> negativeBefore(static_cast<size_t>(n) + 1, 0);
    // Lowest top of the columns from j on: a finished block is needed while some later column reaches it.
    std::vector<int> lowestTop(static_cast<size_t>(n) + 1, n);
    for (int j = n - 1; j >= 0; --j)
        lowestTop[static_cast<size_t>(j)] = std::min(lowestTop[static_cast<size_t>(j) + 1], top[j]);
    // The inverses of the finished blocks, by block (empty for one that no later column reaches); those
    // before `firstKept` are no longer needed.
    std::vector<BlockInverse> inverses(static_cast<size_t>(count));
    int firstKept = 0;
    // Last column that reaches row r or above (top <= r).
    std::vector<int> lastReach(static_cast<size_t>(n), 0);
    for (int j = 0; j < n; ++j)
        lastReach[static_cast<size_t>(top[j])] = std::max(lastReach[static_cast<size_t>(top[j])], j);
    for (int r = 1; r < n; ++r)
        lastReach[static_cast<size_t>(r)] =
            std::max(lastReach[static_cast<size_t>(r)], lastReach[static_cast<size_t>(r) - 1]);
    // The `following` rows of the kept blocks: made only where at least half their terms are inside the
    // profile, and no more than kFollowingTerms of them at once; their stores are used again.
    constexpr long kFollowingTerms = 4L << 20;
    long followingTerms = 0;
    std::vector<std::vector<double>> spare;

    // The early part for block k into its panel: its columns, rows top..j1 (zero above each column's
    // top; the panel below the diagonal is never read), with the rows above the block before it reduced
    // by the blocks [keptFrom, k - 1) (those before keptFrom reach none of its rows).
    auto early = [&](int k, int keptFrom, std::vector<double>& chunk) {
        const ColumnBlock& b = blocks[static_cast<size_t>(k)];
        const int B = b.j1 - b.j0 + 1, m = b.j1 - b.top + 1;
        std::vector<double>& panel = panels[k & 1];
        panel.resize(static_cast<size_t>(m) * B);
        for (int c = 0; c < B; ++c) {
            const int j = b.j0 + c;
            double* col = panel.data() + static_cast<size_t>(c) * m;
            std::fill(col, col + (top[j] - b.top), 0.0);
            S.CopyColumn(j, top[j], j + 1, col + (top[j] - b.top));
            if (shift) col[j - b.top] -= shift[j];
        }
        if (k == 0) return;
        const int rowEnd = blocks[static_cast<size_t>(k) - 1].j0;
        if (b.top < rowEnd)
            ReduceAboveBlock(L, top, b.top, rowEnd, b.j0, panel.data(), m, B, inverses.data() + keptFrom,
                             inverses.data() + (k - 1), chunk, ready);
    };

    // The rest of block k, its early part done: the late part, A_JJ -= G^T D^-1 G, the column algorithm
    // inside the block, the multipliers back to the store, and what the later blocks keep of this one.
    // False when a pivot fails (result set).
    int result = 0;
    auto complete = [&](int k) {
        const ColumnBlock& b = blocks[static_cast<size_t>(k)];
        const int j0 = b.j0, j1 = b.j1, t = b.top;
        int B = j1 - j0 + 1, H = j0 - t, m = H + B;
        double* panel = panels[k & 1].data();
        // A stop may have cut the early part short.
        if (ready && ready->Stopped()) {
            result = -1;
            return false;
        }
        if (H > 0) {
            // Rows r0..j0-1 are the block before's: G there -= U(t..r0-1, r0..j0-1)^T G(t..r0-1), then
            // its triangle's inverse.
            const BlockInverse& prior = inverses[static_cast<size_t>(k) - 1];
            const int p0 = prior.start;
            const int r0 = std::max(t, p0);
            int rc = j0 - r0, e = r0 - t;
            if (e > 0) {
                above.resize(static_cast<size_t>(e) * rc);
                GatherRows(L, top, t, r0, r0, rc, above.data());
                dgemm_("T", "N", &rc, &B, &e, &kMinusOne, above.data(), &e, panel, &m, &kOne, panel + e, &m, 1, 1);
            }
            const long off = static_cast<long>(r0 - p0) * (prior.size + 1);
            int size = prior.size;
            dtrmm_("L", "U", "T", "U", &rc, &B, &kOne, prior.inv.data() + off, &size, panel + e, &m, 1, 1, 1, 1);

            // A_JJ -= G^T D^-1 G as S^T S with S = D^-1/2 G in place of G (the pivots above are
            // positive); the multipliers D^-1/2 S are formed as the columns go back to the store.
            // With negative pivots, S^T E S with E their signs, through a copy of S with its rows signed.
            scale.assign(rootInverse.begin() + t, rootInverse.begin() + j0);
            const bool signs = negativeBefore[static_cast<size_t>(j0)] > negativeBefore[static_cast<size_t>(t)];
            for (int c = 0; c < B; ++c) {
                double* g = panel + static_cast<size_t>(c) * m;
                for (int r = 0; r < H; ++r) g[r] *= scale[static_cast<size_t>(r)];
            }
            if (!signs) {
                dsyrk_("U", "T", &B, &H, &kMinusOne, panel, &m, &kOne, panel + H, &m, 1, 1);
            } else {
                signed_.resize(static_cast<size_t>(H) * B);
                for (int c = 0; c < B; ++c)
                    for (int r = 0; r < H; ++r) {
                        const double g = panel[static_cast<size_t>(c) * m + r];
                        signed_[static_cast<size_t>(c) * H + r] = *L.At(t + r, t + r) < 0.0 ? -g : g;
                    }
                dgemm_("T", "N", &B, &B, &H, &kMinusOne, signed_.data(), &H, panel, &m, &kOne, panel + H, &m, 1, 1);
                // The multipliers are G / d = S sign(d) / sqrt|d|.
                for (int r = 0; r < H; ++r)
                    if (*L.At(t + r, t + r) < 0.0) scale[static_cast<size_t>(r)] = -scale[static_cast<size_t>(r)];
            }
        }

        // The column algorithm inside the block.
        double* near = panel + H;
        auto scatter = [&](int columns) {
            for (int c = 0; c < columns; ++c) {
                const int j = j0 + c;
                const int split = std::max(top[j], j0);
                if (top[j] < j0)
                    L.StoreScaled(j, top[j], j0, panel + static_cast<size_t>(c) * m + (top[j] - t),
                                  scale.data() + (top[j] - t));
                L.StoreColumn(j, split, j + 1, near + static_cast<size_t>(c) * m + (split - j0));
            }
        };
        for (int c = 0; c < B; ++c) {
            const int j = j0 + c;
            const int cTop = std::max(0, top[j] - j0);
            double* col = near + static_cast<size_t>(c) * m;
            for (int i = cTop + 1; i < c; ++i) {
                const int q0 = std::max(cTop, top[j0 + i] - j0);
                col[i] -= Dot(near + static_cast<size_t>(i) * m + q0, col + q0, i - q0);
            }
            double d = col[c];
            for (int r = cTop; r < c; ++r) {
                const double g = col[r];
                const double l = g / near[static_cast<size_t>(r) * m + r];
                d -= l * g;
                col[r] = l;
            }
            if (negatives) {
                if (d == 0.0) d = 1e-300;
                if (d < 0.0) ++*negatives;
            } else if (!(d > 0.0)) {
                scatter(c);
                if (source && ready && !ready->Await(n)) {
                    result = -1;
                    return false;
                }
                if (source)
                    for (int q = j; q < n; ++q) L.StoreColumn(q, top[q], q + 1, S.At(top[q], q));
                result = j + 1;
                return false;
            }
            col[c] = d;
        }
        scatter(B);
        for (int c = 0; c < B; ++c) {
            const double d = near[static_cast<size_t>(c) * m + c];
            const size_t j = static_cast<size_t>(j0 + c);
            rootInverse[j] = 1.0 / std::sqrt(std::fabs(d));
            negativeBefore[j + 1] = negativeBefore[j] + (d < 0.0 ? 1 : 0);
        }
        if (finished) (*finished)(j1 + 1);
        // The block's columns join the rows that follow the kept blocks above it.
        for (int q = firstKept; q < k; ++q) {
            BlockInverse& blk = inverses[static_cast<size_t>(q)];
            if (blk.following.empty()) continue;
            const int end = blk.start + blk.size;
            const long columns = static_cast<long>(blk.following.size()) / blk.size;
            for (int j = std::max(j0, end); j <= j1 && j - end < columns; ++j) {
                double* slot = blk.following.data() + static_cast<size_t>(j - end) * blk.size;
                // Zeros above the column's top (all of the slot when it does not reach the block).
                const int from = std::min(std::max(top[j], blk.start), end);
                std::fill(slot, slot + (from - blk.start), 0.0);
                L.CopyColumn(j, from, end, slot + (from - blk.start));
            }
        }
        if (j1 + 1 < n && lowestTop[static_cast<size_t>(j1) + 1] <= j1) {
            BlockInverse& blk = inverses[static_cast<size_t>(k)];
            blk.start = j0;
            blk.size = B;
            blk.inv.resize(static_cast<size_t>(B) * B);
            InvertUnitUpper(near, m, B, blk.inv.data(), B);
            const int width = lastReach[static_cast<size_t>(j1)] - j1;
            const long terms = static_cast<long>(width) * B;
            if (L.colBase && width > 0 && followingTerms + terms <= kFollowingTerms) {
                long inside = 0;
                for (int j = j1 + 1; j <= j1 + width; ++j) inside += std::max(0, j1 + 1 - std::max(top[j], j0));
                if (2 * inside >= terms) {
                    if (!spare.empty()) {
                        blk.following = std::move(spare.back());
                        spare.pop_back();
                    }
                    // Each column's slot is filled as the column is finished.
                    blk.following.resize(static_cast<size_t>(terms));
                    followingTerms += terms;
                }
            }
        }
        return true;
    };

    // The calling thread (run 0) completes the blocks in turn; the early part of each is done by the
    // other thread when it gets to it first, else by the calling one. The early part of block k may
    // begin once block k - 2 is complete: the blocks it needs are then finished and its panel is free.
    // Neither thread waits for the other except for an early part under way.
    const int runsWanted = team && team->Runs() > 1 ? team->Runs() : 1;
    kelo::parallel::Claims earlyParts(count);
    kelo::parallel::RaisedTurn completed; // blocks complete
    std::atomic<int> firstShared{0};
    std::atomic<bool> over{false};
    std::exception_ptr error, helperError;
    auto helper = [&] {
        for (int k = 1; k < count; ++k) {
            // Until block k - 2 is complete and block k's columns are assembled.
            for (long spins = 0;; ++spins) {
                if (over.load(std::memory_order_acquire)) return;
                const int done = completed.Get();
                if (done >= k - 1 && (!ready || ready->Count() > blocks[static_cast<size_t>(k)].j1)) break;
                if (spins < (1L << 14)) continue;
                if (done < k - 1) {
                    completed.Sleep(done, [&] { return !over.load(); });
                } else {
                    kelo::parallel::Nap(); // the assembly is slower than a spin
                }
            }
            if (!earlyParts.Claim(k)) continue;
            try {
                early(k, firstShared.load(std::memory_order_acquire), chunks[1]);
                earlyParts.Finish(k, true);
            } catch (...) {
                helperError = std::current_exception();
                earlyParts.Finish(k, false);
                return;
            }
        }
    };
    auto calling = [&] {
        for (int k = 0; k < count; ++k) {
            if (ready && (ready->Stopped() || !ready->Await(blocks[static_cast<size_t>(k)].j1 + 1))) {
                result = -1;
                return;
            }
            // Blocks that no column from block k on reaches are let go (the other thread may be doing
            // block k's early part).
            const int reach = lowestTop[static_cast<size_t>(blocks[static_cast<size_t>(k)].j0)];
            for (; firstKept < k - 1; ++firstKept) {
                BlockInverse& blk = inverses[static_cast<size_t>(firstKept)];
                if (blk.start + blk.size > reach) break;
                followingTerms -= static_cast<long>(blk.following.size());
                spare.push_back(std::move(blk.following));
                std::vector<double>().swap(blk.inv);
            }
            firstShared.store(firstKept, std::memory_order_release);
            if (earlyParts.Claim(k)) {
                early(k, firstKept, chunks[0]);
            } else if (!earlyParts.AwaitFinished(k)) {
                return;
            }
            if (!complete(k)) return;
            completed.Raise(k + 1);
        }
    };
    const SolveTeam::Job job = [&](int run, int, SpinBarrier&) {
        if (run == 1) {
            helper();
            return;
        }
        if (run != 0) return;
        try {
            calling();
        } catch (...) {
            error = std::current_exception();
        }
        over.store(true);
        completed.RaiseLast(count + 1);
    };
    SpinBarrier alone(1);
    if (runsWanted > 1) team->Run(job);
    else job(0, 1, alone);
    if (error) std::rethrow_exception(error);
    if (helperError) std::rethrow_exception(helperError);
    return result;
}

} // namespace

int FactorBand(double* a, int n, int nb)
{
    if (n <= 0 || nb <= 0) return 0;
    // Row i of the store is column i of the lower band in LAPACK's layout (ldab = nb): LAPACK's band
    // Cholesky K = C C^T, then d(i) = C(i, i)^2 and U(i, j) = C(j, i) / C(i, i). Its pivots are the
    // d(i) of the column algorithm; a pivot that is not a number passes its test, so look for one.
    int kd = nb - 1, ldab = nb, info = 0;
    dpbtrf_("L", &n, &kd, a, &ldab, &info, 1);
    const int checked = info > 0 ? info - 1 : n;
    for (int i = 0; i < checked; ++i)
        if (std::isnan(a[static_cast<long>(i) * nb])) return i + 1;
    if (info > 0) return info;
    for (int i = 0; i < n; ++i) {
        double* row = a + static_cast<long>(i) * nb;
        const double c = row[0];
        const int last = std::min(nb - 1, n - 1 - i);
        for (int k = 1; k <= last; ++k) row[k] /= c;
        row[0] = c * c;
    }
    return 0;
}

int FactorFull(double* a, int n, int maxBlock, int stride)
{
    if (n <= 0) return 0;
    std::vector<int> top(static_cast<size_t>(n), 0);
    return FactorLdl(Layout{a, stride > 0 ? stride : n, nullptr}, top.data(), n, maxBlock);
}

namespace {

// FactorSkyline reading the store from `src` and writing the factor to `dst` (the same array for in place).
int FactorSkylineInto(const double* src, double* dst, const long* diag, int n, int maxBlock = kProfileBlock,
                      kelo::Progress* ready = nullptr, const std::function<void(int)>* finished = nullptr,
                      SolveTeam* team = nullptr)
{
    if (n <= 0) return 0;
    std::vector<int> top(static_cast<size_t>(n));
    std::vector<long> base(static_cast<size_t>(n));
    int usable = n; // columns before the first one without a stored diagonal
    for (int j = 0; j < n; ++j) {
        const long h = diag[j] - (j > 0 ? diag[j - 1] : -1);
        if (h < 1 || h > j + 1) {
            usable = j;
            break;
        }
        top[static_cast<size_t>(j)] = j - static_cast<int>(h) + 1;
        base[static_cast<size_t>(j)] = diag[j] - j;
    }
    const Layout into{dst, 1, base.data()}, from{const_cast<double*>(src), 1, base.data()};
    const int failed = FactorLdl(into, top.data(), usable, maxBlock, nullptr, src == dst ? nullptr : &from, nullptr,
                                 ready, finished, team);
    if (failed < 0) return failed;
    if (src != dst && usable < n) {
        if (ready && !ready->Await(n)) return -1;
        // The columns from the first one without a stored diagonal on, as they stand.
        const long first = usable > 0 ? diag[usable - 1] + 1 : 0;
        if (diag[n - 1] >= first)
            std::memcpy(dst + first, src + first, sizeof(double) * static_cast<size_t>(diag[n - 1] + 1 - first));
    }
    if (failed) return failed;
    return usable < n ? usable + 1 : 0;
}

} // namespace

int FactorSkyline(double* a, const long* diag, int n, int maxBlock)
{
    return FactorSkylineInto(a, a, diag, n, maxBlock);
}

void SolveBand(const double* a, int n, int nb, const double* b, double* x)
{
    if (n <= 0) return;
    if (x != b) std::memmove(x, b, sizeof(double) * static_cast<size_t>(n));
    int kd = nb - 1, lda = nb, inc = 1;
    // Row i of the band store is column i of L = U^T in the lower band layout.
    dtbsv_("L", "N", "U", &n, &kd, a, &lda, x, &inc, 1, 1, 1);
    for (int i = 0; i < n; ++i) x[i] /= a[static_cast<long>(i) * nb];
    dtbsv_("L", "T", "U", &n, &kd, a, &lda, x, &inc, 1, 1, 1);
}

void SolveFull(const double* a, int n, const double* b, double* x)
{
    if (n <= 0) return;
    if (x != b) std::memmove(x, b, sizeof(double) * static_cast<size_t>(n));
    int inc = 1;
    dtrsv_("L", "N", "U", &n, a, &n, x, &inc, 1, 1, 1);
    for (int i = 0; i < n; ++i) x[i] /= a[static_cast<long>(i) * n + i];
    dtrsv_("L", "T", "U", &n, a, &n, x, &inc, 1, 1, 1);
}

void SolveSkyline(const double* a, const long* diag, int n, const double* b, double* x)
{
    if (n <= 0) return;
    if (x != b) std::memmove(x, b, sizeof(double) * static_cast<size_t>(n));
    SolveSkylineSeveral(a, diag, n, x, 1, n);
}

namespace {

constexpr int kBlasLength = 48; // columns at least this long go through BLAS ddot / daxpy

// The forward substitution through columns from..to-1 (from >= 1) of a skyline factor: each column of
// the factor is fetched once and serves every right-hand side in turn; each right-hand side sees the
// operations of a solve of its own. y(i) = b(i) - sum of L(r, i) y(r) over the profile of column i.
void ForwardColumns(const double* a, const long* diag, int from, int to, double* x, int nv, long ld)
{
    const int inc = 1;
    for (int i = from; i < to; ++i) {
        int len = static_cast<int>(diag[i] - diag[i - 1]) - 1;
        const double* l = a + diag[i] - len;
        for (int v = 0; v < nv; ++v) {
            double* xv = x + v * ld;
            if (len >= kBlasLength) xv[i] -= ddot_(&len, l, &inc, xv + (i - len), &inc);
            else if (len > 0) xv[i] -= Dot(l, xv + (i - len), len);
        }
    }
}

// The rest of the solve after the forward substitution: the pivots, then the back substitution.
void BackSkylineSeveral(const double* a, const long* diag, int n, double* x, int nv, long ld)
{
    auto height = [&](int j) { return static_cast<int>(diag[j] - (j > 0 ? diag[j - 1] : -1)); };
    const int inc = 1;
    for (int v = 0; v < nv; ++v) {
        double* xv = x + v * ld;
        for (int i = 0; i < n; ++i) xv[i] /= a[diag[i]];
    }
    // Back: once x(k) is final, remove its share from the rows of column k. The columns are met from
    // the last one down: the next one is fetched while this one is worked through.
    for (int k = n - 1; k > 0; --k) {
        int len = height(k) - 1;
        const double* l = a + diag[k] - len;
        if (k > 1)
            for (const double* p = a + diag[k - 1] - (height(k - 1) - 1); p <= a + diag[k - 1]; p += 8)
                __builtin_prefetch(p);
        for (int v = 0; v < nv; ++v) {
            double* xv = x + v * ld;
            double* y = xv + (k - len);
            const double minusXk = -xv[k];
            if (len >= kBlasLength) {
                daxpy_(&len, &minusXk, l, &inc, y, &inc);
            } else {
                for (int r = 0; r < len; ++r) y[r] += minusXk * l[r];
            }
        }
    }
}

} // namespace

void SolveSkylineSeveral(const double* a, const long* diag, int n, double* x, int nv, long ld)
{
    if (n <= 0 || nv <= 0) return;
    ForwardColumns(a, diag, 1, n, x, nv, ld);
    BackSkylineSeveral(a, diag, n, x, nv, ld);
}

PivotReport CheckPivots(const double* diagonal, const double* pivots, int n)
{
    PivotReport r;
    for (int j = 0; j < n; ++j) {
        const double d = diagonal[j];
        const double p = pivots[j];
        if (!(d > 0.0)) continue; // such an equation fails the factorisation itself
        if (p <= kMechanismRatio * d) {
            r.mechanism = j + 1;
            break;
        }
        if (p < kWeakRatio * d) {
            if (r.weak == 0) r.weak = j + 1;
            ++r.weakCount;
        }
    }
    return r;
}

// ---------------------------------------------------------------- factor kept apart

void SkylineFactor::Clear()
{
    Reset();
    values_.reset();
    capacity_ = 0;
    PanelStore().swap(panels_);
    std::vector<double>().swap(manyWork_);
}

void SkylineFactor::Reset()
{
    n_ = 0;
    sourceTerms_ = 0;
    terms_ = 0;
    perm_.clear();
    place_.clear();
    sourceTop_.clear();
    top_.clear();
    diag_.clear();
    blocks_.clear();
    panelStart_.clear();
    panels_.clear();
    panelsFilled_ = false;
    manyWork_.clear();
    matrix_.reset();
    following_ = ListCouplings{};
    runOf_.clear();
    gathered_ = 0;
}

int SkylineFactor::FactoriseAs(const double* a, const long* diag, const std::vector<int>& order, kelo::Progress* ready,
                               const std::vector<int>* orderTops)
{
    const int n = n_;
    blocks_.clear();
    panels_.clear();
    panelsFilled_ = false;
    matrix_.reset();
    perm_ = order;
    place_.clear();
    RestartCarry();
    // The right-hand sides carried forward all the way, once the factorisation has succeeded.
    auto carried = [&](int result) {
        if (forward_) forward_->done_ = result == 0 && forward_->started_ && forward_->next_ >= n;
        return result;
    };
    if (perm_.empty()) {
        top_ = sourceTop_;
        diag_.assign(diag, diag + n);
        Provide(sourceTerms_);
        const bool wasZero = valuesZero_;
        double* store = Reserve(sourceTerms_, false);
        const std::function<void(int)> carrier = Carrier(store);
        int finishedColumns = 0;
        const std::function<void(int)> finished = [&](int columns) {
            finishedColumns = columns;
            if (forward_) carrier(columns);
        };
        const int result =
            carried(FactorSkylineInto(a, store, diag_.data(), n, kProfileBlock, ready, &finished, FactorTeam()));
        if (result < 0 && wasZero) {
            // Stopped (another order pays): only the columns up to the end of the block after the last
            // one finished were written. They are cleared here, on this thread, so that the next
            // factorisation finds the store as calloc left it and need not clear all of it itself.
            const int last = std::min(n - 1, finishedColumns + kWidestProfileBlock);
            std::fill(store, store + diag_[static_cast<size_t>(last)] + 1, 0.0);
            valuesZero_ = true;
        }
        return result;
    }
    place_.assign(static_cast<size_t>(n), 0);
    for (int c = 0; c < n; ++c) place_[static_cast<size_t>(perm_[static_cast<size_t>(c)])] = c;
    // The tops the terms give in the order: the lowest place coupled to each column.
    auto findTops = [&] {
        top_.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) top_[static_cast<size_t>(c)] = c;
        for (int j = 0; j < n; ++j) {
            const int pj = place_[static_cast<size_t>(j)];
            for (int i = sourceTop_[static_cast<size_t>(j)]; i < j; ++i) {
                if (a[diag[j] - (j - i)] == 0.0) continue;
                const int pi = place_[static_cast<size_t>(i)];
                int& t = top_[static_cast<size_t>(std::max(pi, pj))];
                t = std::min(t, std::min(pi, pj));
            }
        }
    };
    // Tops given are checked as the terms go in: a term above its column's top is a fault of the
    // caller's, and the tops are then found from the terms after all.
    const bool given = orderTops && static_cast<int>(orderTops->size()) == n;
    if (given) top_ = *orderTops;
    else findTops();
    double* values = nullptr;
    long end = -1;
    for (bool fits = false; !fits;) {
        values = OrderedMatrixStore();
        end = diag_.back();
        bool outside = false;
        for (int j = 0; j < n; ++j) {
            const int pj = place_[static_cast<size_t>(j)];
            for (int i = sourceTop_[static_cast<size_t>(j)]; i <= j; ++i) {
                const double v = a[diag[j] - (j - i)];
                if (v == 0.0) continue;
                const int pi = place_[static_cast<size_t>(i)];
                const int c = std::max(pi, pj), r = std::min(pi, pj);
                if (r < top_[static_cast<size_t>(c)]) {
                    outside = true;
                    continue;
                }
                values[diag_[static_cast<size_t>(c)] - (c - r)] = v;
            }
        }
        fits = !outside;
        if (!fits) findTops();
    }
    double* store = keepMatrix_ ? Reserve(end + 1, false) : values;
    const std::function<void(int)> carrier = Carrier(store);
    return carried(FactorSkylineInto(values, store, diag_.data(), n, kProfileBlock, nullptr,
                                     forward_ ? &carrier : nullptr, FactorTeam()));
}

SolveTeam* SkylineFactor::FactorTeam()
{
    if (FactorWork(top_) < kFactorTeamWork) return nullptr;
    if (!factorTeam_) factorTeam_ = MakeTeam(2);
    return factorTeam_.get();
}

void SkylineFactor::RestartCarry()
{
    if (!forward_) return;
    forward_->started_ = forward_->done_ = false;
    forward_->next_ = 0;
}

double* SkylineFactor::OrderedMatrixStore()
{
    long end = -1;
    diag_.resize(static_cast<size_t>(n_));
    for (int c = 0; c < n_; ++c) diag_[static_cast<size_t>(c)] = end += c - top_[static_cast<size_t>(c)] + 1;
    // A kept matrix is gathered into a store of its own, and the factor read from there.
    if (!keepMatrix_) return Reserve(end + 1, true);
    matrix_.reset(static_cast<double*>(std::calloc(static_cast<size_t>(end + 1), sizeof(double))));
    if (!matrix_) throw std::bad_alloc();
    kelo::AdviseHugePages(matrix_.get(), sizeof(double) * static_cast<size_t>(end + 1));
    return matrix_.get();
}

bool SkylineFactor::BeginFollowing(const long* diag, int n, const std::vector<int>& order,
                                   const std::vector<int>& orderTops, ListCouplings couplings)
{
    Reset();
    if (n <= 0 || static_cast<int>(order.size()) != n || static_cast<int>(orderTops.size()) != n ||
        couplings.runs.empty() || couplings.runs.front() != 0 || couplings.runs.back() != n ||
        couplings.first.size() != couplings.runs.size())
        return false;
    if (!StoreTops(diag, n, sourceTop_)) return false;
    n_ = n;
    sourceTerms_ = diag[n - 1] + 1;
    perm_ = order;
    place_.assign(static_cast<size_t>(n), -1);
    for (int c = 0; c < n; ++c) {
        const int e = perm_[static_cast<size_t>(c)];
        const int t = orderTops[static_cast<size_t>(c)];
        if (e < 0 || e >= n || place_[static_cast<size_t>(e)] >= 0 || t < 0 || t > c) {
            Reset();
            return false;
        }
        place_[static_cast<size_t>(e)] = c;
    }
    const int runs = static_cast<int>(couplings.runs.size()) - 1;
    runOf_.assign(static_cast<size_t>(n), 0);
    for (int r = 0; r < runs; ++r)
        for (int e = couplings.runs[static_cast<size_t>(r)]; e < couplings.runs[static_cast<size_t>(r) + 1]; ++e)
            runOf_[static_cast<size_t>(e)] = r;
    for (const int r : couplings.next)
        if (r < 0 || r >= runs) {
            Reset();
            return false;
        }
    following_ = std::move(couplings);
    top_ = orderTops;
    RestartCarry();
    OrderedMatrixStore();
    return true;
}

void SkylineFactor::GatherFollowing(const double* a, const long* diag, int columns)
{
    double* values = keepMatrix_ ? matrix_.get() : values_.get();
    columns = std::min(columns, n_);
    for (int c = gathered_; c < columns; ++c) {
        const int e = perm_[static_cast<size_t>(c)];
        // Every pair of the column is read where the store holds it: its terms are in the runs coupled
        // to the equation's own and in that run itself.
        auto take = [&](int f) {
            const int pf = place_[static_cast<size_t>(f)];
            if (pf > c || pf < top_[static_cast<size_t>(c)]) return; // a later column's; none lies above
            const int i = std::min(e, f), j = std::max(e, f);
            if (i < sourceTop_[static_cast<size_t>(j)]) return; // outside the store: no term there
            values[diag_[static_cast<size_t>(c)] - (c - pf)] = a[diag[j] - (j - i)];
        };
        const int r = runOf_[static_cast<size_t>(e)];
        auto run = [&](int v) {
            for (int f = following_.runs[static_cast<size_t>(v)]; f < following_.runs[static_cast<size_t>(v) + 1]; ++f)
                take(f);
        };
        run(r);
        for (long k = following_.first[static_cast<size_t>(r)]; k < following_.first[static_cast<size_t>(r) + 1]; ++k)
            run(following_.next[static_cast<size_t>(k)]);
    }
    gathered_ = std::max(gathered_, columns);
}

int SkylineFactor::FactoriseFollowing(kelo::Progress& ready)
{
    const int n = n_;
    if (n <= 0 || perm_.empty()) return -1;
    double* values = keepMatrix_ ? matrix_.get() : values_.get();
    double* store = keepMatrix_ ? Reserve(diag_.back() + 1, false) : values;
    const std::function<void(int)> carrier = Carrier(store);
    const int result = FactorSkylineInto(values, store, diag_.data(), n, kProfileBlock, &ready,
                                         forward_ ? &carrier : nullptr, FactorTeam());
    if (forward_) forward_->done_ = result == 0 && forward_->started_ && forward_->next_ >= n;
    return result == 0 ? 0 : -1;
}

bool SkylineFactor::PivotsSound(const double* a, const long* diag) const
{
    const int n = n_;
    if (n <= 0 || perm_.empty()) return false;
    std::vector<double> diagonal(static_cast<size_t>(n)), pivots(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        diagonal[static_cast<size_t>(c)] = a[diag[perm_[static_cast<size_t>(c)]]];
        pivots[static_cast<size_t>(c)] = values_[static_cast<size_t>(diag_[static_cast<size_t>(c)])];
    }
    const PivotReport r = CheckPivots(diagonal.data(), pivots.data(), n);
    return r.mechanism == 0 && r.weak == 0;
}

std::function<void(int)> SkylineFactor::Carrier(const double* store)
{
    return [this, store](int columns) {
        ForwardCases& f = *forward_;
        if (!f.Given()) return;
        const long n = n_;
        if (!f.started_) {
            if (f.nv_ <= 0 || static_cast<long>(f.b_.size()) != n * f.nv_) return;
            f.y_.resize(f.b_.size());
            for (long v = 0; v < f.nv_; ++v)
                for (int c = 0; c < n_; ++c)
                    f.y_[static_cast<size_t>(v * n + c)] =
                        f.b_[static_cast<size_t>(v * n + (perm_.empty() ? c : perm_[static_cast<size_t>(c)]))];
            f.started_ = true;
            f.next_ = 1;
        }
        if (columns > f.next_) {
            ForwardColumns(store, diag_.data(), f.next_, columns, f.y_.data(), f.nv_, n);
            f.next_ = columns;
        }
    };
}

bool SkylineFactor::SolveCarried(double* x, int nv) const
{
    const ForwardCases* f = forward_;
    const long n = n_;
    if (!f || !f->done_ || nv != f->nv_ || n <= 0 || static_cast<long>(f->y_.size()) != n * nv ||
        std::memcmp(x, f->b_.data(), sizeof(double) * static_cast<size_t>(n * nv)) != 0)
        return false;
    std::vector<double> y = f->y_;
    BackSkylineSeveral(values_.get(), diag_.data(), n_, y.data(), nv, n);
    for (long v = 0; v < nv; ++v)
        for (int c = 0; c < n_; ++c)
            x[v * n + (perm_.empty() ? c : perm_[static_cast<size_t>(c)])] = y[static_cast<size_t>(v * n + c)];
    return true;
}

double* SkylineFactor::Provide(long terms)
{
    if (terms > capacity_) {
        values_.reset();
        capacity_ = 0;
        values_.reset(static_cast<double*>(std::calloc(static_cast<size_t>(terms), sizeof(double))));
        if (!values_) throw std::bad_alloc();
        kelo::AdviseHugePages(values_.get(), sizeof(double) * static_cast<size_t>(terms));
        capacity_ = terms;
        valuesZero_ = true;
    }
    return values_.get();
}

double* SkylineFactor::Reserve(long terms, bool zero)
{
    Provide(terms);
    if (zero && !valuesZero_) std::fill(values_.get(), values_.get() + terms, 0.0);
    valuesZero_ = false; // the caller writes it now
    terms_ = terms;
    return values_.get();
}

int SkylineFactor::Factorise(const double* a, const long* diag, int n, const std::vector<int>& order,
                             kelo::Progress* ready, const std::vector<int>* orderTops)
{
    Reset(); // the value store stays for a factorisation of no more terms
    if (n <= 0) return 0;
    n_ = n;
    sourceTerms_ = diag[n - 1] + 1;
    const bool valid = StoreTops(diag, n, sourceTop_);
    if (!ready && valid && static_cast<int>(order.size()) == n) {
        if (FactoriseAs(a, diag, order, nullptr, orderTops) == 0 && PivotsSound(a, diag)) return 0;
    }
    return FactoriseAs(a, diag, {}, ready);
}

double SkylineFactor::PivotOf(int equation) const
{
    const int c = perm_.empty() ? equation : place_[static_cast<size_t>(equation)];
    return values_[static_cast<size_t>(diag_[static_cast<size_t>(c)])];
}

void SkylineFactor::Solve(const double* b, double* x) const
{
    if (n_ <= 0) return;
    if (x != b) std::memmove(x, b, sizeof(double) * static_cast<size_t>(n_));
    SolveSeveral(x, 1);
}

void SkylineFactor::SolveSeveral(double* x, int nv) const
{
    if (n_ <= 0 || nv <= 0) return;
    const long n = n_;
    if (perm_.empty()) {
        SolveSkylineSeveral(values_.get(), diag_.data(), n_, x, nv, n);
        return;
    }
    std::vector<double> y(static_cast<size_t>(n * nv));
    for (long v = 0; v < nv; ++v)
        for (int c = 0; c < n_; ++c) y[static_cast<size_t>(v * n + c)] = x[v * n + perm_[static_cast<size_t>(c)]];
    SolveSkylineSeveral(values_.get(), diag_.data(), n_, y.data(), nv, n);
    for (long v = 0; v < nv; ++v)
        for (int c = 0; c < n_; ++c) x[v * n + perm_[static_cast<size_t>(c)]] = y[static_cast<size_t>(v * n + c)];
}

namespace {

// Columns per block of the solves: fewer than the factorisation's, as every panel carries its block's
// whole square E below (wide blocks multiply many zeros).
constexpr int kSolveBlock = 32;

// Every block of the factor as one dense column-major panel G = [-P E; E] of rows top..j1, where P is
// U(top..j0-1, J), zero above each column's top, and E the inverse of the block's unit triangle U(J, J)
// (zero below its diagonal). One product with G then does a block's whole share of a solve:
//   forward (U^T y = b, right-hand sides as rows): y_J^T = [y_top^T, b_J^T] G;
//   back (U x = z): x_J is set to 0, then [x_top^T, x_J^T] += z_J^T G^T.
//
// The blocks and where each panel starts in the store; the store is sized, its values left unset.
void LayPanels(const int* top, int n, std::vector<ColumnBlock>& blocks, std::vector<long>& start, PanelStore& panels)
{
    blocks.clear();
    start.clear();
    long size = 0;
    for (int j0 = 0; j0 < n;) {
        const ColumnBlock b = NextBlock(top, n, j0, kSolveBlock);
        blocks.push_back(b);
        start.push_back(size);
        size += static_cast<long>(b.j1 - b.top + 1) * (b.j1 - b.j0 + 1);
        j0 = b.j1 + 1;
    }
    panels.clear();
    panels.resize(static_cast<size_t>(size));
}

// The panel of block b into g (rows top..j1 of its columns, column-major): every value is set, the
// zeros above each column's top here, the block's rows by its inverse. `inv` is work space.
void FillPanel(const double* a, const long* diag, const int* top, const ColumnBlock& b, double* g,
               std::vector<double>& inv)
{
    int rows = b.j1 - b.top + 1, H = b.j0 - b.top, B = b.j1 - b.j0 + 1;
    for (int j = b.j0; j <= b.j1; ++j) {
        const int t = top[j];
        double* column = g + static_cast<long>(j - b.j0) * rows;
        std::fill(column, column + (t - b.top), 0.0);
        std::memcpy(column + (t - b.top), a + diag[j] - (j - t), sizeof(double) * static_cast<size_t>(j - t + 1));
    }
    inv.assign(static_cast<size_t>(B) * B, 0.0);
    InvertUnitUpper(g + H, rows, B, inv.data(), B);
    if (H > 0) dtrmm_("R", "U", "N", "U", &H, &B, &kMinusOne, inv.data(), &B, g, &rows, 1, 1, 1, 1);
    for (int c = 0; c < B; ++c)
        std::memcpy(g + static_cast<long>(c) * rows + H, inv.data() + static_cast<long>(c) * B,
                    sizeof(double) * static_cast<size_t>(B));
}

// The panels' values, in the store LayPanels made: every value is set, the zeros above each column's
// top here, the block's rows by its inverse.
void FillPanels(const double* a, const long* diag, const int* top, const std::vector<ColumnBlock>& blocks,
                const std::vector<long>& start, PanelStore& panels)
{
    std::vector<double> inv;
    for (size_t k = 0; k < blocks.size(); ++k) FillPanel(a, diag, top, blocks[k], panels.data() + start[k], inv);
}

// W (n x nv row-major) := K^-1 W with the panels of FillPanels and the pivots at a[diag[j]]; W seen
// column-major is nv x n, column j holding row j of every right-hand side. The forward substitution
// goes from W into Y (`work`, sized here), the back substitution gathers its sums in Y and puts each
// block's result into W.
void SolvePanels(const std::vector<ColumnBlock>& blocks, const std::vector<long>& start, const PanelStore& panels,
                 const double* a, const long* diag, int n, double* w, int nv, std::vector<double>& work)
{
    work.resize(static_cast<size_t>(n) * static_cast<size_t>(nv));
    double* y = work.data();
    for (size_t k = 0; k < blocks.size(); ++k) {
        const ColumnBlock& b = blocks[k];
        const int rows = b.j1 - b.top + 1, B = b.j1 - b.j0 + 1, H = b.j0 - b.top;
        // y_J^T = [y_top^T, b_J^T] G.
        const double* g = panels.data() + start[k];
        double* yj = y + static_cast<long>(b.j0) * nv;
        if (H > 0) PanelForward(nv, B, H, y + static_cast<long>(b.top) * nv, g, yj, rows);
        PanelForward(nv, B, B, w + static_cast<long>(b.j0) * nv, g + H, yj, rows, H > 0);
    }
    for (int j = 0; j < n; ++j) {
        const double inv = 1.0 / a[diag[j]];
        double* row = y + static_cast<long>(j) * nv;
        for (int k = 0; k < nv; ++k) row[k] *= inv;
    }
    for (size_t k = blocks.size(); k-- > 0;) {
        const ColumnBlock& b = blocks[k];
        const int rows = b.j1 - b.top + 1, B = b.j1 - b.j0 + 1, H = b.j0 - b.top;
        // [x_top^T, x_J^T] += z_J^T G^T with x_J from zero: the rows above the block gather in Y, the
        // block's own go to W.
        const double* z = y + static_cast<long>(b.j0) * nv;
        const double* g = panels.data() + start[k];
        if (H > 0) PanelBack(nv, B, H, z, g, y + static_cast<long>(b.top) * nv, rows);
        double* x = w + static_cast<long>(b.j0) * nv;
        std::fill(x, x + static_cast<long>(B) * nv, 0.0);
        PanelBack(nv, B, B, z, g + H, x, rows);
    }
}

} // namespace

void SolveSkylineMany(const double* a, const long* diag, int n, double* y, int nv)
{
    if (n <= 0 || nv <= 0) return;
    std::vector<int> top;
    StoreTops(diag, n, top);
    std::vector<ColumnBlock> blocks;
    std::vector<long> start;
    PanelStore panels;
    LayPanels(top.data(), n, blocks, start, panels);
    FillPanels(a, diag, top.data(), blocks, start, panels);
    std::vector<double> work;
    SolvePanels(blocks, start, panels, a, diag, n, y, nv, work);
}

std::span<double> SkylineFactor::ProvidePanels()
{
    if (n_ <= 0 || panelsFilled_) return {};
    LayPanels(top_.data(), n_, blocks_, panelStart_, panels_);
    return {panels_.data(), panels_.size()};
}

void SkylineFactor::SolveMany(double* y, int nv) const
{
    if (n_ <= 0 || nv <= 0) return;
    if (nv == 1) {
        Solve(y, y);
        return;
    }
    if (!panelsFilled_) {
        if (blocks_.empty()) LayPanels(top_.data(), n_, blocks_, panelStart_, panels_);
        FillPanels(values_.get(), diag_.data(), top_.data(), blocks_, panelStart_, panels_);
        panelsFilled_ = true;
    }
    std::vector<double>& permuted = manyWork_;
    double* w = y;
    if (!perm_.empty()) {
        permuted.resize(static_cast<size_t>(n_) * nv);
        for (int c = 0; c < n_; ++c)
            std::memcpy(permuted.data() + static_cast<long>(c) * nv,
                        y + static_cast<long>(perm_[static_cast<size_t>(c)]) * nv,
                        sizeof(double) * static_cast<size_t>(nv));
        w = permuted.data();
    }
    SolvePanels(blocks_, panelStart_, panels_, values_.get(), diag_.data(), n_, w, nv, solveWork_);
    if (!perm_.empty())
        for (int c = 0; c < n_; ++c)
            std::memcpy(y + static_cast<long>(perm_[static_cast<size_t>(c)]) * nv,
                        permuted.data() + static_cast<long>(c) * nv, sizeof(double) * static_cast<size_t>(nv));
}

int SkylineFactor::CountNegativePivots(const double* k, const double* m, bool diagonalMass, const long* pos, int step,
                                       double mu) const
{
    if (n_ <= 0) return 0;
    const int n = n_;
    auto term = [&](int i, int j, long p) {
        const double mass = diagonalMass ? (i == j ? m[j] : 0.0) : m[p];
        return k[p] - mu * mass;
    };
    // K - mu M in the factor's order and profile; a term of the mass outside that profile (the order
    // was made without the mass) takes the store's own order and profile instead.
    const bool ordered = !perm_.empty();
    std::vector<long> diag(static_cast<size_t>(n)), base(static_cast<size_t>(n));
    // The solve panels' store, when they have one as large, is the work store (its pages are in
    // memory already); the next SolveMany makes the panels again.
    std::vector<double> own;
    double* s = nullptr;
    auto build = [&](bool permute) {
        const std::vector<int>& t = permute ? top_ : sourceTop_;
        long end = -1;
        for (int c = 0; c < n; ++c) {
            diag[static_cast<size_t>(c)] = end += c - t[static_cast<size_t>(c)] + 1;
            base[static_cast<size_t>(c)] = diag[static_cast<size_t>(c)] - c;
        }
        const size_t size = static_cast<size_t>(end + 1);
        s = CountStore(size, own);
        if (!permute) {
            // The store's own profile: every term of every column is set, column by column. An exact
            // zero is set as +0, as in the store's zero padding of the order below.
            for (int j = 0; j < n; ++j) {
                const int top = sourceTop_[static_cast<size_t>(j)];
                double* col = s + diag[static_cast<size_t>(j)] - (j - top);
                const double* kj = k + pos[j];
                if (diagonalMass && step == 1) {
                    for (int d = j - top; d > 0; --d) col[j - top - d] = kj[d] + 0.0;
                } else {
                    for (int i = top; i < j; ++i) {
                        const long p = pos[j] + step * static_cast<long>(j - i);
                        col[i - top] = (diagonalMass ? k[p] : term(i, j, p)) + 0.0;
                    }
                }
                col[j - top] = term(j, j, pos[j]);
            }
            return true;
        }
        std::fill(s, s + size, 0.0);
        for (int j = 0; j < n; ++j) {
            const int pj = permute ? place_[static_cast<size_t>(j)] : j;
            for (int i = sourceTop_[static_cast<size_t>(j)]; i <= j; ++i) {
                const double v = term(i, j, pos[j] + step * static_cast<long>(j - i));
                if (v == 0.0 && i != j) continue;
                const int pi = permute ? place_[static_cast<size_t>(i)] : i;
                const int c = std::max(pi, pj), r = std::min(pi, pj);
                if (r < t[static_cast<size_t>(c)]) return false;
                s[static_cast<size_t>(diag[static_cast<size_t>(c)] - (c - r))] = v;
            }
        }
        return true;
    };
    bool permute = ordered;
    if (!build(permute)) {
        permute = false;
        build(false);
    }
    int negatives = 0;
    FactorLdl(Layout{s, 1, base.data()}, permute ? top_.data() : sourceTop_.data(), n, kProfileBlock, &negatives);
    return negatives;
}

double* SkylineFactor::CountStore(size_t size, std::vector<double>& own) const
{
    if (panels_.size() >= size) {
        panelsFilled_ = false;
        return panels_.data();
    }
    own.resize(size);
    return own.data();
}

bool SkylineFactor::CountNegativePivotsInStore(const double* k, const double* massDiagonal, double mu, int& count) const
{
    if (n_ <= 0 || !perm_.empty() || top_ != sourceTop_) return false;
    const int n = n_;
    std::vector<long> base(static_cast<size_t>(n));
    std::vector<double> shift(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        base[static_cast<size_t>(c)] = diag_[static_cast<size_t>(c)] - c;
        shift[static_cast<size_t>(c)] = mu * massDiagonal[c];
    }
    std::vector<double> own;
    double* s = CountStore(static_cast<size_t>(diag_[static_cast<size_t>(n) - 1] + 1), own);
    const Layout from{const_cast<double*>(k), 1, base.data()};
    count = 0;
    FactorLdl(Layout{s, 1, base.data()}, top_.data(), n, kProfileBlock, &count, &from, shift.data());
    return true;
}

bool SkylineFactor::CountNegativePivotsKept(const double* massDiagonal, std::span<const MassCoupling> couplings,
                                            double mu, int& count)
{
    if (!matrix_ || n_ <= 0) return false;
    // Where a coupling lives in the kept matrix: column c, row r of the factor's order.
    auto at = [&](const MassCoupling& t, int& c, int& r) {
        const int pi = perm_.empty() ? t.i : place_[static_cast<size_t>(t.i)];
        const int pj = perm_.empty() ? t.j : place_[static_cast<size_t>(t.j)];
        c = std::max(pi, pj);
        r = std::min(pi, pj);
        return r >= top_[static_cast<size_t>(c)];
    };
    for (const MassCoupling& t : couplings) {
        int c = 0, r = 0;
        if (t.i < 0 || t.j < 0 || t.i >= n_ || t.j >= n_ || t.i == t.j || !at(t, c, r)) return false;
    }
    const std::unique_ptr<double[], FreeValues> s = std::move(matrix_);
    for (int c = 0; c < n_; ++c) {
        const int j = perm_.empty() ? c : perm_[static_cast<size_t>(c)];
        s[static_cast<size_t>(diag_[static_cast<size_t>(c)])] -= mu * massDiagonal[j];
    }
    for (const MassCoupling& t : couplings) {
        int c = 0, r = 0;
        at(t, c, r);
        s[static_cast<size_t>(diag_[static_cast<size_t>(c)] - (c - r))] -= mu * t.v;
    }
    std::vector<long> base(static_cast<size_t>(n_));
    for (int c = 0; c < n_; ++c) base[static_cast<size_t>(c)] = diag_[static_cast<size_t>(c)] - c;
    count = 0;
    FactorLdl(Layout{s.get(), 1, base.data()}, top_.data(), n_, kProfileBlock, &count);
    return true;
}

} // namespace profile
