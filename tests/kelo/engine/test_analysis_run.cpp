// The analysis object's life: result files, the run sequence's markers, prompt and timing file, the
// closing message and the failure paths.
#include "kelo/core/LargeStore.h"
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include "tests/kelo/Deadline.h"
#include "tests/kelo/FrameBuilding.h"
#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int openblas_get_num_threads();

namespace fs = std::filesystem;
using kelotest::ReadAll;
using kelotest::WriteFile;

namespace {

const char* const kExt[8] = {".dsp", ".frc", ".str", ".eig", ".sbd", ".spc", ".ssd", ".etr"};
const char* const kClosing = "해석이 끝났습니다.";

// Each test runs in a fresh working directory of its own, where the marker files land.
class AnalysisRun : public kelotest::WorkDirTest {
protected:
    platform::ScriptedMessages msgs_;
};

const char* const kStaticControl = "CONTROL DATA\n0 0 m kN 0\nEND\n";

} // namespace

TEST(ResultBase, CutsOnlyTheFileNamesLastExtension)
{
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"tower.first.txt", "tower.first"},
        {"Kelo_Input", "Kelo_Input"},
        {"proj.v2/Kelo_Input", "proj.v2/Kelo_Input"},
        {"./Kelo_Input", "./Kelo_Input"},
        {"../run.1/model.in", "../run.1/model"},
        {"/a.b/c.d/model", "/a.b/c.d/model"},
        {"model.", "model"},
    };
    for (const auto& c : cases) EXPECT_EQ(CAnalysis::ResultBase(c.path), c.base) << c.path;
}

TEST_F(AnalysisRun, EmptyModelRunsToItsEnd)
{
    WriteFile("Kelo_Input", kStaticControl);
    // Results of an earlier run are emptied.
    WriteFile("Kelo_Input.dsp", "old displacements\n");
    {
        CAnalysis a("Kelo_Input", msgs_);
        EXPECT_EQ(a.nf, 0);
        EXPECT_EQ(a.lengthUnit, "m");
        EXPECT_TRUE(a.Run());
    }
    // The run's own threads call the dense kernels at once: the library's threads are not used.
    EXPECT_EQ(openblas_get_num_threads(), 1);
    const std::vector<std::string> texts = msgs_.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "필요한 메모리:             32 MB입니다. \n해석을 수행하시겠습니까?");
    EXPECT_EQ(msgs_.All()[0].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(texts[1], kClosing);
    EXPECT_EQ(msgs_.All()[1].buttons, platform::Buttons::Ok);

    for (const char* e : kExt) {
        ASSERT_TRUE(fs::exists(std::string("Kelo_Input") + e)) << e;
        EXPECT_EQ(fs::file_size(std::string("Kelo_Input") + e), 0u) << e;
    }
    EXPECT_EQ(ReadAll("000000"), "nf:0 na:0 nb:0\n");
    EXPECT_EQ(ReadAll("000000-1"), "nf:0 na:0 nb:0\n");
    EXPECT_EQ(ReadAll("000001"), "CalMemberPropMatrix\n");
    EXPECT_EQ(ReadAll("000002"), "CalGlobalStiffMassMatrix\n");
    EXPECT_EQ(ReadAll("000003"), "");
    EXPECT_EQ(ReadAll("000004"), "DynamicMatCondense\n");
    EXPECT_EQ(ReadAll("000005"), "BanFac\n");
    EXPECT_TRUE(fs::exists("000ttt"));
    // No load case: no per-case markers.
    EXPECT_FALSE(fs::exists("000006"));
    EXPECT_FALSE(fs::exists("000007"));
    EXPECT_FALSE(fs::exists("000008"));

    const char* const labels[11] = {"time:",
                                    "substructure & superelement:",
                                    "make member&global siffness & mass:",
                                    "matrix conndensation :",
                                    "write stiff to file:",
                                    "banfac:",
                                    "solver:",
                                    "result:",
                                    "Read From File:",
                                    "iteration :",
                                    "thist :"};
    std::istringstream timing(ReadAll("000010"));
    std::string line;
    int n = 0;
    double total = -1, parts = 0;
    while (std::getline(timing, line)) {
        ASSERT_LT(n, 11) << line;
        ASSERT_EQ(line.rfind(labels[n], 0), 0u) << line;
        const std::string value = line.substr(std::string(labels[n]).size());
        EXPECT_EQ(value.find(','), std::string::npos) << "decimal comma in " << line;
        const double v = std::strtod(value.c_str(), nullptr);
        EXPECT_GE(v, 0.0) << line;
        if (n == 0) total = v;
        else parts += v;
        // Stages that a static run without load cases never reaches take no time.
        if (n >= 6) {
            EXPECT_EQ(v, 0.0) << line;
        }
        ++n;
    }
    EXPECT_EQ(n, 11);
    // The stages are spans of the whole run, one after the other (each printed to the microsecond):
    // together they take no longer than the run, which is measured in fractions of a second (this one
    // takes far less than one). The run's end waits for the scratch writer after the last stage.
    EXPECT_LE(parts, total + 1e-5);
    EXPECT_GT(parts, 0.0);
    EXPECT_GT(total, 0.0);
}

// A stiffness store of more than 4 MB is cleared by the page thread while the element matrices are
// formed. What earlier runs in the process left in the memory they gave back must not show through:
// runs of one building after another, in the band and in the skyline store, write the same results,
// and the last skyline run's stiffness equals one assembled into a store cleared on the spot.
TEST_F(AnalysisRun, LargeStoresStartFromZeroRunAfterRun)
{
    kelotest::FrameBuilding b;
    b.bays = 6;
    b.storeys = 10;
    b.rigidFloors = false;
    for (const char* control : {"0\t0\tCM\tTON\t0", "0\t0\tCM\tTON\t1"}) {
        SCOPED_TRACE(control);
        b.control = control;
        WriteFile("building.txt", kelotest::FrameBuildingInput(b));
        std::string first;
        for (int run = 1; run <= 3; ++run) {
            CAnalysis a("building.txt", msgs_);
            ASSERT_TRUE(a.Run());
            ASSERT_GE(sizeof(double) * static_cast<size_t>(a.K.Size()), kelo::kLargeStoreBytes);
            const std::string results = ReadAll("building.dsp") + ReadAll("building.frc");
            ASSERT_GT(results.size(), 100000u);
            if (run == 1) first = results;
            else EXPECT_TRUE(results == first) << "run " << run;
            if (run == 3 && a.SkylinePath()) {
                CAnalysis fresh("building.txt", msgs_);
                fresh.CalMemberPropMatrix();
                fresh.CalGlobalStiffMassMatrix();
                ASSERT_EQ(fresh.K.Size(), a.K.Size());
                long differ = 0;
                for (long i = 0; i < a.K.Size(); ++i) differ += a.K.Data()[i] != fresh.K.Data()[i];
                EXPECT_EQ(differ, 0);
            }
        }
    }
}

TEST_F(AnalysisRun, InputWithoutControlDataIsAStaticBandRun)
{
    WriteFile("model.txt", "");
    {
        CAnalysis a("model.txt", msgs_);
        EXPECT_EQ(a.analysisType, 0);
        EXPECT_EQ(a.thistFlag, 0);
        EXPECT_EQ(a.nMode, 0);
        EXPECT_EQ(a.lengthUnit, "");
        EXPECT_EQ(a.forceUnit, "");
        EXPECT_EQ(a.printFlag, 1);
        EXPECT_TRUE(a.Run());
    }
    EXPECT_TRUE(msgs_.Contains("필요한 메모리:"));
    EXPECT_TRUE(fs::exists("model.sbd"));
    EXPECT_TRUE(fs::exists("000010"));
}

TEST_F(AnalysisRun, DynamicEmptyModelRunsItsDynamicBranch)
{
    WriteFile("dyn.in", "CONTROL DATA\n1 0 m kN 0\nEND\n");
    {
        CAnalysis a("dyn.in", msgs_);
        EXPECT_TRUE(a.Run());
    }
    EXPECT_EQ(msgs_.Texts().back(), kClosing);
    EXPECT_TRUE(fs::exists("000010"));
}

TEST_F(AnalysisRun, CancelAtThePromptLeavesEmptyResultsAndNoFurtherMarkers)
{
    WriteFile("Kelo_Input", kStaticControl);
    msgs_.QueueAnswer(platform::Answer::Cancel);
    {
        CAnalysis a("Kelo_Input", msgs_);
        EXPECT_FALSE(a.Run());
    }
    for (const char* e : kExt) {
        ASSERT_TRUE(fs::exists(std::string("Kelo_Input") + e)) << e;
        EXPECT_EQ(fs::file_size(std::string("Kelo_Input") + e), 0u) << e;
    }
    EXPECT_TRUE(fs::exists("000000"));
    for (const char* m : {"000000-1", "000001", "000005", "000ttt", "000010"}) EXPECT_FALSE(fs::exists(m)) << m;
    ASSERT_EQ(msgs_.Texts().size(), 2u);
    EXPECT_EQ(msgs_.Texts()[1], kClosing);
}

// The prompt's estimate in millions of bytes: 8 bytes per term of the nf x nb band of a static run on
// the band path (factorised in place), 16 per term of the nf x nf stiffness and mass of a dynamic one; on the skyline
// path twice the MAXA(nf) stored terms (the stiffness and its factor), four times in a dynamic run (with the mass and
// the Sturm count's store). Plus what the dynamic stages hold: all nf mode shapes on the band path, on the skyline path
// 4 nf q terms of vectors with q = 2p, at most nf (p = 6 modes, nf = 4: q = 4, 4 * 4 * 4 * 8 bytes). A dynamic run on
// the band store also keeps its unfactorised nf x nb band (8 nf nb bytes) for the eigen stage. Every estimate has the
// program's own 32 MB on top (the model here has no records).
TEST_F(AnalysisRun, MemoryPromptTextsAndValues)
{
    WriteFile("Kelo_Input", kStaticControl);
    const std::string ask = " MB입니다. \n해석을 수행하시겠습니까?";
    const struct {
        int nf, nMode, analysisType, nb;
        double maxaLast;
        std::string text, marker;
    } cases[] = {
        {50000, 0, 0, 120, 0, "필요한 메모리:             80" + ask, "nf:50000 na:0 nb:120\n"},
        {50000, 0, 1, 120, 0, "필요한 메모리:          60080" + ask, "nf:50000 na:0 nb:120\n"},
        {1000, 0, 2, 10, 0, "필요한 메모리:          56.08" + ask, "nf:1000 na:0 nb:10\n"},
        // Skyline path: nb is not computed there and is written as 0.
        {4, 6, 0, 7, 2.5e6, "Skyline Solution 필용한 메모리:             72" + ask, "nf:4 na:0 nb:0\n"},
        {4, 6, 1, 7, 2.5e6, "Skyline Solution 필용한 메모리:        112.001" + ask, "nf:4 na:0 nb:0\n"},
    };
    for (const auto& c : cases) {
        platform::ScriptedMessages msgs;
        msgs.QueueAnswer(platform::Answer::Cancel);
        {
            CAnalysis a("Kelo_Input", msgs);
            a.nf = c.nf;
            a.nb = c.nb;
            a.nMode = c.nMode;
            a.analysisType = c.analysisType;
            if (c.nMode != 0) {
                a.MAXA.Resize(c.nf, 1);
                a.MAXA.At(c.nf, 1) = c.maxaLast;
            }
            EXPECT_FALSE(a.Run());
        }
        ASSERT_FALSE(msgs.Texts().empty());
        EXPECT_EQ(msgs.Texts()[0], c.text);
        EXPECT_EQ(ReadAll("000000"), c.marker);
    }
}

// Element matrices count too, and a run above its memory limit is refused before it starts, naming
// the estimate.
TEST_F(AnalysisRun, MemoryLimitRefusesTheRunBeforeItStarts)
{
    WriteFile("Kelo_Input", kStaticControl);
    platform::ScriptedMessages msgs;
    {
        CAnalysis a("Kelo_Input", msgs);
        a.nf = 10000;
        a.nb = 10000; // a band as wide as the matrix
        const double stores = 8.0 * 1e8 + CAnalysis::kProgramBytes;
        EXPECT_DOUBLE_EQ(a.EstimatedBytes(), stores);
        a.members.resize(1000); // 6 matrices of 12 x 12 doubles each, and the records themselves
        EXPECT_DOUBLE_EQ(a.EstimatedBytes(), stores + 1000 * (6 * 144 * 8.0 + static_cast<double>(sizeof(CMember))));
        a.memoryLimitBytes = 700e6;
        try {
            a.Run();
            ADD_FAILURE() << "the run started";
        } catch (const platform::FatalError& e) {
            EXPECT_STREQ(e.what(), "The analysis needs an estimated 840 MB, more than the 700 MB it may use; it is "
                                   "not started.");
        }
    }
    EXPECT_TRUE(msgs.Texts().empty()); // not even the prompt
    EXPECT_FALSE(fs::exists("000000-1"));
}

// The assembly of a substructure placement of n boundary nodes holds its transform of order 6 n with
// the two products it forms: the estimate grows by at least three times the transform the placement
// really makes, for the largest placement alone (they are assembled one after the other).
TEST_F(AnalysisRun, EstimateCoversTheLargestPlacementTransform)
{
    WriteFile("Kelo_Input", kStaticControl);
    platform::ScriptedMessages msgs;
    CAnalysis a("Kelo_Input", msgs);
    const double alone = a.EstimatedBytes();
    auto made = [](int nodes) {
        CSubAssInfo p(1, nodes);
        p.CalConstraintMatrix({}, {});
        return 8.0 * static_cast<double>(p.transform.Size());
    };
    a.subAssInfos.emplace_back(1, 100);
    const double one = a.EstimatedBytes();
    EXPECT_GE(one - alone, 3.0 * made(100));
    a.subAssInfos.emplace_back(2, 50);
    a.subAssInfos.emplace_back(3, 100);
    EXPECT_LT(a.EstimatedBytes() - one, made(50));
}

// With a memory limit known while reading, element copies whose matrices alone pass it are refused
// from the counts, before a copy is made (499,991 shells of 6 matrices of 24 x 24 doubles are
// 13,823,751,168 bytes); copies within the limit read as before.
TEST_F(AnalysisRun, MemoryLimitRefusesCopiesBeforeTheyAreMade)
{
    const std::string head =
        std::string(kStaticControl) +
        "NODE COORDINATES\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n3 100 0 100 0 0 0 0\n"
        "4 0 0 100 0 0 0 0\nEND\nMATERIAL\n1 C240 0.0000000024 0.0000024 215.84 0.167 0.00001\nEND\n";
    struct Case {
        const char* body;
        double limitMB;
        const char* message; // "" when the input reads
    };
    const Case cases[] = {
        {"SHELL DATA\n1 1 2 3 4 1 15 499990 0 0 100\nEND\n", 1000,
         "Kelo_Input:14: SHELL DATA: the element matrices alone need an estimated 13824 MB, more than the 1000 MB "
         "the analysis may use; it is not started"},
        // 100 Q4 elements: 100 x 6 x 400 x 8 bytes = 1.92 MB; the shells read before count too.
        {"Q4ELE DATA\n1 1 2 3 4 1 15 99 0 0 100\nEND\n", 1,
         "Q4ELE DATA: the element matrices alone need an estimated 2 MB"},
        // 31 shells and 6 shells with openings: 37 x 27,648 bytes.
        {"SHELL DATA\n1 1 2 3 4 1 15 30 0 0 100\nEND\nCUT OFF SHELL-DATA\n1 1 2 3 4 1 15 5 0 0 100 0\nEND\n", 1,
         "Kelo_Input:17: CUT OFF SHELL-DATA: the element matrices alone need an estimated 2 MB"},
        {"SHELL DATA\n1 1 2 3 4 1 15 35 0 0 100\nEND\n", 1, ""}, // 36 shells: 0.995 MB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        WriteFile("Kelo_Input", head + c.body);
        platform::ScriptedMessages msgs;
        try {
            CAnalysis a("Kelo_Input", msgs, c.limitMB * 1e6);
            EXPECT_STREQ(c.message, "");
            // The bound is a part of the estimate the run is refused by.
            EXPECT_LE(a.MatrixBytes(), a.EstimatedBytes());
            EXPECT_EQ(a.shells.size(), 36u);
        } catch (const platform::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_STRNE(c.message, "");
        }
    }
}

TEST_F(AnalysisRun, MissingInputIsReportedBeforeAnyResultFileIsMade)
{
    try {
        CAnalysis a("no_such_input.txt", msgs_);
        FAIL() << "constructed without an input file";
    } catch (const platform::FatalError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("입력파일이 존재하지 않습니다", 0), 0u) << e.what();
        EXPECT_NE(e.ExitCode(), 0);
    }
    for (const char* e : kExt) EXPECT_FALSE(fs::exists(std::string("no_such_input") + e)) << e;
    // A directory is no input file either.
    fs::create_directory("adir.in");
    EXPECT_THROW(CAnalysis("adir.in", msgs_), platform::FatalError);
    EXPECT_FALSE(fs::exists("adir.dsp"));
    EXPECT_TRUE(msgs_.Texts().empty()); // the shell shows the message, not the object
}

TEST_F(AnalysisRun, InputNamedLikeItsOwnResultIsRefusedUntouched)
{
    const std::string content = "CONTROL DATA\n0 0 m kN 0\nEND\n";
    for (const char* name : {"model.dsp", "model.etr", "model.sbd"}) {
        WriteFile(name, content);
        try {
            CAnalysis a(name, msgs_);
            FAIL() << name << " was accepted";
        } catch (const platform::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadAll(name), content) << name;
        EXPECT_FALSE(fs::exists("model.frc")) << name;
        fs::remove(name);
    }
    // A result name that is a link to the input.
    WriteFile("real.in", content);
    fs::create_symlink("real.in", "real.str");
    EXPECT_THROW(CAnalysis("real.in", msgs_), platform::FatalError);
    EXPECT_EQ(ReadAll("real.in"), content);
    EXPECT_FALSE(fs::exists("real.dsp"));
}

TEST_F(AnalysisRun, ResultFileThatCannotBeCreatedStopsTheRun)
{
    WriteFile("m.in", kStaticControl);
    fs::create_directory("m.frc");
    try {
        CAnalysis a("m.in", msgs_);
        FAIL() << "constructed without its result files";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("m.frc"), std::string::npos) << e.what();
    }
}

// A stage that fails stops the run: the files are closed, no timing file, no closing message.
TEST_F(AnalysisRun, FailureInsideTheRunEndsWithoutTheClosingMessage)
{
    WriteFile("Kelo_Input", kStaticControl);
    fs::create_directory("000002"); // the marker cannot be written
    {
        CAnalysis a("Kelo_Input", msgs_);
        try {
            a.Run();
            FAIL() << "the run went on without its marker";
        } catch (const platform::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find("000002"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(fs::exists("000001"));
    EXPECT_FALSE(fs::exists("000010"));
    ASSERT_EQ(msgs_.Texts().size(), 1u); // the prompt only
    EXPECT_EQ(msgs_.Texts()[0].rfind("필요한 메모리:", 0), 0u);
}

// A free degree of freedom that nothing stiffens (node 2 along X) fails each factorisation on its
// zero pivot; the full store is reached through a condensed, spring-supported X of node 1. A column
// pinned at its base (bending in X-Y only: RZ of node 1, UX and RZ of node 2 free, in that equation
// order) is a mechanism whose last pivot is rounding noise: it fails too, at node 2's RZ.
TEST_F(AnalysisRun, FailedFactorisationShowsItsTextAndStopsBeforeTheLoadCases)
{
    const std::string nodes = "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n[ END OF NODE COORDINATES ]\n";
    const std::string load = "[ NODE LOAD ]\n2 1 10 0 0 0 0 0\n[ END OF NODE LOAD ]\n";
    const std::string freeX = "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n2 -1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n";
    const std::string column = "[ MATERIAL ]\n1 STEEL 0.0 0.0 20000 0.25 0.0\n[ END OF MATERIAL ]\n"
                               "[ SECTION ]\n1 COL 1 100 0 0 500 200 300\n[ END OF SECTION ]\n"
                               "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 0 300 0 0 0 0 0\n[ END OF NODE COORDINATES ]\n"
                               "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n[ END OF MEMBER DATA ]\n" +
                               load;
    const std::string pinned = "[ RESTRAINT DATA ]\n1 1 1 1 1 1 -1\n2 -1 1 1 1 1 -1\n[ END OF RESTRAINT DATA ]\n";
    const std::string pinnedCondensedBase =
        "[ RESTRAINT DATA ]\n1 1 1 1 1 1 0\n2 -1 1 1 1 1 -1\n[ END OF RESTRAINT DATA ]\n";
    const struct {
        const char* name;
        std::string input;
        const char* text;
        const char* where;
    } cases[] = {
        {"band", "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END OF CONTROL DATA ]\n" + nodes + freeX + load,
         " BanFac에서 죽었음.. ", "equation 1 (node 2, UX)"},
        {"skyline", "[ CONTROL DATA ]\n0 0 CM TON 2\n[ END OF CONTROL DATA ]\n" + nodes + freeX + load,
         " SKY_FAC에서 죽었음. ", "equation 1 (node 2, UX)"},
        {"full",
         "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END OF CONTROL DATA ]\n" + nodes +
             "[ RESTRAINT DATA ]\n1 0 1 1 1 1 1\n2 -1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n"
             "[ SPRING DATA ]\n1 100 0 0 0 0 0\n[ END OF SPRING DATA ]\n" +
             load,
         " Factor에서 죽었음.. ", "equation 1 (node 2, UX)"},
        {"pinned band", "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END OF CONTROL DATA ]\n" + column + pinned,
         " BanFac에서 죽었음.. ", "equation 3 (node 2, RZ)"},
        {"pinned skyline", "[ CONTROL DATA ]\n0 0 CM TON 2\n[ END OF CONTROL DATA ]\n" + column + pinned,
         " SKY_FAC에서 죽었음. ", "equation 3 (node 2, RZ)"},
        {"pinned full", "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END OF CONTROL DATA ]\n" + column + pinnedCondensedBase,
         " Factor에서 죽었음.. ", "equation 2 (node 2, RZ)"},
    };
    for (const auto& c : cases) {
        for (const char* m : {"000005", "000ttt", "000006", "000010"}) fs::remove(m);
        WriteFile("Kelo_Input", c.input);
        platform::ScriptedMessages msgs;
        const std::string expected = std::string(c.text) + "\n" + c.where +
                                     ": the structure is a mechanism there (a part or a degree of freedom without "
                                     "stiffness, or a missing support)";
        {
            CAnalysis a("Kelo_Input", msgs);
            ASSERT_EQ(a.nLoadCase, 1) << c.name;
            try {
                a.Run();
                ADD_FAILURE() << c.name << ": the run went on";
            } catch (const CRunStopped& e) {
                EXPECT_EQ(e.what(), expected) << c.name;
                EXPECT_NE(e.ExitCode(), 0);
            }
        }
        ASSERT_EQ(msgs.All().size(), 2u) << c.name; // the prompt and the failure, no closing message
        EXPECT_EQ(msgs.All()[1].text, expected);
        EXPECT_EQ(ReadAll("Kelo_Input.dsp"), "") << c.name; // nothing passed off as a result
        EXPECT_EQ(msgs.All()[1].buttons, platform::Buttons::OkCancel);
        EXPECT_TRUE(fs::exists("000005")) << c.name;
        EXPECT_TRUE(fs::exists("000ttt")) << c.name;
        EXPECT_FALSE(fs::exists("000006")) << c.name;
        EXPECT_FALSE(fs::exists("000010")) << c.name;
    }
}

// The pinned column again: condensed as a whole, its mechanism is found by the static condensation;
// held at the base by a rotational spring of 1e-9 of the column's 4EI/L, the run goes on with a
// warning naming the weak equation.
TEST_F(AnalysisRun, MechanismInTheCondensationAndNearMechanismWarning)
{
    const std::string column = "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END OF CONTROL DATA ]\n"
                               "[ MATERIAL ]\n1 STEEL 0.0 0.0 20000 0.25 0.0\n[ END OF MATERIAL ]\n"
                               "[ SECTION ]\n1 COL 1 100 0 0 500 200 300\n[ END OF SECTION ]\n"
                               "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 0 300 0 0 0 0 0\n[ END OF NODE COORDINATES ]\n"
                               "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n[ END OF MEMBER DATA ]\n"
                               "[ NODE LOAD ]\n2 1 10 0 0 0 0 0\n[ END OF NODE LOAD ]\n";
    {
        WriteFile("Kelo_Input",
                  column + "[ RESTRAINT DATA ]\n1 1 1 1 1 1 0\n2 0 1 1 1 1 0\n[ END OF RESTRAINT DATA ]\n");
        CAnalysis a("Kelo_Input", msgs_);
        try {
            a.Run();
            ADD_FAILURE() << "the condensation went on";
        } catch (const platform::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find("StaticCondense: the stiffness of the condensed degrees of freedom is "
                                                 "not positive definite at condensed equation 3 (node 2, RZ)"),
                      std::string::npos)
                << e.what();
        }
    }
    // 4EI/L of either bending plane is 8e4 or 5.3e4: a spring of 1e-4 leaves pivots near 1e-9 of them.
    WriteFile("Kelo_Input", column + "[ RESTRAINT DATA ]\n1 1 1 1 1 1 -1\n2 -1 1 1 1 1 -1\n[ END OF RESTRAINT DATA ]\n"
                                     "[ SPRING DATA ]\n1 0 0 0 0 0 1e-4\n[ END OF SPRING DATA ]\n");
    platform::ScriptedMessages msgs;
    {
        CAnalysis a("Kelo_Input", msgs);
        EXPECT_TRUE(a.Run());
    }
    bool warned = false;
    for (const std::string& t : msgs.Texts())
        warned = warned || t.rfind("BanFac: the pivot of equation 3 (node 2, RZ) is only ", 0) == 0;
    EXPECT_TRUE(warned) << msgs.Texts().size();
    // The column turns about its base as the spring allows: RZ = -P L / k = -3e7, UX = P L^2 / k = 9e9
    // (its own bending adds under 1e-7 of that).
    const std::vector<std::string> rows = kelotest::Lines("Kelo_Input.dsp");
    bool found = false;
    for (const std::string& row : rows) {
        const std::vector<std::string> w = kelotest::Words(row);
        if (w.size() != 7 || w[0] != "2") continue;
        found = true;
        EXPECT_NEAR(std::stod(w[1]), 9e9, 9e9 * 1e-6);
        EXPECT_NEAR(std::stod(w[6]), -3e7, 3e7 * 1e-6);
    }
    EXPECT_TRUE(found);
}

// Every scratch dump is refused before a byte is written when the working directory's file system has
// no room for it; one that fits is let through.
TEST(ScratchFiles, ADumpLargerThanTheFreeSpaceIsRefusedByName)
{
    for (const char* name : {"000ttt", "000mmm", "NSTIF"}) {
        try {
            RefuseScratchWithoutRoom(name, 1e30);
            ADD_FAILURE() << name << " was let through";
        } catch (const platform::FatalError& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(std::string("the scratch file \"") + name + "\" needs ", 0), 0u) << text;
            EXPECT_NE(text.find("MB are free in the working directory"), std::string::npos) << text;
        }
        EXPECT_NO_THROW(RefuseScratchWithoutRoom(name, 8.0));
    }
}
