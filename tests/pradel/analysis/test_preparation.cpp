// The preparation chain of the analysis commands and its headless command line: the bundled example
// building, the refusals before anything is touched, and the command line's checks.
#include "pradel/analysis/Preparation.h"
#include "pradel/analysis/Seismic.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/analysis/WriteInputCommand.h"
#include "pradel/doc/AdsFile.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::ScriptedMessages;

// The path is fixed when the tests are compiled, so it does not depend on the current directory.
// The tests only read this file; altered models are saved under the test's own folder.
const std::string kExample = std::string(SUITE_SOURCE_DIR) + "/examples/rectangle-building/rectangle.ads";

TEST(Preparation, TheBundledExampleIsTheWorkedBuilding)
{
    CPradelDoc doc;
    ViewBlock view;
    const AdsResult r = LoadAdsFile(kExample, doc, view);
    ASSERT_TRUE(r.ok) << r.detail;
    ASSERT_EQ(doc.m_stories.size(), 2u);
    for (const StoryRecord& s : doc.m_stories) EXPECT_EQ(s.height, 300);
    EXPECT_EQ(doc.m_planLines.size(), 4u);
    // Four plan lines raised through two storeys give eight wall panels.
    EXPECT_EQ(doc.m_unitPlanes.size(), 8u);
    EXPECT_EQ(doc.m_superElements.size(), 2u);

    ScriptedMessages msgs;
    seismic::SeismicParameters p;
    // The 0 is the period to keep if the model has no walls. Both periods must be filled in before
    // the forces are computed, because a period of 0 is refused there.
    p.periodX = seismic::ComputeCodePeriod(doc, true, 0, msgs);
    p.periodY = seismic::ComputeCodePeriod(doc, false, 0, msgs);
    const seismic::SeismicResult f = seismic::ComputeStoryForces(doc, p, msgs);
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(f.weight, 60.48, 1e-5 * 60.48);
    EXPECT_NEAR(f.firstStoryWeight, 30.24, 1e-5 * 30.24);
    // In X the shear is 0.11 x (1 / sqrt(0.21125)) x 60.48 / 3 = 4.8248, and its scale factor 0.3
    // leaves 1.44744. With equal storeys and exponent 1 the first takes a third, 0.482481, and the
    // top two thirds. Y has the scale factor 1.0, hence the larger values in spite of its longer
    // period.
    const float fx[] = {0.482481f, 0.964963f}, fy[] = {1.29883f, 2.59766f};
    for (size_t i = 0; i < 2; ++i) {
        // Indexing with at() makes a force array that is too short fail the test instead of
        // reading past its end.
        EXPECT_NEAR(f.forcesX.at(i), fx[i], 1e-5 * fx[i]);
        EXPECT_NEAR(f.forcesY.at(i), fy[i], 1e-5 * fy[i]);
    }
}

TEST(Preparation, RefusalsChangeNothing)
{
    CPradelDoc doc;
    EstViewState state;
    ScriptedMessages msgs;
    // The state has no mesh size yet, and that is the first thing refused.
    const auto r = analysis::PrepareAnalysis(doc, state, analysis::RunKind::EquivalentStatic, 0, nullptr, ".", msgs);
    EXPECT_EQ(r.status, analysis::PrepareStatus::NotMeshed);
    EXPECT_EQ(state.m_nAnalysisKind, 0);

    // A mesh size alone gets past the first refusal. The document is still empty, so the NoModes
    // answer also shows that the mode count is checked before the model is looked at.
    state.m_meshSize = 100;
    // A value other than the 0 modes asked for below, so that storing the request before checking
    // it would show.
    doc.m_nModes = 3;
    doc.m_nAnalysisType = 0;
    const auto e = analysis::PrepareAnalysis(doc, state, analysis::RunKind::Eigen, 0, nullptr, ".", msgs);
    EXPECT_EQ(e.status, analysis::PrepareStatus::NoModes);
    EXPECT_EQ(doc.m_nModes, 3);
    EXPECT_EQ(doc.m_nAnalysisType, 0);
    EXPECT_EQ(state.m_nAnalysisKind, 0);
    // One recorder serves both calls, so this also proves that each refusal gave exactly one
    // message, in this order.
    EXPECT_EQ(msgs.Texts(), (std::vector<std::string>{analysis::kNotMeshed, analysis::kBadModeCount}));
}

TEST(WriteInputCommand, CommandLine)
{
    std::string error;
    // The argument list starts with --write-input itself, as ClassifyCommandLine also receives it.
    const auto o = analysis::ParseWriteInputArgs({"--write-input", "m.ads", "out"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->meshSize, 100.0f);
    EXPECT_EQ(o->modes, 0);
    EXPECT_FALSE(o->seismic);
    // The options are given out of their natural grouping, with --eigen between the two periods,
    // to show that their order does not matter.
    const auto full = analysis::ParseWriteInputArgs({"--write-input", "m.ads", "out", "--mesh-size", "50", "--seismic",
                                                     "--period-x", "0.5", "--eigen", "4", "--period-y", "0"},
                                                    error);
    ASSERT_TRUE(full) << error;
    EXPECT_EQ(full->meshSize, 50.0f);
    EXPECT_EQ(full->modes, 4);
    EXPECT_TRUE(full->seismic);
    EXPECT_EQ(full->periodX, 0.5f);
    // An explicit period of 0 is accepted by the parser; only a negative one is refused, as the
    // table below shows.
    EXPECT_EQ(full->periodY, 0.0f);

    // Each row breaks one rule. "1,5" must be refused as a whole, since a parser that stopped at
    // the comma would take it as 1. "nan" needs a check of its own, because a comparison such as
    // "not above 0" is false for it.
    struct Bad {
        std::vector<std::string> args;
        // Only a part of the message, so the rest of the wording can change without touching the
        // table.
        const char* fragment;
    } bad[] = {
        {{"--write-input", "m.ads"}, "folder"},
        {{"--write-input", "m.ads", "out", "--mesh-size"}, "needs a value"},
        {{"--write-input", "m.ads", "out", "--mesh-size", "0"}, "above 0"},
        {{"--write-input", "m.ads", "out", "--mesh-size", "1,5"}, "not a number"},
        {{"--write-input", "m.ads", "out", "--mesh-size", "nan"}, "not a number"},
        {{"--write-input", "m.ads", "out", "--eigen", "0"}, "modes"},
        {{"--write-input", "m.ads", "out", "--eigen", "2.5"}, "modes"},
        {{"--write-input", "m.ads", "out", "--seismic", "--period-x", "-1"}, "negative"},
        {{"--write-input", "m.ads", "out", "--period-y", "0.4"}, "need --seismic"},
        {{"--write-input", "m.ads", "out", "--fast"}, "unknown option"},
    };
    for (const Bad& b : bad) {
        // Without this, text left by the previous row could satisfy the search below.
        error.clear();
        EXPECT_FALSE(analysis::ParseWriteInputArgs(b.args, error)) << b.fragment;
        EXPECT_NE(error.find(b.fragment), std::string::npos) << error;
    }
}

TEST(WriteInputCommand, WhatTheCommandLineAsksFor)
{
    using analysis::CommandLine;
    // --write-input counts only as the first argument: after a model name it is unknown, while a
    // --help behind it does not change the kind. The value after -platform or -style is skipped,
    // so "xcb" is not judged, and a plain file name still opens the window.
    struct Case {
        std::vector<std::string> args;
        CommandLine kind;
        const char* unknown;
    } cases[] = {
        {{}, CommandLine::Window, ""},
        {{"model.ads"}, CommandLine::Window, ""},
        {{"-platform", "xcb", "-style", "fusion"}, CommandLine::Window, ""},
        {{"--help"}, CommandLine::Help, ""},
        {{"-platform", "xcb", "-h"}, CommandLine::Help, ""},
        {{"--write-input", "m.ads", "out", "--help"}, CommandLine::WriteInput, ""},
        {{"--fast"}, CommandLine::Unknown, "--fast"},
        {{"-platform", "xcb", "-x"}, CommandLine::Unknown, "-x"},
        {{"model.ads", "--write-input"}, CommandLine::Unknown, "--write-input"},
    };
    for (const Case& c : cases) {
        // A new string for each row, so the empty expectation holds only if the call reports no
        // option.
        std::string unknown;
        EXPECT_EQ(analysis::ClassifyCommandLine(c.args, unknown), c.kind) << ::testing::PrintToString(c.args);
        EXPECT_EQ(unknown, c.unknown) << ::testing::PrintToString(c.args);
    }
}

class WriteInputRun : public kelotest::WorkDirTest {};

// The built program: the usage on --help (exit 0), the usage on an unknown option (exit 2).
TEST_F(WriteInputRun, ProgramHelpAndUnknownOption)
{
    const std::filesystem::path program = SUITE_BIN_DIR "/Pradel";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "the program is not built";
    // The quotes keep a path with spaces together as one word for the shell.
    const std::string run = "'" + program.string() + "' ";
    // std::system returns a wait status, not an exit code. Only a normal exit with code 0 gives 0,
    // so the status needs no decoding here, unlike the one below.
    ASSERT_EQ(std::system((run + "--help > help.txt 2> err.txt").c_str()), 0);
    EXPECT_NE(kelotest::ReadAll("help.txt").find("--write-input MODEL.ads FOLDER"), std::string::npos);
    EXPECT_EQ(kelotest::ReadAll("err.txt"), "");
    const int rc = std::system((run + "--frobnicate > out.txt 2> err.txt").c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 2);
    EXPECT_EQ(kelotest::ReadAll("out.txt"), "");
    EXPECT_NE(kelotest::ReadAll("err.txt").find("unknown option --frobnicate"), std::string::npos);
    EXPECT_NE(kelotest::ReadAll("err.txt").find("usage: Pradel"), std::string::npos);
}

TEST_F(WriteInputRun, RunningTheStaticPreparationAgainWritesTheSameFile)
{
    CPradelDoc doc;
    ViewBlock view;
    ASSERT_TRUE(LoadAdsFile(kExample, doc, view).ok);
    EstViewState state;
    state.m_meshSize = 100;
    state.m_nBaseSupport = 1;
    ScriptedMessages msgs;
    seismic::SeismicParameters p;
    // Both periods are typed in, so the forces do not depend on the period calculator. They are
    // stored once, before the loop, and both runs start from them.
    p.periodX = p.periodY = 0.5f;
    ASSERT_TRUE(seismic::StoreStoryForces(doc, state, seismic::ComputeStoryForces(doc, p, msgs), msgs));
    std::string texts[2];
    // The same document and state go through both passes on purpose: nodes, floors or flags left
    // by the first run would change the second file. The text is read inside the loop because both
    // passes write into the same folder.
    for (std::string& text : texts) {
        const auto r =
            analysis::PrepareAnalysis(doc, state, analysis::RunKind::EquivalentStatic, 0, nullptr, dir_, msgs);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(state.m_nAnalysisKind, 201);
        EXPECT_EQ(state.m_bMeshDivided, 0);
        text = kelotest::ReadAll(r.input);
    }
    EXPECT_EQ(texts[0], texts[1]);
    // One rigid floor for each of the two storeys; floors kept from the first pass would make it
    // 4.
    EXPECT_EQ(doc.m_model.constraints.size(), 2u); // the floors of this run only
    // Without a structure tree the writer says so each time, and that is all.
    EXPECT_EQ(msgs.Texts(), (std::vector<std::string>(2, solverinput::kNoTreeView)));
}

TEST_F(WriteInputRun, AModelWithDroppedPanelsIsLoadedButNotWritten)
{
    CPradelDoc doc;
    ViewBlock view;
    ASSERT_TRUE(LoadAdsFile(kExample, doc, view).ok);
    doc.m_unitPlanes[2].corner[1] = 999; // a wall of the first storey names a point that is not there
    // Saving does not object to the dangling corner, so the command meets it when it loads the
    // file.
    ASSERT_TRUE(SaveAdsFile((dir_ / "short.ads").string(), doc, view).ok);
    std::filesystem::create_directory(dir_ / "out");

    analysis::WriteInputOptions o;
    o.model = (dir_ / "short.ads").string();
    o.folder = (dir_ / "out").string();
    o.seismic = true;
    ScriptedMessages msgs;
    EXPECT_EQ(analysis::RunWriteInput(o, msgs), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "out"));
    // Panels are counted from 1 in messages: m_unitPlanes[2] is panel 3. The text says one in
    // total, panel 3, with corner point 999 missing.
    const std::string dropped = "모두 1개: 패널 3 (모서리 점 999 없음)";
    ASSERT_EQ(msgs.Texts().size(), 2u) << ::testing::PrintToString(msgs.Texts());
    // The first message tells of the loss on loading and names the file; the second is the refusal
    // to write. Both carry the same list of panels.
    EXPECT_EQ(msgs.Texts()[0], o.model + ": " + kPanelsDropped + "\n" + dropped);
    EXPECT_EQ(msgs.Texts()[1], std::string(analysis::kUnusablePanels) + "\n" + dropped);
}

// Panels the solver would refuse after the input is written are refused before it, naming the panel.
TEST_F(WriteInputRun, DegeneratePanelsAndShortWallsWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(CPradelDoc&)> damage;
        // Panels, lines and corners are numbered from 1 here too: corner[1] and corner[2] of
        // m_unitPlanes[0] are corners 2 and 3 of panel 1.
        const char* fragment;
    } cases[] = {
        {"top corners on one point", [](CPradelDoc& d) { d.m_unitPlanes[0].corner[2] = d.m_unitPlanes[0].corner[1]; },
         "벽 패널 1 (선 1)의 모서리 2과 3이 한 점"},
        {"a wall of 0.001 cm",
         [](CPradelDoc& d) {
             // Every point at the far end of the first wall moves next to its start.
             const float x0 = d.m_planPoints[0].x, x1 = d.m_planLines[0].end.x;
             // The panels name their points by index and follow these, but plan lines and super
             // elements hold coordinates of their own, so the same move is repeated for them. x1
             // was copied beforehand, which keeps the comparison valid while the points change.
             for (PlanPoint& p : d.m_planPoints)
                 if (p.x == x1) p.x = x0 + 0.001f;
             for (PlanLine& l : d.m_planLines)
                 for (PlanPoint* e : {&l.start, &l.end})
                     if (e->x == x1) e->x = x0 + 0.001f;
             for (SuperElementRecord& se : d.m_superElements)
                 for (PlanPoint& c : se.corner)
                     if (c.x == x1) c.x = x0 + 0.001f;
         },
         "벽 패널 1 (선 1)의 길이 0.001"},
    };
    for (const Case& c : cases) {
        CPradelDoc doc;
        ViewBlock view;
        ASSERT_TRUE(LoadAdsFile(kExample, doc, view).ok);
        c.damage(doc);
        const std::filesystem::path model = dir_ / "damaged.ads", out = dir_ / "out";
        ASSERT_TRUE(SaveAdsFile(model.string(), doc, view).ok);
        // Clears what an earlier case may have left, so the emptiness check speaks for this case
        // alone.
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        analysis::WriteInputOptions o;
        o.model = model.string();
        o.folder = out.string();
        o.seismic = true;
        ScriptedMessages msgs;
        EXPECT_EQ(analysis::RunWriteInput(o, msgs), 1) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(out)) << c.name;
        // A single message, unlike the dropped panel above: these corners name existing points, so
        // loading has nothing to report and only the refusal remains.
        ASSERT_EQ(msgs.Texts().size(), 1u) << c.name << ::testing::PrintToString(msgs.Texts());
        EXPECT_NE(msgs.Texts()[0].find(c.fragment), std::string::npos) << msgs.Texts()[0];
    }
}

TEST_F(WriteInputRun, FailuresWriteNothing)
{
    kelotest::WriteFile(dir_ / "junk.ads", "not a model");
    std::filesystem::create_directory(dir_ / "out");
    struct Case {
        const char* name;
        std::string model, folder;
    } cases[] = {
        {"missing model", (dir_ / "none.ads").string(), (dir_ / "out").string()},
        {"not a model", (dir_ / "junk.ads").string(), (dir_ / "out").string()},
        {"missing folder", kExample, (dir_ / "nowhere").string()},
    };
    for (const Case& c : cases) {
        analysis::WriteInputOptions o;
        o.model = c.model;
        o.folder = c.folder;
        ScriptedMessages msgs;
        // Any code but 0 will do here; the message is what tells the user the cause.
        EXPECT_NE(analysis::RunWriteInput(o, msgs), 0) << c.name;
        EXPECT_FALSE(msgs.All().empty()) << c.name;
    }
    // A mesh size that would make billions of nodes is refused at once, with the count.
    analysis::WriteInputOptions fine;
    fine.model = kExample;
    fine.folder = (dir_ / "out").string();
    // On a 600 by 400 cm slab this means 60000 x 40000 divisions, 2.4 billion, already more than a
    // 32-bit int can hold.
    fine.meshSize = 0.01f;
    ScriptedMessages msgs;
    EXPECT_EQ(analysis::RunWriteInput(fine, msgs), 1);
    ASSERT_EQ(msgs.Texts().size(), 1u);
    EXPECT_NE(msgs.Texts()[0].find("메쉬 크기 0.01 cm로는 절점이 "), std::string::npos) << msgs.Texts()[0];
    // The cases above used this folder as well, so the check covers them too.
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "out"));
    // Missing operands are a usage error with exit code 2, apart from the 1 of a run that was
    // refused.
    EXPECT_EQ(analysis::WriteInputMain({"--write-input"}, platform::Messages()), 2);
}

// Two preparations into one folder at the same time, an equivalent static one and an eigenvalue one,
// as two processes released together at the write: both succeed, and the folder holds one whole
// input, the one or the other, and nothing else. (With one shared temporary the file was the first
// model's bytes followed by the second's tail, and the other run failed for want of the temporary.)
TEST_F(WriteInputRun, TwoRunsIntoOneFolderLeaveOneWholeInput)
{
    CPradelDoc docs[2];
    EstViewState states[2];
    std::string texts[2];
    for (int k = 0; k < 2; ++k) {
        ViewBlock view;
        ASSERT_TRUE(LoadAdsFile(kExample, docs[k], view).ok);
        states[k].m_meshSize = 20; // a file of some megabytes: the writes take a while
        states[k].m_nBaseSupport = 1;
        // Each input is first written into a folder of its own, with no other writer, as the
        // reference for the contested runs.
        const std::filesystem::path alone = dir_ / ("alone" + std::to_string(k));
        std::filesystem::create_directory(alone);
        ScriptedMessages msgs;
        const auto kind = k == 0 ? analysis::RunKind::EquivalentStatic : analysis::RunKind::Eigen;
        const auto r = analysis::PrepareAnalysis(docs[k], states[k], kind, 3, nullptr, alone, msgs);
        ASSERT_TRUE(r.Ok()) << ::testing::PrintToString(msgs.Texts());
        texts[k] = kelotest::ReadAll(r.input);
    }
    // Were the two inputs equal, a mixture of them could not be told from a whole one.
    ASSERT_NE(texts[0], texts[1]);
    const std::filesystem::path shared = dir_ / "shared";
    std::filesystem::create_directory(shared);
    // The overlap depends on timing, so it is tried several times. From the second round on, the
    // writers also replace a file that is already there.
    for (int round = 0; round < 10; ++round) {
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            // The prepared documents and states are inherited by the child, so only the write
            // itself is left to do after the gate opens.
            children[k] = ::fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                ::close(gate[1]);
                // The read blocks until every write end of the pipe is closed. That is why the
                // child first closes its own copy; holding it would keep both children waiting for
                // good.
                char c;
                (void)::read(gate[0], &c, 1); // the end of file when the parent closes the gate
                // The child leaves through _exit, which skips the exit handlers and stream buffers
                // inherited from the test program, so it does not go on running tests or print
                // output twice.
                ScriptedMessages msgs;
                ::_exit(solverinput::WriteSolverInput(docs[k], states[k], nullptr, shared, msgs) ? 0 : 1);
            }
        }
        ::close(gate[0]);
        ::close(gate[1]); // both go
        // Both children must have ended before the file is read. One killed by a signal counts as
        // a failure, as does one whose write returned false.
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::string written = kelotest::ReadAll(shared / solverinput::kInputFileName);
        EXPECT_TRUE(written == texts[0] || written == texts[1])
            << "round " << round << ": a mixed file of " << written.size() << " bytes";
    }
    // A temporary left behind by either writer in any round would appear here as a second name.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(shared)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{solverinput::kInputFileName});
}

} // namespace
