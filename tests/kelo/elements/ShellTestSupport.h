#pragma once
// Small helpers for the 4-node element tests: materials, node grids and a tiny dense assembler that
// solves K u = f over the free DOFs with the matrix class's Cholesky factor.
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace shelltest {

// Makes a private empty folder the working directory for its lifetime (the scratch dumps go to the
// working directory, which parallel tests share otherwise).
class ScopedWorkDir {
public:
    ScopedWorkDir() : old_(std::filesystem::current_path())
    {
        static std::atomic<int> serial{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~ScopedWorkDir()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

private:
    std::filesystem::path old_, dir_;
};

inline CMaterial Material(double e, double nu, double rho = 0.0)
{
    CMaterial m;
    m.Set(1, "MAT", rho, 0.0, e, nu, 0.0);
    return m;
}

// Nodes 1..4 of a rectangle with corner N1 at o, side lx along ex and side ly along ey (unit vectors).
inline std::vector<CNode> Rectangle(std::array<double, 3> o, std::array<double, 3> ex, std::array<double, 3> ey,
                                    double lx, double ly)
{
    std::vector<CNode> n;
    const double sx[4] = {0, lx, lx, 0}, sy[4] = {0, 0, ly, ly};
    for (int i = 0; i < 4; ++i)
        n.emplace_back(i + 1, o[0] + sx[i] * ex[0] + sy[i] * ey[0], o[1] + sx[i] * ex[1] + sy[i] * ey[1],
                       o[2] + sx[i] * ex[2] + sy[i] * ey[2]);
    return n;
}

inline void ExpectSymmetric(const CMatrix& a, double relTol = 1e-12)
{
    double scale = 0.0;
    for (int i = 1; i <= a.Rows(); ++i)
        for (int j = 1; j <= a.Cols(); ++j) scale = std::max(scale, std::abs(a.At(i, j)));
    ASSERT_EQ(a.Rows(), a.Cols());
    for (int i = 1; i <= a.Rows(); ++i)
        for (int j = i + 1; j <= a.Cols(); ++j) EXPECT_NEAR(a.At(i, j), a.At(j, i), relTol * scale) << i << "," << j;
}

// y = A x for a matrix and a plain vector.
inline std::vector<double> Mul(const CMatrix& a, const std::vector<double>& x)
{
    std::vector<double> y(static_cast<size_t>(a.Rows()), 0.0);
    for (int i = 1; i <= a.Rows(); ++i)
        for (int j = 1; j <= a.Cols(); ++j) y[static_cast<size_t>(i - 1)] += a.At(i, j) * x[static_cast<size_t>(j - 1)];
    return y;
}

// Dense model with dofsPerNode DOFs per node (ids 1..nNodes).
class DenseModel {
public:
    DenseModel(int nNodes, int dofsPerNode)
        : dpn_(dofsPerNode), n_(nNodes * dofsPerNode), K_(n_, n_), f_(static_cast<size_t>(n_), 0.0),
          fixed_(static_cast<size_t>(n_), false), prescribed_(static_cast<size_t>(n_), 0.0)
    {
    }

    int Dof(int node, int local) const { return (node - 1) * dpn_ + local; } // 1-based
    void Add(const CMatrix& ke, const std::array<int, 4>& nodes)
    {
        for (int a = 0; a < 4; ++a)
            for (int i = 1; i <= dpn_; ++i)
                for (int b = 0; b < 4; ++b)
                    for (int j = 1; j <= dpn_; ++j)
                        K_.At(Dof(nodes[a], i), Dof(nodes[b], j)) += ke.At(a * dpn_ + i, b * dpn_ + j);
    }
    void Fix(int node, int local, double value = 0.0)
    {
        fixed_[static_cast<size_t>(Dof(node, local) - 1)] = true;
        prescribed_[static_cast<size_t>(Dof(node, local) - 1)] = value;
    }
    void Load(int node, int local, double v) { f_[static_cast<size_t>(Dof(node, local) - 1)] += v; }

    // Displacements of all DOFs (fixed ones at their prescribed values).
    std::vector<double> Solve() const
    {
        std::vector<int> free;
        for (int i = 1; i <= n_; ++i)
            if (!fixed_[static_cast<size_t>(i - 1)]) free.push_back(i);
        const int m = static_cast<int>(free.size());
        CMatrix A(m, m);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) A.At(i + 1, j + 1) = K_.At(free[i], free[j]);
        EXPECT_EQ(A.Cholesky(), 1);
        std::vector<double> y(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) { // U^T y = f - K_fp u_p
            double s = f_[static_cast<size_t>(free[i] - 1)];
            for (int j = 1; j <= n_; ++j)
                if (fixed_[static_cast<size_t>(j - 1)])
                    s -= K_.At(free[i], j) * prescribed_[static_cast<size_t>(j - 1)];
            for (int k = 0; k < i; ++k) s -= A.At(k + 1, i + 1) * y[static_cast<size_t>(k)];
            y[static_cast<size_t>(i)] = s / A.At(i + 1, i + 1);
        }
        for (int i = m - 1; i >= 0; --i) { // U x = y
            double s = y[static_cast<size_t>(i)];
            for (int k = i + 1; k < m; ++k) s -= A.At(i + 1, k + 1) * y[static_cast<size_t>(k)];
            y[static_cast<size_t>(i)] = s / A.At(i + 1, i + 1);
        }
        std::vector<double> u = prescribed_;
        for (int i = 0; i < m; ++i) u[static_cast<size_t>(free[i] - 1)] = y[static_cast<size_t>(i)];
        return u;
    }
    double At(const std::vector<double>& u, int node, int local) const
    {
        return u[static_cast<size_t>(Dof(node, local) - 1)];
    }

private:
    int dpn_, n_;
    CMatrix K_;
    std::vector<double> f_;
    std::vector<bool> fixed_;
    std::vector<double> prescribed_;
};

} // namespace shelltest
