// Response spectrum end to end: a whole band-path run of the three-storey shear building with a Y
// spectrum, SRSS and CQC against the closed-form modes; runs without a usable spectrum.
#include "kelo/engine/Dynamics.h"

#include "tests/kelo/engine/dynamics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using dyntest::ShearBuilding;
using kelotest::ReadAll;
using kelotest::WriteFile;

namespace {

class SpectrumRun : public dyntest::SolverRun {};

// Pseudo-acceleration curve (period, value).
const double kPeriods[4] = {0.1, 0.5, 1.0, 2.0};
const double kValues[4] = {500.0, 800.0, 400.0, 200.0};

std::string Spectrum(int styp, double dtCurve = 0.0)
{
    char line[128];
    std::snprintf(line, sizeof line, "%d 0.05 0 0 1 1.5 0 0\n", styp);
    std::string s = "[ TIME FUNCTION ]\n 1\tSa\tsa.dat " + std::to_string(dtCurve) + "\n[ END ]\n[ SPECTRUM ]\n0 ";
    return s + line + "[ END ]\n";
}

} // namespace

TEST_F(SpectrumRun, ShearBuildingPeaksBySrssAndCqc)
{
    const ShearBuilding b;
    WriteFile("sa.dat", "0.1 500\n0.5 800\n1.0 400\n2.0 200\n");
    for (int styp : {0, 1}) {
        ASSERT_TRUE(RunInput(b.Input(0, 0, Spectrum(styp)))) << failure;
        EXPECT_FALSE(messages.Contains("skipped"));
        // Peak modal displacement of storey j in mode n: phi_n(j) Gamma_n Sa(T_n) / w_n^2.
        double x[3][3], w[3];
        for (int n = 1; n <= 3; ++n) {
            w[n - 1] = b.Omega(n);
            const double sa = 1.5 * dynamics::SpectrumValue(kPeriods, kValues, 4, 2.0 * 3.141592653589793 / w[n - 1]);
            for (int j = 1; j <= 3; ++j) x[j - 1][n - 1] = b.Shape(n, j) * b.Gamma(n) * sa / (w[n - 1] * w[n - 1]);
        }
        std::istringstream spc(ReadAll("Kelo_Input.spc"));
        std::string line;
        ASSERT_TRUE(std::getline(spc, line));
        std::istringstream values(line);
        for (int j = 1; j <= 3; ++j) {
            double sum = 0.0;
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) {
                    const double rho = styp == 0 ? (p == q ? 1.0 : 0.0) : dynamics::CqcCorrelation(w[p] / w[q], 0.05);
                    sum += x[j - 1][p] * rho * x[j - 1][q];
                }
            double printed = 0.0;
            ASSERT_TRUE(values >> printed);
            EXPECT_NEAR(printed, std::sqrt(sum), 2e-6 + 1e-6 * std::sqrt(sum)) << "styp " << styp << ", storey " << j;
        }
        EXPECT_FALSE(std::getline(spc, line)) << "one line for three equations";
    }
}

TEST_F(SpectrumRun, WithoutAUsableSpectrumTheSpcStaysEmpty)
{
    const ShearBuilding b;
    // No SPECTRUM record: an empty ".spc" and no warning.
    ASSERT_TRUE(RunInput(b.Input(0, 0, ""))) << failure;
    EXPECT_EQ(ReadAll("Kelo_Input.spc"), "");
    EXPECT_FALSE(messages.Contains("skipped"));
    // A curve of samples (DT > 0) has no periods: one warning, the other results kept.
    WriteFile("sa.dat", "500\n800\n400\n");
    ASSERT_TRUE(RunInput(b.Input(0, 0, Spectrum(0, 0.02)))) << failure;
    EXPECT_EQ(ReadAll("Kelo_Input.spc"), "");
    EXPECT_TRUE(messages.Contains("The response spectrum is skipped: SPECTRUM curve Y is time function 1, whose DT "
                                  "0.02 > 0 makes its file a list of samples without periods."));
    EXPECT_NE(ReadAll("Kelo_Input.eig").find("진동수(cyclic)"), std::string::npos);
}
