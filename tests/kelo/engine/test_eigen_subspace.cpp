// Natural modes on the skyline path: the skyline kernels of the iteration, the generalized Jacobi
// solver, the subspace iteration against closed forms and against the band path, the ".eig" file as
// the modeller reads it, the scratch files and the reported failures.
#include "analysis_access.h"
#include "eigen_fixture.h"
#include "tests/kelo/MemberStiffness.h"

#include <algorithm>
#include <array>
#include <random>
#include <utility>

using namespace eigentest;

namespace {

// A random symmetric positive definite matrix with a variable profile (column j reaches up to row
// top[j]), in dense form and in the diagonal-first skyline layout with its address vector.
struct ProfileMatrix {
    int n;
    CMatrix dense, sky, addr;
};

ProfileMatrix RandomProfile(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<int> hgt(0, 12);
    ProfileMatrix p{n, CMatrix(n, n), CMatrix(), CMatrix(n + 1, 1)};
    std::vector<int> top(static_cast<size_t>(n));
    long total = 0;
    for (int j = 1; j <= n; ++j) {
        top[static_cast<size_t>(j - 1)] = std::max(1, j - hgt(rng));
        total += j - top[static_cast<size_t>(j - 1)] + 1;
    }
    for (int j = 1; j <= n; ++j)
        for (int i = top[static_cast<size_t>(j - 1)]; i < j; ++i) p.dense.At(i, j) = p.dense.At(j, i) = u(rng);
    for (int j = 1; j <= n; ++j) p.dense.At(j, j) = 10.0 + 3.0 * j;
    p.sky.Resize(static_cast<int>(total), 1);
    long at = 1;
    for (int j = 1; j <= n; ++j) {
        p.addr.At(j, 1) = static_cast<double>(at);
        for (int i = j; i >= top[static_cast<size_t>(j - 1)]; --i)
            p.sky.At(static_cast<int>(at++), 1) = p.dense.At(i, j);
    }
    p.addr.At(n + 1, 1) = static_cast<double>(at);
    return p;
}

// The stiffness of two equal chains of springs 100, their equations interleaved: with equal masses
// every eigenvalue is double. In the layout of RandomProfile.
ProfileMatrix TwinChains(int links)
{
    const int n = 2 * links;
    ProfileMatrix p{n, CMatrix(n, n), CMatrix(), CMatrix(n + 1, 1)};
    for (int j = 1; j <= n; ++j) {
        p.dense.At(j, j) = j + 2 <= n ? 200.0 : 100.0;
        if (j > 2) p.dense.At(j - 2, j) = p.dense.At(j, j - 2) = -100.0;
    }
    long total = 0;
    for (int j = 1; j <= n; ++j) total += std::min(j, 3);
    p.sky.Resize(static_cast<int>(total), 1);
    long at = 1;
    for (int j = 1; j <= n; ++j) {
        p.addr.At(j, 1) = static_cast<double>(at);
        for (int i = j; i >= std::max(1, j - 2); --i) p.sky.At(static_cast<int>(at++), 1) = p.dense.At(i, j);
    }
    p.addr.At(n + 1, 1) = static_cast<double>(at);
    return p;
}

// Reads ".eig" the way the modeller does: the frequency rows (period = fourth word) and the mode-shape
// rows that follow the header of mode numbers, up to "END".
std::vector<double> ReadRaw(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<double> v;
    double x;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) v.push_back(x);
    return v;
}

} // namespace

using SkylineKernels = EigenTest;

TEST_F(SkylineKernels, DecomposeReduceAndMultiplyAgreeWithDenseAlgebra)
{
    const int n = 150, m = 3;
    ProfileMatrix p = RandomProfile(n, 5);
    CMatrix V(n, m), T;
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= m; ++c) V.At(i, c) = std::sin(i * c * 0.37);

    a->SkyMultiply(T, p.sky, V, p.addr, n, static_cast<int>(p.sky.Size()));
    const CMatrix want = p.dense * V;
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= m; ++c) ASSERT_NEAR(T.At(i, c), want.At(i, c), 1e-12);

    // K x = b solved on the factor, x checked through the dense product.
    CMatrix factor(p.sky);
    ASSERT_EQ(a->SkyDecompose(factor, p.addr, n), 0);
    CMatrix X(V);
    a->SkyReduceBack(factor, X, p.addr, n);
    const CMatrix back = p.dense * X;
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= m; ++c) ASSERT_NEAR(back.At(i, c), V.At(i, c), 1e-11);

    // Diagonal mass (stored terms no more than equations): the product is entry by entry.
    CMatrix diag(n, 1);
    for (int i = 1; i <= n; ++i) diag.At(i, 1) = i;
    a->SkyMultiply(T, diag, V, p.addr, n, n);
    EXPECT_DOUBLE_EQ(T.At(7, 2), 7 * V.At(7, 2));

    // A non-positive pivot names its equation.
    CMatrix bad(p.sky);
    bad.At(static_cast<int>(p.addr.At(4, 1)), 1) = -1.0;
    EXPECT_EQ(a->SkyDecompose(bad, p.addr, n), 4);
}

TEST_F(SkylineKernels, GeneralizedJacobiSolvesTheProjectedProblem)
{
    // AR = [[2,1,0],[1,3,1],[0,1,4]], BR = [[2,0.5,0],[0.5,1,0],[0,0,1]]: check AR x = l BR x, X^T BR X = I.
    const double ar[3][3] = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, br[3][3] = {{2, 0.5, 0}, {0.5, 1, 0}, {0, 0, 1}};
    CMatrix AR(6, 1), BR(6, 1), X(3, 3), EIGV(3, 1), D(3, 1);
    int k = 1;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j, ++k) AR.At(k, 1) = ar[i][j], BR.At(k, 1) = br[i][j];
    ASSERT_TRUE(a->GeneralizedJacobi(AR, BR, X, EIGV, D, 3, 6, 1e-12, 12));
    for (int c = 1; c <= 3; ++c) {
        const double l = EIGV.At(c, 1);
        for (int i = 0; i < 3; ++i) {
            double r = 0;
            for (int j = 0; j < 3; ++j) r += (ar[i][j] - l * br[i][j]) * X.At(j + 1, c);
            EXPECT_NEAR(r, 0.0, 1e-10);
        }
        for (int d = 1; d <= 3; ++d) {
            double g = 0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) g += X.At(i + 1, c) * br[i][j] * X.At(j + 1, d);
            EXPECT_NEAR(g, c == d ? 1.0 : 0.0, 1e-10);
        }
    }
    // A diagonal term that is not positive stops the solver.
    CMatrix AR2(3, 1), BR2(3, 1);
    AR2.At(1, 1) = 1, AR2.At(3, 1) = 1, BR2.At(1, 1) = 1, BR2.At(3, 1) = 0;
    EXPECT_FALSE(a->GeneralizedJacobi(AR2, BR2, X, EIGV, D, 2, 3, 1e-12, 12));
}

using SkylineEigenTest = EigenTest;

TEST_F(SkylineEigenTest, ShearBuildingsMatchTheClosedFormForEachModeCount)
{
    // p modes, q = 2p vectors: 1 -> 2, 4 -> 8, 9 -> 18.
    const double k = 800.0, m = 1.5;
    for (int p : {1, 4, 9}) {
        const int N = 40;
        SkylineShearBuilding(N, k, m, p);
        const CMatrix K0(a->K), M0(a->M);
        a->SkylineEigen();
        ASSERT_EQ(a->eigenValues.Rows(), p);
        ASSERT_EQ(a->Phi.Cols(), p);
        for (int i = 1; i <= p; ++i) {
            EXPECT_NEAR(std::sqrt(a->eigenValues.At(i, 1)), ShearOmega(N, i, k, m), 1e-8 * ShearOmega(N, i, k, m))
                << "p " << p << " mode " << i;
            double g = 0, dot = 0, ref = 0;
            for (int j = 1; j <= N; ++j) {
                g += m * a->Phi.At(j, i) * a->Phi.At(j, i);
                dot += a->Phi.At(j, i) * ShearShape(N, i, j);
                ref += ShearShape(N, i, j) * ShearShape(N, i, j);
            }
            EXPECT_NEAR(g, 1.0, 1e-10);                                      // mass-normalised on return
            EXPECT_NEAR(std::fabs(dot) / std::sqrt(ref * g / m), 1.0, 1e-8); // parallel to the closed form
        }
        // The stores are back in store order, unfactorised.
        for (long t = 1; t <= K0.Size(); ++t) ASSERT_EQ(a->K.At(static_cast<int>(t), 1), K0.At(static_cast<int>(t), 1));
        for (long t = 1; t <= M0.Size(); ++t) ASSERT_EQ(a->M.At(static_cast<int>(t), 1), M0.At(static_cast<int>(t), 1));
    }
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(SkylineEigenTest, EigFileFollowsTheModellersReadingRule)
{
    const int N = 6, p = 2;
    const double k = 300.0, m = 3.0;
    SkylineShearBuilding(N, k, m, p);
    a->SkylineEigen();
    const std::vector<std::string> lines = EigLines();
    ASSERT_EQ(lines.size(), 2u + p + 2 + 3 + 1 + N + 1);
    EXPECT_EQ(lines[0], "    모드    진동수(angular)    진동수(cyclic)    주기   ");
    EXPECT_EQ(lines[1], "  " + std::string(54, '-'));
    for (int i = 1; i <= p; ++i) {
        const double w = ShearOmega(N, i, k, m), f = w / (2 * kPi);
        char want[128];
        std::snprintf(want, sizeof want, " %3d  %14.4f  %14.4f  %14.4f  ", i, w, f, 1 / f);
        EXPECT_EQ(lines[static_cast<size_t>(1 + i)], want);
    }
    EXPECT_EQ(lines[2 + p], "  ");
    EXPECT_EQ(lines[3 + p], "  ");
    EXPECT_EQ(lines[4 + p], "  " + std::string(79, '-'));
    EXPECT_EQ(lines[5 + p], "  ||||||||||||||||||              Mode Shape Matrix             ||||||||||||||||||");
    EXPECT_EQ(lines[6 + p], "  " + std::string(79, '-'));
    EXPECT_EQ(lines[7 + p], std::string(12, ' ') + "              1              2");
    EXPECT_EQ(lines[8 + p].rfind(" 1자유도 ", 0), 0u) << lines[8 + p];
    EXPECT_EQ(lines.back(), "END");

    const EigFile e = ReadEigAsTheModeller(lines, p);
    ASSERT_EQ(e.periods.size(), static_cast<size_t>(p));
    for (int i = 1; i <= p; ++i)
        EXPECT_NEAR(e.periods[static_cast<size_t>(i - 1)], 2 * kPi / ShearOmega(N, i, k, m), 1e-4);
    ASSERT_EQ(e.shapes.size(), static_cast<size_t>(N));
    EXPECT_TRUE(e.end);
    for (int i = 0; i < p; ++i) {
        double big = 0, ref = 0;
        for (int j = 0; j < N; ++j) {
            ASSERT_EQ(e.shapes[static_cast<size_t>(j)].size(), static_cast<size_t>(p));
            big = std::max(big, std::fabs(e.shapes[static_cast<size_t>(j)][static_cast<size_t>(i)]));
            ref = std::max(ref, std::fabs(ShearShape(N, i + 1, j + 1)));
        }
        EXPECT_EQ(big, 1.0);
        for (int j = 0; j < N; ++j)
            EXPECT_NEAR(std::fabs(e.shapes[static_cast<size_t>(j)][static_cast<size_t>(i)]),
                        std::fabs(ShearShape(N, i + 1, j + 1)) / ref, 2e-7);
    }
}

TEST_F(SkylineEigenTest, NegativeLargestEntryIsWrittenAsMinusOne)
{
    // Two uncoupled oscillators (the iteration may return either sign): the written column has its
    // largest magnitude as exactly +-1 and the other entry 0.
    ChainCodes(2);
    a->nMode = 1;
    a->MAXA.Resize(2, 1);
    a->MAXA.At(1, 1) = 1;
    a->MAXA.At(2, 1) = 2;
    a->K.Resize(2, 1);
    a->M.Resize(2, 1);
    a->K.At(1, 1) = 9, a->K.At(2, 1) = 1;
    a->M.At(1, 1) = 1, a->M.At(2, 1) = 1;
    a->K.WriteBinary("000ttt");
    a->SkylineEigen();
    a->Phi.At(2, 1) = -std::fabs(a->Phi.At(2, 1)); // the written rule on a negative column
    a->ScaleModesToUnitMax();
    EXPECT_EQ(a->Phi.At(2, 1), -1.0);
    EXPECT_NEAR(a->Phi.At(1, 1), 0.0, 1e-12);
    std::fclose(a->eigFile.release());
    a->eigFile.reset(std::fopen(a->pendingResults.paths.at(3).c_str(), "w"));
    a->WriteModeShapes();
    const std::vector<std::string> lines = EigLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], " 2자유도      -1.0000000");
}

TEST_F(SkylineEigenTest, ScratchFilesHoldTheMassInStoreOrderAndTheStiffnessDiagonalFirst)
{
    SkylineShearBuilding(3, 10, 1, 1);
    a->SkyAddMass(1, 2, 0.25); // a coupled mass term to tell the orders apart
    const CMatrix K0(a->K), M0(a->M);
    a->SkylineEigen();
    const std::vector<double> mmm = ReadRaw(dir_ / "000mmm"), nstif = ReadRaw(dir_ / "NSTIF");
    ASSERT_EQ(mmm.size(), 5u);
    ASSERT_EQ(nstif.size(), 5u);
    for (int t = 0; t < 5; ++t) EXPECT_EQ(mmm[static_cast<size_t>(t)], M0.At(t + 1, 1));
    // store order (1,1) (1,2) (2,2) (2,3) (3,3) -> diagonal first (1,1) (2,2) (1,2) (3,3) (2,3)
    const int order[5] = {1, 3, 2, 5, 4};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(nstif[static_cast<size_t>(t)], K0.At(order[t], 1));
    // The stores are left as they came, in the store's order and unfactorised.
    ASSERT_EQ(a->K.Size(), 5);
    ASSERT_EQ(a->M.Size(), 5);
    for (int t = 1; t <= 5; ++t) {
        EXPECT_EQ(a->K.At(t, 1), K0.At(t, 1)) << t;
        EXPECT_EQ(a->M.At(t, 1), M0.At(t, 1)) << t;
    }
}

TEST_F(SkylineEigenTest, SkylineAndBandPathsAgreeOnARandomPencil)
{
    const int n = 60, p = 5;
    ProfileMatrix k = RandomProfile(n, 9);
    // Store order of the profile, and a mass m_i = 1 + (i mod 3) on the diagonal, alone or with a coupling
    // 0.05 between neighbours wherever the profile holds it (products over the mass's non-zero terms).
    for (const bool coupled : {false, true}) {
        SCOPED_TRACE(coupled ? "coupled mass" : "diagonal mass");
        CMatrix mass(n, n);
        for (int j = 1; j <= n; ++j) {
            mass.At(j, j) = 1.0 + j % 3;
            if (coupled && j > 1 && k.addr.At(j + 1, 1) - k.addr.At(j, 1) >= 2)
                mass.At(j - 1, j) = mass.At(j, j - 1) = 0.05;
        }
        ChainCodes(n);
        a->nMode = p;
        a->MAXA.Resize(n, 1);
        long total = 0;
        for (int j = 1; j <= n; ++j)
            a->MAXA.At(j, 1) = static_cast<double>(total += static_cast<long>(k.addr.At(j + 1, 1) - k.addr.At(j, 1)));
        a->K.Resize(static_cast<int>(total), 1);
        a->M.Resize(static_cast<int>(total), 1);
        for (int j = 1; j <= n; ++j) {
            const int h = static_cast<int>(k.addr.At(j + 1, 1) - k.addr.At(j, 1));
            for (int i = j - h + 1; i <= j; ++i) {
                a->SKY_CAL_GSTIFF(i, j, k.dense.At(i, j));
                if (mass.At(i, j) != 0.0) a->SkyAddMass(i, j, mass.At(i, j));
            }
        }
        a->K.WriteBinary("000ttt");
        a->SkylineEigen();
        const CMatrix skyValues(a->eigenValues);
        for (int c = 1; c <= p; ++c) { // unit generalized mass on the dense mass
            double g = 0.0;
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j) g += a->Phi.At(i, c) * mass.At(i, j) * a->Phi.At(j, c);
            EXPECT_NEAR(g, 1.0, 1e-10) << "mode " << c;
        }

        // The same pencil on the band path (dense stores).
        a->K = k.dense;
        a->M = mass;
        a->BandEigen();
        for (int i = 1; i <= p; ++i)
            EXPECT_NEAR(skyValues.At(i, 1), a->eigenValues.At(a->eigenOrder[static_cast<size_t>(i - 1)], 1),
                        1e-9 * skyValues.At(i, 1));
    }
}

TEST_F(SkylineEigenTest, StoreOrderStoresGiveTheSameIterationAsTheDiagonalFirstLayout)
{
    // The same pencil handed over in both layouts: a random profile with a mass coupled between
    // neighbours, with a few modes and with as many vectors as equations, and two equal chains with a
    // lumped mass (double eigenvalues). Every result and "NSTIF" must be the same, bit for bit, and
    // the stores are left as they came.
    struct Case {
        int n, p, q;
        bool coupled;
    };
    for (const Case c : {Case{40, 4, 8, true}, Case{40, 4, 8, false}, Case{30, 15, 30, true}, Case{20, 5, 10, false}}) {
        SCOPED_TRACE("n " + std::to_string(c.n) + ", q " + std::to_string(c.q) + (c.coupled ? ", coupled" : ""));
        ProfileMatrix k = c.coupled ? RandomProfile(c.n, 21) : TwinChains(c.n / 2);
        const long total = k.sky.Size();
        CMatrix mass(static_cast<int>(total), 1);
        for (int j = 1; j <= c.n; ++j) {
            const int at = static_cast<int>(k.addr.At(j, 1));
            mass.At(at, 1) = c.coupled ? 1.0 + j % 3 : 1.0;
            if (c.coupled && k.addr.At(j + 1, 1) - at >= 2) mass.At(at + 1, 1) = 0.05; // (j-1, j)
        }
        // Store order: each column reversed in place.
        auto turned = [&](const CMatrix& diagonalFirst) {
            CMatrix s(diagonalFirst);
            for (int j = 1; j <= c.n; ++j) {
                const long first = static_cast<long>(k.addr.At(j, 1)) - 1,
                           end = static_cast<long>(k.addr.At(j + 1, 1)) - 1;
                std::reverse(s.Data() + first, s.Data() + end);
            }
            return s;
        };
        CMatrix R1(c.n, c.q), E1(c.q, 1), A1(k.sky), B1(mass);
        a->SubspaceIteration(A1, B1, k.addr, R1, E1, c.n, static_cast<int>(total), static_cast<int>(total), c.p, 1e-6,
                             c.q, 20);
        const std::vector<double> nstif1 = ReadRaw(dir_ / "NSTIF");
        CMatrix R2(c.n, c.q), E2(c.q, 1), A2 = turned(k.sky), B2 = turned(mass);
        const CMatrix A2before(A2), B2before(B2);
        a->SubspaceIteration(A2, B2, k.addr, R2, E2, c.n, static_cast<int>(total), static_cast<int>(total), c.p, 1e-6,
                             c.q, 20, true);
        EXPECT_EQ(ReadRaw(dir_ / "NSTIF"), nstif1);
        for (int i = 1; i <= c.q; ++i) EXPECT_EQ(E2.At(i, 1), E1.At(i, 1)) << i;
        for (int i = 1; i <= c.n; ++i)
            for (int j = 1; j <= c.q; ++j) ASSERT_EQ(R2.At(i, j), R1.At(i, j)) << i << ", " << j;
        for (long t = 1; t <= total; ++t) {
            ASSERT_EQ(A2.At(static_cast<int>(t), 1), A2before.At(static_cast<int>(t), 1)) << t;
            ASSERT_EQ(B2.At(static_cast<int>(t), 1), B2before.At(static_cast<int>(t), 1)) << t;
        }
    }
}

TEST_F(SkylineEigenTest, ModeCountsAreFittedToTheModelWithAMessage)
{
    // Three equations, five modes asked: p = 3 with a message, all three modes found.
    SkylineShearBuilding(3, 1000.0, 2.0, 5);
    a->SkylineEigen();
    ASSERT_EQ(a->nMode, 3);
    ASSERT_EQ(a->eigenValues.Rows(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(std::sqrt(a->eigenValues.At(i, 1)), ShearOmega(3, i, 1000.0, 2.0),
                    1e-9 * ShearOmega(3, i, 1000.0, 2.0));
    EXPECT_TRUE(messages.Contains("5 modes were asked for, but the model has only 3 retained equations"));
}

TEST_F(SkylineEigenTest, MasslessEquationsLimitTheIterationVectors)
{
    // Six equations, mass on three of them, three modes: q = 6 -> 3 with a message; the modes are the
    // finite ones of the pencil (checked by their residuals).
    SkylineShearBuilding(6, 100.0, 1.0, 3);
    for (int j : {2, 4, 6}) a->M.At(static_cast<int>(a->MAXA.At(j, 1)), 1) = 0.0;
    const CMatrix K0(a->K), M0(a->M);
    a->SkylineEigen();
    EXPECT_TRUE(messages.Contains("Only 3 retained degrees of freedom carry mass"));
    for (int c = 1; c <= 3; ++c) {
        const double l = a->eigenValues.At(c, 1);
        std::vector<double> kx(6, 0.0), mx(6, 0.0);
        for (int j = 1; j <= 6; ++j) {
            kx[static_cast<size_t>(j - 1)] += K0.At(static_cast<int>(a->MAXA.At(j, 1)), 1) * a->Phi.At(j, c);
            mx[static_cast<size_t>(j - 1)] += M0.At(static_cast<int>(a->MAXA.At(j, 1)), 1) * a->Phi.At(j, c);
            if (j > 1) {
                const double off = K0.At(static_cast<int>(a->MAXA.At(j, 1)) - 1, 1);
                kx[static_cast<size_t>(j - 2)] += off * a->Phi.At(j, c);
                kx[static_cast<size_t>(j - 1)] += off * a->Phi.At(j - 1, c);
            }
        }
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(kx[static_cast<size_t>(j)], l * mx[static_cast<size_t>(j)], 1e-7 * l);
    }

    // More modes than degrees of freedom with mass: a failure, no frequency table.
    SkylineShearBuilding(6, 100.0, 1.0, 4);
    for (int j : {2, 4, 6}) a->M.At(static_cast<int>(a->MAXA.At(j, 1)), 1) = 0.0;
    std::fclose(a->eigFile.release());
    a->eigFile.reset(std::fopen(a->pendingResults.paths.at(3).c_str(), "w"));
    try {
        a->SkylineEigen();
        FAIL() << "no failure";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("only 3 retained degrees of freedom carry mass"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(EigLines().empty());
}

TEST_F(SkylineEigenTest, IterationFailuresAreReported)
{
    const int N = 30;
    SkylineShearBuilding(N, 100.0, 1.0, 3);
    // Direct call in the diagonal-first layout of a chain: column j = (j, j) then (j-1, j).
    CMatrix A(2 * N - 1, 1), B(2 * N - 1, 1), addr(N + 1, 1), R(N, 6), EIGV(6, 1);
    addr.At(1, 1) = 1;
    for (int j = 2; j <= N + 1; ++j) addr.At(j, 1) = 2 * j - 2;
    for (int j = 1; j <= N; ++j) {
        A.At(static_cast<int>(addr.At(j, 1)), 1) = j < N ? 200.0 : 100.0;
        if (j > 1) A.At(static_cast<int>(addr.At(j, 1)) + 1, 1) = -100.0;
        B.At(static_cast<int>(addr.At(j, 1)), 1) = 1.0;
    }
    struct Case {
        const char* what;
        int nitem;
        double pivot; // replaces the diagonal of equation 5
        double mass;  // replaces the diagonal mass of equations 1..N-2 in the diagonal-mass form
        const char* message;
    };
    const Case cases[] = {
        {"non-positive pivot", 20, -5.0, 1.0, "not positive definite at equation 5"},
        {"too few masses", 20, 200.0, 0.0, "only 2 degrees of freedom carry mass"},
    };
    for (const Case& c : cases) {
        CMatrix a1(A), b1(B), r(R), e(EIGV);
        a1.At(static_cast<int>(addr.At(5, 1)), 1) = c.pivot;
        int nwm = 2 * N - 1;
        if (c.mass != 1.0) {
            b1.Resize(N, 1);
            for (int i = 1; i <= N; ++i) b1.At(i, 1) = i <= N - 2 ? c.mass : 1.0;
            nwm = N;
        }
        try {
            a->SubspaceIteration(a1, b1, addr, r, e, N, 2 * N - 1, nwm, 3, 1e-6, 6, c.nitem);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const platform::FatalError& err) {
            EXPECT_NE(std::string(err.what()).find(c.message), std::string::npos) << c.what << ": " << err.what();
        }
    }

    // No convergence within the limit: the last pass is kept, with a warning giving the largest measure.
    {
        CMatrix a1(A), b1(B), r(R), e(EIGV);
        a->SubspaceIteration(a1, b1, addr, r, e, N, 2 * N - 1, 2 * N - 1, 3, 1e-6, 6, 1);
        EXPECT_TRUE(messages.Contains("did not converge in 1 iterations")) << messages.All().size();
        EXPECT_TRUE(messages.Contains("The modes of the last iteration are written"));
        EXPECT_NEAR(e.At(1, 1), ShearOmega(N, 1, 100.0, 1.0) * ShearOmega(N, 1, 100.0, 1.0), 1e-3 * e.At(1, 1));
    }
}

// ---------------------------------------------------------------- a symmetric frame with rigid floors

extern "C" void openblas_set_num_threads(int);

namespace {

// A 3 x 3-bay frame of `storeys` storeys (Y up, square columns, equal spans both ways), every floor a
// rigid diaphragm: the floor's UX, UZ and RY are three master equations at the plan centre, each node
// keeps UY, RX and RZ. Dense K and M of the retained equations, symmetric about both plan axes.
struct RigidFloorFrame {
    int n = 0;
    CMatrix K, M;
    explicit RigidFloorFrame(int storeys)
    {
        const int lines = 4, perFloor = 3 + 3 * lines * lines;
        const double span = 6.0, h = 3.5, E = 2.5e7, centre = 1.5 * span, nodeMass = 36.0;
        n = storeys * perFloor;
        K.Resize(n, n);
        M.Resize(n, n);
        // Equation and factor of each of the six DOFs of node (f, ix, iz): a list of (equation, factor).
        using Terms = std::vector<std::pair<int, double>>;
        auto dofs = [&](int f, int ix, int iz) {
            std::array<Terms, 6> t;
            if (f == 0) return t; // fixed base
            const int base = (f - 1) * perFloor, node = base + 3 + 3 * (iz * lines + ix);
            const double dx = ix * span - centre, dz = iz * span - centre;
            t[0] = {{base + 1, 1.0}, {base + 3, dz}};
            t[2] = {{base + 2, 1.0}, {base + 3, -dx}};
            t[4] = {{base + 3, 1.0}};
            t[1] = {{node + 1, 1.0}};
            t[3] = {{node + 2, 1.0}};
            t[5] = {{node + 3, 1.0}};
            return t;
        };
        auto member = [&](const std::array<Terms, 6>& e1, const std::array<Terms, 6>& e2,
                          const std::array<double, 144>& k) {
            for (int a = 0; a < 12; ++a)
                for (int b = 0; b < 12; ++b) {
                    const double kab = k[static_cast<size_t>(a * 12 + b)];
                    if (kab == 0.0) continue;
                    for (const auto& [ea, ca] : (a < 6 ? e1 : e2)[static_cast<size_t>(a % 6)])
                        for (const auto& [eb, cb] : (b < 6 ? e1 : e2)[static_cast<size_t>(b % 6)])
                            K.At(ea, eb) += ca * cb * kab;
                }
        };
        const auto column = kelotest::MemberStiffness(1, h, 0.36 * E, 0.0108 * E, 0.0108 * E, 0.018 * E * 0.4);
        const auto beamX = kelotest::MemberStiffness(0, span, 0.18 * E, 0.0054 * E, 0.0054 * E, 0.005 * E * 0.4);
        const auto beamZ = kelotest::MemberStiffness(2, span, 0.18 * E, 0.0054 * E, 0.0054 * E, 0.005 * E * 0.4);
        for (int f = 1; f <= storeys; ++f) {
            const int base = (f - 1) * perFloor;
            double J = 0.0;
            for (int iz = 0; iz < lines; ++iz)
                for (int ix = 0; ix < lines; ++ix) {
                    member(dofs(f - 1, ix, iz), dofs(f, ix, iz), column);
                    if (ix + 1 < lines) member(dofs(f, ix, iz), dofs(f, ix + 1, iz), beamX);
                    if (iz + 1 < lines) member(dofs(f, ix, iz), dofs(f, ix, iz + 1), beamZ);
                    const double dx = ix * span - centre, dz = iz * span - centre;
                    J += nodeMass * (dx * dx + dz * dz);
                    const int node = base + 3 + 3 * (iz * lines + ix);
                    M.At(node + 1, node + 1) = 0.36, M.At(node + 2, node + 2) = 0.5, M.At(node + 3, node + 3) = 0.5;
                }
            M.At(base + 1, base + 1) = M.At(base + 2, base + 2) = lines * lines * nodeMass;
            M.At(base + 3, base + 3) = J;
        }
    }
};

} // namespace

class SymmetricFrame : public EigenTest {
protected:
    // Small products: BLAS threads only contend with the other tests running alongside.
    void SetUp() override
    {
        EigenTest::SetUp();
        openblas_set_num_threads(1);
    }
    // The frame's matrices in the skyline stores, `modes` modes asked.
    void Load(const RigidFloorFrame& f, int modes)
    {
        ChainCodes(f.n);
        a->nMode = modes;
        a->MAXA.Resize(f.n, 1);
        long total = 0;
        std::vector<int> top(static_cast<size_t>(f.n) + 1);
        for (int j = 1; j <= f.n; ++j) {
            int t = j;
            for (int i = 1; i < j; ++i)
                if (f.K.At(i, j) != 0.0 || f.M.At(i, j) != 0.0) {
                    t = i;
                    break;
                }
            top[static_cast<size_t>(j)] = t;
            a->MAXA.At(j, 1) = static_cast<double>(total += j - t + 1);
        }
        a->K.Resize(static_cast<int>(total), 1);
        a->M.Resize(static_cast<int>(total), 1);
        for (int j = 1; j <= f.n; ++j)
            for (int i = top[static_cast<size_t>(j)]; i <= j; ++i) {
                if (f.K.At(i, j) != 0.0) a->SKY_CAL_GSTIFF(i, j, f.K.At(i, j));
                if (f.M.At(i, j) != 0.0) a->SkyAddMass(i, j, f.M.At(i, j));
            }
        a->K.WriteBinary("000ttt");
    }
};

TEST_F(SymmetricFrame, TwelveModesEqualTheDenseSolutionAndAMissedModeIsRefused)
{
    const RigidFloorFrame frame(12);
    const int p = 12;
    const std::vector<double> want = DenseEigenvalues(frame.K, frame.M, p);
    // The plan is symmetric about both axes: the translational modes come in equal pairs.
    ASSERT_NEAR(want[0], want[1], 1e-7 * want[0]);

    Load(frame, p);
    a->SkylineEigen();
    ASSERT_EQ(a->eigenValues.Rows(), p);
    for (int i = 1; i <= p; ++i) {
        EXPECT_NEAR(a->eigenValues.At(i, 1), want[static_cast<size_t>(i - 1)], 1e-8 * want[static_cast<size_t>(i - 1)])
            << "mode " << i;
        // K phi = lambda M phi and unit generalized mass, on the dense matrices.
        const double l = a->eigenValues.At(i, 1);
        double worst = 0, g = 0, scale = 0;
        for (int r = 1; r <= frame.n; ++r) {
            double kx = 0, mx = 0;
            for (int c = 1; c <= frame.n; ++c) {
                kx += frame.K.At(r, c) * a->Phi.At(c, i);
                mx += frame.M.At(r, c) * a->Phi.At(c, i);
            }
            worst = std::max(worst, std::fabs(kx - l * mx));
            scale = std::max(scale, std::fabs(kx));
            g += a->Phi.At(r, i) * mx;
        }
        EXPECT_LT(worst, 1e-6 * scale) << "mode " << i;
        EXPECT_NEAR(g, 1.0, 1e-9) << "mode " << i;
    }
    EXPECT_FALSE(messages.Contains("did not converge"));

    // 24 modes on 32 vectors and two passes: starting vectors without pseudo-random components hold
    // no torsion, the values skip true modes, and the Sturm sequence count refuses them. With the
    // pseudo-random components the same short run keeps every mode: it is written with a warning.
    Load(frame, 24);
    const int n = frame.n, q = 32;
    CMatrix addr(n + 1, 1);
    addr.At(1, 1) = a->MAXA.At(1, 1);
    for (int j = 2; j <= n + 1; ++j) addr.At(j, 1) = a->MAXA.At(j - 1, 1) + 1.0;
    const int nw = static_cast<int>(a->MAXA.At(n, 1));
    const std::vector<double> lowest = DenseEigenvalues(frame.K, frame.M, 24);
    for (bool plain : {true, false}) {
        CAnalysisTestAccess::SubspacePlainStart(*a) = plain;
        CMatrix A(a->K), B(a->M), R(n, q), EIGV(q, 1);
        for (CMatrix* s : {&A, &B})
            for (int j = 1; j <= n; ++j)
                std::reverse(s->Data() + (j > 1 ? static_cast<long>(a->MAXA.At(j - 1, 1)) : 0),
                             s->Data() + static_cast<long>(a->MAXA.At(j, 1)));
        try {
            a->SubspaceIteration(A, B, addr, R, EIGV, n, nw, nw, 24, 1e-6, q, 2);
            EXPECT_FALSE(plain) << "no refusal";
            EXPECT_TRUE(messages.Contains("did not converge in 2 iterations"));
            for (int i = 1; i <= 24; ++i)
                EXPECT_NEAR(EIGV.At(i, 1), lowest[static_cast<size_t>(i - 1)],
                            0.05 * lowest[static_cast<size_t>(i - 1)])
                    << i;
        } catch (const platform::FatalError& e) {
            EXPECT_TRUE(plain) << e.what();
            EXPECT_NE(std::string(e.what()).find("Sturm sequence check finds 27 eigenvalues below"), std::string::npos)
                << e.what();
        }
    }
}
