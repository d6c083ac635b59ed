// Natural modes on the band path: the dense symmetric eigen solver, the ordering rule, the frequency
// table of ".eig", the mode-shape scaling and the reported failures.
#include "eigen_fixture.h"

#include <algorithm>
#include <random>

using namespace eigentest;

namespace {

// Residual max |A z - lambda z| and orthonormality max |Z^T Z - I| of a decomposition of A.
void ExpectEigenpairs(const CMatrix& A, const CMatrix& lambda, const CMatrix& Z, double tol)
{
    // A must hold the values from before the solve, so callers keep a copy and pass that. A failed
    // ASSERT here only leaves this helper; the calling test carries on with its next statement.
    const int n = A.Rows();
    for (int c = 1; c <= n; ++c) {
        for (int i = 1; i <= n; ++i) {
            // Row i of A times column c of Z, compared with the value stored at the same index c.
            // The pairs may therefore come in any order.
            double s = 0;
            for (int k = 1; k <= n; ++k) s += A.At(i, k) * Z.At(k, c);
            ASSERT_NEAR(s, lambda.At(c, 1) * Z.At(i, c), tol) << "pair " << c << " row " << i;
        }
        // d also takes the value c, so this one loop checks unit length (d equal to c) as well as
        // orthogonality.
        for (int d = 1; d <= n; ++d) {
            double s = 0;
            for (int k = 1; k <= n; ++k) s += Z.At(k, c) * Z.At(k, d);
            ASSERT_NEAR(s, c == d ? 1.0 : 0.0, tol) << "columns " << c << ", " << d;
        }
    }
}

} // namespace

TEST(HouseholderQR, SecondDifferenceMatrixHasItsClosedFormSpectrum)
{
    // -1 2 -1 of order n: eigenvalues 2 - 2 cos(k pi / (n + 1)).
    for (int n : {1, 2, 3, 7, 60}) {
        // lambda and Z go in without a size; after the call they are read as n x 1 and n x n.
        CMatrix A(n, n), lambda, Z;
        for (int i = 1; i <= n; ++i) {
            A.At(i, i) = 2;
            // The last row has no right-hand neighbour. For n = 1 the matrix is just 2, matching 2
            // - 2 cos(pi / 2) = 2.
            if (i < n) A.At(i, i + 1) = A.At(i + 1, i) = -1;
        }
        const CMatrix copy(A);
        ASSERT_EQ(HouseholderQR(n, A, lambda, Z), 0) << n;
        std::vector<double> got(lambda.Data(), lambda.Data() + n), want;
        // The cosine falls over (0, pi), so these values are already ascending and only the
        // solver's need sorting. For n = 3 they are about 0.586, 2 and 3.414.
        for (int k = 1; k <= n; ++k) want.push_back(2 - 2 * std::cos(k * kPi / (n + 1)));
        std::sort(got.begin(), got.end());
        for (int k = 0; k < n; ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << "n " << n << " k " << k;
        ExpectEigenpairs(copy, lambda, Z, 1e-12);
    }
}

TEST(HouseholderQR, DenseRandomMatrixAndDegenerateCases)
{
    // A fixed seed makes the matrix repeat from run to run, so a failure can be reproduced.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    const int n = 40;
    CMatrix A(n, n), lambda, Z;
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) A.At(i, j) = A.At(j, i) = u(rng);
    const CMatrix copy(A);
    ASSERT_EQ(HouseholderQR(n, A, lambda, Z), 0);
    ExpectEigenpairs(copy, lambda, Z, 1e-11);
    double trace = 0, sum = 0;
    // The sum of the eigenvalues equals the trace, a check that needs neither Z nor any ordering.
    for (int i = 1; i <= n; ++i) trace += copy.At(i, i), sum += lambda.At(i, 1);
    EXPECT_NEAR(sum, trace, 1e-11);

    // Zero matrix: all eigenvalues 0, Z the identity. Repeated eigenvalues: an orthonormal basis.
    CMatrix zero(4, 4);
    // lambda and Z still have the size of the 40 x 40 solve, so this call also shows that old
    // contents do not leak into a smaller problem.
    ASSERT_EQ(HouseholderQR(4, zero, lambda, Z), 0);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(lambda.At(i, 1), 0.0);
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(Z.At(i, j), i == j ? 1.0 : 0.0);
    }
    CMatrix rep(5, 5);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) rep.At(i, j) = (i == j ? 3.0 : 0.0) + 1.0; // 3 I + ones: 3 (x4), 8
    const CMatrix repCopy(rep);
    ASSERT_EQ(HouseholderQR(5, rep, lambda, Z), 0);
    // Any orthonormal basis of the fourfold eigenvalue's space is a valid answer, so the vectors
    // are checked by residual and not against fixed values.
    ExpectEigenpairs(repCopy, lambda, Z, 1e-12);
}

TEST(HouseholderQR, SweepLimitEndsTheIterationInsteadOfHanging)
{
    // A value that is not a number never deflates: the iteration stops at its sweep limit.
    CMatrix A(4, 4), lambda, Z;
    for (int i = 1; i <= 4; ++i) A.At(i, i) = i;
    A.At(2, 3) = A.At(3, 2) = std::nan("");
    EXPECT_NE(HouseholderQR(4, A, lambda, Z), 0);
}

TEST(SortEigenvalues, AscendingWithTheHigherIndexFirstAmongEquals)
{
    // order lists 1-based indices into values, smallest value first. For 5, 2, 5, 2 the twos sit
    // at 2 and 4 and the fives at 1 and 3, which gives 4, 2, 3, 1.
    struct Case {
        std::vector<double> values;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{3.0, 1.0, 2.0}, {2, 3, 1}},
        {{5.0, 2.0, 5.0, 2.0}, {4, 2, 3, 1}},
        {{1.0}, {1}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.values.size());
        CMatrix v(n, 1);
        for (int i = 0; i < n; ++i) v.At(i + 1, 1) = c.values[static_cast<size_t>(i)];
        std::vector<int> order;
        SortEigenvalues(n, v, order);
        EXPECT_EQ(order, c.order);
    }
}

using BandEigenTest = EigenTest;

TEST_F(BandEigenTest, ThreeStoreyShearBuildingMatchesTheClosedForm)
{
    const int N = 3;
    const double k = 1000.0, m = 2.0;
    DenseShearBuilding(N, k, m);
    a->BandEigen();

    // Frequency table: header, rule, one row per mode, lowest first; the period is the fourth word.
    const std::vector<std::string> lines = EigLines();
    ASSERT_EQ(lines.size(), 2u + N);
    EXPECT_EQ(lines[0], "    모드    진동수(angular)    진동수(cyclic)    주기   ");
    EXPECT_EQ(lines[1], "  " + std::string(54, '-'));
    for (int i = 1; i <= N; ++i) {
        const double w = ShearOmega(N, i, k, m), f = w / (2 * kPi);
        char want[128];
        // The whole row is compared as text, so column widths and the spaces at both ends count.
        std::snprintf(want, sizeof want, " %3d  %10.4f  %10.4f  %10.4f  ", i, w, f, 1 / f);
        EXPECT_EQ(lines[static_cast<size_t>(1 + i)], want);
        const std::vector<std::string> words = Words(lines[static_cast<size_t>(1 + i)]);
        ASSERT_EQ(words.size(), 4u);
        // The table prints four decimals, so the period read back can only be held to that
        // precision.
        EXPECT_NEAR(std::stod(words[3]), 1 / f, 1e-4);
        // omega holds the cyclic frequency f, not the angular one, and is indexed by sorted mode
        // number. eigenValues and Phi stay in solver order and need eigenOrder.
        EXPECT_NEAR(a->omega.At(i, 1), f, 1e-12);
    }

    // Mode shapes: solver order through eigenOrder, closed-form shape, unit generalized mass, and
    // the largest entry positive.
    for (int i = 1; i <= N; ++i) {
        // eigenOrder is a zero-based vector whose entries are 1-based solver columns.
        const int c = a->eigenOrder[static_cast<size_t>(i - 1)];
        EXPECT_NEAR(a->eigenValues.At(c, 1), std::pow(ShearOmega(N, i, k, m), 2), 1e-9);
        double norm = 0, big = 0;
        for (int j = 1; j <= N; ++j) {
            // norm is the generalized mass of the unscaled closed-form shape; dividing the shape
            // by its root gives unit generalized mass.
            norm += ShearShape(N, i, j) * ShearShape(N, i, j) * m;
            // big keeps the sign of the entry with the largest magnitude, which is what the sign
            // rule is tested on.
            if (std::fabs(a->Phi.At(j, c)) > std::fabs(big)) big = a->Phi.At(j, c);
        }
        EXPECT_GT(big, 0.0);
        // The closed-form shape has an arbitrary sign, so it is aligned with the computed one at
        // the first entry.
        const double sign = a->Phi.At(1, c) * ShearShape(N, i, 1) > 0 ? 1 : -1;
        for (int j = 1; j <= N; ++j)
            EXPECT_NEAR(a->Phi.At(j, c), sign * ShearShape(N, i, j) / std::sqrt(norm), 1e-10) << i << " " << j;
    }

    // The mass matrix dump.
    const std::vector<std::string> mass = Lines(dir_ / "mass_band.txt");
    ASSERT_EQ(mass.size(), 3u);
    char row[200];
    std::snprintf(row, sizeof row, " %20.10e  %20.10e  %20.10e ", 0.0, m, 0.0);
    EXPECT_EQ(mass[1], row);
}

TEST_F(BandEigenTest, GeneralizedProblemWithCoupledMassAndOneEquation)
{
    // One equation: lambda = k / m, the shape 1 / sqrt(m).
    ChainCodes(1);
    a->K.Resize(1, 1);
    a->M.Resize(1, 1);
    a->K.At(1, 1) = 50;
    a->M.At(1, 1) = 2;
    a->BandEigen();
    EXPECT_NEAR(a->eigenValues.At(1, 1), 25, 1e-12);
    EXPECT_NEAR(a->Phi.At(1, 1), 1 / std::sqrt(2.0), 1e-14);
    // Two heading lines and one mode.
    EXPECT_EQ(EigLines().size(), 3u);

    // K = [[2,0],[0,1]], M = [[2,1],[1,2]]: det(K - l M) = 3 l^2 - 6 l + 2 = 0 -> l = 1 -/+ 1/sqrt(3).
    ChainCodes(2);
    a->K.Resize(2, 2);
    a->M.Resize(2, 2);
    a->K.At(1, 1) = 2;
    a->K.At(2, 2) = 1;
    a->M.At(1, 1) = a->M.At(2, 2) = 2;
    a->M.At(1, 2) = a->M.At(2, 1) = 1;
    // The residuals below need the pencil as it was before the solve, hence the copies.
    const CMatrix K0(a->K), M0(a->M);
    a->BandEigen();
    // The roots are about 0.4226 and 1.5774.
    const double l1 = 1 - 1 / std::sqrt(3.0), l2 = 1 + 1 / std::sqrt(3.0);
    EXPECT_NEAR(a->eigenValues.At(a->eigenOrder[0], 1), l1, 1e-13);
    EXPECT_NEAR(a->eigenValues.At(a->eigenOrder[1], 1), l2, 1e-13);
    // Each column is checked against its own eigenvalue, so solver order is enough here.
    for (int c = 1; c <= 2; ++c) {
        const double l = a->eigenValues.At(c, 1);
        for (int i = 1; i <= 2; ++i) {
            double r = 0;
            for (int j = 1; j <= 2; ++j) r += (K0.At(i, j) - l * M0.At(i, j)) * a->Phi.At(j, c);
            EXPECT_NEAR(r, 0.0, 1e-13);
        }
        // The double sum takes in the off-diagonal mass; a sum over the diagonal alone would not
        // come to 1.
        double g = 0;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) g += a->Phi.At(i, c) * M0.At(i, j) * a->Phi.At(j, c);
        EXPECT_NEAR(g, 1.0, 1e-13);
    }
}

TEST_F(BandEigenTest, EqualFrequenciesListTheHigherSolverIndexFirst)
{
    // Two uncoupled equal oscillators.
    ChainCodes(2);
    a->K.Resize(2, 2);
    a->M.Resize(2, 2);
    a->K.At(1, 1) = a->K.At(2, 2) = 4;
    a->M.At(1, 1) = a->M.At(2, 2) = 1;
    a->BandEigen();
    EXPECT_EQ(a->eigenOrder, (std::vector<int>{2, 1}));
    const std::vector<std::string> lines = EigLines();
    ASSERT_EQ(lines.size(), 4u);
    // Position 5 lies past the mode number, so the rest of both rows must be identical.
    EXPECT_EQ(lines[2].substr(5), lines[3].substr(5));
}

TEST_F(BandEigenTest, MasslessDegreeOfFreedomIsReportedWithItsNodeAndDirection)
{
    DenseShearBuilding(3, 100, 1);
    a->dofTable[1] = DofRow{0, -2, 0, 0, 0, 0}; // equation 2 is node 2's UY
    // The stiffness stays intact, so only the missing mass can cause the failure.
    a->M.At(2, 2) = 0.0;
    try {
        a->BandEigen();
        FAIL() << "no failure";
    } catch (const platform::FatalError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("equation 2 (node 2, UY)"), std::string::npos) << what;
        EXPECT_NE(what.find("mass"), std::string::npos) << what;
    }
    // The failure must come before even the table heading is written.
    EXPECT_TRUE(EigLines().empty());
}

TEST_F(BandEigenTest, QrSweepLimitIsAReportedFailure)
{
    DenseShearBuilding(3, 100, 1);
    // The solver reports its sweep limit through a non-zero return code; on this path it has to
    // surface as a FatalError.
    a->K.At(1, 2) = a->K.At(2, 1) = std::nan("");
    try {
        a->BandEigen();
        FAIL() << "no failure";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("did not converge"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(EigLines().empty());
}

TEST_F(BandEigenTest, MechanismIsReportedInsteadOfAnInfinitePeriod)
{
    // Two masses joined by a spring, nothing holding them: a rigid-body mode with eigenvalue 0.
    ChainCodes(2);
    a->K.Resize(2, 2);
    a->M.Resize(2, 2);
    // With unit masses the eigenvalues are 0 and 2. The shape (1, 1) stretches no spring, and its
    // zero frequency would make the period 1 / f infinite.
    a->K.At(1, 1) = a->K.At(2, 2) = 1;
    a->K.At(1, 2) = a->K.At(2, 1) = -1;
    a->M.At(1, 1) = a->M.At(2, 2) = 1;
    try {
        a->BandEigen();
        FAIL() << "no failure";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("mechanism"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(EigLines().empty());
}
