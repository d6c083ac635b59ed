// Response spectrum end to end: a whole band-path run of the three-storey shear building with a Y
// spectrum, SRSS and CQC against the closed-form modes; runs without a usable spectrum.
#include "tests/kelo/engine/dynamics_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

using dyntest::ShearBuilding;
using kelotest::ReadAll;
using kelotest::WriteFile;

namespace {

class SpectrumRun : public dyntest::SolverRun {};

std::string Spectrum(int styp, double dtCurve = 0.0)
{
    char line[128];
    std::snprintf(line, sizeof line, "%d 0.05 0 0 1 1.5 0 0\n", styp);
    std::string s = "[ TIME FUNCTION ]\n 1\tSa\tsa.dat " + std::to_string(dtCurve) + "\n[ END ]\n[ SPECTRUM ]\n0 ";
    return s + line + "[ END ]\n";
}

} // namespace

// Peaks worked by hand: k = 12 E I / h^3 = 72, m = 0.5, w_n = 24 sin((2n - 1) pi / 14) = 5.3405, 14.964,
// 21.623 rad/s, periods 1.17652, 0.419894, 0.290575 s; Sa from the curve times SFY 1.5: 1.5 x (364.697,
// 739.920, 642.932); participation phi_n^T M 1 = 1.17095, 0.335135, 0.128706; peak of storey j in mode n
// phi_n(j) Gamma_n Sa_n / w_n^2; SRSS and CQC (Der Kiureghian's correlation at 5 % damping) of the three.
TEST_F(SpectrumRun, ShearBuildingPeaksBySrssAndCqc)
{
    const ShearBuilding b;
    WriteFile("sa.dat", "0.1 500\n0.5 800\n1.0 400\n2.0 200\n");
    const double expected[2][3] = {{10.5627804, 18.7896381, 23.449508}, {10.5788203, 18.7937227, 23.4390017}};
    for (int styp : {0, 1}) {
        ASSERT_TRUE(RunInput(b.Input(0, 0, Spectrum(styp)))) << failure;
        EXPECT_FALSE(messages.Contains("skipped"));
        std::istringstream spc(ReadAll("Kelo_Input.spc"));
        std::string line;
        ASSERT_TRUE(std::getline(spc, line));
        std::istringstream values(line);
        for (int j = 1; j <= 3; ++j) {
            double printed = 0.0;
            ASSERT_TRUE(values >> printed);
            EXPECT_NEAR(printed, expected[styp][j - 1], 2e-6) << "styp " << styp << ", storey " << j;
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
    EXPECT_TRUE(
        messages.Contains("Kelo_Input:36: SPECTRUM: SPECTRUM curve Y is time function 1, whose DT 0.02 > 0 "
                          "makes its file a list of samples without periods; the response spectrum is skipped."));
    EXPECT_NE(ReadAll("Kelo_Input.eig").find("진동수(cyclic)"), std::string::npos);
}
