// Modal time history: the exact integration of one mode against closed-form oscillator responses,
// the reading of time-function files, and the stage on hand-built models (a three-storey shear
// building under a step ground acceleration, nodal loads) with its faults.
#include "kelo/engine/Dynamics.h"

#include "tests/kelo/engine/dynamics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

using dynamics::TimeCurve;
using dyntest::StepResponse;
using kelotest::WriteFile;

namespace {

const double kPi = 3.141592653589793;

TimeCurve Sampled(std::vector<double> v, double dt)
{
    TimeCurve c;
    c.dt = dt;
    c.values = std::move(v);
    c.loaded = true;
    return c;
}

TimeCurve Pairs(std::vector<double> t, std::vector<double> v)
{
    TimeCurve c;
    c.dt = 0.0;
    c.times = std::move(t);
    c.values = std::move(v);
    c.loaded = true;
    return c;
}

// Response to the unit ramp f = t from rest.
double RampResponse(double w, double xi, double t)
{
    if (t <= 0.0) return 0.0;
    const double wd = w * std::sqrt(1.0 - xi * xi);
    return (t - 2.0 * xi / w +
            std::exp(-xi * w * t) * (2.0 * xi / w * std::cos(wd * t) - (1.0 - 2.0 * xi * xi) / wd * std::sin(wd * t))) /
           (w * w);
}

std::vector<double> History(double w, double xi, double p, const TimeCurve& f, int nstep, double dt)
{
    std::vector<double> q(static_cast<size_t>(nstep));
    dynamics::ModalHistory(w, xi, p, f, nstep, dt, q.data());
    return q;
}

} // namespace

// A constant load, given in every form the data files allow, is a step: the damped oscillator's
// closed-form response about the static value p / w^2, held after the samples end.
TEST(ModalHistory, ConstantLoadIsTheDampedStepResponse)
{
    const double w = 2.0 * kPi * 1.3, p = 2.5, dt = 0.02;
    const int nstep = 300;
    const struct {
        const char* form;
        TimeCurve f;
    } loads[] = {
        {"two samples, DT_f = DT, held after the end", Sampled({1.0, 1.0}, dt)},
        {"samples at 2.5 DT (not a multiple)", Sampled({1, 1, 1, 1, 1}, 0.05)},
        {"time-value pairs", Pairs({0.0, 0.37}, {1.0, 1.0})},
    };
    for (double xi : {0.0, 0.05, 0.5})
        for (const auto& l : loads) {
            const std::vector<double> q = History(w, xi, p, l.f, nstep, dt);
            for (int j = 1; j <= nstep; ++j)
                ASSERT_NEAR(q[static_cast<size_t>(j - 1)], p * StepResponse(w, xi, j * dt), 1e-12 * p / (w * w))
                    << l.form << ", xi " << xi << ", step " << j;
        }
}

// A ramp to 1 at t1 and then held: (ramp(t) - ramp(t - t1)) / t1. The corner falls between output
// times, so the integration must break the step there.
TEST(ModalHistory, RampThenHoldBreaksAtTheCorner)
{
    const double w = 2.0 * kPi * 0.8, dt = 0.02, t1 = 0.33;
    const int nstep = 200;
    const struct {
        const char* form;
        TimeCurve f;
    } loads[] = {
        {"pairs", Pairs({0.0, t1, 1.0}, {0.0, 1.0, 1.0})},
        {"samples every 0.11", Sampled({0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}, 0.11)},
        {"pairs before t = 0 and a load held after the last point", Pairs({-1.0, 0.0, t1}, {0.0, 0.0, 1.0})},
    };
    for (double xi : {0.0, 0.05})
        for (const auto& l : loads) {
            const std::vector<double> q = History(w, xi, 1.0, l.f, nstep, dt);
            for (int j = 1; j <= nstep; ++j) {
                const double t = j * dt;
                const double exact = (RampResponse(w, xi, t) - RampResponse(w, xi, t - t1)) / t1;
                ASSERT_NEAR(q[static_cast<size_t>(j - 1)], exact, 1e-11) << l.form << ", xi " << xi << ", step " << j;
            }
        }
}

TEST(TimeCurve, LoadIsLinearBetweenPointsAndHeldOutside)
{
    const TimeCurve s = Sampled({1.0, 3.0, -1.0}, 0.5);
    const TimeCurve p = Pairs({0.2, 0.4, 1.4}, {1.0, 3.0, -1.0});
    const struct {
        const TimeCurve* c;
        double t, v;
    } cases[] = {
        {&s, -1.0, 1.0}, {&s, 0.25, 2.0}, {&s, 0.5, 3.0}, {&s, 0.75, 1.0}, {&s, 9.0, -1.0},
        {&p, 0.0, 1.0},  {&p, 0.3, 2.0},  {&p, 0.9, 1.0}, {&p, 1.4, -1.0}, {&p, 2.0, -1.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.c->ValueAt(c.t), c.v) << c.t;
}

class CurveFiles : public kelotest::WorkDirTest {};

TEST_F(CurveFiles, BothFormsAndTheirFaults)
{
    WriteFile("samples.dat", "0.1\r\n-2.5e-1  3\n\n 4.0\t5.\n");
    WriteFile("pairs.dat", "0 0\n0.5 2.0\r\n1.5 -1\n");
    TimeCurve c;
    ASSERT_EQ(dynamics::ReadCurve("samples.dat", 0.02, c), "");
    EXPECT_EQ(c.values, (std::vector<double>{0.1, -0.25, 3.0, 4.0, 5.0}));
    EXPECT_TRUE(c.times.empty());
    ASSERT_EQ(dynamics::ReadCurve("pairs.dat", 0.0, c), "");
    EXPECT_EQ(c.times, (std::vector<double>{0.0, 0.5, 1.5}));
    EXPECT_EQ(c.values, (std::vector<double>{0.0, 2.0, -1.0}));

    const struct {
        const char* text; // nullptr: no file
        double dt;
        const char* fragment;
    } faults[] = {
        {nullptr, 0.02, "does not exist"},
        {"", 0.02, "holds 0 samples"},
        {"1.0\n", 0.02, "holds 1 sample;"},
        {"0 1\n", -1.0, "holds 1 point;"},
        {"1.0\n2,5\n", 0.02, "line 2: \"2,5\" is not a number"},
        {"1.0\nnan\n", 0.02, "line 2"},
        {"0 1\n1 2\n2\n", 0.0, "ends with an abscissa without its value"},
        {"0 1\n1 2\n1 3\n", 0.0, "line 3: the abscissa 1 does not follow"},
    };
    for (const auto& f : faults) {
        std::filesystem::remove("bad.dat");
        if (f.text) WriteFile("bad.dat", f.text);
        const std::string why = dynamics::ReadCurve("bad.dat", f.dt, c);
        EXPECT_NE(why.find("\"bad.dat\""), std::string::npos) << why;
        EXPECT_NE(why.find(f.fragment), std::string::npos) << why;
        EXPECT_FALSE(c.loaded);
    }
}

namespace {

// Three storeys of mass m on storey stiffnesses k (fixed base): modes in closed form,
// w_n = 2 sqrt(k/m) sin((2n-1) pi / 14), phi_n(j) = sin(j (2n-1) pi / 7), sum phi^2 = 7/4.
struct ShearBuilding {
    double m = 2.0, k = 800.0;
    double Omega(int n) const { return 2.0 * std::sqrt(k / m) * std::sin((2 * n - 1) * kPi / 14.0); }
    double Shape(int n, int j) const { return std::sin(j * (2 * n - 1) * kPi / 7.0) / std::sqrt(m * 7.0 / 4.0); }
    // Exact modal response of storey j to the ground acceleration ag (a step at t = 0) over the modes.
    double Storey(int j, double ag, double xi, double t, const std::vector<int>& modes) const
    {
        double u = 0.0;
        for (int n : modes) {
            double gamma = 0.0;
            for (int i = 1; i <= 3; ++i) gamma += m * Shape(n, i);
            u += Shape(n, j) * (-ag * gamma) * StepResponse(Omega(n), xi, t);
        }
        return u;
    }
};

} // namespace

class TimeHistoryStage : public DynamicsStage {
protected:
    // The building under GROUND ACCEL in X with a step time function; the modes stored in the solver
    // order `order` (band path: all three, Phi 3 x 3 in that order).
    void Building(const ShearBuilding& b, double xi, int nstep, double dt, const std::vector<int>& order)
    {
        OneEquationPerNode(3);
        a->M.Resize(3, 3);
        for (int j = 1; j <= 3; ++j) a->M.At(j, j) = b.m;
        const int modes = static_cast<int>(order.size());
        a->Phi.Resize(3, modes);
        a->eigenValues.Resize(modes, 1);
        for (int c = 1; c <= modes; ++c) {
            const int n = order[static_cast<size_t>(c - 1)];
            a->eigenValues.At(c, 1) = b.Omega(n) * b.Omega(n);
            for (int j = 1; j <= 3; ++j) a->Phi.At(j, c) = b.Shape(n, j);
        }
        WriteFile("step.dat", "1\n1\n");
        AddTimeFunction("step.dat", 0.01);
        a->grndAccLoads.emplace_back();
        a->grndAccLoads.back().Set(0, 0.0, 0.0, ag, 1);
        a->thists.emplace_back();
        a->thists.back().Set(nstep, 1, xi, dt);
        a->thistFlag = -1;
    }
    const double ag = 980.6;
};

TEST_F(TimeHistoryStage, ShearBuildingUnderStepGroundAccelerationFollowsTheExactModalSolution)
{
    const ShearBuilding b;
    const double dt = 0.01, xi = 0.05;
    const int nstep = 400;
    Building(b, xi, nstep, dt, {2, 3, 1}); // solver order is not the frequency order
    a->BandTimeHistory();
    EXPECT_TRUE(messages.All().empty());
    ASSERT_EQ(a->thistResult.Rows(), 3);
    ASSERT_EQ(a->thistResult.Cols(), nstep);
    const double scale = b.m * ag / b.k;
    for (int s = 1; s <= nstep; ++s)
        for (int j = 1; j <= 3; ++j)
            ASSERT_NEAR(a->thistResult.At(j, s), b.Storey(j, ag, xi, s * dt, {1, 2, 3}), 1e-10 * scale)
                << "storey " << j << ", step " << s;
    // "thist.txt": one line per equation, NSTEP values each, as printed with ten decimals.
    const auto rows = dyntest::Rows(kelotest::ReadAll("thist.txt"));
    ASSERT_EQ(rows.size(), 3u);
    for (int j = 1; j <= 3; ++j) {
        ASSERT_EQ(rows[static_cast<size_t>(j - 1)].size(), static_cast<size_t>(nstep));
        EXPECT_NEAR(rows[static_cast<size_t>(j - 1)][nstep - 1], a->thistResult.At(j, nstep), 1e-10);
    }
}

TEST_F(TimeHistoryStage, HeavilyDampedBuildingSettlesAtTheStaticStoreyShears)
{
    // Storey shears under the inertia forces -m ag: 3 m ag, 2 m ag, m ag; drifts shear / k.
    const ShearBuilding b;
    Building(b, 0.6, 3000, 0.01, {1, 2, 3});
    a->BandTimeHistory();
    const double unit = b.m * ag / b.k;
    const double expected[3] = {-3.0 * unit, -5.0 * unit, -6.0 * unit};
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(a->thistResult.At(j, 3000), expected[j - 1], 1e-9 * unit) << j;
}

TEST_F(TimeHistoryStage, SkylinePathSumsItsOwnModesWithTheSkylineMass)
{
    const ShearBuilding b;
    const double dt = 0.01, xi = 0.02;
    const int nstep = 250;
    Building(b, xi, nstep, dt, {1, 2}); // two modes of three, ascending
    // Diagonal skyline profile: one stored term per column.
    a->nMode = 2;
    a->MAXA = Column({1.0, 2.0, 3.0});
    a->M = Column({b.m, b.m, b.m});
    a->SkylineTimeHistory();
    EXPECT_TRUE(messages.All().empty());
    for (int s = 1; s <= nstep; s += 7)
        for (int j = 1; j <= 3; ++j)
            ASSERT_NEAR(a->thistResult.At(j, s), b.Storey(j, ag, xi, s * dt, {1, 2}), 1e-10 * b.m * ag / b.k)
                << "storey " << j << ", step " << s;
}

// Three independent unit oscillators (Phi = I): two DYNAMIC NODE records add up; a flagged
// restrained DOF gets nothing; the node range steps by INC; a 25th time function is used.
TEST_F(TimeHistoryStage, NodalRecordsAddUpAndMoreThanTwentyTimeFunctionsWork)
{
    OneEquationPerNode(3);
    const double w[3] = {3.0, 5.0, 7.0};
    a->Phi.Resize(3, 3);
    a->eigenValues.Resize(3, 1);
    for (int i = 1; i <= 3; ++i) {
        a->Phi.At(i, i) = 1.0;
        a->eigenValues.At(i, 1) = w[i - 1] * w[i - 1];
    }
    a->M.Resize(3, 3);
    for (int i = 1; i <= 24; ++i) AddTimeFunction("unused-" + std::to_string(i) + ".dat", 0.1);
    WriteFile("ramp.dat", "0 0\n1 1\n");
    AddTimeFunction("ramp.dat", -1.0);
    WriteFile("step.dat", "1 1\n");
    AddTimeFunction("step.dat", 0.05);
    a->dynNodeLoads.resize(3);
    // nodes 1 and 3, UX and the restrained UY flagged, step of 2
    a->dynNodeLoads[0].Set(1, 3, 2, 1, 1, 0, 0, 0, 0, 0.0, 2.0, 26);
    // node 2 alone (INC 0 is harmless for one node), ramp
    a->dynNodeLoads[1].Set(2, 2, 0, 1, 0, 0, 0, 0, 0, 0.0, 3.0, 25);
    // not selected
    a->dynNodeLoads[2].Set(1, 3, 1, 1, 0, 0, 0, 0, 0, 0.0, 100.0, 26);
    a->thists.emplace_back();
    const double dt = 0.02;
    a->thists.back().Set(100, 3, 0.0, dt);
    a->thistFlag = 2;
    a->BandTimeHistory();
    ASSERT_TRUE(messages.All().empty()) << messages.All().front().text;
    for (int s = 1; s <= 100; ++s) {
        const double t = s * dt;
        const double ramp = RampResponse(w[1], 0.0, t) - RampResponse(w[1], 0.0, t - 1.0);
        ASSERT_NEAR(a->thistResult.At(1, s), 2.0 * StepResponse(w[0], 0.0, t), 1e-12) << s;
        ASSERT_NEAR(a->thistResult.At(2, s), 3.0 * ramp, 1e-12) << s;
        ASSERT_NEAR(a->thistResult.At(3, s), 2.0 * StepResponse(w[2], 0.0, t), 1e-12) << s;
    }
    // The selected records carry their curves.
    EXPECT_EQ(a->dynNodeLoads[1].tfDt, -1.0);
    ASSERT_NE(a->dynNodeLoads[1].tfTimes, nullptr);
    EXPECT_EQ(a->dynNodeLoads[1].tfTimes[1], 1.0);
    EXPECT_EQ(a->dynNodeLoads[0].tfTimes, nullptr);
    EXPECT_EQ(a->dynNodeLoads[0].tfValues[0], 1.0);
}

TEST_F(TimeHistoryStage, NoSelectorNoHistory)
{
    Building(ShearBuilding(), 0.05, 10, 0.01, {1, 2, 3});
    a->thistFlag = 0;
    a->BandTimeHistory();
    a->SkylineTimeHistory();
    EXPECT_TRUE(a->thistResult.Empty());
    EXPECT_FALSE(std::filesystem::exists("thist.txt"));
    EXPECT_TRUE(messages.All().empty());
}

// Each fault gives one message naming it; the history is skipped and no "thist.txt" (not even an
// earlier run's) is left.
TEST_F(TimeHistoryStage, FaultsSkipTheHistoryWithOneMessage)
{
    const struct {
        const char* fault;
        std::function<void(CAnalysis&)> spoil;
        const char* fragment;
    } cases[] = {
        {"missing data file", [](CAnalysis& x) { x.tfuncs[0].Set("f", "none.dat", 0.01); },
         "\"none.dat\" does not exist"},
        {"one sample", [](CAnalysis& x) { x.tfuncs[0].Set("f", "one.dat", 0.01); }, "holds 1 sample"},
        {"selector beyond the records", [](CAnalysis& x) { x.thistFlag = -2; },
         "the selector names 2 GROUND ACCEL records, but 1 was read"},
        {"TF_ID 0", [](CAnalysis& x) { x.grndAccLoads[0].tfId = 0; }, "names time function 0"},
        {"TF_ID beyond", [](CAnalysis& x) { x.grndAccLoads[0].tfId = 2; }, "the time functions are 1 to 1"},
        {"no TIME HISTORY", [](CAnalysis& x) { x.thists.clear(); }, "no TIME HISTORY record"},
        {"damping 1", [](CAnalysis& x) { x.thists[0].damp = 1.0; }, "damping ratio 1"},
        {"negative damping", [](CAnalysis& x) { x.thists[0].damp = -0.1; }, "damping ratio -0.1"},
        {"zero eigenvalue", [](CAnalysis& x) { x.eigenValues.At(2, 1) = 0.0; }, "eigenvalue 2 is 0"},
        {"INC 0 over a node range",
         [](CAnalysis& x) {
             x.thistFlag = 1;
             x.dynNodeLoads.resize(1);
             x.dynNodeLoads[0].Set(1, 3, 0, 1, 0, 0, 0, 0, 0, 0.0, 1.0, 1);
         },
         "INC 0 is below 1"},
        {"node beyond the model",
         [](CAnalysis& x) {
             x.thistFlag = 1;
             x.dynNodeLoads.resize(1);
             x.dynNodeLoads[0].Set(2, 4, 1, 1, 0, 0, 0, 0, 0, 0.0, 1.0, 1);
         },
         "nodes 2 to 4 are not within the nodes 1 to 3"},
        {"history too long to hold", [](CAnalysis& x) { x.thists[0].nstep = 40'000'000; },
         "NSTEP 40000000 over 3 equations"},
    };
    WriteFile("one.dat", "1\n");
    for (const auto& c : cases) {
        a = std::make_unique<CAnalysis>("model.txt", messages);
        Building(ShearBuilding(), 0.05, 10, 0.01, {1, 2, 3});
        c.spoil(*a);
        WriteFile("thist.txt", "stale\n");
        const size_t before = messages.All().size();
        a->BandTimeHistory();
        ASSERT_EQ(messages.All().size(), before + 1) << c.fault;
        const std::string text = messages.All().back().text;
        EXPECT_NE(text.find("time history is skipped"), std::string::npos) << text;
        EXPECT_NE(text.find(c.fragment), std::string::npos) << c.fault << ": " << text;
        EXPECT_TRUE(a->thistResult.Empty()) << c.fault;
        EXPECT_FALSE(std::filesystem::exists("thist.txt")) << c.fault;
    }
}
