// The skyline factor kept apart from the stiffness, in a profile-reducing equation order: solutions
// against LAPACK's dense solver on a frame whose rigid-floor master equations are numbered last, the
// Sturm count in that order against known eigenvalues, and failures named at the equations the
// numbering gives them.
#include "analysis_access.h"
#include "analysis_fixture.h"
#include "eigen_fixture.h"
#include "kelo/core/Matrix.h"
#include "kelo/core/ProfileSolver.h"
#include "tests/kelo/Deadline.h"
#include "tests/kelo/FrameBuilding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

extern "C" {
void dposv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b, const int* ldb,
            int* info, std::size_t);
}

namespace {

using Access = CAnalysisTestAccess;

// A frame of `bays` x `bays` bays (2 unless told) and `storeys` storeys, every floor a rigid diaphragm tied to a master
// node at the plan centre; the master nodes come after every frame node, so their equations are the last ones and their
// skyline columns reach up to the first storey. With `orphan` one more node, tied to nothing, sits between the frame
// nodes and the masters.
std::string FrameInput(int storeys, bool orphan, int bays = 2)
{
    kelotest::FrameBuilding b;
    b.storeys = storeys;
    b.bays = bays;
    b.control = "1\t0\tCM\tTON\t6";
    b.loadCases = 2;
    b.orphan = orphan;
    return kelotest::FrameBuildingInput(b);
}

class SkylineFactorFrame : public EmptyAnalysis {
protected:
    // The model read and its stiffness and mass assembled in the skyline stores.
    void Assemble(int storeys, bool orphan = false, int bays = 2)
    {
        std::ofstream("building.txt") << FrameInput(storeys, orphan, bays);
        a.reset(); // one analysis per working directory
        a = std::make_unique<CAnalysis>("building.txt", messages);
        a->CalMemberPropMatrix();
        a->CalGlobalStiffMassMatrix();
    }
    // 0-based places of the diagonal terms in the skyline stores.
    std::vector<long> Diagonals() const
    {
        std::vector<long> diag(static_cast<size_t>(a->nf));
        for (int j = 0; j < a->nf; ++j) diag[static_cast<size_t>(j)] = static_cast<long>(a->MAXA.At(j + 1, 1)) - 1;
        return diag;
    }
    // visit(i, j, value) for every term of a skyline store's upper triangle (0-based, i <= j).
    template <class Visit>
    void ForEachTerm(const CMatrix& s, Visit visit) const
    {
        const std::vector<long> diag = Diagonals();
        for (int j = 0; j < a->nf; ++j) {
            const long height = diag[static_cast<size_t>(j)] - (j > 0 ? diag[static_cast<size_t>(j) - 1] : -1);
            for (int i = j - static_cast<int>(height) + 1; i <= j; ++i)
                visit(i, j, s.Data()[diag[static_cast<size_t>(j)] - (j - i)]);
        }
    }
    // Dense symmetric matrix (column-major, n x n) of a skyline store.
    std::vector<double> Dense(const CMatrix& s) const
    {
        const int n = a->nf;
        std::vector<double> d(static_cast<size_t>(n) * n, 0.0);
        ForEachTerm(s, [&](int i, int j, double v) {
            d[static_cast<size_t>(j) * n + i] = d[static_cast<size_t>(i) * n + j] = v;
        });
        return d;
    }
};

TEST_F(SkylineFactorFrame, OrderedFactorSolvesLikeTheDenseSolverAndLeavesTheStiffness)
{
    Assemble(8);
    const int n = a->nf;
    ASSERT_EQ(n, 8 * (9 * 3 + 3));
    const CMatrix assembled(a->K);
    ASSERT_EQ(a->SKY_FAC(n, a->K, a->MAXA, 0), 1);
    // The masters' tall columns are worth reordering: the factor holds fewer terms than the store.
    ASSERT_TRUE(Access::SkylineFactor(*a).Ordered());
    EXPECT_LT(Access::SkylineFactor(*a).Terms(), Access::SkylineFactor(*a).SourceTerms());
    ASSERT_EQ(a->K.Size(), assembled.Size());
    EXPECT_TRUE(std::equal(a->K.Data(), a->K.Data() + a->K.Size(), assembled.Data()));

    // Load case 2 (storey forces) and 24 smooth right-hand sides, against dposv on the dense matrix.
    a->CalStaticLoadVector(2);
    a->LoadMatCondense();
    const int nv = 24;
    std::vector<double> rhs(static_cast<size_t>(n) * (nv + 1));
    for (int i = 0; i < n; ++i) rhs[static_cast<size_t>(i)] = a->Rf.At(i + 1, 1);
    for (int c = 1; c <= nv; ++c)
        for (int i = 0; i < n; ++i) rhs[static_cast<size_t>(c) * n + i] = std::sin(0.37 * (i + 1) * c) * 100.0;
    std::vector<double> dense = Dense(assembled), want = rhs;
    int nn = n, nr = nv + 1, info = 0;
    dposv_("U", &nn, &nr, dense.data(), &nn, want.data(), &nn, &info, 1);
    ASSERT_EQ(info, 0);
    auto check = [&](int c, double got, int i) {
        const double* w = want.data() + static_cast<size_t>(c) * n;
        const double scale =
            std::fabs(*std::max_element(w, w + n, [](double x, double y) { return std::fabs(x) < std::fabs(y); }));
        ASSERT_NEAR(got, w[i], 1e-9 * scale) << "right-hand side " << c << " equation " << i + 1;
    };
    a->SkySolve(n, a->K, a->Rf, a->Df, a->MAXA);
    for (int i = 0; i < n; ++i) check(0, a->Df.At(i + 1, 1), i);
    // Many right-hand sides at once (n x nv, row-major).
    std::vector<double> y(static_cast<size_t>(n) * nv);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < nv; ++c) y[static_cast<size_t>(i) * nv + c] = rhs[static_cast<size_t>(c + 1) * n + i];
    const std::vector<double> many = y;
    Access::SkylineFactor(*a).SolveMany(y.data(), nv);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < nv; ++c) check(c + 1, y[static_cast<size_t>(i) * nv + c], i);
    // A Sturm count works in the solve panels' store; the next solve makes the panels again.
    const std::vector<long> diag = Diagonals();
    EXPECT_EQ(Access::SkylineFactor(*a).CountNegativePivots(a->K.Data(), a->M.Data(), false, diag.data(), -1, 0.0), 0);
    std::vector<double> again = many;
    Access::SkylineFactor(*a).SolveMany(again.data(), nv);
    EXPECT_EQ(again, y);
    // A few right-hand sides with one pass over the factor (column after column): each gets exactly
    // what a solve of its own gives.
    const int few = 3;
    std::vector<double> several(rhs.begin(), rhs.begin() + static_cast<long>(few) * n), alone(static_cast<size_t>(n));
    Access::SkylineFactor(*a).SolveSeveral(several.data(), few);
    for (int c = 0; c < few; ++c) {
        Access::SkylineFactor(*a).Solve(rhs.data() + static_cast<size_t>(c) * n, alone.data());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(several[static_cast<size_t>(c) * n + i], alone[static_cast<size_t>(i)]) << c << " " << i;
            check(c, alone[static_cast<size_t>(i)], i);
        }
    }
}

TEST_F(SkylineFactorFrame, OrderFromTheElementsHoldsEveryTermAndSolvesLikeTheDenseSolver)
{
    Assemble(8);
    const int n = a->nf;
    const std::vector<long> diag = Diagonals();
    const CAnalysis::ElementOrder found = a->OrderFromElements();
    ASSERT_EQ(static_cast<int>(found.order.size()), n);
    ASSERT_EQ(static_cast<int>(found.tops.size()), n);
    std::vector<int> place(static_cast<size_t>(n), -1);
    for (int c = 0; c < n; ++c) place[static_cast<size_t>(found.order[static_cast<size_t>(c)])] = c;
    ASSERT_EQ(std::count(place.begin(), place.end(), -1), 0);
    // Every non-zero term of K and M lies inside its column in that order.
    long inside = 0;
    for (int c = 0; c < n; ++c) inside += c - found.tops[static_cast<size_t>(c)] + 1;
    EXPECT_LT(inside, diag.back() + 1); // the masters' tall columns are shorter
    for (const CMatrix* s : {&a->K, &a->M})
        ForEachTerm(*s, [&](int i, int j, double v) {
            if (v == 0.0) return;
            const int pi = place[static_cast<size_t>(i)], pj = place[static_cast<size_t>(j)];
            EXPECT_GE(std::min(pi, pj), found.tops[static_cast<size_t>(std::max(pi, pj))]) << i << " " << j;
        });

    // SKY_FAC takes it when the run has sought it, and its solution is the dense solver's.
    kelo::parallel::Beside<CAnalysis::ElementOrder> given([&] { return found; },
                                                          kelo::parallel::Beside<CAnalysis::ElementOrder>::kOnGet);
    Access::ElementOrder(*a) = &given;
    const CMatrix assembled(a->K);
    ASSERT_EQ(a->SKY_FAC(n, a->K, a->MAXA, 0), 1);
    Access::ElementOrder(*a) = nullptr;
    EXPECT_EQ(Access::SkylineFactor(*a).Terms(), inside);
    a->CalStaticLoadVector(2);
    a->LoadMatCondense();
    std::vector<double> dense = Dense(assembled), want(a->Rf.Data(), a->Rf.Data() + n);
    int nn = n, one = 1, info = 0;
    dposv_("U", &nn, &one, dense.data(), &nn, want.data(), &nn, &info, 1);
    ASSERT_EQ(info, 0);
    double scale = 0.0;
    for (const double w : want) scale = std::max(scale, std::fabs(w));
    a->SkySolve(n, a->K, a->Rf, a->Df, a->MAXA);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(a->Df.At(i + 1, 1), want[static_cast<size_t>(i)], 1e-9 * scale) << i + 1;

    // Tops that leave terms out are not trusted: the factorisation finds them from the terms.
    std::vector<int> diagonalOnly(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) diagonalOnly[static_cast<size_t>(c)] = c;
    profile::SkylineFactor own, wrong;
    ASSERT_EQ(own.Factorise(assembled.Data(), diag.data(), n, found.order), 0);
    ASSERT_EQ(wrong.Factorise(assembled.Data(), diag.data(), n, found.order, nullptr, &diagonalOnly), 0);
    EXPECT_EQ(wrong.Terms(), own.Terms());
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    own.Solve(a->Rf.Data(), x.data());
    wrong.Solve(a->Rf.Data(), y.data());
    EXPECT_EQ(x, y);
}

TEST_F(SkylineFactorFrame, ReorderedCopyInAReusedStoreSolvesLikeTheFactorAsNumbered)
{
    Assemble(20, false, 4);
    const int n = a->nf;
    const std::vector<long> diag = Diagonals();
    profile::SkylineFactor numbered;
    ASSERT_EQ(numbered.Factorise(a->K.Data(), diag.data(), n), 0);
    ASSERT_FALSE(numbered.Ordered());

    a->CalStaticLoadVector(2);
    a->LoadMatCondense();
    std::vector<double> want(static_cast<size_t>(n));
    numbered.Solve(a->Rf.Data(), want.data());
    const double scale = std::fabs(
        *std::max_element(want.begin(), want.end(), [](double x, double y) { return std::fabs(x) < std::fabs(y); }));
    std::vector<double> first;
    // As in a static run, the reordered copy is gathered into the factor's own store.
    a->analysisType = 0;
    for (int round = 0; round < 2; ++round) {
        // The second round finds the store holding the first round's factor: it must be cleared.
        ASSERT_EQ(a->SKY_FAC(n, a->K, a->MAXA, 0), 1);
        ASSERT_TRUE(Access::SkylineFactor(*a).Ordered());
        a->SkySolve(n, a->K, a->Rf, a->Df, a->MAXA);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(a->Df.At(i + 1, 1), want[static_cast<size_t>(i)], 1e-9 * scale) << i + 1;
        const std::vector<double> got(a->Df.Data(), a->Df.Data() + n);
        if (round == 0) first = got;
        else EXPECT_EQ(got, first);
    }
}

TEST_F(SkylineFactorFrame, TopsFoundWithTheOrderAreTheStiffnessTopsInThatOrder)
{
    Assemble(8);
    const int n = a->nf;
    const std::vector<long> diag = Diagonals();
    std::vector<int> tops{-1};
    const std::vector<int> order = profile::ProfileOrder(a->K.Data(), nullptr, diag.data(), n, 0.75, &tops);
    ASSERT_EQ(static_cast<int>(order.size()), n);
    // Column c of the reordered matrix starts at the first place coupled to it: from every
    // non-zero term of the store.
    std::vector<int> place(static_cast<size_t>(n), -1);
    for (int c = 0; c < n; ++c) place[static_cast<size_t>(order[static_cast<size_t>(c)])] = c;
    ASSERT_EQ(std::count(place.begin(), place.end(), -1), 0);
    std::vector<int> want(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) want[static_cast<size_t>(c)] = c;
    ForEachTerm(a->K, [&](int i, int j, double v) {
        if (i == j || v == 0.0) return;
        const int pi = place[static_cast<size_t>(i)], pj = place[static_cast<size_t>(j)];
        int& t = want[static_cast<size_t>(std::max(pi, pj))];
        t = std::min(t, std::min(pi, pj));
    });
    EXPECT_EQ(tops, want);
    // With a mass the graph holds its couplings too: no tops then.
    std::vector<int> none{-1};
    EXPECT_EQ(profile::ProfileOrder(a->K.Data(), a->M.Data(), diag.data(), n, 0.75, &none), order);
    EXPECT_TRUE(none.empty());

    // Given to the factorisation, they spare its own search and change nothing.
    profile::SkylineFactor own, given;
    ASSERT_EQ(own.Factorise(a->K.Data(), diag.data(), n, order), 0);
    ASSERT_EQ(given.Factorise(a->K.Data(), diag.data(), n, order, nullptr, &tops), 0);
    ASSERT_TRUE(given.Ordered());
    EXPECT_EQ(given.Terms(), own.Terms());
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = std::sin(0.3 * i) + 2.0;
    own.Solve(b.data(), x.data());
    given.Solve(b.data(), y.data());
    EXPECT_EQ(x, y);
}

TEST_F(SkylineFactorFrame, SturmCountInTheFactorsOrderMatchesTheDenseEigenvalues)
{
    Assemble(6);
    const int n = a->nf;
    ASSERT_EQ(a->SKY_FAC(n, a->K, a->MAXA, 0), 1);
    ASSERT_TRUE(Access::SkylineFactor(*a).Ordered());
    auto dense = [&](const CMatrix& s) {
        const std::vector<double> d = Dense(s);
        CMatrix m(n, n);
        std::copy(d.begin(), d.end(), m.Data());
        return m;
    };
    const std::vector<double> w = eigentest::DenseEigenvalues(dense(a->K), dense(a->M), n);
    const std::vector<long> diag = Diagonals();
    // Shifts below the first eigenvalue, between neighbours across the spectrum (many negative pivots),
    // and above the last.
    std::vector<std::pair<double, int>> shifts = {{0.5 * w[0], 0}, {2.0 * w[static_cast<size_t>(n - 1)], n}};
    for (int c : {1, 2, 3, 5, 12, n / 2, n - 7})
        if (w[static_cast<size_t>(c)] > w[static_cast<size_t>(c - 1)] * (1 + 1e-6))
            shifts.push_back({0.5 * (w[static_cast<size_t>(c - 1)] + w[static_cast<size_t>(c)]), c});
    for (const auto& [mu, below] : shifts)
        EXPECT_EQ(Access::SkylineFactor(*a).CountNegativePivots(a->K.Data(), a->M.Data(), false, diag.data(), -1, mu),
                  below)
            << "mu " << mu;
    // A dynamic run's factorisation keeps the stiffness in its order: one count on it, with the lumped
    // mass's diagonal, without gathering the matrix again.
    std::vector<double> massDiagonal(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) massDiagonal[static_cast<size_t>(j)] = a->M.Data()[diag[static_cast<size_t>(j)]];
    for (const auto& [mu, below] : shifts) {
        ASSERT_EQ(a->SKY_FAC(n, a->K, a->MAXA, 0), 1);
        int count = -1;
        ASSERT_TRUE(Access::SkylineFactor(*a).CountNegativePivotsKept(massDiagonal.data(), {}, mu, count));
        EXPECT_EQ(count, below) << "mu " << mu;
        EXPECT_FALSE(Access::SkylineFactor(*a).CountNegativePivotsKept(massDiagonal.data(), {}, mu, count)) << "spent";
    }
}

// A fixed-fixed chain of n - 1 springs between n nodes, node s at equation (stride s mod n), in a
// skyline store: the stiffness of unit springs (2 on the diagonal, -1 on each spring) and, with
// `diagonal` and `spring` given per term, a mass of the same shape.
struct ScrambledChain {
    int n;
    std::vector<long> diag;
    std::vector<double> k;
    std::vector<int> equation; // node -> equation
    ScrambledChain(int nodes, int stride) : n(nodes)
    {
        for (int s = 0; s < n; ++s) equation.push_back(stride * s % n);
        std::vector<int> top(static_cast<size_t>(n));
        std::iota(top.begin(), top.end(), 0);
        for (int s = 1; s < n; ++s) {
            const auto [lo, hi] = Spring(s);
            top[static_cast<size_t>(hi)] = std::min(top[static_cast<size_t>(hi)], lo);
        }
        diag.resize(static_cast<size_t>(n));
        long end = -1;
        for (int j = 0; j < n; ++j) diag[static_cast<size_t>(j)] = end += j - top[static_cast<size_t>(j)] + 1;
        k = Store(2.0, -1.0);
    }
    // The equations of spring s (between nodes s - 1 and s), lower first.
    std::pair<int, int> Spring(int s) const
    {
        const int a = equation[static_cast<size_t>(s - 1)], b = equation[static_cast<size_t>(s)];
        return {std::min(a, b), std::max(a, b)};
    }
    // A store of the chain's shape: `diagonal` on the diagonal, `spring` at every spring.
    std::vector<double> Store(double diagonal, double spring) const
    {
        std::vector<double> v(static_cast<size_t>(diag.back() + 1), 0.0);
        for (int j = 0; j < n; ++j) v[static_cast<size_t>(diag[static_cast<size_t>(j)])] = diagonal;
        for (int s = 1; s < n; ++s) {
            const auto [lo, hi] = Spring(s);
            v[static_cast<size_t>(diag[static_cast<size_t>(hi)] - (hi - lo))] = spring;
        }
        return v;
    }
};

TEST(SkylineFactorOrder, ScrambledChainCountsItsClosedFormEigenvalues)
{
    // A fixed-fixed chain of n unit springs and unit masses, node s at equation (37 s mod n): the
    // eigenvalues are 2 - 2 cos(k pi / (n + 1)). The order found makes the profile a band again; the
    // diagonal mass takes the diagonal-mass form of the count.
    const int n = 101;
    const ScrambledChain chain(n, 37);
    auto eq = [&](int s) { return chain.equation[static_cast<size_t>(s)]; };
    const std::vector<long>& diag = chain.diag;
    const std::vector<double>& k = chain.k;
    const std::vector<double> mass(static_cast<size_t>(n), 1.0);
    const std::vector<int> order = profile::ProfileOrder(k.data(), nullptr, diag.data(), n);
    ASSERT_EQ(static_cast<int>(order.size()), n);
    profile::SkylineFactor f;
    ASSERT_EQ(f.Factorise(k.data(), diag.data(), n, order), 0);
    ASSERT_TRUE(f.Ordered());
    EXPECT_EQ(f.Terms(), 2L * n - 1); // a chain again
    const double pi = 3.141592653589793;
    auto lambda = [&](int c) { return 2.0 - 2.0 * std::cos(c * pi / (n + 1)); };
    for (int c : {0, 1, 2, 50, 100, 101}) {
        const double lo = c > 0 ? lambda(c) : 0.0, hi = c < n ? lambda(c + 1) : 5.0;
        EXPECT_EQ(f.CountNegativePivots(k.data(), mass.data(), true, diag.data(), -1, 0.5 * (lo + hi)), c) << c;
        // The same count on the matrix a factorisation kept in its order.
        profile::SkylineFactor kept;
        kept.KeepMatrix(true);
        ASSERT_EQ(kept.Factorise(k.data(), diag.data(), n, order), 0);
        int count = -1;
        ASSERT_TRUE(kept.CountNegativePivotsKept(mass.data(), {}, 0.5 * (lo + hi), count));
        EXPECT_EQ(count, c) << c;
    }
    // The chain pulled at its last node, K x = b checked row by row.
    std::vector<double> b(static_cast<size_t>(n), 0.0), x(static_cast<size_t>(n));
    b[static_cast<size_t>(eq(n - 1))] = 1.0;
    f.Solve(b.data(), x.data());
    for (int s = 0; s < n; ++s) {
        const double left = s > 0 ? x[static_cast<size_t>(eq(s - 1))] : 0.0;
        const double right = s + 1 < n ? x[static_cast<size_t>(eq(s + 1))] : 0.0;
        EXPECT_NEAR(2.0 * x[static_cast<size_t>(eq(s))] - left - right, b[static_cast<size_t>(eq(s))], 1e-12) << s;
    }
}

TEST(SkylineFactorOrder, KeptCountWithACoupledMassMatchesItsClosedForm)
{
    // The scrambled chain of unit springs with the consistent mass of unit bars, (1/6) [2 1; 1 2] per
    // bar: K and M share the sine vectors, so the eigenvalues are (2 - 2 cos t) / (2/3 + cos(t) / 3),
    // t = k pi / (n + 1). The mass's couplings lie on the springs, inside the kept profile.
    const int n = 64;
    const ScrambledChain chain(n, 29);
    const std::vector<long>& diag = chain.diag;
    const std::vector<double>& k = chain.k;
    const std::vector<double> m = chain.Store(4.0 / 6.0, 1.0 / 6.0), massDiagonal(static_cast<size_t>(n), 4.0 / 6.0);
    std::vector<profile::MassCoupling> couplings;
    for (int s = 1; s < n; ++s) {
        const auto [lo, hi] = chain.Spring(s);
        couplings.push_back({hi, lo, 1.0 / 6.0});
    }
    const std::vector<int> order = profile::ProfileOrder(k.data(), nullptr, diag.data(), n);
    const double pi = 3.141592653589793;
    auto lambda = [&](int c) {
        const double t = c * pi / (n + 1);
        return (2.0 - 2.0 * std::cos(t)) / (2.0 / 3.0 + std::cos(t) / 3.0);
    };
    for (int c : {0, 1, 2, 31, 63, 64}) {
        const double mu = 0.5 * ((c > 0 ? lambda(c) : 0.0) + (c < n ? lambda(c + 1) : 13.0));
        profile::SkylineFactor kept;
        kept.KeepMatrix(true);
        ASSERT_EQ(kept.Factorise(k.data(), diag.data(), n, order), 0);
        ASSERT_TRUE(kept.Ordered());
        EXPECT_EQ(kept.CountNegativePivots(k.data(), m.data(), false, diag.data(), -1, mu), c) << c;
        int count = -1;
        ASSERT_TRUE(kept.CountNegativePivotsKept(massDiagonal.data(), couplings, mu, count));
        EXPECT_EQ(count, c) << c;
    }
    // A coupling of the two ends of the chain, which no spring joins: outside the kept profile, so the
    // kept count declines and leaves the kept matrix for a count that can use it.
    profile::SkylineFactor kept;
    kept.KeepMatrix(true);
    ASSERT_EQ(kept.Factorise(k.data(), diag.data(), n, order), 0);
    std::vector<profile::MassCoupling> ends = couplings;
    ends.push_back({chain.equation.front(), chain.equation.back(), 1e-3});
    int count = -1;
    EXPECT_FALSE(kept.CountNegativePivotsKept(massDiagonal.data(), ends, lambda(1) * 0.5, count));
    EXPECT_TRUE(kept.CountNegativePivotsKept(massDiagonal.data(), couplings, lambda(1) * 0.5, count));
    EXPECT_EQ(count, 0);
}

// A plate of nx x ny nodes, 3 equations a node, meshed in quadrilaterals, its equations numbered
// along x (long: tall columns) or along y (short). Its equation lists are the quadrilaterals', and, when
// asked, their triangles and edges besides, which give no pair of their own: the graph is the same.
struct PlateLists {
    std::vector<int> equations;
    std::vector<long> starts{0};
    std::vector<long> diag;
    int n = 0;
};

PlateLists Plate(int nx, int ny, bool alongX, int extra)
{
    PlateLists p;
    p.n = 3 * nx * ny;
    auto node = [&](int i, int j) { return alongX ? j * nx + i : i * ny + j; };
    std::vector<long> heights(static_cast<size_t>(p.n), 1);
    auto add = [&](std::initializer_list<int> nodes) {
        int low = p.n;
        for (const int q : nodes)
            for (int d = 0; d < 3; ++d) low = std::min(low, 3 * q + d);
        for (const int q : nodes)
            for (int d = 0; d < 3; ++d) {
                p.equations.push_back(3 * q + d);
                long& h = heights[static_cast<size_t>(3 * q + d)];
                h = std::max<long>(h, 3 * q + d - low + 1);
            }
        p.starts.push_back(static_cast<long>(p.equations.size()));
    };
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
            const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
            add({a, b, c, d});
            if (extra >= 1) {
                add({a, b, c});
                add({a, c, d});
            }
            if (extra >= 2) {
                add({a, b});
                add({b, c});
                add({c, d});
                add({d, a});
            }
        }
    long end = -1;
    for (const long h : heights) p.diag.push_back(end += h);
    return p;
}

TEST(SkylineFactorOrder, OrderFromListsInRangesIsTheOrderOfTheirPairs)
{
    // Numbered along the long side the plate's columns are about six times too tall: an order pays,
    // and that is announced once. Lists repeating pairs give the same order.
    std::vector<int> first, firstTops;
    for (const int extra : {0, 1, 2}) {
        SCOPED_TRACE("lists besides the quadrilaterals: " + std::to_string(extra));
        const PlateLists p = Plate(100, 15, true, extra);
        std::vector<int> tops;
        int told = 0;
        const std::function<void()> pays = [&] { ++told; };
        const std::vector<int> order =
            profile::ProfileOrderOfLists(p.equations, p.starts, p.diag.data(), p.n, 0.75, tops, &pays);
        ASSERT_EQ(static_cast<int>(order.size()), p.n);
        EXPECT_EQ(told, 1);
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < p.n; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);
        if (extra == 0) {
            first = order;
            firstTops = tops;
            // Ordered across the short side the columns are about a sixth as tall: the work of the
            // factorisation (the sum of their squared heights) falls well below a tenth.
            double before = 0, after = 0;
            for (int c = 0; c < p.n; ++c) {
                const double h =
                    static_cast<double>(p.diag[static_cast<size_t>(c)] - (c ? p.diag[static_cast<size_t>(c - 1)] : -1));
                const double g = c - tops[static_cast<size_t>(c)] + 1;
                before += h * h;
                after += g * g;
            }
            EXPECT_LT(after, 0.1 * before);
        } else {
            EXPECT_EQ(order, first);
            EXPECT_EQ(tops, firstTops);
        }
    }
    // Numbered along the short side no order pays: none is returned, and none was announced.
    const PlateLists p = Plate(100, 15, false, 2);
    std::vector<int> tops{1};
    int told = 0;
    const std::function<void()> pays = [&] { ++told; };
    EXPECT_TRUE(profile::ProfileOrderOfLists(p.equations, p.starts, p.diag.data(), p.n, 0.75, tops, &pays).empty());
    EXPECT_TRUE(tops.empty());
    EXPECT_EQ(told, 0);
}

TEST(SkylineFactorOrder, OrderFromListsKeepsEveryPairInsideItsColumns)
{
    // The plate's lists, changed so that consecutive equations are not always in the same lists: two
    // equations in no list after every 40th, the third equation of every 7th node in the first of its
    // node's lists only, and some lists holding an equation twice. The tops returned must be those of
    // the pairs in the order returned, exactly.
    const PlateLists plate = Plate(100, 15, true, 1);
    auto moved = [](int e) { return e + 2 * (e / 40); };
    PlateLists p;
    p.n = moved(plate.n - 1) + 3; // the last two equations are in no list either
    std::vector<char> firstSeen(static_cast<size_t>(plate.n), 0);
    for (size_t k = 0; k + 1 < plate.starts.size(); ++k) {
        for (long t = plate.starts[k]; t < plate.starts[k + 1]; ++t) {
            const int e = plate.equations[static_cast<size_t>(t)];
            const bool thinned = e % 3 == 2 && (e / 3) % 7 == 0;
            if (thinned && firstSeen[static_cast<size_t>(e)]) continue;
            firstSeen[static_cast<size_t>(e)] = 1;
            p.equations.push_back(moved(e));
            if (k % 5 == 0 && t == plate.starts[k]) p.equations.push_back(moved(e));
        }
        p.starts.push_back(static_cast<long>(p.equations.size()));
    }
    // The store as numbered: each column from the lowest equation listed with it.
    std::vector<int> low(static_cast<size_t>(p.n));
    for (int e = 0; e < p.n; ++e) low[static_cast<size_t>(e)] = e;
    auto eachPair = [&](auto&& take) {
        for (size_t k = 0; k + 1 < p.starts.size(); ++k)
            for (long a = p.starts[k]; a < p.starts[k + 1]; ++a)
                for (long b = p.starts[k]; b < p.starts[k + 1]; ++b)
                    take(p.equations[static_cast<size_t>(a)], p.equations[static_cast<size_t>(b)]);
    };
    eachPair([&](int i, int j) {
        low[static_cast<size_t>(std::max(i, j))] = std::min(low[static_cast<size_t>(std::max(i, j))], std::min(i, j));
    });
    long end = -1;
    for (int e = 0; e < p.n; ++e) p.diag.push_back(end += e - low[static_cast<size_t>(e)] + 1);

    std::vector<int> tops;
    const std::vector<int> order = profile::ProfileOrderOfLists(p.equations, p.starts, p.diag.data(), p.n, 0.75, tops);
    ASSERT_EQ(static_cast<int>(order.size()), p.n);
    std::vector<int> place(static_cast<size_t>(p.n), -1);
    for (int c = 0; c < p.n; ++c) place[static_cast<size_t>(order[static_cast<size_t>(c)])] = c;
    ASSERT_EQ(std::count(place.begin(), place.end(), -1), 0);
    std::vector<int> want(static_cast<size_t>(p.n));
    for (int c = 0; c < p.n; ++c) want[static_cast<size_t>(c)] = c;
    eachPair([&](int i, int j) {
        const int pi = place[static_cast<size_t>(i)], pj = place[static_cast<size_t>(j)];
        int& t = want[static_cast<size_t>(std::max(pi, pj))];
        t = std::min(t, std::min(pi, pj));
    });
    EXPECT_EQ(tops, want);
}

TEST(SkylineFactorOrder, FailuresInTheOrderAreNamedAsNumbered)
{
    // Equations 0..5 coupled as a chain; equations 1 and 4 form a mechanism: K restricted to them is
    // [[1, -1], [-1, 1]] and nothing else touches them. As numbered the pivot of equation 4 fails (1-based
    // 5); reversed, equation 1 would fail first. The factor reports the numbering's failure.
    const int n = 6;
    std::vector<long> diag(static_cast<size_t>(n));
    long end = -1;
    for (int j = 0; j < n; ++j) diag[static_cast<size_t>(j)] = end += j + 1; // full columns
    std::vector<double> k(static_cast<size_t>(end + 1), 0.0);
    auto at = [&](int i, int j) -> double& { return k[static_cast<size_t>(diag[static_cast<size_t>(j)] - (j - i))]; };
    for (int j : {0, 2, 3, 5}) at(j, j) = 4.0;
    at(0, 2) = at(2, 3) = at(3, 5) = -1.0;
    at(1, 1) = at(4, 4) = 1.0;
    at(1, 4) = -1.0;
    const std::vector<int> reversed = {5, 4, 3, 2, 1, 0};
    profile::SkylineFactor f;
    EXPECT_EQ(f.Factorise(k.data(), diag.data(), n, reversed), 5);
    EXPECT_FALSE(f.Ordered());
    // Sound in that order: kept.
    at(4, 4) = 3.0;
    EXPECT_EQ(f.Factorise(k.data(), diag.data(), n, reversed), 0);
    EXPECT_TRUE(f.Ordered());
    EXPECT_DOUBLE_EQ(f.PivotOf(4), 3.0); // eliminated second, before equation 1
}

// K = [[1, 1], [1, 1 + r]]: the second pivot is r, r / (1 + r) of its diagonal term. At 1e-13 only
// rounding keeps it positive (a mechanism), at 1e-11 it has lost most of its digits (weak), at 1e-6 it
// is sound. Judged on the pivots of the skyline factor and by the dense Cholesky that shares the ratios.
TEST(SkylineFactorOrder, PivotsAreJudgedAgainstTheirDiagonal)
{
    struct Case {
        double ratio;
        int mechanism, weak;
    };
    for (const Case c : {Case{1e-13, 2, 0}, Case{1e-11, 0, 2}, Case{1e-6, 0, 0}}) {
        SCOPED_TRACE(c.ratio);
        const std::vector<long> diag = {0, 2};
        const std::vector<double> k = {1.0, 1.0, 1.0 + c.ratio};
        profile::SkylineFactor f;
        ASSERT_EQ(f.Factorise(k.data(), diag.data(), 2), 0);
        const double diagonal[] = {k[0], k[2]}, pivots[] = {f.PivotOf(0), f.PivotOf(1)};
        const profile::PivotReport r = profile::CheckPivots(diagonal, pivots, 2);
        EXPECT_EQ(r.mechanism, c.mechanism);
        EXPECT_EQ(r.weak, c.weak);

        double dense[] = {1.0, 1.0, 1.0, 1.0 + c.ratio};
        int weak = -1, weakCount = -1;
        EXPECT_EQ(CholeskyInPlaceJudged(dense, 2, 2, weak, weakCount), c.mechanism);
        EXPECT_EQ(weak, c.weak);
    }
}

// A skyline matrix K = U^T D U built from a known unit upper U (random terms inside a ragged profile:
// columns of random height up to `width`, every fifth of height 1, every 97th reaching row 0) and D.
struct KnownFactor {
    int n = 0;
    std::vector<int> top;
    std::vector<long> diag;
    std::vector<double> u, d, k; // u and k in the skyline store of diag
    double U(int i, int j) const
    {
        if (i == j) return 1.0;
        return i < top[static_cast<size_t>(j)] ? 0.0 : u[static_cast<size_t>(diag[static_cast<size_t>(j)] - (j - i))];
    }
    KnownFactor(int size, int width, unsigned seed) : n(size)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> uni(-0.5, 0.5);
        std::uniform_int_distribution<int> height(0, width - 1);
        top.resize(static_cast<size_t>(n));
        diag.resize(static_cast<size_t>(n));
        long end = -1;
        for (int j = 0; j < n; ++j) {
            top[static_cast<size_t>(j)] = j % 97 == 96 ? 0 : j % 5 == 3 ? j : std::max(0, j - height(rng));
            diag[static_cast<size_t>(j)] = end += j - top[static_cast<size_t>(j)] + 1;
        }
        u.assign(static_cast<size_t>(end + 1), 0.0);
        d.resize(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            // Multipliers scaled by the column height keep K well conditioned.
            const double scale = 1.0 / std::sqrt(j - top[static_cast<size_t>(j)] + 1.0);
            for (int i = top[static_cast<size_t>(j)]; i < j; ++i)
                u[static_cast<size_t>(diag[static_cast<size_t>(j)] - (j - i))] = scale * uni(rng);
            d[static_cast<size_t>(j)] = 1.0 + 0.5 * (uni(rng) + 0.5);
        }
        k.assign(u.size(), 0.0);
        for (int j = 0; j < n; ++j)
            for (int i = top[static_cast<size_t>(j)]; i <= j; ++i) {
                double s = 0.0;
                for (int r = std::max(top[static_cast<size_t>(i)], top[static_cast<size_t>(j)]); r <= i; ++r)
                    s += U(r, i) * d[static_cast<size_t>(r)] * U(r, j);
                k[static_cast<size_t>(diag[static_cast<size_t>(j)] - (j - i))] = s;
            }
    }
};

TEST(SkylineFactorShared, LargeFactorHasTheKnownPivotsAndSolvesAndEqualsTheOneThreadFactor)
{
    // Large enough (the sum of the squared column heights above 4e7) for the factorisation to be
    // shared between two threads; the in-place factorisation below works on the calling thread alone.
    // With one thread of the dense kernels' library, as a run has it (its results depend on the number).
    profile::UseOneBlasThread();
    const KnownFactor p(2600, 220, 11);
    double work = 0.0;
    for (int j = 0; j < p.n; ++j) work += std::pow(j - p.top[static_cast<size_t>(j)] + 1.0, 2);
    ASSERT_GE(work, 4e7);
    std::vector<double> alone = p.k;
    ASSERT_EQ(profile::FactorSkyline(alone.data(), p.diag.data(), p.n), 0);

    profile::SkylineFactor f;
    for (int round = 0; round < 2; ++round) { // the second finds the threads and the store of the first
        ASSERT_EQ(f.Factorise(p.k.data(), p.diag.data(), p.n), 0);
        for (int j = 0; j < p.n; ++j) {
            ASSERT_NEAR(f.PivotOf(j), p.d[static_cast<size_t>(j)], 1e-10 * p.d[static_cast<size_t>(j)]) << j;
            ASSERT_EQ(f.PivotOf(j), alone[static_cast<size_t>(p.diag[static_cast<size_t>(j)])]) << j;
        }
        // x = sin(i + 1), b = K x.
        std::vector<double> x(static_cast<size_t>(p.n)), b(static_cast<size_t>(p.n), 0.0);
        for (int i = 0; i < p.n; ++i) x[static_cast<size_t>(i)] = std::sin(i + 1.0);
        for (int j = 0; j < p.n; ++j)
            for (int i = p.top[static_cast<size_t>(j)]; i <= j; ++i) {
                const double v = p.k[static_cast<size_t>(p.diag[static_cast<size_t>(j)] - (j - i))];
                b[static_cast<size_t>(i)] += v * x[static_cast<size_t>(j)];
                if (i != j) b[static_cast<size_t>(j)] += v * x[static_cast<size_t>(i)];
            }
        f.Solve(b.data(), b.data());
        for (int i = 0; i < p.n; ++i) ASSERT_NEAR(b[static_cast<size_t>(i)], x[static_cast<size_t>(i)], 1e-9) << i;
    }

    // A pivot that fails part-way is named as the one thread names it.
    KnownFactor bad = p;
    const int failing = 1700;
    bad.d[static_cast<size_t>(failing)] = -0.25;
    for (int j = failing; j < p.n; ++j)
        for (int i = std::max(failing, bad.top[static_cast<size_t>(j)]); i <= j; ++i) {
            double s = 0.0;
            for (int r = std::max(bad.top[static_cast<size_t>(i)], bad.top[static_cast<size_t>(j)]); r <= i; ++r)
                s += bad.U(r, i) * bad.d[static_cast<size_t>(r)] * bad.U(r, j);
            bad.k[static_cast<size_t>(bad.diag[static_cast<size_t>(j)] - (j - i))] = s;
        }
    alone = bad.k;
    EXPECT_EQ(profile::FactorSkyline(alone.data(), bad.diag.data(), bad.n), failing + 1);
    EXPECT_EQ(f.Factorise(bad.k.data(), bad.diag.data(), bad.n), failing + 1);
}

TEST_F(SkylineFactorFrame, MechanismOfAnOrderedModelIsReportedAtItsNodeAndDof)
{
    // A node tied to nothing: its six equations have no stiffness. In the order the factor would meet
    // its last equation first; the run names the first one, as numbered.
    Assemble(6, true);
    const int orphan = 7 * 9 + 1;
    try {
        a->Run();
        FAIL() << "the mechanism was not reported";
    } catch (const CRunStopped& e) {
        EXPECT_NE(std::string(e.what()).find("(node " + std::to_string(orphan) + ", UX)"), std::string::npos)
            << e.what();
    }
}

} // namespace
