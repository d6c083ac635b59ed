// The condensation of meshed shell super elements (a wall and a slab, each with an opening) through
// the factor of the internal block in its profile-reducing order, against the dense Cholesky factor of
// the whole block and its explicit inverse: boundary stiffness, reduced mass, recovered internal
// displacements. A static analysis forms the boundary stiffness from the forward half of the solve, a
// dynamic one from the boundary columns the mass reduction needs: both are checked.
#include "kelo/core/LargeStore.h"
#include "kelo/elements/SubStructure.h"

#include "tests/kelo/elements/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

const CMaterial kConcrete = shelltest::Material(215.84, 0.167, 2.449e-9);

struct Panel {
    const char* name;
    std::array<double, 3> ex, ey; // the panel's plane
    int nx, ny;                   // cells of 50 x 50
    int ox0, ox1, oy0, oy1;       // cells of the opening (left out)
    bool scrambled;               // node ids in a scattered order (no profile to speak of as numbered)
    bool perimeter;               // boundary: the whole perimeter (a slab), else the bottom and top rows (a wall)
};

// A super element meshed as the modeller meshes a wall or a slab: 4-node shells on a grid with the
// cells of an opening left out; only nodes that a shell uses exist.
CSupEle Mesh(const Panel& p, int analysisType = 1)
{
    CSupEle e(1);
    e.analysisType = analysisType;
    auto used = [&](int i, int j) {
        for (int ci = std::max(0, i - 1); ci <= std::min(p.nx - 1, i); ++ci)
            for (int cj = std::max(0, j - 1); cj <= std::min(p.ny - 1, j); ++cj)
                if (!(ci >= p.ox0 && ci < p.ox1 && cj >= p.oy0 && cj < p.oy1)) return true;
        return false;
    };
    std::vector<std::pair<int, int>> grid;
    for (int j = 0; j <= p.ny; ++j)
        for (int i = 0; i <= p.nx; ++i)
            if (used(i, j)) grid.emplace_back(i, j);
    // Scrambled: position k gets id (k * 37) mod n + 1, a permutation when 37 does not divide n.
    const int n = static_cast<int>(grid.size());
    std::map<std::pair<int, int>, int> id;
    std::vector<std::pair<int, int>> at(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int v = p.scrambled ? (k * 37) % n : k;
        id[grid[static_cast<size_t>(k)]] = v + 1;
        at[static_cast<size_t>(v)] = grid[static_cast<size_t>(k)];
    }
    for (int v = 0; v < n; ++v) {
        const double x = 50.0 * at[static_cast<size_t>(v)].first, y = 50.0 * at[static_cast<size_t>(v)].second;
        e.nodes.emplace_back(v + 1, x * p.ex[0] + y * p.ey[0], x * p.ex[1] + y * p.ey[1], x * p.ex[2] + y * p.ey[2]);
    }
    e.dofTable.assign(e.nodes.size(), CDefinition::CodeRow{});
    int k = 0;
    for (int v = 0; v < n; ++v) {
        const auto [i, j] = at[static_cast<size_t>(v)];
        const bool edge = j == 0 || j == p.ny || (p.perimeter && (i == 0 || i == p.nx));
        if (!edge) continue;
        for (int d = 0; d < 6; ++d) e.dofTable[static_cast<size_t>(v)][static_cast<size_t>(d)] = -(6 * k + d + 1);
        ++k;
    }
    e.nb = 6 * k;
    for (int cj = 0; cj < p.ny; ++cj)
        for (int ci = 0; ci < p.nx; ++ci) {
            if (ci >= p.ox0 && ci < p.ox1 && cj >= p.oy0 && cj < p.oy1) continue;
            e.shells.emplace_back();
            e.shells.back().Init(analysisType, static_cast<int>(e.shells.size()), id[{ci, cj}], id[{ci + 1, cj}],
                                 id[{ci + 1, cj + 1}], id[{ci, cj + 1}], e.nodes, kConcrete, 20.0, 0);
        }
    e.NumberDof();
    return e;
}

CMatrix Dense(const kelo::SparseUpper& s)
{
    CMatrix d(s.n, s.n);
    for (int j = 0; j < s.n; ++j)
        for (long k = s.start[static_cast<size_t>(j)]; k < s.start[static_cast<size_t>(j) + 1]; ++k) {
            const int i = s.row[static_cast<size_t>(k)];
            d.At(i + 1, j + 1) = d.At(j + 1, i + 1) = s.value[static_cast<size_t>(k)];
        }
    return d;
}

double Largest(const CMatrix& a)
{
    double m = 0.0;
    for (long k = 0; k < a.Size(); ++k) m = std::max(m, std::abs(a.Data()[k]));
    return m;
}

void ExpectRelative(const CMatrix& got, const CMatrix& want, double tol, const std::string& what)
{
    ASSERT_EQ(got.Rows(), want.Rows()) << what;
    ASSERT_EQ(got.Cols(), want.Cols()) << what;
    const double scale = Largest(want);
    ASSERT_GT(scale, 0.0) << what;
    double worst = 0.0;
    for (long k = 0; k < want.Size(); ++k) worst = std::max(worst, std::abs(got.Data()[k] - want.Data()[k]));
    EXPECT_LE(worst, tol * scale) << what << ": largest difference " << worst << " against " << scale;
}

} // namespace

TEST(SparseCondensation, EqualsTheDenseFactorAndInverse)
{
    shelltest::ScopedWorkDir work;
    const Panel panels[] = {
        // A 600 x 300 wall in the X-Z plane with a door, numbered row by row.
        {"wall", {1, 0, 0}, {0, 0, 1}, 12, 6, 4, 6, 0, 4, false, false},
        // A 600 x 500 slab in the X-Y plane with a stair opening, its nodes numbered out of order.
        {"slab", {1, 0, 0}, {0, 1, 0}, 12, 10, 3, 6, 4, 6, true, true},
    };
    for (const Panel& p : panels) {
        for (const int analysisType : {1, 0}) {
            const bool dynamic = analysisType != 0;
            SCOPED_TRACE(std::string(p.name) + (dynamic ? ", dynamic" : ", static"));
            CSupEle e = Mesh(p, analysisType);
            e.CalMemberPropMatrix();
            e.AssembleMatrix();
            ASSERT_GT(e.ni, 200) << p.name;
            ASSERT_GT(e.nb, 0) << p.name;

            // The dense way: Kii = U^T U, U^-1, W = U^-T Kib, K* = Kbb - W^T W, X = -U^-1 W,
            // M* = Mbb + X^T Mib + Mib^T X + X^T Mii X, u_i = -U^-1 (W u_b).
            CMatrix uInv = Dense(e.Kii);
            ASSERT_EQ(CholeskyInPlace(uInv.Data(), e.ni, e.ni), 1) << p.name;
            InvertTriangular(uInv.Data(), e.ni);
            const CMatrix w = uInv.TransMul(e.Kib);
            const CMatrix kStar = e.Kbb - w.TransMul(w);
            CMatrix x = uInv * w;
            x.Negate();
            const CMatrix mStar =
                dynamic ? ((e.Mbb + x.TransMul(e.Mib)) + e.Mib.TransMul(x)) + x.TransMul(Dense(e.Mii) * x) : CMatrix();
            CMatrix ub(e.nb, 1);
            for (int b = 1; b <= e.nb; ++b) ub.At(b, 1) = std::sin(0.7 * b) * (b % 6 < 3 ? 0.1 : 0.001);
            CMatrix ui = uInv * (w * ub);
            ui.Negate();

            e.CondenseStiff();
            e.CondenseMass();
            ASSERT_TRUE(e.kiiFactor) << p.name;
            EXPECT_TRUE(!p.scrambled || e.kiiFactor->Ordered()) << p.name << ": no order sought";
            EXPECT_TRUE(e.Kii.value.empty() && e.W.Empty() && e.Mii.value.empty()) << p.name << ": stores kept";
            ExpectRelative(e.Kbb, kStar, 1e-10, std::string(p.name) + " K*");
            if (dynamic) ExpectRelative(e.Mbb, mStar, 1e-10, std::string(p.name) + " M*");

            CMatrix disp;
            e.RecoverDisp(ub, disp);
            CMatrix got(e.ni, 1), want(e.ni, 1);
            for (size_t r = 0; r < e.dofTable.size(); ++r)
                for (size_t j = 0; j < 6; ++j)
                    if (const int c = e.dofTable[r][j]; c > 0) {
                        got.At(c, 1) = disp.At(static_cast<int>(r + 1), static_cast<int>(j + 1));
                        want.At(c, 1) = ui.At(c, 1);
                    }
            ExpectRelative(got, want, 1e-10, std::string(p.name) + " u_i");
        }
    }
}

// What the prompt and the batch guard count for a definition covers what its condensation really
// holds, at its height (the element matrices, the assembled blocks, the factor, the boundary columns and their copy in
// the factor's order, the products of order nb) and once it has ended (with its element matrices), and not twice as
// much.
TEST(SparseCondensation, StorageEstimateFollowsTheStores)
{
    shelltest::ScopedWorkDir work;
    for (bool scrambled : {false, true}) {
        const Panel slab{"slab", {1, 0, 0}, {0, 1, 0}, 12, 10, 3, 6, 4, 6, scrambled, true};
        CSupEle e = Mesh(slab);
        const CDefinition::Storage estimate = e.CondensationStorage();
        e.CalMemberPropMatrix();
        e.AssembleMatrix();
        const double i = e.ni, b = e.nb;
        const double blocks = static_cast<double>(e.Kii.Terms() + e.Mii.Terms() + e.Kib.Size() + e.Mib.Size() +
                                                  e.Kbb.Size() + e.Mbb.Size());
        e.CondenseStiff();
        e.CondenseMass();
        const double factor = static_cast<double>(e.kiiFactor->Terms());
        double elements = 0.0; // the six matrices every shell keeps, held through the condensation too
        for (const CShell& q : e.shells)
            for (const CMatrix* m : {&q.T, &q.k, &q.m, &q.K, &q.M, &q.C}) elements += static_cast<double>(m->Size());
        const double height = 8.0 * (elements + blocks + factor + 2.0 * i * b + b * b);
        EXPECT_GE(estimate.peak, height) << scrambled;
        EXPECT_LE(estimate.peak, 2.0 * height) << scrambled;
        const double kept = 8.0 * (factor + elements + static_cast<double>(e.Kib.Size() + e.Kbb.Size() + e.Mbb.Size()));
        EXPECT_GE(estimate.kept, kept) << scrambled;
        EXPECT_LE(estimate.kept, 2.0 * kept) << scrambled;
    }
}

// A slab whose factor's values are a large store (allocated ahead of the numeric step, on huge
// pages): moved rigidly along each axis, its boundary meets no force (K* t = 0) and its internal
// nodes follow (the recovery through the same factor gives the translation back).
TEST(SparseCondensation, LargeFactorKeepsRigidTranslations)
{
    shelltest::ScopedWorkDir work;
    const Panel slab{"slab", {1, 0, 0}, {0, 1, 0}, 40, 30, 0, 0, 0, 0, true, true};
    CSupEle e = Mesh(slab, 0);
    e.CalMemberPropMatrix();
    e.AssembleMatrix();
    const double scale = Largest(e.Kbb);
    e.CondenseStiff();
    ASSERT_TRUE(e.kiiFactor && e.kiiFactor->Ordered());
    ASSERT_GE(sizeof(double) * static_cast<size_t>(e.kiiFactor->Terms()), kelo::kLargeStoreBytes);
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE("translation along axis " + std::to_string(axis));
        CMatrix t(e.nb, 1);
        for (int b = axis + 1; b <= e.nb; b += 6) t.At(b, 1) = 1.0;
        const CMatrix force = e.Kbb * t;
        EXPECT_LE(Largest(force), 1e-9 * scale);
        CMatrix disp;
        e.RecoverDisp(t, disp);
        double worst = 0.0;
        for (int r = 1; r <= disp.Rows(); ++r)
            for (int j = 1; j <= 6; ++j) worst = std::max(worst, std::abs(disp.At(r, j) - (j == axis + 1 ? 1.0 : 0.0)));
        EXPECT_LE(worst, 1e-9);
    }
}
