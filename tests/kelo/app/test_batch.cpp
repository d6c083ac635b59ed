// The solver program without a window: the command line, the batch run's messages, files and exit
// statuses, checked on the built program itself.
#include "kelo/app/KeloRun.h"
#include "platform/Messages.h"

#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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
    // Starts the program in the test's directory with no display at all and waits for it.
    Outcome Start(const std::vector<std::string>& args)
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
    };
    for (const auto& c : cases) {
        const kelo::CommandLine cl = kelo::ParseCommandLine(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(cl.mode, c.mode) << c.args.size();
        EXPECT_EQ(cl.inputPath, c.path);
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
