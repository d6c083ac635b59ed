#pragma once
// Small helpers of the frame-element tests: model data, boundary conditions and a dense solve.
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"
#include "kelo/elements/Member.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace fixture {

inline CMaterial Material(double e, double poisson, double mass = 0.0)
{
    CMaterial m;
    m.Set(1, "mat", mass, 0.0, e, poisson, 0.0);
    return m;
}

inline CSection Section(double area, double asy, double asz, double ix, double iy, double iz)
{
    CSection s;
    s.Set(1, "sec", 0, area, asy, asz, ix, iy, iz);
    return s;
}

inline std::vector<CNode> Nodes(const std::vector<std::array<double, 3>>& xyz)
{
    std::vector<CNode> nodes;
    for (const auto& p : xyz) nodes.emplace_back(static_cast<int>(nodes.size()) + 1, p[0], p[1], p[2]);
    return nodes;
}

// Adds a 6n x 6n element matrix whose node blocks follow `ids` into the global matrix (6 DOFs a node).
inline void AddInto(CMatrix& global, const CMatrix& element, const std::vector<int>& ids)
{
    for (size_t a = 0; a < ids.size(); ++a)
        for (size_t b = 0; b < ids.size(); ++b)
            for (int i = 1; i <= 6; ++i)
                for (int j = 1; j <= 6; ++j)
                    global.At(6 * (ids[a] - 1) + i, 6 * (ids[b] - 1) + j) +=
                        element.At(static_cast<int>(6 * a) + i, static_cast<int>(6 * b) + j);
}

// Solves K u = f on the listed free DOFs (1-based), all other DOFs held at zero.
inline CMatrix SolveFree(const CMatrix& K, const std::vector<int>& free, const CMatrix& f)
{
    const int n = static_cast<int>(free.size());
    CMatrix a(n, n), b(n, 1);
    for (int i = 1; i <= n; ++i) {
        b.At(i, 1) = f.At(free[i - 1], 1);
        for (int j = 1; j <= n; ++j) a.At(i, j) = K.At(free[i - 1], free[j - 1]);
    }
    EXPECT_EQ(a.Cholesky(), 1) << "the free stiffness is not positive definite";
    // A = U^T U: forward with U^T, then back with U.
    for (int i = 1; i <= n; ++i) {
        double s = b.At(i, 1);
        for (int k = 1; k < i; ++k) s -= a.At(k, i) * b.At(k, 1);
        b.At(i, 1) = s / a.At(i, i);
    }
    for (int i = n; i >= 1; --i) {
        double s = b.At(i, 1);
        for (int k = i + 1; k <= n; ++k) s -= a.At(i, k) * b.At(k, 1);
        b.At(i, 1) = s / a.At(i, i);
    }
    CMatrix u(K.Rows(), 1);
    for (int i = 1; i <= n; ++i) u.At(free[i - 1], 1) = b.At(i, 1);
    return u;
}

// Static condensation onto the `keep` DOFs: K_kk - K_ke K_ee^-1 K_ek (columns solved one by one).
inline CMatrix Condense(const CMatrix& K, const std::vector<int>& keep, const std::vector<int>& drop)
{
    const int nk = static_cast<int>(keep.size());
    CMatrix r(nk, nk);
    for (int c = 1; c <= nk; ++c) {
        // Column c: displacement 1 at keep[c], the dropped DOFs free, others zero.
        CMatrix f(K.Rows(), 1);
        for (int d : drop) f.At(d, 1) = -K.At(d, keep[c - 1]);
        CMatrix ue = SolveFree(K, drop, f);
        ue.At(keep[c - 1], 1) = 1.0;
        for (int i = 1; i <= nk; ++i) {
            double s = 0.0;
            for (int j = 1; j <= K.Rows(); ++j) s += K.At(keep[i - 1], j) * ue.At(j, 1);
            r.At(i, c) = s;
        }
    }
    return r;
}

inline double MaxAbs(const CMatrix& a)
{
    double v = 0.0;
    for (int i = 1; i <= a.Rows(); ++i)
        for (int j = 1; j <= a.Cols(); ++j) v = std::max(v, std::abs(a.At(i, j)));
    return v;
}

inline double Asymmetry(const CMatrix& a)
{
    double v = 0.0;
    for (int i = 1; i <= a.Rows(); ++i)
        for (int j = 1; j <= a.Cols(); ++j) v = std::max(v, std::abs(a.At(i, j) - a.At(j, i)));
    return v;
}

// Joint displacements of a rigid-body motion (translation t, small rotation w about p0) at the points.
inline CMatrix RigidMotion(const std::vector<std::array<double, 3>>& points, const std::array<double, 3>& t,
                           const std::array<double, 3>& w, const std::array<double, 3>& p0)
{
    CMatrix u(6 * static_cast<int>(points.size()), 1);
    for (size_t n = 0; n < points.size(); ++n) {
        const double r[3] = {points[n][0] - p0[0], points[n][1] - p0[1], points[n][2] - p0[2]};
        const double wxr[3] = {w[1] * r[2] - w[2] * r[1], w[2] * r[0] - w[0] * r[2], w[0] * r[1] - w[1] * r[0]};
        for (int i = 0; i < 3; ++i) {
            u.At(static_cast<int>(6 * n) + i + 1, 1) = t[i] + wxr[i];
            u.At(static_cast<int>(6 * n) + i + 4, 1) = w[i];
        }
    }
    return u;
}

} // namespace fixture
