// The two products of a block solve with many right-hand sides, for processors with 512-bit vectors.
//
// The right-hand sides are few (a few dozen) and the panels short (a few hundred rows, a few dozen
// columns), or the columns many and the rows few (Gram matrices): general matrix products of that
// shape spend much of their time on set-up and on copies.
// Here each product is cut into tiles of up to 24 right-hand sides by 8 panel columns held in 24
// vector registers; the right-hand sides of one row are three vectors, loaded once per term and
// multiplied by 8 broadcast panel terms. Each entry of the result is one sum over the terms in their
// natural order, one fused multiply-add per term.
#include "kelo/core/PanelKernels.h"

#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PANEL_KERNELS_X86 1
#endif

extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                       const double* beta, double* c, const int* ldc, std::size_t, std::size_t);

namespace profile {

#ifdef PANEL_KERNELS_X86
namespace {

#define PANEL_TARGET __attribute__((target("avx512f")))
// The loops over the tile's registers are unrolled first, so that the accumulators stay in registers.
#define PANEL_UNROLL _Pragma("GCC unroll 8")

// Each product reads the panel once, from memory, in a pattern the processor does not foresee: its
// terms are fetched ahead. The forward product reads 8 columns at a time, this far ahead in each.
constexpr int kAhead = 64;
// The back product reads the panel row by row, 8 rows per tile: the rows of the fourth tile ahead.
constexpr int kAheadRows = 32;

// Up to NR vectors of 8 right-hand sides; the last one holds only the rows of `tail`.
template <int NR>
PANEL_TARGET inline __m512d LoadRow(const double* p, int r, __mmask8 tail)
{
    return r == NR - 1 ? _mm512_maskz_loadu_pd(tail, p + 8 * r) : _mm512_loadu_pd(p + 8 * r);
}

template <int NR>
PANEL_TARGET inline void StoreRow(double* p, int r, __mmask8 tail, __m512d v)
{
    if (r == NR - 1) _mm512_mask_storeu_pd(p + 8 * r, tail, v);
    else _mm512_storeu_pd(p + 8 * r, v);
}

// t(:, 0..NC-1) = w(:, 0..rows-1) g(0..rows-1, 0..NC-1) for NR vectors of right-hand sides (with
// `add`, t(:, 0..NC-1) += the same).
template <int NR, int NC>
PANEL_TARGET void ForwardTile(int nv, int rows, const double* w, const double* g, int ldg, double* t, __mmask8 tail,
                              bool add)
{
    __m512d acc[NR][NC];
    PANEL_UNROLL for (int r = 0; r < NR; ++r) PANEL_UNROLL for (int c = 0; c < NC; ++c) acc[r][c] =
        add ? LoadRow<NR>(t + static_cast<long>(c) * nv, r, tail) : _mm512_setzero_pd();
    for (int k = 0; k < rows; ++k) {
        if ((k & 7) == 0)
            PANEL_UNROLL for (int c = 0; c < NC; ++c)
                _mm_prefetch(reinterpret_cast<const char*>(g + static_cast<long>(c) * ldg + k + kAhead), _MM_HINT_T0);
        __m512d a[NR];
        PANEL_UNROLL for (int r = 0; r < NR; ++r) a[r] = LoadRow<NR>(w + static_cast<long>(k) * nv, r, tail);
        PANEL_UNROLL for (int c = 0; c < NC; ++c)
        {
            const __m512d b = _mm512_set1_pd(g[static_cast<long>(c) * ldg + k]);
            PANEL_UNROLL for (int r = 0; r < NR; ++r) acc[r][c] = _mm512_fmadd_pd(a[r], b, acc[r][c]);
        }
    }
    PANEL_UNROLL for (int c = 0; c < NC; ++c) PANEL_UNROLL for (int r = 0; r < NR; ++r)
        StoreRow<NR>(t + static_cast<long>(c) * nv, r, tail, acc[r][c]);
}

// w(:, 0..NC-1) += t(:, 0..cols-1) g(0..NC-1, 0..cols-1)^T for NR vectors of right-hand sides.
template <int NR, int NC>
PANEL_TARGET void BackTile(int nv, int cols, const double* t, const double* g, int ldg, double* w, __mmask8 tail)
{
    __m512d acc[NR][NC];
    PANEL_UNROLL for (int c = 0; c < NC; ++c) PANEL_UNROLL for (int r = 0; r < NR; ++r) acc[r][c] =
        LoadRow<NR>(w + static_cast<long>(c) * nv, r, tail);
    for (int k = 0; k < cols; ++k) {
        __m512d a[NR];
        PANEL_UNROLL for (int r = 0; r < NR; ++r) a[r] = LoadRow<NR>(t + static_cast<long>(k) * nv, r, tail);
        const double* gk = g + static_cast<long>(k) * ldg;
        _mm_prefetch(reinterpret_cast<const char*>(gk + kAheadRows), _MM_HINT_T0);
        PANEL_UNROLL for (int c = 0; c < NC; ++c)
        {
            const __m512d b = _mm512_set1_pd(gk[c]);
            PANEL_UNROLL for (int r = 0; r < NR; ++r) acc[r][c] = _mm512_fmadd_pd(a[r], b, acc[r][c]);
        }
    }
    PANEL_UNROLL for (int c = 0; c < NC; ++c) PANEL_UNROLL for (int r = 0; r < NR; ++r)
        StoreRow<NR>(w + static_cast<long>(c) * nv, r, tail, acc[r][c]);
}

using ForwardFn = void (*)(int, int, const double*, const double*, int, double*, __mmask8, bool);
using BackFn = void (*)(int, int, const double*, const double*, int, double*, __mmask8);

template <int NR, int... NC>
constexpr ForwardFn kForward[] = {ForwardTile<NR, NC>...};
template <int NR, int... NC>
constexpr BackFn kBack[] = {BackTile<NR, NC>...};

// Tiles by number of vectors (1..3) and of panel columns (1..8).
constexpr const ForwardFn* kForwardTiles[] = {kForward<1, 1, 2, 3, 4, 5, 6, 7, 8>, kForward<2, 1, 2, 3, 4, 5, 6, 7, 8>,
                                              kForward<3, 1, 2, 3, 4, 5, 6, 7, 8>};
constexpr const BackFn* kBackTiles[] = {kBack<1, 1, 2, 3, 4, 5, 6, 7, 8>, kBack<2, 1, 2, 3, 4, 5, 6, 7, 8>,
                                        kBack<3, 1, 2, 3, 4, 5, 6, 7, 8>};

// The right-hand sides in groups of at most 24: (offset, vectors, mask of the last vector).
template <typename F>
void ForEachGroup(int nv, F&& f)
{
    for (int v0 = 0; v0 < nv; v0 += 24) {
        const int count = nv - v0 < 24 ? nv - v0 : 24;
        const int vectors = (count + 7) / 8;
        const int last = count - 8 * (vectors - 1);
        f(v0, vectors, static_cast<__mmask8>((1u << last) - 1u));
    }
}

} // namespace

bool PanelKernelsAvailable()
{
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

#else

bool PanelKernelsAvailable() { return false; }

#endif

void PanelForward(int nv, int cols, int rows, const double* w, const double* g, double* t, int ldg, bool add)
{
    if (ldg <= 0) ldg = rows;
#ifdef PANEL_KERNELS_X86
    if (PanelKernelsAvailable()) {
        ForEachGroup(nv, [&](int v0, int vectors, __mmask8 tail) {
            for (int c0 = 0; c0 < cols; c0 += 8) {
                const int nc = cols - c0 < 8 ? cols - c0 : 8;
                kForwardTiles[vectors - 1][nc - 1](nv, rows, w + v0, g + static_cast<long>(c0) * ldg, ldg,
                                                   t + static_cast<long>(c0) * nv + v0, tail, add);
            }
        });
        return;
    }
#endif
    const double one = 1.0, zero = 0.0;
    dgemm_("N", "N", &nv, &cols, &rows, &one, w, &nv, g, &ldg, add ? &one : &zero, t, &nv, 1, 1);
}

void PanelBack(int nv, int cols, int rows, const double* t, const double* g, double* w, int ldg)
{
    if (ldg <= 0) ldg = rows;
#ifdef PANEL_KERNELS_X86
    if (PanelKernelsAvailable()) {
        ForEachGroup(nv, [&](int v0, int vectors, __mmask8 tail) {
            for (int r0 = 0; r0 < rows; r0 += 8) {
                const int nr = rows - r0 < 8 ? rows - r0 : 8;
                kBackTiles[vectors - 1][nr - 1](nv, cols, t + v0, g + r0, ldg, w + static_cast<long>(r0) * nv + v0,
                                                tail);
            }
        });
        return;
    }
#endif
    const double one = 1.0;
    dgemm_("N", "T", &nv, &rows, &cols, &one, t, &nv, g, &ldg, &one, w, &nv, 1, 1);
}

} // namespace profile
