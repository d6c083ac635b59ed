#include "kelo/elements/Congruence.h"

#include <cstring>

namespace kelo {

namespace {

constexpr int kMax = kMaxElementDofs;

// Columns of the non-zero entries of every row, ascending.
struct Pattern {
    unsigned char count[kMax] = {};
    unsigned char col[kMax][kMax];
};

template <int n>
void PatternOf(const double* a, Pattern& p)
{
    for (int i = 0; i < n; ++i) {
        int c = 0;
        for (int j = 0; j < n; ++j)
            if (a[i * n + j] != 0.0) p.col[i][c++] = static_cast<unsigned char>(j);
        p.count[i] = static_cast<unsigned char>(c);
    }
}

bool AllFinite(const double* a, int count)
{
    // x 0 is a zero for a finite x and a NaN otherwise; four independent sums keep it fast.
    double z[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (int l = 0; l < 4; ++l) z[l] += a[i + l] * 0.0;
    for (; i < count; ++i) z[0] += a[i] * 0.0;
    return (z[0] + z[1]) + (z[2] + z[3]) == 0.0;
}

// r = a b. As CMatrix::operator*, entries of a equal to zero are skipped; with `pb`, so are the zero
// entries of b (exact only for a finite a).
template <int n>
void Mul(const double* a, const double* b, const Pattern* pb, double* r)
{
    std::memset(r, 0, sizeof(double) * static_cast<size_t>(n * n));
    for (int i = 0; i < n; ++i) {
        double* ri = r + i * n;
        for (int k = 0; k < n; ++k) {
            const double aik = a[i * n + k];
            if (aik == 0.0) continue;
            const double* bk = b + k * n;
            if (pb) {
                for (int t = 0; t < pb->count[k]; ++t) {
                    const int j = pb->col[k][t];
                    ri[j] += aik * bk[j];
                }
            } else {
                for (int j = 0; j < n; ++j) ri[j] += aik * bk[j];
            }
        }
    }
}

// r = a^T b, as CMatrix::TransMul (entries of a equal to zero skipped, pa is a's pattern).
template <int n>
void TransMul(const double* a, const Pattern& pa, const double* b, double* r)
{
    std::memset(r, 0, sizeof(double) * static_cast<size_t>(n * n));
    for (int k = 0; k < n; ++k) {
        const double* bk = b + k * n;
        for (int t = 0; t < pa.count[k]; ++t) {
            const int i = pa.col[k][t];
            const double aki = a[k * n + i];
            double* ri = r + i * n;
            for (int j = 0; j < n; ++j) ri[j] += aki * bk[j];
        }
    }
}

// r = a b^T, as CMatrix::MulTrans, leaving out the zero entries of b (exact only for a finite a).
template <int n>
void MulTrans(const double* a, const double* b, const Pattern& pb, double* r)
{
    for (int i = 0; i < n; ++i) {
        const double* ai = a + i * n;
        for (int j = 0; j < n; ++j) {
            const double* bj = b + j * n;
            double s = 0.0;
            for (int t = 0; t < pb.count[j]; ++t) {
                const int k = pb.col[j][t];
                s += ai[k] * bj[k];
            }
            r[i * n + j] = s;
        }
    }
}

bool Square(const CMatrix& m, int n) { return m.Rows() == n && m.Cols() == n && !m.Empty(); }

void Store(const double* a, int n, CMatrix& out)
{
    if (out.Rows() != n || out.Cols() != n || out.Empty()) out.Resize(n, n);
    std::memcpy(out.Data(), a, sizeof(double) * static_cast<size_t>(n * n));
}

// True when the pattern is that of the identity (one entry per row, on the diagonal, equal to 1).
template <int n>
bool IsIdentity(const double* a, const Pattern& p)
{
    for (int i = 0; i < n; ++i)
        if (p.count[i] != 1 || p.col[i][0] != i || a[i * n + i] != 1.0) return false;
    return true;
}

// T^T (k T) into g; false when k is not finite (the pattern products would not be exact).
template <int n>
bool Rotate(const CMatrix& k, const CMatrix& T, double* g)
{
    if (!AllFinite(k.Data(), n * n)) return false;
    Pattern pt;
    PatternOf<n>(T.Data(), pt);
    double p[n * n];
    Mul<n>(k.Data(), T.Data(), &pt, p);
    TransMul<n>(T.Data(), pt, p, g);
    return true;
}

// g = L (g L^T). A row of L that is a row of the identity leaves its column of g L^T and its row
// of L (g L^T) as they are: every entry of g is a sum started at +0 (so never -0) or a copy of one,
// and 0 + x 1 is x itself. Rigid links touch only the rotation rows of a tied joint.
template <int n>
void Link(const CMatrix& link, double* g)
{
    Pattern pl;
    const double* l = link.Data();
    PatternOf<n>(l, pl);
    bool unit[n];
    bool identity = true;
    for (int i = 0; i < n; ++i) {
        unit[i] = pl.count[i] == 1 && pl.col[i][0] == i && l[i * n + i] == 1.0;
        identity = identity && unit[i];
    }
    if (identity) return;
    double h[n * n];
    for (int i = 0; i < n; ++i) {
        const double* gi = g + i * n;
        for (int j = 0; j < n; ++j) {
            if (unit[j]) {
                h[i * n + j] = gi[j];
                continue;
            }
            double s = 0.0;
            for (int t = 0; t < pl.count[j]; ++t) {
                const int k = pl.col[j][t];
                s += gi[k] * l[j * n + k];
            }
            h[i * n + j] = s;
        }
    }
    for (int i = 0; i < n; ++i) {
        double* gi = g + i * n;
        if (unit[i]) {
            std::memcpy(gi, h + i * n, sizeof(double) * n);
            continue;
        }
        for (int j = 0; j < n; ++j) gi[j] = 0.0;
        for (int t = 0; t < pl.count[i]; ++t) {
            const int k = pl.col[i][t];
            const double lik = l[i * n + k];
            const double* hk = h + k * n;
            for (int j = 0; j < n; ++j) gi[j] += lik * hk[j];
        }
    }
}

template <int n>
bool FrameExact(const CMatrix& k, const CMatrix& T, const CMatrix& O, const CMatrix& C, CMatrix& out)
{
    double g[n * n];
    if (!Rotate<n>(k, T, g)) return false;
    for (const CMatrix* link : {&O, &C}) {
        if (link->Empty()) continue;
        if (!AllFinite(g, n * n)) return false;
        Link<n>(*link, g);
    }
    Store(g, n, out);
    return true;
}

template <int n>
bool ShellExact(const CMatrix& k, const CMatrix& T, const CMatrix& C, CMatrix& out)
{
    double g[n * n], q[n * n];
    if (!Rotate<n>(k, T, g) || !AllFinite(g, n * n)) return false;
    Pattern pc;
    PatternOf<n>(C.Data(), pc);
    if (!IsIdentity<n>(C.Data(), pc)) {
        Mul<n>(C.Data(), g, nullptr, q);
        if (!AllFinite(q, n * n)) return false;
        MulTrans<n>(q, C.Data(), pc, g);
    }
    Store(g, n, out);
    return true;
}

} // namespace

void FrameCongruence(const CMatrix& k, const CMatrix& T, const CMatrix& O, const CMatrix& C, CMatrix& out)
{
    const int n = k.Rows();
    const bool shapes = Square(k, n) && Square(T, n) && (O.Empty() || Square(O, n)) && (C.Empty() || Square(C, n));
    if (shapes && n == 12 && FrameExact<12>(k, T, O, C, out)) return;
    CMatrix r = T.TransMul(k * T);
    if (!O.Empty()) r = O * r.MulTrans(O);
    if (!C.Empty()) r = C * r.MulTrans(C);
    out = std::move(r);
}

void ShellCongruence(const CMatrix& k, const CMatrix& T, const CMatrix& C, CMatrix& out)
{
    const int n = k.Rows();
    const bool shapes = Square(k, n) && Square(T, n) && Square(C, n);
    if (shapes && n == 24 && ShellExact<24>(k, T, C, out)) return;
    if (shapes && n == 20 && ShellExact<20>(k, T, C, out)) return;
    const CMatrix P = T.TransMul(k * T);
    out = (C * P).MulTrans(C);
}

namespace {

// y = A x over every entry of an m x m matrix. The m sums run side by side, column after column,
// so that they do not wait on one another; each still adds its terms in ascending k.
template <int m>
void RowSums(const double* d, const double* x, double* y)
{
    double s[m];
    for (int i = 0; i < m; ++i) s[i] = 0.0;
    for (int k = 0; k < m; ++k) {
        const double xk = x[k];
        for (int i = 0; i < m; ++i) s[i] += d[i * m + k] * xk;
    }
    for (int i = 0; i < m; ++i) y[i] = s[i];
}

} // namespace

void MulVector(const CMatrix& a, const double* x, double* y)
{
    const int n = a.Rows(), m = a.Cols();
    const double* d = a.Data();
    // With a finite x a zero entry of A adds an exact zero, and leaving the test out saves a
    // mispredicted branch per entry.
    const bool finite = AllFinite(x, m);
    if (finite && m == 12 && n == 12) {
        RowSums<12>(d, x, y);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double* ai = d + i * m;
        double s = 0.0;
        if (finite) {
            for (int k = 0; k < m; ++k) s += ai[k] * x[k];
        } else {
            for (int k = 0; k < m; ++k)
                if (ai[k] != 0.0) s += ai[k] * x[k];
        }
        y[i] = s;
    }
}

void TransMulVector(const CMatrix& a, const double* x, double* y)
{
    const int n = a.Rows(), m = a.Cols();
    const double* d = a.Data();
    const bool finite = AllFinite(x, n);
    for (int i = 0; i < m; ++i) y[i] = 0.0;
    for (int k = 0; k < n; ++k) {
        const double xk = x[k];
        const double* ak = d + k * m;
        if (finite) {
            for (int i = 0; i < m; ++i) y[i] += ak[i] * xk;
        } else {
            for (int i = 0; i < m; ++i)
                if (ak[i] != 0.0) y[i] += ak[i] * xk;
        }
    }
}

} // namespace kelo
