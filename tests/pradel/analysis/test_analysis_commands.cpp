// The analysis commands with a recording launcher, the launcher seam's messages, and the result
// readers: on small hand-written files for the rules, and on the files the real solver writes for
// the worked building (the launcher runs the solver in batch mode where the program would open its
// window).
#include "pradel/analysis/AnalysisCommands.h"
#include "pradel/analysis/PostViews.h"
#include "pradel/analysis/Preparation.h"
#include "pradel/analysis/Programs.h"
#include "pradel/analysis/Results.h"
#include "pradel/analysis/Seismic.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/doc/AdsFile.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include "tests/formats/StampedResults.h"
#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using platform::RecordingLauncher;
using platform::ScriptedMessages;

const std::string kExample = std::string(SUITE_SOURCE_DIR) + "/examples/rectangle-building/rectangle.ads";

struct ModeList final : analysis::IModeList {
    void RemoveAllModes() override { labels.clear(); }
    void AddMode(const std::string& label) override { labels.push_back(label); }
    std::vector<std::string> labels{"stale"};
};

// The launcher of each test, installed for its duration; the solver runs in batch mode in its stead.
class AnalysisRun : public kelotest::WorkDirTest {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        platform::SetLauncher(&launcher_);
    }
    void TearDown() override
    {
        platform::SetLauncher(nullptr);
        WorkDirTest::TearDown();
    }
    void RunSolverOnStart()
    {
        launcher_.onStart = [](const std::string& program) {
            ASSERT_EQ(program, analysis::kSolverProgram);
            ASSERT_EQ(std::system("'" SUITE_BIN_DIR "/TORVAN_Kelo_etr' --batch Kelo_Input > solver.txt 2>&1"), 0);
        };
    }
    // The worked building, loaded, with storey forces computed as the seismic dialog's defaults give.
    void Load(CPradelDoc& doc, EstViewState& state, bool seismic)
    {
        ViewBlock view;
        ASSERT_TRUE(LoadAdsFile(kExample, doc, view).ok);
        state.m_meshSize = 100;
        state.m_nBaseSupport = 1;
        if (!seismic) return;
        ScriptedMessages msgs;
        seismic::SeismicParameters p;
        p.periodX = seismic::ComputeCodePeriod(doc, true, 0, msgs);
        p.periodY = seismic::ComputeCodePeriod(doc, false, 0, msgs);
        const seismic::SeismicResult forces = seismic::ComputeStoryForces(doc, p, msgs);
        ASSERT_TRUE(forces.ok);
        ASSERT_TRUE(seismic::StoreStoryForces(doc, state, forces, msgs));
    }
    // The worked building with storey forces through the equivalent static command and the solver.
    void RunStatic(CPradelDoc& doc, EstViewState& state, ScriptedMessages& msgs)
    {
        ASSERT_NO_FATAL_FAILURE(Load(doc, state, true));
        RunSolverOnStart();
        solverinput::NullStructureTree tree;
        ASSERT_TRUE(analysis::RunEquivalentStatic(doc, state, &tree, dir_, msgs))
            << ::testing::PrintToString(msgs.Texts());
    }
    RecordingLauncher launcher_;
};

TEST_F(AnalysisRun, RefusalsStartNothing)
{
    solverinput::NullStructureTree tree;
    {
        SCOPED_TRACE("not meshed");
        CPradelDoc doc;
        EstViewState state;
        ScriptedMessages msgs;
        ModeList modes;
        EXPECT_FALSE(analysis::RunEquivalentStatic(doc, state, &tree, dir_, msgs));
        EXPECT_FALSE(analysis::RunEigen(doc, state, {}, &tree, &modes, dir_, msgs));
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>(2, analysis::kNotMeshed));
        EXPECT_EQ(state.m_nAnalysisKind, 0);
        EXPECT_EQ(modes.labels, std::vector<std::string>{"stale"});
    }
    {
        SCOPED_TRACE("no modes");
        CPradelDoc doc;
        EstViewState state;
        Load(doc, state, false);
        ScriptedMessages msgs;
        ModeList modes;
        analysis::EigenOptions o;
        for (int count : {0, -3}) {
            o.modeCount = count;
            EXPECT_FALSE(analysis::RunEigen(doc, state, o, &tree, &modes, dir_, msgs));
        }
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>(2, analysis::kBadModeCount));
        EXPECT_EQ(doc.m_nModes, 0);
        EXPECT_EQ(doc.m_nAnalysisType, 0);
        EXPECT_EQ(state.m_nAnalysisKind, 0);
    }
    {
        SCOPED_TRACE("failed write");
        CPradelDoc doc;
        EstViewState state;
        Load(doc, state, false);
        ScriptedMessages msgs;
        EXPECT_FALSE(analysis::RunEquivalentStatic(doc, state, &tree, dir_ / "nowhere", msgs));
        EXPECT_TRUE(msgs.Contains(solverinput::kCannotWriteInput));
    }
    EXPECT_TRUE(launcher_.started.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Kelo_Input"));
}

TEST_F(AnalysisRun, TheLauncherNamesAProgramItCannotStart)
{
    launcher_.missing = {analysis::kStressPostProcessorProgram};
    ScriptedMessages msgs;
    EXPECT_FALSE(analysis::LaunchStressPostProcessor(msgs));
    EXPECT_TRUE(analysis::LaunchSuperElementPostProcessor(msgs));
    ASSERT_EQ(msgs.Texts().size(), 1u);
    EXPECT_EQ(msgs.Texts()[0].rfind(platform::kCannotStartProgram, 0), 0u);
    EXPECT_NE(msgs.Texts()[0].find("TORVAN_VESU_Kelo"), std::string::npos);
    EXPECT_EQ(launcher_.started, std::vector<std::string>{"TORVAN_VESU_BEXIL"});

    // Without an installed launcher nothing starts, and the user hears of it.
    platform::SetLauncher(nullptr);
    ScriptedMessages none;
    EXPECT_FALSE(analysis::LaunchSolver(none));
    EXPECT_TRUE(none.Contains("TORVAN_Kelo_etr"));
}

// A static run from the menu's function: the solver's displacements land on the plan points and the
// slab corners at the analysis nodes' positions; the building stands on fixed supports and its
// floors move as rigid plates under loads over the plan's centre.
TEST_F(AnalysisRun, StaticRunDisplacementsLandOnTheModel)
{
    CPradelDoc doc;
    EstViewState state;
    ScriptedMessages msgs;
    ASSERT_NO_FATAL_FAILURE(RunStatic(doc, state, msgs));
    EXPECT_EQ(launcher_.started, std::vector<std::string>{"TORVAN_Kelo_etr"});
    EXPECT_EQ(state.m_nAnalysisKind, 201);

    ASSERT_TRUE(results::ReadDisplacements(doc, state, dir_, msgs)) << ::testing::PrintToString(msgs.Texts());
    // Independent read of the first case's rows.
    std::vector<std::array<double, 6>> rows;
    for (const std::string& line : kelotest::Lines(dir_ / "Kelo_Input.dsp")) {
        std::array<double, 6> v{};
        int id = 0;
        if (std::sscanf(line.c_str(), "%d%lf%lf%lf%lf%lf%lf", &id, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 7) {
            if (!rows.empty()) break;
            continue;
        }
        rows.push_back(v);
    }
    ASSERT_EQ(rows.size(), doc.m_model.nodes.size());
    double maxDisp = 0;
    for (const auto& r : rows) maxDisp = std::max({maxDisp, std::fabs(r[0]), std::fabs(r[1]), std::fabs(r[2])});
    EXPECT_FLOAT_EQ(state.m_maxDisp, static_cast<float>(maxDisp));
    ASSERT_GT(maxDisp, 0.0);

    int placed = 0;
    for (const PlanPoint& p : doc.m_planPoints) {
        const auto node = std::find_if(doc.m_model.nodes.begin(), doc.m_model.nodes.end(),
                                       [&](const MeshNode& n) { return n.x == p.x && n.y == p.y && n.z == p.z; });
        if (node == doc.m_model.nodes.end()) continue;
        ++placed;
        const std::array<float, 6> got = p.result.InFileOrder();
        for (int k = 0; k < 6; ++k)
            EXPECT_FLOAT_EQ(got[static_cast<size_t>(k)],
                            static_cast<float>(rows[static_cast<size_t>(node->id - 1)][static_cast<size_t>(k)]))
                << "point " << p.id << " dof " << k;
        if (p.z == 0) {
            EXPECT_EQ(p.result, SixValues<float>()) << "support " << p.id;
        }
    }
    EXPECT_GT(placed, 8);
    // The slab corners of each storey move together in x and y (rigid floor, no twist) and upwards
    // in x and y with height.
    ASSERT_EQ(doc.m_superElements.size(), 2u);
    for (const SuperElementRecord& se : doc.m_superElements)
        for (const PlanPoint& c : se.corner) {
            EXPECT_NEAR(c.result[Dof::UX], se.corner[0].result[Dof::UX], 1e-6 * maxDisp);
            EXPECT_NEAR(c.result[Dof::UY], se.corner[0].result[Dof::UY], 1e-6 * maxDisp);
            EXPECT_GT(c.result[Dof::UX], 0.0f);
        }
    EXPECT_GT(doc.m_superElements[1].corner[0].result[Dof::UX], doc.m_superElements[0].corner[0].result[Dof::UX]);

    // A second read of the same values keeps the largest displacement.
    const float first = state.m_maxDisp;
    state.m_maxDisp = 2 * first;
    ASSERT_TRUE(results::ReadDisplacements(doc, state, dir_, msgs));
    EXPECT_EQ(state.m_maxDisp, 2 * first);
}

// The eigenvalue run empties the displacement file; the deformed shape of the static run read before
// goes with it once the solver has started (not when it could not start: the file is still there).
TEST_F(AnalysisRun, AnEigenRunClearsTheStaticDeformedShape)
{
    CPradelDoc doc;
    EstViewState state;
    ScriptedMessages msgs;
    ASSERT_NO_FATAL_FAILURE(RunStatic(doc, state, msgs));
    ASSERT_TRUE(results::ReadDisplacements(doc, state, dir_, msgs)) << ::testing::PrintToString(msgs.Texts());
    state.m_nDispScale = 500;
    auto moved = [&] {
        size_t n = 0;
        for (const PlanPoint& p : doc.m_planPoints) n += p.result != SixValues<float>();
        for (const SuperElementRecord& se : doc.m_superElements)
            for (const PlanPoint& c : se.corner) n += c.result != SixValues<float>();
        for (const MeshNode& node : doc.m_model.nodes) n += node.result != SixValues<double>();
        return n;
    };
    ASSERT_GT(moved(), 0u);
    solverinput::NullStructureTree tree;
    ModeList modes;
    launcher_.missing = {analysis::kSolverProgram};
    ScriptedMessages notStarted;
    EXPECT_FALSE(analysis::RunEigen(doc, state, {}, &tree, &modes, dir_, notStarted));
    EXPECT_GT(state.m_maxDisp, 0.0f);
    EXPECT_EQ(state.m_nDispScale, 500);

    launcher_.missing.clear();
    ASSERT_TRUE(analysis::RunEigen(doc, state, {}, &tree, &modes, dir_, msgs));
    EXPECT_EQ(moved(), 0u);
    EXPECT_EQ(state.m_maxDisp, 0.0f);
    EXPECT_EQ(state.m_nDispScale, 0);
    ScriptedMessages reread;
    EXPECT_FALSE(results::ReadDisplacements(doc, state, dir_, reread)) << "the run emptied the file";
}

TEST_F(AnalysisRun, EigenRunListsModesAndModeOneReadsBack)
{
    CPradelDoc doc;
    EstViewState state;
    Load(doc, state, false);
    RunSolverOnStart();
    solverinput::NullStructureTree tree;
    ScriptedMessages msgs;
    ModeList modes;
    analysis::EigenOptions o; // the dialog's defaults: five modes
    ASSERT_TRUE(analysis::RunEigen(doc, state, o, &tree, &modes, dir_, msgs)) << ::testing::PrintToString(msgs.Texts());
    EXPECT_EQ(modes.labels, (std::vector<std::string>{"Mode1", "Mode2", "Mode3", "Mode4", "Mode5"}));
    EXPECT_EQ(doc.m_nAnalysisType, 1);
    EXPECT_EQ(state.m_nAnalysisKind, 202);

    // No mode tree: the solver is started all the same, and the user hears of it.
    ScriptedMessages noTree;
    EXPECT_TRUE(analysis::RunEigen(doc, state, o, &tree, nullptr, dir_, noTree));
    EXPECT_TRUE(noTree.Contains(analysis::kNoModeTree));

    doc.m_nModes = 0; // as after reopening the model: the periods come from the file's rows
    ASSERT_TRUE(results::ReadModeShapes(doc, state, 1, dir_, msgs)) << ::testing::PrintToString(msgs.Texts());
    double sum = 0;
    size_t rows = 0, matrixRows = 0;
    bool inMatrix = false;
    for (const std::string& line : kelotest::Lines(dir_ / "Kelo_Input.eig")) {
        int m = 0;
        double w = 0, f = 0, t = 0;
        if (inMatrix) {
            if (line.find("자유도") != std::string::npos) ++matrixRows;
            continue;
        }
        if (line.find("Mode Shape Matrix") != std::string::npos) inMatrix = true;
        else if (std::sscanf(line.c_str(), "%d%lf%lf%lf", &m, &w, &f, &t) == 4) {
            sum += t * t;
            ++rows;
            // cyclic frequency and period from the angular frequency
            EXPECT_NEAR(f, w / (2 * M_PI), 1e-3);
            EXPECT_NEAR(t, 1 / f, 1e-3 * t + 1e-4);
        }
    }
    EXPECT_EQ(rows, 5u);
    EXPECT_NEAR(doc.m_period, std::sqrt(sum), 1e-12);
    // Our rule for which degrees of freedom have a row is the solver's: one row each.
    EXPECT_EQ(results::ModeShapeDofs(doc).size(), matrixRows);
    // The column is scaled to a largest magnitude of 1; supports keep their earlier (zero) values.
    double largest = 0;
    for (const MeshNode& n : doc.m_model.nodes)
        for (Dof d : kAllDofs) {
            if (n.code[d] == 1) {
                EXPECT_EQ(n.result[d], 0.0) << "node " << n.id;
            }
            largest = std::max(largest, std::fabs(n.result[d]));
        }
    EXPECT_NEAR(largest, 1.0, 1e-6);
    // The first mode of the doubly symmetric building moves the top slab's corners alike.
    const SuperElementRecord& top = doc.m_superElements.back();
    for (const PlanPoint& c : top.corner)
        for (Dof d : {Dof::UX, Dof::UY}) EXPECT_NEAR(std::fabs(c.result[d]), std::fabs(top.corner[0].result[d]), 1e-5);
}

// The hand-over of one picked wall: "BEXIL_Input" is a self-contained model of its super element, and
// "BEXIL_Input.etr" holds the same shells, corners and stresses as that placement's block of ".etr".
TEST_F(AnalysisRun, HandOverOfOnePickedWall)
{
    CPradelDoc doc;
    EstViewState state;
    ScriptedMessages msgs;
    ASSERT_NO_FATAL_FAILURE(RunStatic(doc, state, msgs));

    // The second storey's first wall placement, picked through its panel.
    ASSERT_GE(doc.m_wallSubstructures.size(), 1u);
    ASSERT_EQ(doc.m_model.wallPlacements.size(), 2u);
    const float top = doc.StoryTopLevel(2);
    const UnitPlane* panel = nullptr;
    for (const UnitPlane& u : doc.m_unitPlanesIdx)
        if (u.usable && doc.PanelCorner(u, 2)->z == top) {
            panel = &u;
            break;
        }
    ASSERT_NE(panel, nullptr);
    const PlanPoint& b = *doc.PanelCorner(*panel, 0);
    const PlanPoint& t = *doc.PanelCorner(*panel, 2);
    const WallSubstructure* sub = nullptr;
    for (const WallSubstructure& s : doc.m_wallSubstructures)
        if (s.id == doc.m_model.wallPlacements[1].subId) sub = &s;
    ASSERT_NE(sub, nullptr);
    int a = 0;
    for (size_t j = 0; j < sub->placements.size() && a == 0; ++j) {
        bool atB = false, atT = false;
        for (const CondensationNode& n : sub->placements[j].nodes) {
            atB = atB || (n.x == b.x && n.y == b.y);
            atT = atT || (n.x == t.x && n.y == t.y);
        }
        if (atB && atT) a = static_cast<int>(j) + 1;
    }
    ASSERT_GT(a, 0);
    state.m_nPickedName = panel->id;
    state.m_nSelectedItem = sub->placements[static_cast<size_t>(a - 1)].superElementId;

    ASSERT_TRUE(results::WriteSuperElementInput(doc, state, dir_, msgs)) << ::testing::PrintToString(msgs.Texts());
    ASSERT_TRUE(results::ReadStressResults(doc, state, dir_, msgs)) << ::testing::PrintToString(msgs.Texts());

    // "BEXIL_Input": the boundary nodes renumbered from the first, and the mesh's shells.
    const std::string input = kelotest::ReadAll(dir_ / "BEXIL_Input");
    const SuperElementMesh* mesh = nullptr;
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.superElementId == state.m_nSelectedItem && m.id > 0) {
            mesh = &m;
            break;
        }
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(input.find(" 1\t0.000000\t0.000000\t0.000000\t0\t0\t0\t0\n"), std::string::npos);
    EXPECT_NE(input.find(" 1\t\t" + std::to_string(mesh->condensation.size()) + "\t1 2 "), std::string::npos);
    const ShellRecord& s0 = mesh->shells.front();
    EXPECT_NE(input.find("\n" + std::to_string(s0.id) + "  " + std::to_string(s0.node[0]) + "  " +
                         std::to_string(s0.node[1]) + "  " + std::to_string(s0.node[2]) + "  " +
                         std::to_string(s0.node[3]) + "  1  15  0   0   0   0\n"),
              std::string::npos);
    EXPECT_EQ(input.substr(input.size() - 32), "[ END OF DEFINE SUPER ELEMENT ]\n");

    // The ".etr" block: placement 2 (the second storey), super-element placement a, of the first case.
    auto block = [](const std::vector<std::string>& lines, int placement, int at) {
        std::vector<std::vector<std::string>> rows;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] != "SUBSTRUCTURE ASS INFO" || std::stoi(lines[i + 1]) != placement) continue;
            for (size_t j = i + 2; j + 1 < lines.size() && lines[j] != "END OF SUBSTRUCTURE ASS INFO"; ++j) {
                if (lines[j].find("SUPER ELEMENT ASS") == std::string::npos ||
                    lines[j].find("END") != std::string::npos || std::stoi(lines[j + 1]) != at)
                    continue;
                for (size_t k = j + 2; k < lines.size() && lines[k].find("END SUPER ELEMENT") == std::string::npos; ++k)
                    rows.push_back(kelotest::Words(lines[k]));
                return rows;
            }
        }
        return rows;
    };
    const auto expected = block(kelotest::Lines(dir_ / "Kelo_Input.etr"), 2, a);
    ASSERT_EQ(expected.size(), 5 * mesh->shells.size());
    EXPECT_EQ(block(kelotest::Lines(dir_ / "BEXIL_Input.etr"), 1, 1), expected);
}

// Results belong to the input they were computed from: after model B's input has replaced model A's,
// A's results are refused by every reader until the solver has run on B.
TEST_F(AnalysisRun, ResultsOfAnEarlierInputAreRefused)
{
    CPradelDoc a;
    EstViewState stateA;
    ScriptedMessages msgs;
    ASSERT_NO_FATAL_FAILURE(RunStatic(a, stateA, msgs));
    ASSERT_TRUE(results::ReadDisplacements(a, stateA, dir_, msgs)) << ::testing::PrintToString(msgs.Texts());

    const std::string inputA = kelotest::ReadAll(dir_ / "Kelo_Input");
    CPradelDoc b;
    EstViewState stateB;
    ASSERT_NO_FATAL_FAILURE(Load(b, stateB, true));
    stateB.m_meshSize = 150;
    solverinput::NullStructureTree tree;
    ASSERT_TRUE(analysis::PrepareAnalysis(b, stateB, analysis::RunKind::EquivalentStatic, 0, &tree, dir_, msgs).Ok());
    ASSERT_NE(kelotest::ReadAll(dir_ / "Kelo_Input"), inputA);
    // Every reader refuses, naming its file and why, and changes nothing.
    auto refusedByEveryReader = [&](CPradelDoc& doc, EstViewState& state, const char* why) {
        state.m_nPickedName = 1;
        ScriptedMessages refused;
        EXPECT_FALSE(results::ReadDisplacements(doc, state, dir_, refused));
        EXPECT_FALSE(results::ReadModeShapes(doc, state, 1, dir_, refused));
        EXPECT_FALSE(results::ReadStressResults(doc, state, dir_, refused));
        ASSERT_EQ(refused.Texts().size(), 3u);
        const char* files[] = {"Kelo_Input.dsp", "Kelo_Input.eig", "Kelo_Input.etr"};
        for (size_t k = 0; k < 3; ++k) {
            const std::string t = refused.Texts()[k];
            EXPECT_EQ(t.rfind(std::string(results::kResultsNotOfInput) + "\n" + files[k] + ": ", 0), 0u) << t;
            EXPECT_NE(t.find(why), std::string::npos) << t;
            EXPECT_NE(t.find("run the analysis first"), std::string::npos) << t;
        }
        EXPECT_EQ(state.m_maxDisp, 0.0f);
        for (const PlanPoint& p : doc.m_planPoints) EXPECT_EQ(p.result, SixValues<float>());
        EXPECT_FALSE(std::filesystem::exists(dir_ / results::kSuperElementResultsFile));
    };
    ASSERT_NO_FATAL_FAILURE(refusedByEveryReader(b, stateB, "not computed from the input as it is now"));

    // A run removes the stamp when it starts: one that fails (here on an input whose results take the
    // same names) leaves none behind.
    ASSERT_TRUE(std::filesystem::exists(dir_ / "Kelo_Input.stamp"));
    kelotest::WriteFile(dir_ / "Kelo_Input.bad", "[ CONTROL DATA ]\nnot a control line\n");
    ASSERT_NE(std::system("'" SUITE_BIN_DIR "/TORVAN_Kelo_etr' --batch Kelo_Input.bad > bad.txt 2>&1"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Kelo_Input.stamp"));

    ASSERT_EQ(std::system("'" SUITE_BIN_DIR "/TORVAN_Kelo_etr' --batch Kelo_Input > solver.txt 2>&1"), 0);
    ScriptedMessages solved;
    ASSERT_TRUE(results::ReadDisplacements(b, stateB, dir_, solved)) << ::testing::PrintToString(solved.Texts());
    EXPECT_GT(stateB.m_maxDisp, 0.0f);

    // The results now match the folder's input, which is B's: the window of A, whose input was
    // replaced, is still refused them; a window that wrote no input takes them.
    ASSERT_TRUE(stateA.m_writtenInput && stateB.m_writtenInput);
    EXPECT_NE(*stateA.m_writtenInput, *stateB.m_writtenInput);
    const formats::InputStamp inputB = formats::StampOf(kelotest::ReadAll(dir_ / "Kelo_Input"));
    EXPECT_EQ(*stateB.m_writtenInput, (WrittenInputStamp{inputB.bytes, inputB.hash}));
    for (PlanPoint& p : a.m_planPoints) p.result = {};
    stateA.m_maxDisp = 0;
    ASSERT_NO_FATAL_FAILURE(refusedByEveryReader(a, stateA, "another model's input"));

    CPradelDoc fresh;
    EstViewState freshState;
    ASSERT_NO_FATAL_FAILURE(Load(fresh, freshState, false));
    ASSERT_FALSE(freshState.m_writtenInput);
    ScriptedMessages none;
    EXPECT_TRUE(results::ReadDisplacements(b, freshState, dir_, none)) << ::testing::PrintToString(none.Texts());

    // Window A prepares again: its input is in the folder, and B's results are no longer anyone's.
    ASSERT_TRUE(analysis::PrepareAnalysis(a, stateA, analysis::RunKind::EquivalentStatic, 0, &tree, dir_, msgs).Ok());
    EXPECT_EQ(stateA.m_writtenInput->bytes, kelotest::ReadAll(dir_ / "Kelo_Input").size());
    ScriptedMessages stale;
    EXPECT_FALSE(results::ReadDisplacements(b, stateB, dir_, stale));
    EXPECT_FALSE(results::ReadDisplacements(a, stateA, dir_, stale));
}

TEST_F(AnalysisRun, APreparationThatFailsAfterMeshingLeavesNoResultsToTheWindow)
{
    CPradelDoc doc;
    EstViewState state;
    ScriptedMessages msgs;
    ASSERT_NO_FATAL_FAILURE(RunStatic(doc, state, msgs));
    ASSERT_TRUE(results::ReadDisplacements(doc, state, dir_, msgs)) << ::testing::PrintToString(msgs.Texts());

    // Meshed again at another size, then refused at the write (the folder is gone): the folder's
    // results are those of the old mesh, and the window no longer takes them.
    state.m_meshSize = 150;
    solverinput::NullStructureTree tree;
    ScriptedMessages failed;
    EXPECT_EQ(
        analysis::PrepareAnalysis(doc, state, analysis::RunKind::EquivalentStatic, 0, &tree, dir_ / "gone", failed)
            .status,
        analysis::PrepareStatus::WriteFailed);
    ScriptedMessages refused;
    EXPECT_FALSE(results::ReadDisplacements(doc, state, dir_, refused));
    ASSERT_EQ(refused.Texts().size(), 1u);
    EXPECT_NE(refused.Texts()[0].find("run the analysis first"), std::string::npos) << refused.Texts()[0];
}

// ---- Reader rules on small files ----

// Two analysis nodes; node 1 at a plan point that is also a corner of both slab records.
void SmallModel(CPradelDoc& doc)
{
    doc.m_planPoints = {{1, 0, 0, 300, {}}, {2, 600, 0, 300, {}}};
    SuperElementRecord se;
    se.corner[0] = {0, 0, 0, 300, {}};
    se.corner[1] = {0, 0, 0, 300, {}};
    doc.m_superElements = {se, se};
    MeshNode a;
    a.id = 1;
    a.z = 300;
    MeshNode b = a;
    b.id = 2;
    b.x = 600;
    doc.m_model.nodes = {a, b};
}

const std::string kDspHead = "  하중조건 : 1\n\n  절점   X-이동\n  ----\n";

TEST(ResultReaders, Displacements)
{
    struct Case {
        const char* name;
        std::string text;
        float pointOneUx, pointTwoUx; // 0: unchanged
        const char* problem;          // the refusal's detail; null when read
    };
    const std::string end = "  ====\n";
    const Case cases[] = {
        {"both rows", kDspHead + " 1 1 2 3 4 5 6\r\n 2 -7 0 0 0 0 0\n" + end, 1, -7, nullptr},
        {"a second case is never reached",
         kDspHead + " 1 1 0 0 0 0 0\n 2 3 0 0 0 0 0\n" + end + kDspHead + " 1 8 0 0 0 0 0\n", 1, 3, nullptr},
        {"fewer rows than nodes", kDspHead + " 1 1 2 3 4 5 6\n" + end, 0, 0,
         "Kelo_Input.dsp:6: load case 1 has 1 rows for the 2 nodes of the input"},
        {"cut after 1 of 2 rows", kDspHead + " 1 1 2 3 4 5 6\n", 0, 0,
         "Kelo_Input.dsp:5: load case 1 ends without its closing '=' line, after 1 of 2 rows"},
        {"a row number that is no node", kDspHead + " 9 -99 0 0 0 0 0\n 2 5 0 0 0 0 0\n" + end, 0, 0,
         "Kelo_Input.dsp:5: row 1 is for node 9"},
        {"a row with a bad field", kDspHead + " 1 1 2 3 4 5 6\n 2 5 0 0 x 0 0\n" + end, 0, 0,
         "Kelo_Input.dsp:6: RX \"x\" is not a finite number"},
        {"a value beyond a float", kDspHead + " 1 1 2 3 4 5 6\n 2 5 0 0 0 0 1e308\n" + end, 0, 0,
         "Kelo_Input.dsp:6: RZ \"1e308\" is beyond the range of a result value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("dsp-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        kelotest::WriteFile(dir / "Kelo_Input.dsp", c.text);
        resulttest::WriteStampedInput(dir / "Kelo_Input");
        CPradelDoc doc;
        SmallModel(doc);
        EstViewState state;
        ScriptedMessages msgs;
        EXPECT_EQ(results::ReadDisplacements(doc, state, dir, msgs), c.problem == nullptr);
        if (c.problem) {
            ASSERT_EQ(msgs.Texts().size(), 1u);
            EXPECT_EQ(msgs.Texts()[0].rfind(std::string(results::kBadResultFile) + "\n" + c.problem, 0), 0u)
                << msgs.Texts()[0];
        }
        EXPECT_EQ(doc.m_planPoints[0].result[Dof::UX], c.pointOneUx);
        EXPECT_EQ(doc.m_planPoints[1].result[Dof::UX], c.pointTwoUx);
        // Only the first slab with a corner there, and only its first such corner.
        EXPECT_EQ(doc.m_superElements[0].corner[0].result[Dof::UX], c.pointOneUx);
        EXPECT_EQ(doc.m_superElements[0].corner[1].result[Dof::UX], 0.0f);
        EXPECT_EQ(doc.m_superElements[1].corner[0].result[Dof::UX], 0.0f);
        std::filesystem::remove_all(dir);
    }
    // Per-axis storage: UY of the file is the model's Y translation.
    CPradelDoc doc;
    SmallModel(doc);
    std::istringstream in(kDspHead + " 1 1 2 3 4 5 6\n" + end);
    results::ResultLines lines(in, "t.dsp");
    std::string error;
    const auto rows = results::ParseDisplacements(lines, 1, error);
    ASSERT_TRUE(rows) << error;
    EXPECT_EQ(rows->at(0).value.InFileOrder(), (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
}

TEST(ResultReaders, RefusedAndMissingFilesChangeNothing)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("refused-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CPradelDoc doc;
    SmallModel(doc);
    EstViewState state;
    ScriptedMessages msgs;
    EXPECT_FALSE(results::ReadDisplacements(doc, state, dir, msgs));
    EXPECT_FALSE(results::ReadModeShapes(doc, state, 1, dir, msgs));
    resulttest::WriteStampedInput(dir / "Kelo_Input");
    kelotest::WriteFile(dir / "Kelo_Input.dsp",
                        kDspHead + " 1 1 2 3 4 5 6\n" + std::string(results::ResultLines::kMaxLine + 1, '7'));
    EXPECT_FALSE(results::ReadDisplacements(doc, state, dir, msgs));
    kelotest::WriteFile(dir / "Kelo_Input.eig", "");
    EXPECT_FALSE(results::ReadModeShapes(doc, state, 1, dir, msgs));
    EXPECT_EQ(msgs.Texts().size(), 4u);
    EXPECT_EQ(msgs.Texts()[0], results::kNoDisplacementFile);
    EXPECT_EQ(msgs.Texts()[1], results::kNoEigenFile);
    EXPECT_NE(msgs.Texts()[2].find("Kelo_Input.dsp:6: line longer"), std::string::npos) << msgs.Texts()[2];
    EXPECT_EQ(msgs.Texts()[3], results::kNoModeShape);
    EXPECT_EQ(doc.m_planPoints[0].result, SixValues<float>());
    EXPECT_EQ(state.m_maxDisp, 0.0f);
    std::filesystem::remove_all(dir);
}

std::string EigFile(const std::vector<std::string>& matrixRows)
{
    std::string s = "    모드    진동수(angular)    진동수(cyclic)    주기   \n  ------\n"
                    "   1          10.0000          1.5915          0.6000\n"
                    "   2          20.0000          3.1831          0.8000\n"
                    "   3          30.0000          4.7746          0.0000\n  \n  \n  ----\n"
                    "  ||||||||||||||||||              Mode Shape Matrix             ||||||||||||||||||\n  ----\n"
                    "                          1              2              3\n";
    for (const std::string& r : matrixRows) s += r + "\n";
    return s + "END\n";
}

TEST(ResultReaders, ModeShapes)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("eig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Node 1 fully restrained (no rows), node 2 restrained in UX only (five rows), node 3 tied to a
    // master in UX, UY and RZ (three rows), node 4 the master (six rows): 14 rows.
    CPradelDoc doc;
    MeshNode n;
    for (int id = 1; id <= 4; ++id) {
        n.id = id;
        n.x = static_cast<float>(100 * id);
        doc.m_model.nodes.push_back(n);
    }
    doc.m_model.nodes[0].code = SixValues<int>::Filled(1);
    doc.m_model.nodes[1].code[Dof::UX] = 1;
    NodeConstraint floor;
    floor.master = 4;
    floor.slaves = {3};
    doc.m_model.constraints = {floor};
    doc.m_planPoints = {{1, 200, 0, 0, {}}};
    ASSERT_EQ(results::ModeShapeDofs(doc).size(), 14u);

    std::vector<std::string> rows;
    for (int k = 1; k <= 14; ++k)
        rows.push_back(" " + std::to_string(k) + "자유도 " + std::to_string(k) + ".0 " + std::to_string(100 + k) +
                       ".0 0.5");
    kelotest::WriteFile(dir / "Kelo_Input.eig", EigFile(rows));
    resulttest::WriteStampedInput(dir / "Kelo_Input");
    ScriptedMessages msgs;
    ASSERT_TRUE(results::ReadModeShapes(doc, {}, 2, dir, msgs)) << ::testing::PrintToString(msgs.Texts());
    EXPECT_NEAR(doc.m_period, 1.0, 1e-12); // sqrt(0.36 + 0.64 + 0)
    EXPECT_EQ(doc.m_model.nodes[0].result, SixValues<double>());
    EXPECT_EQ(doc.m_model.nodes[1].result.InFileOrder(), (std::array<double, 6>{0, 101, 102, 103, 104, 105}));
    EXPECT_EQ(doc.m_model.nodes[2].result.InFileOrder(), (std::array<double, 6>{0, 0, 106, 107, 108, 0}));
    EXPECT_EQ(doc.m_model.nodes[3].result.InFileOrder(), (std::array<double, 6>{109, 110, 111, 112, 113, 114}));
    EXPECT_EQ(doc.m_planPoints[0].result[Dof::UY], 101.0f);

    // A short column (the file of another model) is refused and changes no node.
    rows.pop_back();
    kelotest::WriteFile(dir / "Kelo_Input.eig", EigFile(rows));
    const SixValues<double> before = doc.m_model.nodes[3].result;
    ScriptedMessages shortColumn;
    EXPECT_FALSE(results::ReadModeShapes(doc, {}, 1, dir, shortColumn));
    EXPECT_TRUE(shortColumn.Contains(results::kNoModeShape));
    EXPECT_TRUE(shortColumn.Contains("13 rows for 14"));
    EXPECT_EQ(doc.m_model.nodes[3].result, before);
    // A mode the matrix does not have ends the column at once.
    ScriptedMessages noMode;
    EXPECT_FALSE(results::ReadModeShapes(doc, {}, 4, dir, noMode));
    EXPECT_TRUE(noMode.Contains(results::kNoModeShape));

    // Damaged files: refused with the place and the reason, no node changed.
    rows.push_back(" 14자유도 14.0 114.0 0.5");
    std::vector<std::string> tooLong = rows;
    tooLong.push_back(" 15자유도 15.0 115.0 0.5");
    std::vector<std::string> badValue = rows;
    badValue[3] = " 4자유도 4.0 104.0 nan";
    std::vector<std::string> badLabel = rows;
    badLabel[3] = " 5자유도 4.0 104.0 0.5";
    std::string cut = EigFile(rows);
    cut.resize(cut.size() - 4); // "END\n"
    std::string badPeriod = EigFile(rows);
    badPeriod.replace(badPeriod.find("20.0000"), 7, "2O.0000");
    const struct {
        const char* name;
        std::string text;
        const char* message;
        const char* detail;
    } damaged[] = {
        {"a column too long", EigFile(tooLong), results::kNoModeShape, "15 rows for 14"},
        {"nan in another mode's column", EigFile(badValue), results::kBadResultFile,
         "Kelo_Input.eig:15: mode 3 \"nan\" is not a finite number"},
        {"a row out of order", EigFile(badLabel), results::kBadResultFile,
         "Kelo_Input.eig:15: a mode-shape row is labelled \"5자유도\" where \"4자유도\" comes next"},
        {"cut before END", cut, results::kBadResultFile, "the mode-shape matrix ends without its END line"},
        {"a period that does not read", badPeriod, results::kBadResultFile,
         "Kelo_Input.eig:4: angular frequency \"2O.0000\" is not a finite number"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        kelotest::WriteFile(dir / "Kelo_Input.eig", d.text);
        ScriptedMessages m;
        EXPECT_FALSE(results::ReadModeShapes(doc, {}, 1, dir, m));
        EXPECT_TRUE(m.Contains(d.message));
        EXPECT_TRUE(m.Contains(d.detail)) << ::testing::PrintToString(m.Texts());
        EXPECT_EQ(doc.m_model.nodes[3].result, before);
    }
    std::filesystem::remove_all(dir);
}

TEST(ResultReaders, SuperElementBlockStopsAtItsPlacement)
{
    // Placement 1 has only super-element placement 1; its neighbour placement 2 has number 2. Asking
    // placement 1 for number 2 must not copy the neighbour's block.
    const std::string etr =
        "1\n  SUPER ELEMENT ASS\n  1 \n     7    \n   1      1.0e+00 2.0e+00 3.0e+00\n"
        "   2 1 1 1\n   3 1 1 1\n   4 1 1 1\n  END SUPER ELEMENT ASS\n\nEND OF SUBSTRUCTURE ASS INFO\n\n"
        "===\nSUBSTRUCTURE ASS INFO\n2\n  SUPER ELEMENT ASS\n  2 \n     9    \n";
    std::string error;
    {
        std::istringstream in(etr);
        results::ResultLines lines(in, "x.etr");
        lines.Next(); // the placement id line
        EXPECT_FALSE(results::WriteSuperElementResults(lines, 1, 2, 1, error));
        EXPECT_NE(error.find("x.etr:11: placement 1 has no super-element placement 2"), std::string::npos) << error;
    }
    std::istringstream in(etr);
    results::ResultLines lines(in, "x.etr");
    lines.Next();
    EXPECT_FALSE(results::WriteSuperElementResults(lines, 1, 1, 2, error));
    EXPECT_NE(error.find("x.etr:11: placement 1, super-element placement 1 has stresses of 1 shells for the 2 shells"),
              std::string::npos)
        << error;
    std::istringstream again(etr);
    results::ResultLines lines2(again, "x.etr");
    lines2.Next();
    const auto text = results::WriteSuperElementResults(lines2, 1, 1, 1, error);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "===============================================================\nSUBSTRUCTURE ASS INFO\n1\n"
              "   SUPER ELEMENT ASS\n  1\n     7    \n     1        1.0000e+00   2.0000e+00   3.0000e+00\n"
              "     2        1.0000e+00   1.0000e+00   1.0000e+00\n     3        1.0000e+00   1.0000e+00   1.0000e+00\n"
              "     4        1.0000e+00   1.0000e+00   1.0000e+00\n  END SUPER ELEMENT ASS\n\n"
              "END OF SUBSTRUCTURE ASS INFO\n");
}

} // namespace
