// Scratch files and result rows written by the run's writer thread: a file that cannot be written
// fails the run by name with no result passed off as complete, and the stiffness kept in memory gives
// the same files as the stiffness read back when the memory limit leaves no room to keep it.
#include "analysis_access.h"
#include "kelo/engine/Analysis.h"
#include "kelo/parallel/BackgroundWriter.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include "tests/kelo/Deadline.h"
#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using kelotest::ReadAll;
using kelotest::WriteFile;

namespace {

// A cantilever column along Y (nodes at 0, 100, 200) with masses at the upper nodes; `rz` is the code
// of their rotations (-1 retained, 0 condensed); rotational masses when the band path needs them.
std::string Column(const std::string& control, const char* rz, bool rotationalMass)
{
    const std::string r = rz, j = rotationalMass ? "0.01" : "0";
    return "[ CONTROL DATA ]\n" + control +
           "\n[ END ]\n"
           "[ MATERIAL ]\n1 STEEL 0.0 0.0 20000 0.25 0.0\n[ END ]\n"
           "[ SECTION ]\n1 COL 1 100 0 0 500 300 300\n[ END ]\n"
           "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 0 100 0 0 0 0 0\n3 0 200 0 0 0 0 0\n[ END ]\n"
           "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n2 2 2 3 3 1 1 0\n[ END ]\n"
           "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n2 -1 1 1 1 1 " +
           r + "\n3 -1 1 1 1 1 " + r +
           "\n[ END ]\n"
           "[ MASS DATA ]\n2 0.5 0 0 0 0 " +
           j + "\n3 0.5 0 0 0 0 " + j +
           "\n[ END ]\n"
           "[ NODE LOAD ]\n3 1 10 0 0 0 0 0\n[ END ]\n";
}

const char* const kResultExt[8] = {".dsp", ".frc", ".str", ".eig", ".sbd", ".spc", ".ssd", ".etr"};

// Every regular file of the folder by name, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = ReadAll(e.path());
    return files;
}

class ScratchRun : public kelotest::WorkDirTest {};

} // namespace

// Jobs run in order on one thread; the first failure is raised in the caller's thread, the jobs after
// it are dropped, and a writer left with work (or a failure) ends without terminating the program.
TEST(BackgroundWriter, RunsJobsInOrderAndRaisesTheFirstFailure)
{
    const kelotest::Deadline deadline(std::chrono::seconds(5), "the writer's jobs to be waited for and closed");
    std::vector<int> done;
    {
        kelo::BackgroundWriter w;
        const std::thread::id caller = std::this_thread::get_id();
        bool elsewhere = false;
        w.Post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the caller goes on meanwhile
            elsewhere = std::this_thread::get_id() != caller;
            done.push_back(1);
        });
        w.Post([&] { done.push_back(2); });
        w.Wait();
        EXPECT_TRUE(elsewhere);
        EXPECT_EQ(done, (std::vector<int>{1, 2}));

        w.Post([&] { platform::Fail("cannot write the scratch file \"x\""); });
        w.Post([&] { done.push_back(3); });
        try {
            w.Wait();
            ADD_FAILURE() << "the failure was not raised";
        } catch (const platform::FatalError& e) {
            EXPECT_STREQ(e.what(), "cannot write the scratch file \"x\"");
        }
        EXPECT_THROW(w.Check(), platform::FatalError);
        w.Post([&] { done.push_back(4); });
        w.Close();
        EXPECT_EQ(done, (std::vector<int>{1, 2})); // nothing after the failure
    }
    // Destroyed with a job still under way: the job ends first.
    {
        kelo::BackgroundWriter w;
        w.Post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            done.push_back(5);
        });
    }
    EXPECT_EQ(done.back(), 5);
}

// WaitFor returns once its job and those before it have ended, while a later job is still under way;
// a later job's failure is raised by the waits that come after it.
TEST(BackgroundWriter, WaitForAJobDoesNotWaitForTheJobsAfterIt)
{
    const kelotest::Deadline deadline(std::chrono::seconds(5), "the writer's jobs to be waited for one by one");
    kelo::BackgroundWriter w;
    std::atomic<bool> release{false}, secondEnded{false};
    bool firstEnded = false;
    const auto first = w.Post([&] { firstEnded = true; });
    const auto second = w.Post([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        secondEnded = true;
    });
    w.Post([&] { platform::Fail("cannot write the result file \"y\""); });
    EXPECT_EQ(second, first + 1);
    // Should WaitFor wait for everything, the second job is released after a while instead of never.
    std::atomic<bool> waited{false};
    std::thread fallback([&] {
        for (int i = 0; i < 3000 && !waited; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        release = true;
    });
    w.WaitFor(first);
    waited = true;
    EXPECT_TRUE(firstEnded);
    EXPECT_FALSE(secondEnded); // still blocked: WaitFor did not wait for it
    fallback.join();
    release = true;
    try {
        w.WaitFor(second); // may already raise the third job's failure
    } catch (const platform::FatalError&) {
    }
    EXPECT_TRUE(secondEnded);
    EXPECT_THROW(w.Wait(), platform::FatalError);
}

// A folder in the place of a scratch file, or a full device in the place of a pending result file
// whose rows the writer thread writes: the run fails naming the file once the writer is joined (the
// main thread has gone on meanwhile), the results stay empty and no pending result is left.
TEST_F(ScratchRun, AFileThatCannotBeWrittenFailsTheRunByName)
{
    const struct {
        const char* file;
        std::string input;
        const char* alsoBlocked = nullptr; // a second file that cannot be written either
    } cases[] = {
        {"000003", Column("0 0 CM TON 1", "-1", false)},           // skyline store, static
        {"000003", Column("0 0 CM TON 1", "-1", false), "000ttt"}, // the text is named first
        {"000ttt", Column("0 0 CM TON 1", "-1", false)},           //
        {"000ttt", Column("0 0 CM TON 0", "-1", false)},           // band store, static
        {"000ttt", Column("1 0 CM TON 2", "-1", false)},           // skyline store, modes
        {"000mmm", Column("1 0 CM TON 2", "-1", false)},           //
        {"NSTIF", Column("1 0 CM TON 2", "-1", false)},            //
        {"000003", Column("1 0 CM TON 0", "0", false)},            // condensed rotations, full store
        {"Kelo_Input.dsp", Column("0 0 CM TON 1", "-1", false)},   // result rows: skyline static
        {"Kelo_Input.frc", Column("0 0 CM TON 1", "-1", false)},   //
        {"Kelo_Input.str", Column("0 0 CM TON 0", "-1", false)},   // band static
        {"Kelo_Input.frc", Column("1 0 CM TON 2", "-1", false)},   // static case of a modes run
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.file) + " of " + c.input.substr(17, 12);
        const fs::path dir = fs::current_path() / ("case_" + std::to_string(&c - cases));
        fs::create_directory(dir);
        fs::current_path(dir);
        WriteFile("Kelo_Input", c.input);
        WriteFile("Kelo_Input.dsp", "old results\n");
        const std::string file = c.file;
        if (file.starts_with("Kelo_Input")) fs::create_symlink("/dev/full", file + ".part");
        else fs::create_directory(file);
        if (c.alsoBlocked) fs::create_directory(c.alsoBlocked);
        platform::ScriptedMessages msgs;
        try {
            CAnalysis a("Kelo_Input", msgs);
            a.Run();
            ADD_FAILURE() << what << ": the run succeeded";
        } catch (const platform::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + file + "\""), std::string::npos) << what << ": " << e.what();
        }
        for (const char* ext : kResultExt) {
            EXPECT_EQ(ReadAll(std::string("Kelo_Input") + ext), "") << what << ext;
            EXPECT_FALSE(fs::exists(fs::symlink_status(std::string("Kelo_Input") + ext + ".part"))) << what << ext;
        }
        EXPECT_FALSE(fs::exists("000010")) << what;
        for (const std::string& t : msgs.Texts()) EXPECT_NE(t, "해석이 끝났습니다.") << what;
        fs::current_path(dir.parent_path());
    }
}

// The band, full and skyline eigen paths, once keeping the unfactorised stiffness in memory and once
// under a memory limit that leaves no room for it (read back from "000ttt"): the same files, byte
// for byte, apart from the timing file.
TEST_F(ScratchRun, KeptAndReadBackStiffnessGiveTheSameFiles)
{
    const struct {
        const char* path;
        std::string input;
        bool keeps;
    } cases[] = {
        {"band", Column("1 0 CM TON 0", "-1", true), true},
        {"full", Column("1 0 CM TON 0", "0", false), true},
        {"skyline", Column("1 0 CM TON 2", "-1", false), false},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> files[2];
        for (int limited = 0; limited < 2; ++limited) {
            const fs::path dir = fs::current_path() / (std::string(c.path) + (limited ? "_limited" : "_kept"));
            fs::create_directory(dir);
            fs::current_path(dir);
            WriteFile("Kelo_Input", c.input);
            {
                platform::ScriptedMessages msgs;
                CAnalysis a("Kelo_Input", msgs);
                const double kept = a.KeptStiffnessBytes();
                EXPECT_EQ(kept > 0.0, c.keeps) << c.path;
                // Room for the run, not for the copy.
                if (limited) a.memoryLimitBytes = a.RunBytes() + kept / 2;
                EXPECT_EQ(a.KeepsStiffness(), c.keeps && !limited) << c.path;
                EXPECT_EQ(a.EstimatedBytes(), a.RunBytes() + (a.KeepsStiffness() ? kept : 0.0)) << c.path;
                EXPECT_TRUE(a.Run()) << c.path;
                EXPECT_TRUE(CAnalysisTestAccess::KeptStiffness(a).Empty())
                    << c.path; // handed back to K by the eigen stage
            }
            files[limited] = Files(dir);
            files[limited].erase("000010");
            fs::current_path(dir.parent_path());
        }
        ASSERT_TRUE(files[0].count("000ttt")) << c.path;
        EXPECT_FALSE(files[0].at("Kelo_Input.eig").empty()) << c.path;
        ASSERT_EQ(files[0].size(), files[1].size()) << c.path;
        for (const auto& [name, bytes] : files[0]) EXPECT_TRUE(files[1].at(name) == bytes) << c.path << ": " << name;
    }
}
