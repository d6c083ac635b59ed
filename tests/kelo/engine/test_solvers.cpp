// Band, full and skyline factorisation and solution.
#include "analysis_access.h"
#include "analysis_fixture.h"
#include "kelo/core/ProfileSolver.h"
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Access = CAnalysisTestAccess;

// A symmetric matrix built from known factors K = U^T D U, U unit upper with a column profile
// (top[j] = first row of column j, 0-based).
struct Problem {
    int n = 0;
    std::vector<int> top;
    std::vector<double> u; // dense n x n, row-major, U(i, j) at i * n + j
    std::vector<double> d;
    std::vector<double> k; // dense K
    double U(int i, int j) const { return u[static_cast<size_t>(i) * n + j]; }
    double K(int i, int j) const { return k[static_cast<size_t>(i) * n + j]; }
    int Width() const
    {
        int w = 1;
        for (int j = 0; j < n; ++j) w = std::max(w, j - top[static_cast<size_t>(j)] + 1);
        return w;
    }
};

// Steps: runs of columns sharing one top, `width` above the run (a frontal numbering); Arrow: short
// columns with every 37th reaching row 1; TwoParts: two uncoupled bands of width `width`.
enum class Profile { Band, Ragged, Full, Steps, Arrow, TwoParts };

// integerFactors: U entries in {-1, 0, 1} and D = 1 except at `bad`, so that every step of the
// elimination is exact and a pivot of 0 or -1 there is met exactly.
Problem MakeProblem(int n, Profile profile, int width, unsigned seed, bool integerFactors = false, int bad = -1,
                    double badPivot = 0.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uni(-0.5, 0.5);
    std::uniform_int_distribution<int> tri(-1, 1);
    std::uniform_int_distribution<int> height(0, width - 1);
    Problem p;
    p.n = n;
    p.top.resize(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        int t = 0;
        if (profile == Profile::Band) t = std::max(0, j - width + 1);
        // Ragged: every fifth column has height 1, the others a random height.
        if (profile == Profile::Ragged) t = j % 5 == 3 ? j : std::max(0, j - height(rng));
        if (profile == Profile::Steps) t = std::max(0, j / 45 * 45 - width);
        if (profile == Profile::Arrow) t = j % 37 == 36 ? 0 : std::max(0, j - 2);
        if (profile == Profile::TwoParts) t = std::max(j < n / 2 ? 0 : n / 2, j - width + 1);
        p.top[static_cast<size_t>(j)] = t;
    }
    p.u.assign(static_cast<size_t>(n) * n, 0.0);
    p.d.resize(static_cast<size_t>(n));
    // Off-diagonal multipliers scaled by the column height keep K well conditioned.
    for (int j = 0; j < n; ++j) {
        const double scale = 1.0 / std::sqrt(j - p.top[static_cast<size_t>(j)] + 1.0);
        for (int i = p.top[static_cast<size_t>(j)]; i < j; ++i)
            p.u[static_cast<size_t>(i) * n + j] = integerFactors ? tri(rng) : scale * uni(rng);
        p.u[static_cast<size_t>(j) * n + j] = 1.0;
        p.d[static_cast<size_t>(j)] = integerFactors ? 1.0 : 1.0 + 0.5 * (uni(rng) + 0.5);
    }
    if (bad >= 0) p.d[static_cast<size_t>(bad)] = badPivot;
    p.k.assign(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int r = 0; r <= std::min(i, j); ++r) s += p.U(r, i) * p.d[static_cast<size_t>(r)] * p.U(r, j);
            p.k[static_cast<size_t>(i) * n + j] = s;
        }
    return p;
}

// Stores of the three paths, as the analysis object holds them.
CMatrix BandStore(const Problem& p, int nb)
{
    CMatrix s(p.n, nb);
    for (int i = 1; i <= p.n; ++i)
        for (int c = 1; c <= nb && i + c - 1 <= p.n; ++c) s.At(i, c) = p.K(i - 1, i + c - 2);
    return s;
}
CMatrix FullStore(const Problem& p)
{
    CMatrix s(p.n, p.n);
    for (int i = 1; i <= p.n; ++i)
        for (int j = 1; j <= p.n; ++j) s.At(i, j) = p.K(i - 1, j - 1);
    return s;
}
CMatrix Maxa(const Problem& p)
{
    CMatrix m(p.n, 1);
    double sum = 0;
    for (int j = 0; j < p.n; ++j) m.At(j + 1, 1) = sum += j - p.top[static_cast<size_t>(j)] + 1;
    return m;
}
CMatrix SkylineStore(const Problem& p, const CMatrix& maxa)
{
    CMatrix s(p.n == 0 ? 0 : static_cast<int>(maxa.At(p.n, 1)), 1);
    for (int j = 0; j < p.n; ++j)
        for (int i = p.top[static_cast<size_t>(j)]; i <= j; ++i)
            s.At(static_cast<int>(maxa.At(j + 1, 1)) - (j - i), 1) = p.K(i, j);
    return s;
}

// Independent reference: dense Cholesky K = L L^T and its solution.
std::vector<double> DenseCholeskySolve(const Problem& p, const std::vector<double>& b)
{
    const int n = p.n;
    std::vector<double> l(static_cast<size_t>(n) * n, 0.0);
    for (int j = 0; j < n; ++j) {
        double s = p.K(j, j);
        for (int k = 0; k < j; ++k) s -= l[static_cast<size_t>(j) * n + k] * l[static_cast<size_t>(j) * n + k];
        const double ljj = std::sqrt(s);
        l[static_cast<size_t>(j) * n + j] = ljj;
        for (int i = j + 1; i < n; ++i) {
            double t = p.K(i, j);
            for (int k = 0; k < j; ++k) t -= l[static_cast<size_t>(i) * n + k] * l[static_cast<size_t>(j) * n + k];
            l[static_cast<size_t>(i) * n + j] = t / ljj;
        }
    }
    std::vector<double> x(b);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < i; ++k)
            x[static_cast<size_t>(i)] -= l[static_cast<size_t>(i) * n + k] * x[static_cast<size_t>(k)];
        x[static_cast<size_t>(i)] /= l[static_cast<size_t>(i) * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
        for (int k = i + 1; k < n; ++k)
            x[static_cast<size_t>(i)] -= l[static_cast<size_t>(k) * n + i] * x[static_cast<size_t>(k)];
        x[static_cast<size_t>(i)] /= l[static_cast<size_t>(i) * n + i];
    }
    return x;
}

CMatrix Vector(const std::vector<double>& v)
{
    CMatrix m(static_cast<int>(v.size()), 1);
    for (size_t i = 0; i < v.size(); ++i) m.At(static_cast<int>(i) + 1, 1) = v[i];
    return m;
}

class Solvers : public EmptyAnalysis {};

// ---- worked examples ----

TEST_F(Solvers, TwoByTwoOnEveryPath)
{
    // K = [[4, 2], [2, 3]], b = (2, 1): factors (4, 0.5 | 2), solution (0.5, 0).
    a->nf = 2;
    a->Rf = Vector({2, 1});

    a->K.Resize(2, 2);
    a->K.At(1, 1) = 4;
    a->K.At(1, 2) = 2;
    a->K.At(2, 1) = 3;
    ASSERT_EQ(a->BanFac(), 1);
    EXPECT_DOUBLE_EQ(a->K.At(1, 1), 4);
    EXPECT_DOUBLE_EQ(a->K.At(1, 2), 0.5);
    EXPECT_DOUBLE_EQ(a->K.At(2, 1), 2);
    EXPECT_DOUBLE_EQ(a->K.At(2, 2), 0);
    a->BandSolve();
    EXPECT_DOUBLE_EQ(a->Df.At(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(a->Df.At(2, 1), 0);

    a->K.Resize(2, 2);
    a->K.At(1, 1) = 4;
    a->K.At(1, 2) = 2;
    a->K.At(2, 1) = 2;
    a->K.At(2, 2) = 3;
    ASSERT_EQ(a->Factor(), 1);
    EXPECT_DOUBLE_EQ(a->K.At(1, 1), 4);
    EXPECT_DOUBLE_EQ(a->K.At(1, 2), 0.5);
    EXPECT_DOUBLE_EQ(a->K.At(2, 2), 2);
    EXPECT_DOUBLE_EQ(a->K.At(2, 1), 2); // the lower triangle keeps the assembled value
    a->FullSolve();
    EXPECT_DOUBLE_EQ(a->Df.At(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(a->Df.At(2, 1), 0);

    a->MAXA = Vector({1, 3});
    a->K = Vector({4, 2, 3});
    ASSERT_EQ(a->SKY_FAC(2, a->K, a->MAXA, 0), 1);
    EXPECT_DOUBLE_EQ(Access::SkylineFactor(*a).PivotOf(0), 4);
    EXPECT_DOUBLE_EQ(Access::SkylineFactor(*a).PivotOf(1), 2);
    // The factor is kept apart: the store keeps the assembled stiffness.
    EXPECT_DOUBLE_EQ(a->K.At(2, 1), 2);
    EXPECT_DOUBLE_EQ(a->K.At(3, 1), 3);
    EXPECT_EQ(a->SkySolve(2, a->K, a->Rf, a->Df, a->MAXA), 1);
    EXPECT_DOUBLE_EQ(a->Df.At(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(a->Df.At(2, 1), 0);
}

TEST_F(Solvers, SingleEquationAndUncoupledEquations)
{
    a->nf = 1;
    a->K = Vector({2});
    EXPECT_EQ(a->BanFac(), 1);
    a->K = Vector({0});
    EXPECT_EQ(a->BanFac(), -1);
    EXPECT_EQ(Access::FailedEquation(*a), 1);

    // nb = 1: x(i) = b(i) / A(i, i).
    a->nf = 3;
    a->K = Vector({2, 4, 8});
    a->Rf = Vector({1, 1, 1});
    ASSERT_EQ(a->BanFac(), 1);
    a->BandSolve();
    EXPECT_DOUBLE_EQ(a->Df.At(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(a->Df.At(2, 1), 0.25);
    EXPECT_DOUBLE_EQ(a->Df.At(3, 1), 0.125);
}

TEST_F(Solvers, NoEquationsTouchNoStore)
{
    a->nf = 0;
    EXPECT_EQ(a->BanFac(), 1);
    EXPECT_EQ(a->Factor(), 1);
    EXPECT_EQ(a->SKY_FAC(0, a->K, a->MAXA, 0), 1);
    a->BandSolve();
    EXPECT_EQ(a->Df.Rows(), 0);
    a->FullSolve();
    EXPECT_EQ(a->SkySolve(0, a->K, a->Rf, a->Df, a->MAXA), 1);
    EXPECT_EQ(a->Df.Rows(), 0);
}

// ---- skyline store ----

TEST_F(Solvers, SkylineTermsGoInsideTheProfileOnly)
{
    a->nf = 3;
    a->MAXA = Vector({1, 3, 4}); // column 3 has height 1
    a->K.Resize(4, 1);
    a->SKY_CAL_GSTIFF(2, 1, 5.0); // lower triangle: ignored
    a->SKY_CAL_GSTIFF(1, 1, 2.0);
    a->SKY_CAL_GSTIFF(1, 1, 1.0);
    a->SKY_CAL_GSTIFF(1, 2, 7.0);
    a->SKY_CAL_GSTIFF(3, 3, 9.0);
    EXPECT_EQ(a->K.At(1, 1), 3.0);
    EXPECT_EQ(a->K.At(2, 1), 7.0);
    EXPECT_EQ(a->K.At(3, 1), 0.0);
    EXPECT_EQ(a->K.At(4, 1), 9.0);
    try {
        a->SKY_CAL_GSTIFF(2, 3, 1.0); // above column 3's profile
        FAIL() << "term outside the profile was stored";
    } catch (const platform::FatalError& e) {
        EXPECT_EQ(std::string(e.what()), "SKY_CAL_GSTIFF 에서 de가 0보다 작다. ir : 2 ic : 3 ");
    }
    EXPECT_EQ(a->K.At(3, 1), 0.0);
    EXPECT_THROW(a->SKY_CAL_GSTIFF(1, 4, 1.0), platform::FatalError); // beyond the last column

    a->M.Resize(4, 1);
    a->SkyAddMass(1, 2, 1.5);
    a->SkyAddMass(2, 1, 8.0);
    a->SkyAddMass(3, 3, 1e-21);
    EXPECT_THROW(a->SkyAddMass(1, 3, 1.0), platform::FatalError);
    double v12 = 0, v21 = 0, v13 = -1, v33 = -1;
    a->SkyGet(1, 2, v12);
    a->SkyGet(2, 1, v21);
    a->SkyGet(1, 3, v13);
    a->SkyGet(3, 3, v33);
    EXPECT_EQ(v12, 1.5);
    EXPECT_EQ(v21, 1.5);
    EXPECT_EQ(v13, 0.0);
    EXPECT_EQ(v33, 0.0);
}

TEST_F(Solvers, SkylineColumnOfHeightOne)
{
    // K = diag-coupled [[4, 2, 0], [2, 3, 0], [0, 0, 5]] with column 3 of height 1.
    a->nf = 3;
    a->MAXA = Vector({1, 3, 4});
    a->K = Vector({4, 2, 3, 5});
    a->Rf = Vector({2, 1, 10});
    ASSERT_EQ(a->SKY_FAC(3, a->K, a->MAXA, 0), 1);
    a->SkySolve(3, a->K, a->Rf, a->Df, a->MAXA);
    EXPECT_DOUBLE_EQ(a->Df.At(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(a->Df.At(2, 1), 0.0);
    EXPECT_DOUBLE_EQ(a->Df.At(3, 1), 2.0);

    // An equation no term reached keeps a zero diagonal and fails there.
    a->K = Vector({4, 2, 3, 0});
    EXPECT_EQ(a->SKY_FAC(3, a->K, a->MAXA, 0), 0);
    EXPECT_EQ(Access::FailedEquation(*a), 3);

    // A first pivot of 0 fails before any column is touched.
    a->K = Vector({0, 2, 3, 5});
    EXPECT_EQ(a->SKY_FAC(3, a->K, a->MAXA, 0), 0);
    EXPECT_EQ(Access::FailedEquation(*a), 1);
    EXPECT_EQ(a->K.At(2, 1), 2.0);
    EXPECT_EQ(a->K.At(3, 1), 3.0);
}

// ---- agreement with a dense Cholesky on random matrices ----

struct RandomCase {
    int n;
    Profile profile;
    int width;
};

TEST_F(Solvers, RandomProfilesAgreeWithDenseCholesky)
{
    const RandomCase cases[] = {
        {1, Profile::Band, 1},
        {5, Profile::Band, 2},
        {40, Profile::Band, 40},
        {150, Profile::Band, 17},
        {300, Profile::Band, 90},
        {120, Profile::Ragged, 30},
        {260, Profile::Ragged, 120},
        {200, Profile::Full, 0},
        {70, Profile::Ragged, 70},
        // Widths at and across the 64-column blocks, and profiles whose blocks are needed again far
        // below, only by some columns, or never.
        {300, Profile::Band, 64},
        {300, Profile::Band, 65},
        {260, Profile::Band, 129},
        {280, Profile::Steps, 70},
        {300, Profile::Arrow, 0},
        {300, Profile::TwoParts, 100},
    };
    unsigned seed = 1;
    for (const RandomCase& c : cases) {
        const Problem p = MakeProblem(c.n, c.profile, c.width, seed++);
        SCOPED_TRACE("n " + std::to_string(c.n) + " width " + std::to_string(p.Width()));
        std::vector<double> x(static_cast<size_t>(c.n)), b(static_cast<size_t>(c.n), 0.0);
        for (int i = 0; i < c.n; ++i) x[static_cast<size_t>(i)] = std::sin(i + 1.0);
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) b[static_cast<size_t>(i)] += p.K(i, j) * x[static_cast<size_t>(j)];
        const std::vector<double> ref = DenseCholeskySolve(p, b);
        a->nf = c.n;
        a->Rf = Vector(b);
        auto checkSolution = [&](const char* path) {
            for (int i = 0; i < c.n; ++i) {
                ASSERT_NEAR(a->Df.At(i + 1, 1), ref[static_cast<size_t>(i)], 1e-9) << path << " row " << i + 1;
                ASSERT_NEAR(a->Df.At(i + 1, 1), x[static_cast<size_t>(i)], 1e-8) << path << " row " << i + 1;
            }
        };

        // Band path with the profile's width (any profile fits its enclosing band).
        const int nb = p.Width();
        a->K = BandStore(p, nb);
        ASSERT_EQ(a->BanFac(), 1);
        for (int i = 0; i < c.n; ++i) {
            ASSERT_NEAR(a->K.At(i + 1, 1), p.d[static_cast<size_t>(i)], 1e-10);
            for (int cc = 2; cc <= nb && i + cc <= c.n; ++cc)
                ASSERT_NEAR(a->K.At(i + 1, cc), p.U(i, i + cc - 1), 1e-10) << "band (" << i + 1 << ", " << cc << ")";
        }
        a->BandSolve();
        checkSolution("band");

        a->K = FullStore(p);
        ASSERT_EQ(a->Factor(), 1);
        for (int i = 0; i < c.n; ++i)
            for (int j = i; j < c.n; ++j)
                ASSERT_NEAR(a->K.At(i + 1, j + 1), i == j ? p.d[static_cast<size_t>(i)] : p.U(i, j), 1e-10);
        a->FullSolve();
        checkSolution("full");

        a->MAXA = Maxa(p);
        a->K = SkylineStore(p, a->MAXA);
        const CMatrix assembled(a->K);
        ASSERT_EQ(a->SKY_FAC(c.n, a->K, a->MAXA, 0), 1);
        for (long t = 1; t <= assembled.Size(); ++t)
            ASSERT_EQ(a->K.At(static_cast<int>(t), 1), assembled.At(static_cast<int>(t), 1));
        if (!Access::SkylineFactor(*a).Ordered()) {
            for (int i = 0; i < c.n; ++i)
                ASSERT_NEAR(Access::SkylineFactor(*a).PivotOf(i), p.d[static_cast<size_t>(i)], 1e-10);
        }
        a->SkySolve(c.n, a->K, a->Rf, a->Df, a->MAXA);
        checkSolution("skyline");
    }
}

TEST(ProfileKernels, BlockSizesDoNotChangeTheFactors)
{
    // Small blocks exercise the chunked solve above a block and the block boundaries.
    const Problem p = MakeProblem(97, Profile::Ragged, 60, 77);
    CMatrix maxa = Maxa(p);
    std::vector<long> diag(static_cast<size_t>(p.n));
    for (int j = 0; j < p.n; ++j) diag[static_cast<size_t>(j)] = static_cast<long>(maxa.At(j + 1, 1)) - 1;
    for (int block : {0, 1, 2, 7, 64, 500}) {
        CMatrix sky = SkylineStore(p, maxa);
        ASSERT_EQ(profile::FactorSkyline(sky.Data(), diag.data(), p.n, block), 0);
        CMatrix full = FullStore(p);
        ASSERT_EQ(profile::FactorFull(full.Data(), p.n, block), 0);
        for (int j = 0; j < p.n; ++j)
            for (int i = p.top[static_cast<size_t>(j)]; i <= j; ++i) {
                const double want = i == j ? p.d[static_cast<size_t>(i)] : p.U(i, j);
                ASSERT_NEAR(sky.At(static_cast<int>(diag[static_cast<size_t>(j)]) + 1 - (j - i), 1), want, 1e-10)
                    << "block " << block;
                ASSERT_NEAR(full.At(i + 1, j + 1), want, 1e-10) << "block " << block;
            }
    }
}

TEST_F(Solvers, ScrambledSpringChainMatchesItsCompliance)
{
    // n springs in series, fixed at one end and pulled by P = 1 at the other: the node i moves by the
    // sum of 1 / k(s) over the springs s <= i. The stiffnesses spread over four decades, and node i is
    // equation (97 i mod n) + 1, so coupled equations lie 97 or 203 apart: a tall, ragged profile.
    const int n = 300;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> decade(-2.0, 2.0);
    std::vector<double> k(static_cast<size_t>(n) + 1);
    for (int s = 1; s <= n; ++s) k[static_cast<size_t>(s)] = std::pow(10.0, decade(rng));
    auto eq = [&](int node) { return node * 97 % n + 1; };
    std::vector<int> top(static_cast<size_t>(n) + 1);
    for (int e = 1; e <= n; ++e) top[static_cast<size_t>(e)] = e;
    for (int s = 2; s <= n; ++s) {
        const int lo = std::min(eq(s - 1), eq(s)), hi = std::max(eq(s - 1), eq(s));
        top[static_cast<size_t>(hi)] = std::min(top[static_cast<size_t>(hi)], lo);
    }
    a->nf = n;
    a->MAXA.Resize(n, 1);
    double sum = 0;
    for (int e = 1; e <= n; ++e) a->MAXA.At(e, 1) = sum += e - top[static_cast<size_t>(e)] + 1;
    a->K.Resize(static_cast<int>(sum), 1);
    for (int s = 1; s <= n; ++s) {
        const double ks = k[static_cast<size_t>(s)];
        a->SKY_CAL_GSTIFF(eq(s), eq(s), ks);
        if (s == 1) continue;
        a->SKY_CAL_GSTIFF(eq(s - 1), eq(s - 1), ks);
        a->SKY_CAL_GSTIFF(std::min(eq(s - 1), eq(s)), std::max(eq(s - 1), eq(s)), -ks);
    }
    a->Rf.Resize(n, 1);
    a->Rf.At(eq(n), 1) = 1.0;
    ASSERT_EQ(a->SKY_FAC(n, a->K, a->MAXA, 0), 1);
    a->SkySolve(n, a->K, a->Rf, a->Df, a->MAXA);
    double compliance = 0.0;
    for (int i = 1; i <= n; ++i) {
        compliance += 1.0 / k[static_cast<size_t>(i)];
        ASSERT_NEAR(a->Df.At(eq(i), 1), compliance, 1e-8 * compliance) << "node " << i;
    }
}

// ---- singular matrices fail at the right column on each path ----

TEST_F(Solvers, SingularMatricesFailAtTheirColumn)
{
    struct Case {
        int n;
        Profile profile;
        int width;
        int bad; // 0-based column whose pivot is bad
        double pivot;
    };
    const Case cases[] = {
        {6, Profile::Band, 3, 0, 0.0},
        {50, Profile::Band, 8, 31, 0.0},
        {90, Profile::Ragged, 40, 70, 0.0},
        {140, Profile::Band, 30, 129, -1.0},
        {80, Profile::Full, 0, 65, 0.0},
        {30, Profile::Ragged, 12, 17, -1.0},
        // Inside later blocks, below rows reached through the earlier blocks' kept inverses.
        {200, Profile::Band, 100, 150, 0.0},
        {300, Profile::Arrow, 0, 258, 0.0},
        {200, Profile::Band, 100, 170, std::numeric_limits<double>::quiet_NaN()},
    };
    unsigned seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n) + " bad column " + std::to_string(c.bad + 1));
        const Problem p = MakeProblem(c.n, c.profile, c.width, seed++, true, c.bad, c.pivot);
        a->nf = c.n;
        a->K = BandStore(p, p.Width());
        EXPECT_EQ(a->BanFac(), -1);
        EXPECT_EQ(Access::FailedEquation(*a), c.bad + 1);
        a->K = FullStore(p);
        EXPECT_EQ(a->Factor(), -1);
        EXPECT_EQ(Access::FailedEquation(*a), c.bad + 1);
        a->MAXA = Maxa(p);
        a->K = SkylineStore(p, a->MAXA);
        EXPECT_EQ(a->SKY_FAC(c.n, a->K, a->MAXA, 0), 0);
        EXPECT_EQ(Access::FailedEquation(*a), c.bad + 1);
    }

    // A pivot that is not a number fails as well.
    a->nf = 2;
    a->K = Vector({4, std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(a->BanFac(), -1);
    EXPECT_EQ(Access::FailedEquation(*a), 2);
}

} // namespace
