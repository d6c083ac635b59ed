// The bordered factor of a static condensation, in a fill-reducing order with the kept equations last.
#include "kelo/core/CondensationFactor.h"

#include "kelo/core/LargeStore.h"
#include "kelo/core/ProfileSolver.h"
#include "kelo/parallel/Threads.h"

#include <cholmod.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" void dtrsm_(const char* side, const char* uplo, const char* trans, const char* diag, const int* m,
                       const int* n, const double* alpha, const double* a, const int* lda, double* b, const int* ldb,
                       std::size_t, std::size_t, std::size_t, std::size_t);
extern "C" void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
                       const int* ldc, std::size_t, std::size_t);
extern "C" void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* beta, double* c, const int* ldc, std::size_t,
                       std::size_t);

namespace kelo {

SparseUpper SparseUpper::Pattern(std::vector<std::vector<int>>& rows)
{
    SparseUpper a;
    a.n = static_cast<int>(rows.size());
    a.start.resize(rows.size() + 1);
    for (int j = 0; j < a.n; ++j) {
        std::vector<int>& r = rows[static_cast<size_t>(j)];
        r.push_back(j);
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        a.start[static_cast<size_t>(j)] = a.Terms();
        for (int i : r)
            if (i >= 0 && i <= j) a.row.push_back(i);
        std::vector<int>().swap(r);
    }
    a.start[static_cast<size_t>(a.n)] = a.Terms();
    a.value.assign(a.row.size(), 0.0);
    return a;
}

double& SparseUpper::At(int i, int j)
{
    const auto first = row.begin() + start[static_cast<size_t>(j)];
    const auto last = row.begin() + start[static_cast<size_t>(j) + 1];
    return value[static_cast<size_t>(std::lower_bound(first, last, i) - row.begin())];
}

void SparseUpper::Times(const double* x, double* y, int nv) const
{
    std::fill(y, y + static_cast<long>(n) * nv, 0.0);
    for (int j = 0; j < n; ++j) {
        const double* xj = x + static_cast<long>(j) * nv;
        double* yj = y + static_cast<long>(j) * nv;
        for (long k = start[static_cast<size_t>(j)]; k + 1 < start[static_cast<size_t>(j) + 1]; ++k) {
            const double v = value[static_cast<size_t>(k)];
            if (v == 0.0) continue;
            const long i = row[static_cast<size_t>(k)];
            const double* xi = x + i * nv;
            double* yi = y + i * nv;
            for (int c = 0; c < nv; ++c) {
                yi[c] += v * xj[c];
                yj[c] += v * xi[c];
            }
        }
        const double d = Diagonal(j);
        for (int c = 0; c < nv; ++c) yj[c] += d * xj[c];
    }
}

SparseUpper SparseUpper::Kept(const std::vector<int>& keep, int kept) const
{
    SparseUpper a;
    a.n = kept;
    a.start.assign(static_cast<size_t>(kept) + 1, 0);
    for (int j = 0; j < n; ++j) {
        const int nj = keep[static_cast<size_t>(j)];
        if (nj <= 0) continue;
        a.start[static_cast<size_t>(nj) - 1] = a.Terms();
        for (long q = start[static_cast<size_t>(j)]; q < start[static_cast<size_t>(j) + 1]; ++q)
            if (const int ni = keep[static_cast<size_t>(row[static_cast<size_t>(q)])]; ni > 0) {
                a.row.push_back(ni - 1);
                a.value.push_back(value[static_cast<size_t>(q)]);
            }
    }
    a.start[static_cast<size_t>(kept)] = a.Terms();
    return a;
}

SparseUpper SparseUpper::FromDense(const double* d, int n, int stride)
{
    SparseUpper a;
    a.n = std::max(n, 0);
    a.start.resize(static_cast<size_t>(a.n) + 1);
    for (int j = 0; j < a.n; ++j) {
        a.start[static_cast<size_t>(j)] = a.Terms();
        for (int i = 0; i <= j; ++i)
            if (const double v = d[static_cast<long>(i) * stride + j]; v != 0.0 || i == j) {
                a.row.push_back(i);
                a.value.push_back(v);
            }
    }
    a.start[static_cast<size_t>(a.n)] = a.Terms();
    return a;
}

namespace {

using Index = SuiteSparse_long;

// The CHOLMOD workspace of the calling thread (Workspace()), quiet (failures are judged here) and on the calling
// thread alone: its OpenMP regions are held to one thread, and BLAS to the caller's.
struct Common {
    cholmod_common c;
    Common()
    {
        cholmod_l_start(&c);
        c.print = 0;
        c.supernodal = CHOLMOD_SUPERNODAL;
        // After a failing pivot the columns before it stay valid (their pivots are judged).
        c.quick_return_if_not_posdef = false;
    }
    ~Common() { cholmod_l_finish(&c); }
    Common(const Common&) = delete;
    Common& operator=(const Common&) = delete;
    void Check() const
    {
        if (c.status == CHOLMOD_OUT_OF_MEMORY || c.status == CHOLMOD_TOO_LARGE) throw std::bad_alloc();
    }
};

// The factorisation's threads: BLAS on one, CHOLMOD's OpenMP regions on the calling thread (set on
// every use: a caller may have changed them since).
void OnCallingThread()
{
    profile::UseOneBlasThread();
    kelo::parallel::HoldLibraryThreads();
}

// The calling thread's workspace, kept: its first factorisation sizes it (a fresh workspace costs the
// first factorisation as much again as the factorisation itself).
Common& Workspace()
{
    thread_local Common common;
    return common;
}

struct SparseDeleter {
    cholmod_common* c;
    void operator()(cholmod_sparse* a) const { cholmod_l_free_sparse(&a, c); }
};
using Sparse = std::unique_ptr<cholmod_sparse, SparseDeleter>;

// The upper triangle of the bordered matrix: columns 0..n-1 from `a`, n.. from B and C (C's diagonal
// shifted by `shift`).
Sparse Bordered(const SparseUpper& a, const double* b, const double* c, int nb, double shift, Common& cm)
{
    const int n = a.n;
    const Index m = static_cast<Index>(n) + nb;
    // The terms that are not zero (and the diagonal): a pattern of the equations' couplings holds many
    // zeros (a flat shell's membrane and bending terms do not meet), which would only fill the factor.
    std::vector<Index> count(static_cast<size_t>(m) + 1, 0);
    for (int j = 0; j < n; ++j)
        for (long k = a.start[static_cast<size_t>(j)]; k < a.start[static_cast<size_t>(j) + 1]; ++k)
            count[static_cast<size_t>(j)] +=
                a.value[static_cast<size_t>(k)] != 0.0 || a.row[static_cast<size_t>(k)] == j;
    // B row by row (it is row-major), counted by column. Only the equations next to the kept ones
    // have terms there: the other rows are passed over at the speed of a byte comparison with a row
    // of zeros, and the second pass reads only the rows noted.
    std::vector<int> coupled;
    const std::vector<double> zeros(static_cast<size_t>(std::max(nb, 0)), 0.0);
    for (int r = 0; r < n && nb > 0; ++r) {
        const double* br = b + static_cast<long>(r) * nb;
        if (std::memcmp(br, zeros.data(), sizeof(double) * zeros.size()) == 0) continue;
        int rowTerms = 0;
        for (int j = 0; j < nb; ++j) {
            const bool term = br[j] != 0.0;
            count[static_cast<size_t>(n + j)] += term;
            rowTerms += term;
        }
        if (rowTerms > 0) coupled.push_back(r);
    }
    for (int j = 0; j < nb; ++j) count[static_cast<size_t>(n + j)] += j + 1;
    size_t terms = 0;
    for (Index j = 0; j < m; ++j) terms += static_cast<size_t>(count[static_cast<size_t>(j)]);
    Sparse s(
        cholmod_l_allocate_sparse(static_cast<size_t>(m), static_cast<size_t>(m), terms, 1, 1, 1, CHOLMOD_REAL, &cm.c),
        SparseDeleter{&cm.c});
    cm.Check();
    if (!s) throw std::bad_alloc();
    Index* p = static_cast<Index*>(s->p);
    Index* i = static_cast<Index*>(s->i);
    double* x = static_cast<double*>(s->x);
    p[0] = 0;
    for (Index j = 0; j < m; ++j) p[j + 1] = p[j] + count[static_cast<size_t>(j)];
    for (int j = 0; j < n; ++j) {
        Index at = p[j];
        for (long k = a.start[static_cast<size_t>(j)]; k < a.start[static_cast<size_t>(j) + 1]; ++k) {
            const double v = a.value[static_cast<size_t>(k)];
            const int r = a.row[static_cast<size_t>(k)];
            if (v == 0.0 && r != j) continue;
            i[at] = r;
            x[at++] = v;
        }
    }
    // Column n + j: B's rows in order, then C's rows 0..j.
    std::vector<Index> at(p + n, p + m);
    for (const int r : coupled) {
        const double* br = b + static_cast<long>(r) * nb;
        for (int j = 0; j < nb; ++j)
            if (br[j] != 0.0) {
                Index& q = at[static_cast<size_t>(j)];
                i[q] = r;
                x[q++] = br[j];
            }
    }
    for (int j = 0; j < nb; ++j) {
        Index& q = at[static_cast<size_t>(j)];
        for (int r = 0; r <= j; ++r) {
            i[q] = n + r;
            x[q++] = c[static_cast<long>(r) * nb + j] + (r == j ? shift : 0.0);
        }
    }
    return s;
}

} // namespace

// The supernodal factor as CHOLMOD left it.
struct CondensationFactor::Store {
    Common& cm = Workspace();
    cholmod_factor* L = nullptr;
    int n = 0, nb = 0;
    double shift = 0.0;
    bool ordered = false;
    bool trailing = false; // the kept equations' block is factorised (the condensed matrix is in it)
    std::vector<double> c; // C as given, for a condensation without the trailing block
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // On any thread: the workspace of the one that made the factor may be gone.
    ~Store()
    {
        if (!L) return;
        cholmod_common c;
        cholmod_l_start(&c);
        cholmod_l_free_factor(&L, &c);
        cholmod_l_finish(&c);
    }
    const Index* Perm() const { return static_cast<const Index*>(L->Perm); }
    const Index* Super() const { return static_cast<const Index*>(L->super); }
    const Index* Pi() const { return static_cast<const Index*>(L->pi); }
    const Index* Px() const { return static_cast<const Index*>(L->px); }
    const Index* Ls() const { return static_cast<const Index*>(L->s); }
    const double* Lx() const { return static_cast<const double*>(L->x); }
    long Supernodes() const { return static_cast<long>(L->nsuper); }
    // Analyses the pattern of `a` in CHOLMOD's constrained minimum degree order (the first n
    // equations before the rest), or as numbered; false when the order keeps the kept equations last
    // only without the postorder and that fails too.
    bool Analyse(cholmod_sparse* a, bool inOrder);
    // Allocates the values of the analysed factor before the numeric step writes them (which would
    // otherwise allocate them as it starts): marked for huge pages, the store of tens of megabytes is
    // filled with a few page faults instead of one per 4 KB, which cost more than the arithmetic.
    void PrepareValues();
    // Factorises `a` with the analysis; the first failing column (in the factor's order) or -1.
    long Numeric(cholmod_sparse* a);
    // The pivot (L(k, k)^2) of column k in the factor's order.
    double Pivot(long k) const;
    // The forward (L y = b) or back (L^T x = y) substitution over the factor's first n columns, with the
    // kept equations' part of y taken as 0, for the nv columns of the column-major x (n rows, ld).
    void Forward(double* x, int nv, long ld) const;
    void Back(double* x, int nv, long ld) const;
    // Z := L(n.., 0..n-1)^T (column-major n x nb, in the factor's order): A^-1 B's forward half.
    std::vector<double> ForwardColumns() const;
    // y := A^-1 y for the row-major n x nv y (as numbered).
    void Solve(double* y, int nv) const;
};

bool CondensationFactor::Store::Analyse(cholmod_sparse* a, bool inOrder)
{
    const Index m = static_cast<Index>(a->ncol);
    cm.c.nmethods = 1;
    if (!inOrder) {
        cm.c.method[0].ordering = CHOLMOD_NATURAL;
        cm.c.postorder = false;
        L = cholmod_l_analyze(a, &cm.c);
        cm.Check();
        return L != nullptr;
    }
    std::vector<Index> member(static_cast<size_t>(m), 0), perm(static_cast<size_t>(m));
    for (Index k = n; k < m; ++k) member[static_cast<size_t>(k)] = 1;
    if (!cholmod_l_camd(a, nullptr, 0, member.data(), perm.data(), &cm.c)) {
        cm.Check();
        return false;
    }
    cm.c.method[0].ordering = CHOLMOD_GIVEN;
    for (const bool postorder : {true, false}) {
        cm.c.postorder = postorder;
        L = cholmod_l_analyze_p(a, perm.data(), nullptr, 0, &cm.c);
        cm.Check();
        if (!L) return false;
        bool last = true;
        for (Index k = n; k < m && last; ++k) last = Perm()[k] >= n;
        if (last) return true;
        cholmod_l_free_factor(&L, &cm.c);
    }
    return false;
}

long CondensationFactor::Store::Numeric(cholmod_sparse* a)
{
    PrepareValues();
    cholmod_l_factorize(a, L, &cm.c);
    cm.Check();
    if (cm.c.status == CHOLMOD_NOT_POSDEF || L->minor < L->n) return static_cast<long>(L->minor);
    return -1;
}

void CondensationFactor::Store::PrepareValues()
{
    if (!L->is_super || L->xtype != CHOLMOD_PATTERN) return;
    cholmod_l_change_factor(CHOLMOD_REAL, true, true, true, true, L, &cm.c);
    cm.Check();
    if (!L->x) return;
    const size_t bytes = sizeof(double) * L->xsize;
    // On a huge page's boundary, so that the first pages are huge too. CHOLMOD frees the values with
    // its free function: only while that is free() may they come from aligned_alloc().
    if (bytes >= kLargeStoreBytes && SuiteSparse_config.malloc_func == &std::malloc &&
        SuiteSparse_config.free_func == &std::free) {
        if (void* aligned =
                std::aligned_alloc(kHugePageBytes, (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes)) {
            std::free(L->x);
            L->x = aligned;
        }
    }
    AdviseHugePages(L->x, bytes);
}

double CondensationFactor::Store::Pivot(long k) const
{
    const Index* super = Super();
    // The supernode of column k: the last whose first column is at or before it.
    const long s = std::upper_bound(super, super + Supernodes() + 1, static_cast<Index>(k)) - super - 1;
    const long rows = Pi()[s + 1] - Pi()[s];
    const double d = Lx()[Px()[s] + (k - super[s]) * (rows + 1)];
    return d * d;
}

void CondensationFactor::Store::Forward(double* x, int nv, long ld) const
{
    const Index* super = Super();
    std::vector<double> work;
    for (long s = 0; s < Supernodes() && super[s] < n; ++s) {
        const long k1 = super[s], cols = std::min<long>(super[s + 1], n) - k1;
        const long rows = Pi()[s + 1] - Pi()[s], below = rows - (super[s + 1] - k1);
        const Index* r = Ls() + Pi()[s];
        const double* l = Lx() + Px()[s];
        const int ic = static_cast<int>(cols), ir = static_cast<int>(rows), ib = static_cast<int>(below),
                  ild = static_cast<int>(ld);
        const double one = 1.0, zero = 0.0;
        dtrsm_("L", "L", "N", "N", &ic, &nv, &one, l, &ir, x + k1, &ild, 1, 1, 1, 1);
        if (below == 0) continue;
        work.resize(static_cast<size_t>(below) * static_cast<size_t>(nv));
        dgemm_("N", "N", &ib, &nv, &ic, &one, l + (super[s + 1] - k1), &ir, x + k1, &ild, &zero, work.data(), &ib, 1,
               1);
        const Index* rb = r + (super[s + 1] - k1);
        for (int v = 0; v < nv; ++v)
            for (long q = 0; q < below; ++q)
                if (rb[q] < n) x[rb[q] + v * ld] -= work[static_cast<size_t>(q + v * below)];
    }
}

void CondensationFactor::Store::Back(double* x, int nv, long ld) const
{
    const Index* super = Super();
    std::vector<double> work;
    long last = 0;
    while (last < Supernodes() && super[last] < n) ++last;
    for (long s = last - 1; s >= 0; --s) {
        const long k1 = super[s], cols = std::min<long>(super[s + 1], n) - k1;
        const long rows = Pi()[s + 1] - Pi()[s], below = rows - (super[s + 1] - k1);
        const Index* rb = Ls() + Pi()[s] + (super[s + 1] - k1);
        const double* l = Lx() + Px()[s];
        const int ic = static_cast<int>(cols), ir = static_cast<int>(rows), ib = static_cast<int>(below),
                  ild = static_cast<int>(ld);
        const double one = 1.0, minusOne = -1.0;
        if (below > 0) {
            work.resize(static_cast<size_t>(below) * static_cast<size_t>(nv));
            for (int v = 0; v < nv; ++v)
                for (long q = 0; q < below; ++q)
                    work[static_cast<size_t>(q + v * below)] = rb[q] < n ? x[rb[q] + v * ld] : 0.0;
            dgemm_("T", "N", &ic, &nv, &ib, &minusOne, l + (super[s + 1] - k1), &ir, work.data(), &ib, &one, x + k1,
                   &ild, 1, 1);
        }
        dtrsm_("L", "L", "T", "N", &ic, &nv, &one, l, &ir, x + k1, &ild, 1, 1, 1, 1);
    }
}

std::vector<double> CondensationFactor::Store::ForwardColumns() const
{
    std::vector<double> z(static_cast<size_t>(n) * static_cast<size_t>(nb), 0.0);
    const Index* super = Super();
    for (long s = 0; s < Supernodes() && super[s] < n; ++s) {
        const long k1 = super[s], k2 = std::min<long>(super[s + 1], n);
        const long rows = Pi()[s + 1] - Pi()[s];
        const Index* r = Ls() + Pi()[s];
        const double* l = Lx() + Px()[s];
        for (long k = k1; k < k2; ++k)
            for (long q = k - k1; q < rows; ++q)
                if (r[q] >= n) z[static_cast<size_t>(k + (r[q] - n) * n)] = l[q + (k - k1) * rows];
    }
    return z;
}

void CondensationFactor::Store::Solve(double* y, int nv) const
{
    if (n == 0 || nv <= 0) return;
    const Index* perm = Perm();
    const size_t row = static_cast<size_t>(nv);
    std::vector<double> z(static_cast<size_t>(n) * row);
    for (long k = 0; k < n; ++k)
        for (size_t v = 0; v < row; ++v) z[static_cast<size_t>(k) + v * static_cast<size_t>(n)] = y[perm[k] * nv + v];
    Forward(z.data(), nv, n);
    Back(z.data(), nv, n);
    for (long k = 0; k < n; ++k)
        for (size_t v = 0; v < row; ++v) y[perm[k] * nv + v] = z[static_cast<size_t>(k) + v * static_cast<size_t>(n)];
}

CondensationFactor::CondensationFactor() = default;
CondensationFactor::~CondensationFactor() = default;
CondensationFactor::CondensationFactor(CondensationFactor&&) noexcept = default;
CondensationFactor& CondensationFactor::operator=(CondensationFactor&&) noexcept = default;

BlockPivots CondensationFactor::Factorise(const SparseUpper& block, const double* b, const double* c, int nb)
{
    f_.reset();
    const int n = block.n;
    OnCallingThread();
    BlockPivots result;
    if (n == 0) return result;
    if (!b || !c) nb = 0;
    auto f = std::make_unique<Store>();
    f->n = n;
    f->nb = nb;
    std::vector<double> diagonal(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        diagonal[static_cast<size_t>(j)] =
            block.value[static_cast<size_t>(block.start[static_cast<size_t>(j) + 1] - 1)];
    // The condensed matrix C - B^T A^-1 B is positive semi-definite (the whole matrix is); shifted by
    // C's largest diagonal term it is positive definite with room to spare.
    for (int j = 0; j < nb; ++j) f->shift = std::max(f->shift, std::abs(c[static_cast<long>(j) * (nb + 1)]));
    if (nb > 0 && !(f->shift > 0.0)) f->shift = 1.0;
    if (nb > 0) f->c.assign(c, c + static_cast<long>(nb) * nb);
    Sparse a = Bordered(block, b, c, nb, f->shift, f->cm);

    // The pivots of A's equations, judged against their diagonal terms, in the factor's order up to
    // column `valid`.
    auto judge = [&](long valid) {
        std::vector<double> d(static_cast<size_t>(valid)), p(static_cast<size_t>(valid));
        for (long k = 0; k < valid; ++k) {
            d[static_cast<size_t>(k)] = diagonal[static_cast<size_t>(f->Perm()[k])];
            p[static_cast<size_t>(k)] = f->Pivot(k);
        }
        return profile::CheckPivots(d.data(), p.data(), static_cast<int>(valid));
    };
    if (f->Analyse(a.get(), true)) {
        const long failed = f->Numeric(a.get());
        if (failed < 0 || failed >= n) {
            const profile::PivotReport r = judge(n);
            if (r.mechanism == 0 && r.weak == 0) {
                f->ordered = true;
                f->trailing = failed < 0;
                f_ = std::move(f);
                return result;
            }
        }
        cholmod_l_free_factor(&f->L, &f->cm.c);
    }
    // As numbered: the pivots are those of the dense Cholesky of the block (squared), equation by equation.
    if (!f->Analyse(a.get(), false)) throw std::bad_alloc();
    const long failed = f->Numeric(a.get());
    const long valid = failed >= 0 && failed < n ? failed : n;
    const profile::PivotReport r = judge(valid);
    result.failed = r.mechanism ? r.mechanism : (valid < n ? static_cast<int>(valid) + 1 : 0);
    result.weak = r.weak;
    f->trailing = failed < 0;
    f_ = std::move(f);
    return result;
}

void CondensationFactor::Condensed(double* k) const
{
    if (!f_ || f_->nb == 0) return;
    const Store& f = *f_;
    const int n = f.n, nb = f.nb;
    const Index* perm = f.Perm();
    // s = the condensed matrix in the factor's order of the kept equations (lower triangle).
    std::vector<double> s(static_cast<size_t>(nb) * static_cast<size_t>(nb), 0.0);
    const double one = 1.0, minusOne = -1.0;
    if (f.trailing) {
        // L22 L22^T = C + shift I - B^T A^-1 B, L22 read from the trailing supernodes.
        std::vector<double> l22(s.size(), 0.0);
        const Index* super = f.Super();
        for (long q = 0; q < f.Supernodes(); ++q) {
            if (super[q + 1] <= n) continue;
            const long k1 = super[q], rows = f.Pi()[q + 1] - f.Pi()[q];
            const Index* r = f.Ls() + f.Pi()[q];
            const double* l = f.Lx() + f.Px()[q];
            for (long col = std::max<long>(k1, n); col < super[q + 1]; ++col)
                for (long i = col - k1; i < rows; ++i)
                    l22[static_cast<size_t>((r[i] - n) + (col - n) * nb)] = l[i + (col - k1) * rows];
        }
        const double zero = 0.0;
        dsyrk_("L", "N", &nb, &nb, &one, l22.data(), &nb, &zero, s.data(), &nb, 1, 1);
        for (int j = 0; j < nb; ++j) s[static_cast<size_t>(j) * (nb + 1)] -= f.shift;
    } else {
        // The trailing block failed (A nearly a mechanism): C - Z^T Z from A^-1 B's forward half.
        for (int u = 0; u < nb; ++u)
            for (int t = u; t < nb; ++t)
                s[static_cast<size_t>(t + u * nb)] =
                    f.c[static_cast<size_t>((perm[n + t] - n) * nb + (perm[n + u] - n))];
        const std::vector<double> z = f.ForwardColumns();
        dsyrk_("L", "T", &nb, &n, &minusOne, z.data(), &n, &one, s.data(), &nb, 1, 1);
    }
    for (int u = 0; u < nb; ++u)
        for (int t = u; t < nb; ++t) {
            const long a = perm[n + t] - n, b = perm[n + u] - n;
            const double v = s[static_cast<size_t>(t + u * nb)];
            k[a * nb + b] = v;
            k[b * nb + a] = v;
        }
}

void CondensationFactor::BoundaryColumns(double* w) const
{
    if (!f_ || f_->nb == 0) return;
    const Store& f = *f_;
    const int n = f.n, nb = f.nb;
    std::vector<double> z = f.ForwardColumns();
    f.Back(z.data(), nb, n);
    const Index* perm = f.Perm();
    for (int t = 0; t < nb; ++t) {
        const long b = perm[n + t] - n;
        for (long k = 0; k < n; ++k) w[perm[k] * nb + b] = z[static_cast<size_t>(k + static_cast<long>(t) * n)];
    }
}

void CondensationFactor::SolveMany(double* y, int nv) const
{
    if (f_) f_->Solve(y, nv);
}

void CondensationFactor::Solve(double* x) const
{
    if (f_) f_->Solve(x, 1);
}

int CondensationFactor::Equations() const { return f_ ? f_->n : 0; }
int CondensationFactor::Kept() const { return f_ ? f_->nb : 0; }
long CondensationFactor::Terms() const { return f_ ? static_cast<long>(f_->L->xsize) : 0; }
bool CondensationFactor::Ordered() const { return f_ && f_->ordered; }

long CondensationFactor::AnalysedTerms(int n, int nb, const std::vector<int>& equations,
                                       const std::vector<long>& starts)
{
    const int m = n + nb;
    if (m <= 0) return 0;
    OnCallingThread();
    // The upper triangle's pattern, column by column.
    std::vector<std::vector<Index>> rows(static_cast<size_t>(m));
    for (size_t k = 0; k + 1 < starts.size(); ++k)
        for (long p = starts[k]; p < starts[k + 1]; ++p)
            for (long q = starts[k]; q < starts[k + 1]; ++q) {
                const int i = equations[static_cast<size_t>(p)], j = equations[static_cast<size_t>(q)];
                if (i <= j && i >= 0 && j < m) rows[static_cast<size_t>(j)].push_back(i);
            }
    size_t terms = static_cast<size_t>(m);
    for (int j = 0; j < m; ++j) {
        auto& r = rows[static_cast<size_t>(j)];
        r.push_back(j);
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        terms += r.size();
    }
    Store f;
    f.n = n;
    f.nb = nb;
    Sparse a(cholmod_l_allocate_sparse(static_cast<size_t>(m), static_cast<size_t>(m), terms, 1, 1, 1, CHOLMOD_PATTERN,
                                       &f.cm.c),
             SparseDeleter{&f.cm.c});
    f.cm.Check();
    if (!a) throw std::bad_alloc();
    Index* p = static_cast<Index*>(a->p);
    Index* i = static_cast<Index*>(a->i);
    Index at = 0;
    for (int j = 0; j < m; ++j) {
        p[j] = at;
        for (Index r : rows[static_cast<size_t>(j)]) i[at++] = r;
    }
    p[m] = at;
    std::vector<std::vector<Index>>().swap(rows);
    if (!f.Analyse(a.get(), true)) return static_cast<long>(static_cast<double>(m) * (m + 1) / 2.0);
    // The supernodal factor's store: its columns' rows times their counts, supernode by supernode.
    cholmod_factor* l = f.L;
    const Index* super = static_cast<const Index*>(l->super);
    const Index* pi = static_cast<const Index*>(l->pi);
    long total = 0;
    if (l->is_super) {
        for (size_t s = 0; s < l->nsuper; ++s) total += (pi[s + 1] - pi[s]) * (super[s + 1] - super[s]);
    } else {
        total = static_cast<long>(f.cm.c.lnz);
    }
    return total;
}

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
