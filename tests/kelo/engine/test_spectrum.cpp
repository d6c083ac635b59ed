// Response spectrum: curve look-up, the CQC correlation, SRSS and CQC of two modes against hand values,
// and the stage on hand-built modes with the ".spc" layout and its faults.
#include "kelo/engine/Dynamics.h"

#include "tests/kelo/engine/dynamics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

using kelotest::ReadAll;
using kelotest::WriteFile;

namespace {
const double kPi = 3.141592653589793;
}

TEST(SpectrumCurve, HeldFlatOutsideAndLinearInside)
{
    const double periods[3] = {0.1, 1.0, 2.0};
    const double values[3] = {2.0, 1.0, 0.5};
    const struct {
        double t, v;
    } cases[] = {
        {0.05, 2.0},                                      // shorter than the first period
        {0.1, 2.0},                                       // on a point
        {0.55, 1.5}, {1.0, 1.0}, {1.5, 0.75}, {2.0, 0.5}, // on the last point
        {3.0, 0.5},                                       // beyond the last point: its value
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(dynamics::SpectrumValue(periods, values, 3, c.t), c.v) << c.t;
}

TEST(Cqc, CorrelationOfTwoModes)
{
    // 8 xi^2 (1 + r) r^1.5 / ((1 - r^2)^2 + 4 xi^2 r (1 + r)^2)
    EXPECT_NEAR(dynamics::CqcCorrelation(0.9, 0.05), 0.473027683, 1e-9);
    EXPECT_NEAR(dynamics::CqcCorrelation(0.2, 0.05), 0.002321981, 1e-9);
    EXPECT_NEAR(dynamics::CqcCorrelation(0.9, 0.05), dynamics::CqcCorrelation(1.0 / 0.9, 0.05), 1e-14);
    // A mode with itself (or two modes of one frequency) is fully correlated, even without damping.
    EXPECT_EQ(dynamics::CqcCorrelation(1.0, 0.05), 1.0);
    EXPECT_EQ(dynamics::CqcCorrelation(1.0, 0.0), 1.0);
    EXPECT_EQ(dynamics::CqcCorrelation(0.5, 0.0), 0.0);
}

// Two modal responses 3 and 4 at one equation (and -3, 4 at another): SRSS 5; CQC = SRSS for
// well-separated modes or no damping, the absolute sum |3 + 4| = 7 (|-3 + 4| = 1) for equal frequencies.
TEST(Cqc, TwoModesAgainstHandValues)
{
    const std::vector<double> x = {3.0, 4.0, -3.0, 4.0};
    const auto combine = [&](int styp, double w2, double xi) {
        return dynamics::CombineModes(x, 2, 2, styp, {1.0, w2}, xi);
    };
    for (double w2 : {1.0, 10.0}) {
        const auto srss = combine(0, w2, 0.05);
        EXPECT_DOUBLE_EQ(srss[0], 5.0);
        EXPECT_DOUBLE_EQ(srss[1], 5.0);
    }
    const auto equal = combine(1, 1.0, 0.05);
    EXPECT_NEAR(equal[0], 7.0, 1e-12);
    EXPECT_NEAR(equal[1], 1.0, 1e-12);
    const auto undamped = combine(1, 2.0, 0.0);
    EXPECT_DOUBLE_EQ(undamped[0], 5.0);
    const auto apart = combine(1, 10.0, 0.05); // rho about 0.0009
    EXPECT_NEAR(apart[0], 5.0, 0.01);
    EXPECT_GT(apart[0], 5.0);
    const auto close = combine(1, 1.0 / 0.9, 0.05); // rho 0.473: sqrt(25 + 2 rho 12)
    EXPECT_NEAR(close[0], std::sqrt(25.0 + 24.0 * 0.473027683), 1e-7);
    EXPECT_EQ(combine(2, 1.0, 0.05)[0], 0.0); // no combination of that type
}

// Many modes (the blocked product path): equal frequencies give the absolute sum of each row, distinct
// undamped ones the SRSS.
TEST(Cqc, ManyModesKeepTheLimits)
{
    const int n = 64;
    std::vector<double> x(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int m = 0; m < n; ++m) x[static_cast<size_t>(i) * n + m] = std::sin(0.37 * (i + 1) * (m + 2));
    const std::vector<double> equal(static_cast<size_t>(n), 4.0);
    std::vector<double> distinct(static_cast<size_t>(n));
    for (int m = 0; m < n; ++m) distinct[static_cast<size_t>(m)] = 1.0 + m;
    const auto sum = dynamics::CombineModes(x, n, n, 1, equal, 0.05);
    const auto undamped = dynamics::CombineModes(x, n, n, 1, distinct, 0.0);
    const auto srss = dynamics::CombineModes(x, n, n, 0, distinct, 0.0);
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int m = 0; m < n; ++m) s += x[static_cast<size_t>(i) * n + m];
        EXPECT_NEAR(sum[static_cast<size_t>(i)], std::fabs(s), 1e-12 * n) << i;
        EXPECT_NEAR(undamped[static_cast<size_t>(i)], srss[static_cast<size_t>(i)], 1e-12 * n) << i;
    }
}

class SpectrumStage : public DynamicsStage {
protected:
    // nf independent modes (Phi = I, M = I) with the given periods, stored in reverse solver order;
    // participation factor gamma(m) at mode position m; spectrum curve 1 for Y from "curve.dat".
    void Modes(const std::vector<double>& periods, const std::vector<double>& gammaY, int dtyp, int styp)
    {
        const int n = static_cast<int>(periods.size());
        OneEquationPerNode(n, 1);
        a->Phi.Resize(n, n);
        a->eigenValues.Resize(n, 1);
        a->omega.Resize(n, 1);
        a->eigenOrder.resize(static_cast<size_t>(n));
        for (CMatrix* g : {&a->partFactorX, &a->partFactorY, &a->partFactorZ}) g->Resize(n, 1);
        for (int m = 1; m <= n; ++m) {
            const int solver = n + 1 - m; // position m is solver index n + 1 - m
            const double w = 2.0 * kPi / periods[static_cast<size_t>(m - 1)];
            a->eigenOrder[static_cast<size_t>(m - 1)] = solver;
            a->eigenValues.At(solver, 1) = w * w;
            a->Phi.At(solver, solver) = 1.0;
            a->omega.At(m, 1) = w / (2.0 * kPi);
            a->partFactorY.At(m, 1) = gammaY[static_cast<size_t>(m - 1)];
        }
        WriteFile("curve.dat", "0.1 2.0\n1.0 1.0\n2.0 0.5\n");
        AddTimeFunction("curve.dat", 0.0);
        a->specs.emplace_back();
        a->specs.back().Set(dtyp, styp, 0.05, 0, 0.0, 1, 3.0, 0, 0.0);
    }
    std::string Spc() const
    {
        std::fflush(a->spcFile.get());
        return ReadAll(a->pendingResults.paths.at(5)); // written under its pending name until the run ends
    }
};

// Seven independent modes: each equation's peak is |gamma| times the spectral displacement of its
// mode; seven values fill two lines of three and a last line of one.
TEST_F(SpectrumStage, PeaksOfIndependentModesForEachSpectrumType)
{
    const std::vector<double> periods = {3.0, 2.0, 1.5, 1.0, 0.55, 0.1, 0.05}; // ascending frequency
    const std::vector<double> curve = {0.5, 0.5, 0.75, 1.0, 1.5, 2.0, 2.0};
    const std::vector<double> gamma = {1.0, -2.0, 0.5, 1.5, -1.0, 2.0, 0.25};
    for (int dtyp : {0, 1, 2}) {
        a.reset(); // the old object goes first: it removes the pending result files it leaves
        a = std::make_unique<CAnalysis>("model.txt", messages);
        Modes(periods, gamma, dtyp, 0);
        ASSERT_EQ(a->ResponseSpectrum(), 1);
        const auto rows = dyntest::Rows(Spc());
        ASSERT_EQ(rows.size(), 3u) << Spc();
        EXPECT_EQ(rows[2].size(), 1u);
        for (int m = 1; m <= 7; ++m) {
            const double w = 2.0 * kPi / periods[static_cast<size_t>(m - 1)];
            const double y = 3.0 * curve[static_cast<size_t>(m - 1)];
            const double sd = dtyp == 0 ? y / (w * w) : dtyp == 1 ? y / w : y;
            const int eq = 8 - m;
            const double printed = rows[static_cast<size_t>((eq - 1) / 3)][static_cast<size_t>((eq - 1) % 3)];
            EXPECT_NEAR(printed, std::fabs(gamma[static_cast<size_t>(m - 1)]) * sd, 1e-6)
                << "dtyp " << dtyp << ", mode " << m;
        }
    }
    for (const auto& text : messages.Texts()) EXPECT_EQ(text, "해석이 끝났습니다."); // replaced objects only
}

// Two modes sharing both equations: X(i, m) = phi_i,m gamma_m Sd_m, combined by SRSS and CQC.
TEST_F(SpectrumStage, TwoModeBuildingSrssAndCqc)
{
    const double c = std::sqrt(0.5);
    for (int styp : {0, 1}) {
        a.reset(); // the old object goes first: it removes the pending result files it leaves
        a = std::make_unique<CAnalysis>("model.txt", messages);
        Modes({1.0 / 0.9, 1.0}, {2.0, 1.0}, 2, styp);
        // Mode shapes (c, c) and (c, -c) in solver columns 2 and 1.
        a->Phi.At(1, 2) = c;
        a->Phi.At(2, 2) = c;
        a->Phi.At(1, 1) = c;
        a->Phi.At(2, 1) = -c;
        a->specs[0].sfy = 1.0;
        ASSERT_EQ(a->ResponseSpectrum(), 1);
        // position 1: T = 1.111, Sd = 0.9444 (interpolated), gamma 2 -> X = 2 Sd c on both rows;
        // position 2: T = 1.0, Sd = 1.0, gamma 1 -> X = +-c.
        const double sd1 = 1.0 + (1.0 / 0.9 - 1.0) * (0.5 - 1.0) / (2.0 - 1.0);
        const double x1 = 2.0 * sd1 * c, x2 = c;
        const double rho = dynamics::CqcCorrelation(0.9, 0.05);
        const double r1 = styp == 0 ? std::hypot(x1, x2) : std::sqrt(x1 * x1 + x2 * x2 + 2.0 * rho * x1 * x2);
        const double r2 = styp == 0 ? std::hypot(x1, x2) : std::sqrt(x1 * x1 + x2 * x2 - 2.0 * rho * x1 * x2);
        const auto rows = dyntest::Rows(Spc());
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), 2u);
        EXPECT_NEAR(rows[0][0], r1, 1e-6) << styp;
        EXPECT_NEAR(rows[0][1], r2, 1e-6) << styp;
    }
}

TEST_F(SpectrumStage, NothingToComputeLeavesAnEmptySpcWithoutMessage)
{
    Modes({1.5, 1.0, 0.5}, {1.0, 1.0, 1.0}, 2, 0);
    a->specs.clear(); // no SPECTRUM record
    EXPECT_EQ(a->ResponseSpectrum(), 0);
    EXPECT_EQ(Spc(), "");

    a.reset(); // the old object goes first: it removes the pending result files it leaves
    a = std::make_unique<CAnalysis>("model.txt", messages);
    Modes({1.5, 1.0, 0.5}, {1.0, 1.0, 1.0}, 2, 0);
    a->thistFlag = 1; // a time history instead
    EXPECT_EQ(a->ResponseSpectrum(), 0);
    EXPECT_EQ(Spc(), "");

    a.reset(); // the old object goes first: it removes the pending result files it leaves
    a = std::make_unique<CAnalysis>("model.txt", messages);
    Modes({1.5, 1.0, 0.5}, {1.0, 1.0, 1.0}, 2, 0);
    a->specs[0].Set(2, 0, 0.05, 1, 1.0, 0, 0.0, 0, 0.0); // X only: no result of Y to write
    EXPECT_EQ(a->ResponseSpectrum(), 1);
    EXPECT_EQ(Spc(), "");
    int count = 0;
    const double* t = nullptr;
    const double* v = nullptr;
    a->specs[0].GetDirection(0, count, t, v);
    EXPECT_EQ(count, 3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[2], 2.0);

    for (const auto& text : messages.Texts()) EXPECT_EQ(text, "해석이 끝났습니다.");
}

TEST_F(SpectrumStage, FaultsSkipTheSpectrumWithOneMessage)
{
    const struct {
        const char* fault;
        std::function<void(CAnalysis&)> spoil;
        const char* fragment;
    } cases[] = {
        {"curve of samples", [](CAnalysis& x) { x.tfuncs[0].dt = 0.02; },
         "SPECTRUM curve Y is time function 1, whose DT 0.02 > 0"},
        {"SPY_ID beyond", [](CAnalysis& x) { x.specs[0].spyId = 2; }, "SPECTRUM curve Y names time function 2"},
        {"missing file", [](CAnalysis& x) { x.tfuncs[0].Set("s", "gone.dat", 0.0); }, "\"gone.dat\" does not exist"},
        {"one point", [](CAnalysis& x) { x.tfuncs[0].Set("s", "one.dat", 0.0); }, "holds 1 point"},
        {"zero eigenvalue", [](CAnalysis& x) { x.eigenValues.At(1, 1) = 0.0; }, "eigenvalue 1 is 0"},
        {"DTYP 3", [](CAnalysis& x) { x.specs[0].dtyp = 3; }, "DTYP 3"},
    };
    WriteFile("one.dat", "0.5 1.0\n");
    for (const auto& c : cases) {
        a.reset(); // the old object goes first: it removes the pending result files it leaves
        a = std::make_unique<CAnalysis>("model.txt", messages);
        Modes({1.5, 1.0, 0.5}, {1.0, 1.0, 1.0}, 2, 0);
        c.spoil(*a);
        const size_t before = messages.All().size();
        EXPECT_EQ(a->ResponseSpectrum(), 0) << c.fault;
        ASSERT_EQ(messages.All().size(), before + 1) << c.fault;
        const std::string text = messages.All().back().text;
        EXPECT_NE(text.find("response spectrum is skipped"), std::string::npos) << text;
        EXPECT_NE(text.find(c.fragment), std::string::npos) << c.fault << ": " << text;
        EXPECT_EQ(Spc(), "") << c.fault;
        EXPECT_EQ(a->skippedAnalyses, 1) << c.fault;
    }
}

// The file holds the Y combination: a faulty X or Z curve skips only its own direction.
TEST_F(SpectrumStage, FaultyXOrZCurveKeepsTheYResult)
{
    for (int d : {0, 2}) {
        a.reset();
        a = std::make_unique<CAnalysis>("model.txt", messages);
        Modes({1.5, 1.0, 0.5}, {1.0, 1.0, 1.0}, 2, 0);
        (d == 0 ? a->specs[0].spxId : a->specs[0].spzId) = 5;
        const size_t before = messages.All().size();
        EXPECT_EQ(a->ResponseSpectrum(), 1);
        ASSERT_EQ(messages.All().size(), before + 1);
        EXPECT_EQ(messages.All().back().text, std::string("The response spectrum of direction ") +
                                                  (d == 0 ? "X" : "Z") + " is skipped: SPECTRUM curve " +
                                                  (d == 0 ? "X" : "Z") +
                                                  " names time function 5, but the time functions are 1 to 1.");
        EXPECT_EQ(a->skippedAnalyses, 1);
        EXPECT_NE(Spc(), "");
    }
}
