// Modal time history end to end: a whole run of a three-storey shear building under a step ground
// acceleration, on the band and the skyline path, against the exact modal solution; a faulty time
// function skips the history and keeps every other result.
#include "tests/kelo/engine/dynamics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using dyntest::ShearBuilding;
using dyntest::StepResponse;
using kelotest::ReadAll;
using kelotest::WriteFile;

namespace {

const double kAg = 980.6, kDt = 0.01, kXi = 0.05;
const int kSteps = 300;

std::string GroundStep(const char* dataFile = "step.dat")
{
    return "[ TIME HISTORY ]\n//NSTEP\tDT\tNMODE\tDAMP\n 300\t0.01\t3\t0.05\n[ END ]\n"
           "[ TIME FUNCTION ]\n 1\tStep\t" +
           std::string(dataFile) +
           " 0.02\n[ END ]\n"
           "[ GROUND ACCEL ]\n 1\t0\t0\t980.6\t1\n[ END ]\n";
}

class TimeHistoryRun : public dyntest::SolverRun {};

} // namespace

TEST_F(TimeHistoryRun, ShearBuildingUnderStepGroundAccelerationOnBothPaths)
{
    const ShearBuilding b;
    WriteFile("step.dat", "1.0\n1.0\n");
    for (int modes : {0, 3}) { // band path (all modes), skyline path (three modes)
        ASSERT_TRUE(RunInput(b.Input(-1, modes, GroundStep()))) << failure;
        EXPECT_FALSE(messages.Contains("skipped"));
        const auto rows = dyntest::Rows(ReadAll("thist.txt"));
        ASSERT_EQ(rows.size(), 3u) << "modes " << modes;
        const double unit = b.m * kAg / b.K();
        for (int j = 1; j <= 3; ++j) {
            ASSERT_EQ(rows[static_cast<size_t>(j - 1)].size(), static_cast<size_t>(kSteps));
            for (int s = 1; s <= kSteps; ++s) {
                double exact = 0.0;
                for (int n = 1; n <= 3; ++n)
                    exact += b.Shape(n, j) * (-kAg * b.Gamma(n)) * StepResponse(b.Omega(n), kXi, s * kDt);
                ASSERT_NEAR(rows[static_cast<size_t>(j - 1)][static_cast<size_t>(s - 1)], exact, 1e-6 * unit)
                    << "modes " << modes << ", storey " << j << ", step " << s;
            }
        }
        // A time history leaves the spectrum file empty.
        EXPECT_EQ(ReadAll("Kelo_Input.spc"), "");
    }
}

TEST_F(TimeHistoryRun, MissingDataFileSkipsTheHistoryAndKeepsTheOtherResults)
{
    const ShearBuilding b;
    WriteFile("thist.txt", "an earlier run's history\n");
    ASSERT_TRUE(RunInput(b.Input(-1, 0, GroundStep("Elcent.dat")))) << failure;
    // prompt, the one warning, the closing message
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "The time history is skipped: time function 1: the data file \"Elcent.dat\" does not exist.");
    EXPECT_EQ(texts[2], "해석이 끝났습니다.");
    EXPECT_FALSE(std::filesystem::exists("thist.txt"));
    EXPECT_NE(ReadAll("Kelo_Input.eig").find("진동수(cyclic)"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists("000010"));
}

// Faulty dynamic data in the input file reaches the time-history stage (the reader lets it pass): one
// message each in the reader's form, the history is skipped, the other results are written.
TEST_F(TimeHistoryRun, FaultyDynamicInputSkipsOnlyTheHistory)
{
    const ShearBuilding b;
    WriteFile("step.dat", "1.0\n1.0\n");
    const std::string history = "[ TIME HISTORY ]\n 300\t0.01\t3\t0.05\n[ END ]\n"
                                "[ TIME FUNCTION ]\n 1\tStep\tstep.dat 0.02\n[ END ]\n";
    // The model takes 31 lines; the dynamic sections follow (TIME HISTORY data on line 33, GROUND ACCEL
    // or DYNAMIC NODE data on line 39).
    const struct {
        int selector;
        std::string extra, text;
    } cases[] = {
        {-2, GroundStep(),
         "Kelo_Input:2: CONTROL DATA: the selector names 2 GROUND ACCEL records, but 1 was read; the time history "
         "is skipped."},
        {-1, history + "[ GROUND ACCEL ]\n 1\t0\t0\t980.6\t2\n[ END ]\n",
         "Kelo_Input:39: GROUND ACCEL: GROUND ACCEL record 1 names time function 2, but the time functions are 1 to "
         "1; the time history is skipped."},
        {-1, history + "[ GROUND ACCEL ]\n 9\t0\t0\t980.6\t1\n[ END ]\n",
         "Kelo_Input:39: GROUND ACCEL: GROUND ACCEL record 1: direction DIR 9 is not 0 to 5; the time history is "
         "skipped."},
        {-1,
         "[ TIME HISTORY ]\n 300\t0.01\t3\t1.2\n[ END ]\n[ TIME FUNCTION ]\n 1\tStep\tstep.dat 0.02\n[ END ]\n"
         "[ GROUND ACCEL ]\n 1\t0\t0\t980.6\t1\n[ END ]\n",
         "Kelo_Input:33: TIME HISTORY: damping ratio 1.2 of TIME HISTORY is outside 0 to 1 (1 excluded); the time "
         "history is skipped."},
        {1, history + "[ DYNAMIC NODE ]\n 2 4 1 0 2 0 0 0 0 0 1 1\n[ END ]\n",
         "Kelo_Input:39: DYNAMIC NODE: DYNAMIC NODE record 1: load flag 2 is not 0 or 1; the time history is "
         "skipped."},
    };
    for (const auto& c : cases) {
        messages = platform::ScriptedMessages();
        ASSERT_TRUE(RunInput(b.Input(c.selector, 0, c.extra))) << failure;
        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size(), 3u) << c.extra;
        EXPECT_EQ(texts[1], c.text);
        EXPECT_FALSE(std::filesystem::exists("thist.txt"));
        EXPECT_NE(ReadAll("Kelo_Input.eig").find("진동수(cyclic)"), std::string::npos);
    }
}

// A static run is not refused for dynamic sections it does not use, however wrong their values.
TEST_F(TimeHistoryRun, StaticRunIgnoresUnusedDynamicSections)
{
    const ShearBuilding b;
    std::string input = b.Input(0, 0,
                                "[ TIME HISTORY ]\n 300\t-0.01\t3\t1.5\n[ END ]\n"
                                "[ DYNAMIC NODE ]\n 4 2 1 0 7 0 0 0 0 0 1 9\n[ END ]\n"
                                "[ GROUND ACCEL ]\n 9\t0\t0\t980.6\t5\n[ END ]\n"
                                "[ SPECTRUM ]\n7 4 0.05 3 1 3 1 3 1\n[ END ]\n");
    input.replace(input.find("\n1 0 CM TON 0\n"), 15, "\n0 0 CM TON 0\n");
    ASSERT_TRUE(RunInput(input)) << failure;
    EXPECT_FALSE(messages.Contains("skipped"));
}
