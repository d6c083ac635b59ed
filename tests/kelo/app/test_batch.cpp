// The solver program without a window: the command line, the batch run's messages, files and exit
// statuses, checked on the built program itself.
#include "kelo/app/KeloRun.h"
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kelotest::ReadAll;
using kelotest::WriteFile;

namespace {

const char* const kExt[8] = {".dsp", ".frc", ".str", ".eig", ".sbd", ".spc", ".ssd", ".etr"};

struct Outcome {
    int status = -1;
    std::string out, err;
};

class BatchProgram : public kelotest::WorkDirTest {
protected:
    // Starts the program in the test's directory with no display at all and waits for it; `threads`,
    // when given, is the run's KELO_THREADS.
    Outcome Start(const std::vector<std::string>& args, const char* threads = nullptr)
    {
        const std::string exe = std::string(SUITE_BIN_DIR) + "/TORVAN_Kelo_etr";
        std::vector<std::string> all = {exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            if (threads) setenv("KELO_THREADS", threads, 1);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        Outcome o;
        int ws = 0;
        EXPECT_EQ(waitpid(pid, &ws, 0), pid);
        EXPECT_TRUE(WIFEXITED(ws)) << "the program did not end normally";
        o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        o.out = ReadAll("stdout.txt");
        o.err = ReadAll("stderr.txt");
        fs::remove("stdout.txt");
        fs::remove("stderr.txt");
        return o;
    }
};

} // namespace

TEST(KeloCommandLine, Modes)
{
    using Mode = kelo::CommandLine::Mode;
    const struct {
        std::vector<const char*> args;
        Mode mode;
        std::string path;
    } cases[] = {
        {{"k"}, Mode::Window, ""},
        {{"k", "--batch", "a b/Kelo_Input"}, Mode::Batch, "a b/Kelo_Input"},
        {{"k", "--help"}, Mode::Help, ""},
        {{"k", "-h"}, Mode::Help, ""},
        {{"k", "--batch"}, Mode::Usage, ""},
        {{"k", "--batch", ""}, Mode::Usage, ""},
        {{"k", "--batch", "a", "b"}, Mode::Usage, ""},
        {{"k", "-platform", "xcb"}, Mode::Window, ""},
        {{"k", "--batch", "in", "--max-memory", "512"}, Mode::Batch, "in"},
        {{"k", "--batch", "in", "--max-memory", "0"}, Mode::Usage, ""},
        {{"k", "--batch", "in", "--max-memory", "lots"}, Mode::Usage, ""},
        {{"k", "--batch", "in", "--max-memory"}, Mode::Usage, ""},
    };
    for (const auto& c : cases) {
        const kelo::CommandLine cl = kelo::ParseCommandLine(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(cl.mode, c.mode) << c.args.size();
        EXPECT_EQ(cl.inputPath, c.path);
        EXPECT_EQ(cl.maxMemoryMB, c.mode == Mode::Batch && c.args.size() == 5 ? 512.0 : 0.0);
        if (c.mode == Mode::Usage) {
            EXPECT_FALSE(cl.error.empty());
        }
    }
}

// The shared run of the window and the batch entry: status and messages.
TEST_F(BatchProgram, RunAnalysisStatuses)
{
    {
        platform::ScriptedMessages msgs;
        EXPECT_NE(kelo::RunAnalysis("missing_input", msgs), 0);
        ASSERT_EQ(msgs.Texts().size(), 1u);
        EXPECT_EQ(msgs.Texts()[0].rfind("입력파일이 존재하지 않습니다", 0), 0u);
        EXPECT_EQ(msgs.All()[0].buttons, platform::Buttons::Ok);
    }
    WriteFile("Kelo_Input", "");
    {
        platform::ScriptedMessages msgs;
        msgs.QueueAnswer(platform::Answer::Cancel);
        EXPECT_EQ(kelo::RunAnalysis("Kelo_Input", msgs), 0); // a cancelled run is no failure
        EXPECT_EQ(msgs.Texts().back(), "해석이 끝났습니다.");
        EXPECT_FALSE(fs::exists("000000-1"));
    }
    {
        platform::ScriptedMessages msgs;
        EXPECT_EQ(kelo::RunAnalysis("Kelo_Input", msgs), 0);
        EXPECT_TRUE(fs::exists("000010"));
    }
}

TEST_F(BatchProgram, HelpAndUsage)
{
    const Outcome help = Start({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--batch PATH"), std::string::npos) << help.out;

    for (const auto& args : std::vector<std::vector<std::string>>{{"--batch"}, {"--batch", "a", "b"}}) {
        const Outcome o = Start(args);
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find("--batch"), std::string::npos) << o.err;
    }
}

// Results beside the input, markers in the working directory, every message on standard error.
TEST_F(BatchProgram, EmptyModelRunsWithoutADisplay)
{
    fs::create_directory("proj.v2");
    WriteFile("proj.v2/Kelo_Input", "CONTROL DATA\n0 0 m kN 0\nEND\n");
    const Outcome o = Start({"--batch", "proj.v2/Kelo_Input"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("필요한 메모리:"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("해석이 끝났습니다."), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    for (const char* e : kExt) EXPECT_TRUE(fs::exists(std::string("proj.v2/Kelo_Input") + e)) << e;
    for (const char* m : {"000000", "000000-1", "000005", "000ttt", "000010"}) EXPECT_TRUE(fs::exists(m)) << m;
    EXPECT_FALSE(fs::exists("proj.v2/000010"));
}

TEST_F(BatchProgram, FailuresEndWithTheirMessageAndANonZeroStatus)
{
    {
        const Outcome o = Start({"--batch", "Kelo_Input"});
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find("입력파일이 존재하지 않습니다"), std::string::npos) << o.err;
        for (const char* e : kExt) EXPECT_FALSE(fs::exists(std::string("Kelo_Input") + e)) << e;
    }
    {
        WriteFile("model.dsp", "CONTROL DATA\n0 0 m kN 0\nEND\n");
        const Outcome o = Start({"--batch", "model.dsp"});
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find("model.dsp"), std::string::npos) << o.err;
        EXPECT_EQ(ReadAll("model.dsp"), "CONTROL DATA\n0 0 m kN 0\nEND\n");
        EXPECT_FALSE(fs::exists("model.frc"));
    }
    {
        // A failed factorisation: its text once, no closing message.
        WriteFile("free.in", "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n[ END OF NODE COORDINATES ]\n");
        const Outcome o = Start({"--batch", "free.in"});
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find(" BanFac에서 죽었음.. "), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("BanFac", o.err.find("BanFac") + 1), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("해석이 끝났습니다."), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists("000010"));
    }
    {
        // An input error: the reader's message names the file and the line; no closing message.
        WriteFile("bad.in", "CONTROL DATA\n7 0 m kN 0\nEND\n");
        const Outcome o = Start({"--batch", "bad.in"});
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find("bad.in:2"), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("해석이 끝났습니다."), std::string::npos) << o.err;
    }
}

namespace {

// A cantilever of length 100 along X: E and the tip load as given; for dynamic runs node 2 carries a
// mass and only its UY is free.
std::string Cantilever(const std::string& e, const std::string& tipLoad, const std::string& extra = "",
                       const std::string& control = "0 0 CM TON 0", const std::string& tipCodes = "")
{
    return "[ CONTROL DATA ]\n" + control + "\n[ END ]\n[ MATERIAL ]\n1 STEEL 0.0 0.0 " + e +
           " 0.25 0.0\n[ END ]\n[ SECTION ]\n1 BEAM 1 100 0 0 500 200 300\n[ END ]\n"
           "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n[ END ]\n"
           "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n[ END ]\n[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n" +
           tipCodes +
           "[ END ]\n"
           "[ NODE LOAD ]\n2 1 " +
           tipLoad + "\n[ END ]\n" + extra;
}

} // namespace

// Results that are not numbers end the run naming the load case and the node; no result file holds
// them.
TEST_F(BatchProgram, NonFiniteResultsFailTheRun)
{
    const struct {
        const char* e;
        const char* load;
        const char* text;
    } cases[] = {
        {"1e-320", "10 0 0 0 0 0", "load case 1: the displacement UX of node 2 is inf"},
        {"1e-3", "1e308 0 0 0 0 0", "load case 1: the displacement UX of node 2 is inf"},
        {"20000", "1e308 1e308 1e308 1e308 1e308 1e308", "load case 1: the "},
    };
    for (const auto& c : cases) {
        WriteFile("Kelo_Input", Cantilever(c.e, c.load));
        const Outcome o = Start({"--batch", "Kelo_Input"});
        EXPECT_NE(o.status, 0) << c.e << " " << c.load;
        EXPECT_NE(o.status, kelo::kExitSkipped);
        EXPECT_NE(o.err.find(c.text), std::string::npos) << o.err;
        for (const char* e : kExt) {
            const std::string text = ReadAll(std::string("Kelo_Input") + e);
            EXPECT_EQ(text.find("nan"), std::string::npos) << e;
            EXPECT_EQ(text.find("inf"), std::string::npos) << e;
        }
    }
}

// A requested time history that cannot be done keeps the other results and ends with status 3; so
// does a faulty X spectrum curve, whose Y result is still written.
TEST_F(BatchProgram, SkippedDynamicAnalysesEndWithStatus3)
{
    const std::string tip = "2 1 -1 1 1 1 1\n";
    const std::string mass = "[ MASS DATA ]\n2 0 0.5 0 0 0 0\n[ END ]\n";
    const std::string history = "[ TIME HISTORY ]\n 100\t0.01\t1\t0.05\n[ END ]\n"
                                "[ TIME FUNCTION ]\n 1\tStep\tmissing.dat 0.02\n[ END ]\n"
                                "[ GROUND ACCEL ]\n 1\t0\t0\t980.6\t1\n[ END ]\n";
    WriteFile("Kelo_Input", Cantilever("20000", "0 10 0 0 0 0", mass + history, "1 -1 CM TON 0", tip));
    Outcome o = Start({"--batch", "Kelo_Input"});
    EXPECT_EQ(o.status, kelo::kExitSkipped) << o.err;
    EXPECT_NE(o.err.find("The time history is skipped: time function 1: the data file \"missing.dat\" does not exist."),
              std::string::npos)
        << o.err;
    EXPECT_NE(ReadAll("Kelo_Input.dsp"), "");
    EXPECT_NE(ReadAll("Kelo_Input.eig"), "");
    EXPECT_FALSE(fs::exists("thist.txt"));

    // SPX_ID names a function that does not exist, SPY_ID a good curve.
    WriteFile("sa.dat", "0.01 500\n10 500\n");
    const std::string spectrum =
        "[ TIME FUNCTION ]\n 1\tSa\tsa.dat 0\n[ END ]\n[ SPECTRUM ]\n0 0 0.05 7 1 1 1 0 0\n[ END ]\n";
    WriteFile("Kelo_Input", Cantilever("20000", "0 10 0 0 0 0", mass + spectrum, "1 0 CM TON 0", tip));
    o = Start({"--batch", "Kelo_Input"});
    EXPECT_EQ(o.status, kelo::kExitSkipped) << o.err;
    EXPECT_NE(o.err.find("Kelo_Input:31: SPECTRUM: SPECTRUM curve X names time function 7, but the time functions "
                         "are 1 to 1; the response spectrum of direction X is skipped."),
              std::string::npos)
        << o.err;
    // One mode: the tip moves in Y with its rotation held, k = 12 E IY / L^3 = 12 * 20000 * 200 / 1e6
    // = 48, m = 0.5, w^2 = 96; peak = phi Gamma Sa / w^2 = Sa / w^2 for a single mass = 500 / 96.
    const std::vector<std::string> w = kelotest::Words(ReadAll("Kelo_Input.spc"));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(std::stod(w[0]), 500.0 / 96.0, 1e-5);

    // A memory limit below the estimate refuses the run, naming the estimate.
    WriteFile("Kelo_Input", Cantilever("20000", "0 10 0 0 0 0"));
    o = Start({"--batch", "Kelo_Input", "--max-memory", "0.001"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("The analysis needs an estimated 33 MB, more than the 0 MB it may use"), std::string::npos)
        << o.err;
    EXPECT_EQ(Start({"--batch", "Kelo_Input", "--max-memory", "100"}).status, 0);

    // The help names the status.
    EXPECT_NE(Start({"--help"}).out.find("3 when the results were written but a requested time"), std::string::npos);
}

// The substructure placements of the two-storey wall building, recovered and formatted on several
// threads, give the files of a run on one, byte for byte.
TEST_F(BatchProgram, PlacementsOnSeveralThreadsGiveTheFilesOfOne)
{
    const std::string input = ReadAll(std::string(SUITE_SOURCE_DIR) + "/examples/wall-building/static/Kelo_Input");
    ASSERT_FALSE(input.empty());
    for (const char* threads : {"1", "4"}) {
        fs::create_directory(std::string("t") + threads);
        WriteFile(std::string("t") + threads + "/Kelo_Input", input);
        const Outcome o = Start({"--batch", std::string("t") + threads + "/Kelo_Input"}, threads);
        ASSERT_EQ(o.status, 0) << threads << ": " << o.err;
    }
    for (const char* e : kExt) {
        const std::string one = ReadAll(std::string("t1/Kelo_Input") + e);
        EXPECT_TRUE(one == ReadAll(std::string("t4/Kelo_Input") + e)) << e;
        if (std::string(e) == ".ssd" || std::string(e) == ".etr") {
            EXPECT_FALSE(one.empty()) << e;
        }
    }
}

// One analysis per working directory: while one holds the folder, a second ends at once.
TEST_F(BatchProgram, SecondRunInTheSameFolderEndsAtOnce)
{
    WriteFile("first.in", "CONTROL DATA\n0 0 m kN 0\nEND\n");
    WriteFile("second.in", "CONTROL DATA\n0 0 m kN 0\nEND\n");
    platform::ScriptedMessages msgs;
    {
        CAnalysis first("first.in", msgs); // holds the folder until it goes
        const Outcome o = Start({"--batch", "second.in"});
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find("Another analysis is running in this working directory"), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists("second.dsp"));
        EXPECT_TRUE(first.Run());
    }
    EXPECT_EQ(Start({"--batch", "second.in"}).status, 0);
}

// Inputs and data files that are not regular files say so and never block; stale end markers and
// histories of an earlier run go when a run starts.
TEST_F(BatchProgram, UnreadableInputsSayWhy)
{
    fs::create_directory("folder.in");
    ASSERT_EQ(mkfifo("pipe.in", 0600), 0);
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"folder.in", "The input file \"folder.in\" is a folder, not a file."},
        {"pipe.in", "The input file \"pipe.in\" is not a regular file (a pipe, socket or device)."},
    };
    for (const auto& c : cases) {
        const Outcome o = Start({"--batch", c.path});
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find(c.text), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("존재하지"), std::string::npos) << o.err;
    }

    // A data file that is a pipe: the history is skipped at once; the stale history and end marker
    // of an earlier run are gone.
    WriteFile("thist.txt", "old history\n");
    WriteFile("000010", "old timing\n");
    ASSERT_EQ(mkfifo("steps.dat", 0600), 0);
    WriteFile("Kelo_Input", Cantilever("20000", "0 10 0 0 0 0",
                                       "[ MASS DATA ]\n2 0 0.5 0 0 0 0\n[ END ]\n"
                                       "[ TIME HISTORY ]\n 10\t0.01\t1\t0.05\n[ END ]\n"
                                       "[ TIME FUNCTION ]\n 1\tStep\tsteps.dat 0.02\n[ END ]\n"
                                       "[ GROUND ACCEL ]\n 1\t0\t0\t980.6\t1\n[ END ]\n",
                                       "1 -1 CM TON 0", "2 1 -1 1 1 1 1\n"));
    const Outcome o = Start({"--batch", "Kelo_Input"});
    EXPECT_EQ(o.status, kelo::kExitSkipped) << o.err;
    EXPECT_NE(o.err.find("\"steps.dat\" is not a regular file"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists("thist.txt"));
    EXPECT_NE(ReadAll("000010"), "old timing\n");
}

// A run interrupted by SIGTERM while it works leaves its result files empty, never half-written.
TEST_F(BatchProgram, InterruptedRunLeavesEmptyResultFiles)
{
    // A chain of 1500 guided beams with masses: the static case is written quickly, the band path's
    // eigenvalue analysis of all 1500 modes takes seconds.
    const int n = 1501;
    std::string in = "[ CONTROL DATA ]\n1 0 CM TON 0\n[ END ]\n[ MATERIAL ]\n1 STEEL 0.0 0.0 20000 0.25 0.0\n[ END ]\n"
                     "[ SECTION ]\n1 BEAM 1 100 0 0 500 200 300\n[ END ]\n[ NODE COORDINATES ]\n";
    for (int i = 1; i <= n; ++i) in += std::to_string(i) + " " + std::to_string(100 * i) + " 0 0 0 0 0 0\n";
    in += "[ END ]\n[ MEMBER DATA ]\n";
    for (int i = 1; i < n; ++i)
        in += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i + 1) +
              " " + std::to_string(i + 1) + " 1 1 0\n";
    in += "[ END ]\n[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n";
    for (int i = 2; i <= n; ++i) in += std::to_string(i) + " 1 -1 1 1 1 1\n";
    in += "[ END ]\n[ MASS DATA ]\n";
    for (int i = 2; i <= n; ++i) in += std::to_string(i) + " 0 0.5 0 0 0 0\n";
    in += "[ END ]\n[ NODE LOAD ]\n" + std::to_string(n) + " 1 0 10 0 0 0 0\n[ END ]\n";
    WriteFile("Kelo_Input", in);

    const std::string exe = std::string(SUITE_BIN_DIR) + "/TORVAN_Kelo_etr";
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(exe.c_str(), exe.c_str(), "--batch", "Kelo_Input", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait until the static case is written (the marker of the solution stage and the timing file
    // not yet there), then stop the run.
    for (int i = 0; i < 6000 && !fs::exists("000008"); ++i) usleep(10000);
    EXPECT_TRUE(fs::exists("000008"));
    EXPECT_FALSE(fs::exists("000010")) << "the run ended before it could be interrupted";
    kill(pid, SIGTERM);
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(ws));
    for (const char* e : kExt) EXPECT_EQ(ReadAll(std::string("Kelo_Input") + e), "") << e;

    // The next run in the folder is not hindered by the interrupted one.
    WriteFile("Kelo_Input", Cantilever("20000", "0 10 0 0 0 0"));
    const Outcome o = Start({"--batch", "Kelo_Input"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(ReadAll("Kelo_Input.dsp"), "");
}
