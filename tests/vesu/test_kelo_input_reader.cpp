// Vesu's reading of the solver input: agreement with the solver's own reading (copies, node search,
// ids), the sections it reads and passes over, and refused inputs.
#include "platform/Messages.h"
#include "pradel/analysis/WriteInputCommand.h"
#include "pradel/doc/AdsFile.h"
#include "tests/kelo/engine/result_files.h"
#include "tests/pradel/views/ModelFixture.h"
#include "tests/vesu/VesuFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

using vesutest::kCopiesInput;
using vesutest::Read;

namespace {

std::vector<int> ShellCorners(const CDBase& db, int index)
{
    const CObjShell* s = db.m_shells.GetDataByIdx(index);
    return {s->m_nodeId[0], s->m_nodeId[1], s->m_nodeId[2], s->m_nodeId[3]};
}

// The solver's ".str" names every shell's corner nodes, its ".dsp" has a row per node and its ".ssd" a
// block per placement: the model read by Vesu must have the same shells on the same nodes, the same
// node count and the same placements, copies included.
void ExpectAgreementWithSolver(const std::string& input, const std::string& what)
{
    SCOPED_TRACE(what);
    results::Run run(input);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_FALSE(run.cases.empty());

    const auto m = Read(input);
    ASSERT_TRUE(m->read.ok) << m->read.error;
    EXPECT_TRUE(m->data.Warnings().empty());

    EXPECT_EQ(m->db.m_nodes.GetListSize(), static_cast<int>(run.cases[0].disp.size()));

    // Shell rows of the first case: "shell node v v v" then three "node v v v" rows.
    std::vector<std::vector<int>> solverShells;
    for (const std::string& line : kelotest::Lines(run.dir / "Kelo_Input.str")) {
        const auto w = kelotest::Words(line);
        if (!w.empty() && w[0] == "하중조건" && !solverShells.empty()) break; // the second load case
        if (w.empty() || !std::isdigit(static_cast<unsigned char>(w[0][0]))) continue;
        if (w.size() == 5) solverShells.push_back({std::stoi(w[1])});
        else if (w.size() == 4 && !solverShells.empty()) solverShells.back().push_back(std::stoi(w[0]));
    }
    ASSERT_EQ(m->db.m_shells.GetListSize(), static_cast<int>(solverShells.size()));
    for (int i = 0; i < m->db.m_shells.GetListSize(); ++i)
        EXPECT_EQ(ShellCorners(m->db, i), solverShells[static_cast<size_t>(i)]) << "shell " << i + 1;

    std::vector<int> solverPlacements;
    for (const std::string& line : kelotest::Lines(run.dir / "Kelo_Input.ssd")) {
        const auto w = kelotest::Words(line);
        if (w.size() == 6 && w[0] == "SUBSTRUCT") solverPlacements.push_back(std::stoi(w[5]));
        if (w.size() == 6 && w[0] == "SUBSTRUCT" && w[5] == "1" && solverPlacements.size() > 1) {
            solverPlacements.pop_back(); // the second load case starts again at placement 1
            break;
        }
    }
    std::vector<int> placements;
    for (const CObjSubAssInfo& p : m->db.m_subAssInfo.m_items) placements.push_back(p.m_nId);
    EXPECT_EQ(placements, solverPlacements);
}

} // namespace

TEST(KeloInputReader, AgreesWithTheSolverOnCopiesAndIds)
{
    ExpectAgreementWithSolver(kCopiesInput, "copies");
    for (const char* example : {"examples/wall-building/static/Kelo_Input", "examples/wall-building/eigen/Kelo_Input",
                                "examples/frame-building.txt"})
        ExpectAgreementWithSolver(kelotest::ReadAll(std::string(SUITE_SOURCE_DIR "/") + example), example);
}

// A building as the modeller writes it: 10 storeys of 6 x 4 bays (600 x 500 cm) with a wall on every
// grid line and slabs, prepared by `Pradel --write-input --seismic` (in process; a coarse mesh keeps
// the solver's run short). Its substructure placements list the 70 boundary nodes of a storey on one
// record line, longer than a line section's 299 characters: the solver reads it, and so must Vesu,
// with the solver's nodes, shells and placements.
TEST(KeloInputReader, ReadsTheTenStoreyBuildingTheModellerWrites)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesu-building-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CPradelDoc doc;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i < 6; ++i) fixture::AddLine(doc, {600.0f * i, 500.0f * j}, {600.0f * (i + 1), 500.0f * j});
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j < 4; ++j) fixture::AddLine(doc, {600.0f * i, 500.0f * j}, {600.0f * i, 500.0f * (j + 1)});
    fixture::Raise(doc, std::vector<float>(10, 300.0f), true);
    const std::string ads = (dir / "building.ads").string();
    ASSERT_TRUE(SaveAdsFile(ads, doc, ViewBlock{}).ok);
    platform::HeadlessMessages msgs(false);
    ASSERT_EQ(analysis::WriteInputMain({"--write-input", ads, dir.string(), "--seismic", "--mesh-size", "300"}, msgs),
              0);
    const std::string input = kelotest::ReadAll(dir / "Kelo_Input");
    std::filesystem::remove_all(dir);

    size_t longest = 0;
    bool inAssign = false;
    for (size_t p = 0, e; p < input.size(); p = e + 1) {
        e = input.find('\n', p);
        if (e == std::string::npos) e = input.size();
        const std::string_view line(input.data() + p, e - p);
        if (line.find("ASSIGN SUBSTRUCTURE") != std::string_view::npos)
            inAssign = line.find("END") == std::string_view::npos;
        else if (inAssign) longest = std::max(longest, line.size());
    }
    EXPECT_GT(longest, 299u);
    ExpectAgreementWithSolver(input, "ten-storey building");
}

// The same model worked out by hand: where the copies land and which nodes they append.
TEST(KeloInputReader, CopiesLandWhereTheShiftPutsThem)
{
    const auto m = Read(kCopiesInput);
    ASSERT_TRUE(m->read.ok) << m->read.error;
    const std::vector<DT_Node>& n = m->read.inputNodes;
    ASSERT_EQ(n.size(), 13u);
    const std::array<std::array<double, 3>, 13> expected = {{{0, 0, 0},
                                                             {100, 0, 0},
                                                             {200, 0, 0},
                                                             {0, 0, 100},
                                                             {100, 0, 100},
                                                             {200, 0, 100},
                                                             {100, 0, 200},
                                                             {0, 0, 200},
                                                             {100, 0, 300},
                                                             {0, 0, 300},
                                                             {200, 0, 200.00005},
                                                             {100, 0, 400},
                                                             {0, 0, 400}}};
    for (size_t i = 0; i < n.size(); ++i) {
        EXPECT_EQ(n[i].id, static_cast<int>(i) + 1);
        EXPECT_NEAR(n[i].x, expected[i][0], 1e-9) << "node " << i + 1;
        EXPECT_NEAR(n[i].z, expected[i][2], 1e-9) << "node " << i + 1;
    }
    EXPECT_EQ(ShellCorners(m->db, 4), (std::vector<int>{5, 6, 11, 7}));
    ASSERT_EQ(m->db.m_subAssInfo.GetListSize(), 3);
    EXPECT_EQ(m->db.m_subAssInfo.GetDataByIdx(2)->m_nodeIds, (std::vector<int>{10, 9, 12, 13}));
    EXPECT_TRUE(m->read.hasSubAssignments);

    // Substructure: the node line's copy is node 2; super element: copied nodes and a copied shell.
    ASSERT_EQ(m->db.m_subStrs.size(), 1u);
    EXPECT_EQ(m->db.m_subStrs[0].m_nodes.size(), 4u);
    EXPECT_DOUBLE_EQ(m->db.m_subStrs[0].m_nodes[1].x, 100.0);
    ASSERT_EQ(m->db.m_supEles.size(), 1u);
    const CObjSupEle& e = m->db.m_supEles[0];
    EXPECT_EQ(e.m_nodes.size(), 6u);
    ASSERT_EQ(e.m_shells.size(), 2u);
    EXPECT_EQ(e.m_shells[1].id, 2);
    EXPECT_EQ((std::vector<int>(e.m_shells[1].nodes, e.m_shells[1].nodes + 4)), (std::vector<int>{2, 3, 6, 5}));
    const CObjSupAssInfo& a = m->db.m_subStrs[0].m_supAss.at(0);
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetSupEle(), &e);
    EXPECT_DOUBLE_EQ(a.GetSecondNode()->x, 100.0);
    EXPECT_EQ(m->db.m_subAssInfo.GetDataByIdx(1)->GetFirstNode()->m_nId, 8);
}

TEST(KeloInputReader, SectionsReadAndPassedOver)
{
    struct Case {
        const char* name;
        std::string body; // after four nodes 1-4 at the corners of a 100 cm square
        int shells;
        int nodes;
    };
    const std::string nodes = "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n3 100 0 100 0 0 0 0\n"
                              "4 0 0 100 0 0 0 0\n[ END ]\n";
    const std::vector<Case> cases = {
        {"shell and Q4 sections read alike",
         "[ SHELL DATA ]\n1 1 2 3 4 1 15 0 0 0 0\n[ END ]\n"
         "[ Q4ELE DATA ]\n1 1 2 3 4 1 15 0 0 0 0\n[ END ]\n",
         2, 4},
        {"base shear walls are not drawn, their copies add nodes",
         "[ BASE SHEAR WALL ]\n1 1 2 3 4 1 15 1 0 0 100\n[ END ]\n", 0, 6},
        {"shells with openings are not drawn, their copies add nodes",
         "[ CUT OFF SHELL-DATA ]\n1 1 2 3 4 1 15 1 0 0 100 1\n10 20\n30 40\n[ END ]\n", 0, 6},
        {"a comment holding END inside a section is passed over",
         "[ SHELL DATA ]\n// END\n1 1 2 3 4 1 15 0 0 0 0\n[ END ]\n", 1, 4},
        {"a blank line inside a section adds nothing", "[ SHELL DATA ]\n1 1 2 3 4 1 15 0 0 0 0\n\n   \n[ END ]\n", 1,
         4},
        {"a line whose // is not in the first column ends the section when it holds END",
         "[ SHELL DATA ]\n //END\n1 1 2 3 4 1 15 0 0 0 0\n[ END ]\n", 0, 4},
        {"sections Vesu does not use are passed over whole",
         "[ NODE LOAD ]\n1 1 0 0 0 0 0 0\n[ END ]\n[ TIME FUNCTION ]\n1 f SHELL_DATA.dat 0.02\n[ END ]\n", 0, 4},
        {"CRLF line ends", "[ SHELL DATA ]\r\n1 1 2 3 4 1 15 0 0 0 0\r\n[ END ]\r\n", 1, 4},
        {"a free-format section passed over takes lines as long as the solver does",
         "[ CONSTRAINT DATA ]\n2 1 2" + std::string(400, ' ') +
             "1 1 0 0 0 1 3\n[ END ]\n"
             "[ SHELL DATA ]\n1 1 2 3 4 1 15 0 0 0 0\n[ END ]\n",
         1, 4},
    };
    for (const Case& c : cases) {
        const auto m = Read(nodes + c.body);
        ASSERT_TRUE(m->read.ok) << c.name << ": " << m->read.error;
        EXPECT_EQ(m->db.m_shells.GetListSize(), c.shells) << c.name;
        EXPECT_EQ(m->db.m_nodes.GetListSize(), c.nodes) << c.name;
    }
}

TEST(KeloInputReader, RefusedInputsNameFileLineAndProblem)
{
    const std::string nodes = "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n[ END ]\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {nodes + "[ SHELL DATA ]\n1 1 2 7 1 1 15 0 0 0 0\n[ END ]\n",
         "Kelo_Input:6: SHELL DATA: node 7 does not exist (2 nodes read so far)"},
        {nodes + "[ SHELL DATA ]\n1 1 2 -1 1 1 15 0 0 0 0\n[ END ]\n",
         "Kelo_Input:6: SHELL DATA: node -1 does not exist"},
        {nodes + "[ SHELL DATA ]\n1 1 2 2 1\n[ END ]\n", "Kelo_Input:6: SHELL DATA: missing MAT"},
        {nodes + "[ MEMBER DATA ]\n1 1 1 2 x 1 1 0\n[ END ]\n",
         "Kelo_Input:6: MEMBER DATA: N2 \"x\" is not an integer"},
        {nodes + "[ ASSIGN SUBSTRUCTURE ]\n1 2000000000 1 2\n[ END ]\n",
         "Kelo_Input:6: ASSIGN SUBSTRUCTURE: JNUM 2000000000 is outside 0 .. 1000000"},
        {nodes + "[ ASSIGN SUBSTRUCTURE ]\n1 2 1 2 1 0 0 0\n",
         "Kelo_Input:6: ASSIGN SUBSTRUCTURE: missing DZ (end of file"},
        {nodes + "[ ASSIGN SUBSTRUCTURE ]\n1 2 1 9 1 0 0 0 0\n[ END ]\n",
         "Kelo_Input:6: ASSIGN SUBSTRUCTURE: node 9 does not exist"},
        {"[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n3 0 0 0 0 0 0 0\n[ END ]\n",
         "Kelo_Input:3: NODE COORDINATES: node id 3 out of sequence (expected 2)"},
        {"[ NODE COORDINATES ]\n1 0 0 0 5000000 0 0 1\n[ END ]\n", "NCOPY 5000000 is outside 0 .. 1000000"},
        {"[ NODE COORDINATES ]\n1 0 0 1e308 1 0 0 1e308\n[ END ]\n", "copy 1 lies outside the range of coordinates"},
        {"[ NODE COORDINATES ]\n1 0 nan 0 0 0 0 0\n[ END ]\n", "Y \"nan\" is not a finite number"},
        {"// " + std::string(400, 'x') + "\n", "Kelo_Input:1: line longer than 299 characters"},
        {"[ DEFINE SUPER ELEMENT ]\n[ NEW SUPER ELEMENT ]\n2\n",
         "DEFINE SUPER ELEMENT: super element id 2 out of sequence"},
        {"[ DEFINE SUBSTRUCTURE ]\n[ NEW SUBSTRUCTURE ]\n1\n[ CONDENSATION ]\n1\n[ END ]\n",
         "Kelo_Input:5: DEFINE SUBSTRUCTURE / CONDENSATION: node 1 does not exist (0 nodes read so far)"},
    };
    for (const Case& c : cases) {
        const auto m = Read(c.text);
        EXPECT_FALSE(m->read.ok) << c.text;
        EXPECT_NE(m->read.error.find(c.message), std::string::npos)
            << "got: " << m->read.error << "\nwanted: " << c.message;
    }
}

// Copies are bounded from their counts as the solver bounds them, before any is made: both programs
// refuse these records with the same words.
TEST(KeloInputReader, CopiesAreBoundedAsTheSolverBoundsThem)
{
    const std::string kPlacementBound =
        "Kelo_Input:14: ASSIGN SUBSTRUCTURE: placements and their copies exceed 1000000 node entries";
    const std::string head = "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END ]\n[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n"
                             "2 100 0 0 0 0 0 0\n3 100 0 100 0 0 0 0\n4 0 0 100 0 0 0 0\n[ END ]\n"
                             "[ MATERIAL ]\n1 C240 0.0000000024 0.0000024 215.84 0.167 0.00001\n[ END ]\n";
    struct Case {
        std::string body;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"[ SHELL DATA ]\n999999 1 2 3 4 1 15 2 0 0 100\n[ END ]\n",
         "Kelo_Input:14: SHELL DATA: copy ids beyond the range of ids"},
        {"[ Q4ELE DATA ]\n1 1 2 3 4 1 15 0 0 0 0\n1 1 2 3 4 1 15 999999 0 0 100\n[ END ]\n",
         "Kelo_Input:15: Q4ELE DATA: more than 1000000 elements of this kind"},
        {"[ CUT OFF SHELL-DATA ]\n1 1 2 3 4 1 15 0 0 0 100 1001\n[ END ]\n",
         "Kelo_Input:14: CUT OFF SHELL-DATA: NOPEN 1001 is outside 0 .. 1000"},
        {"[ CUT OFF SHELL-DATA ]\n1 1 2 3 4 1 15 1000 0 0 100 1000\n[ END ]\n",
         "Kelo_Input:14: CUT OFF SHELL-DATA: more than 1000000 openings in all shells with openings"},
        // A placement of four nodes with NCOPY 250000 holds 4 x 250001 node entries, one copy past the
        // bound (the placement itself counts as well as its copies).
        {"[ ASSIGN SUBSTRUCTURE ]\n1 4 1 2 3 4 1 250000 0 0 0\n[ END ]\n", kPlacementBound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto m = Read(head + c.body);
        EXPECT_FALSE(m->read.ok);
        EXPECT_NE(m->read.error.find(c.message), std::string::npos) << m->read.error;
        results::Run solver(head + c.body);
        EXPECT_NE(solver.status, 0);
        EXPECT_NE(solver.output.find(c.message), std::string::npos) << solver.output;
    }

    // One copy fewer holds exactly the bound: both read it (the solver then stops on the substructure
    // that is not defined, not on the count).
    const std::string atBound = head + "[ ASSIGN SUBSTRUCTURE ]\n1 4 1 2 3 4 1 249999 0 0 0\n[ END ]\n";
    const auto m = Read(atBound);
    EXPECT_TRUE(m->read.ok) << m->read.error;
    EXPECT_EQ(m->db.m_subAssInfo.GetListSize(), 250000);
    results::Run solver(atBound);
    EXPECT_EQ(solver.output.find("node entries"), std::string::npos) << solver.output;
    EXPECT_NE(solver.output.find("substructure 1"), std::string::npos) << solver.output;
}

// Copies far out (here 1e13 cm apart, where neighbouring doubles are more than the same-point
// tolerance apart) are found and made in time linear in their number: each of the 20000 copies of the
// shell adds its four corners.
TEST(KeloInputReader, FarOutCopiesAreEachNewNodes)
{
    const auto m = Read("[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n3 100 0 100 0 0 0 0\n"
                        "4 0 0 100 0 0 0 0\n[ END ]\n[ SHELL DATA ]\n1 1 2 3 4 1 15 20000 1e13 0 0\n[ END ]\n");
    ASSERT_TRUE(m->read.ok) << m->read.error;
    EXPECT_EQ(m->db.m_shells.GetListSize(), 20001);
    EXPECT_EQ(m->db.m_nodes.GetListSize(), 4 + 4 * 20000);
    EXPECT_EQ(ShellCorners(m->db, 20000), (std::vector<int>{80001, 80002, 80003, 80004}));
}

// Every prefix of a good input either reads or is refused with a message; none crashes or hangs.
TEST(KeloInputReader, EveryTruncationReadsOrIsRefused)
{
    const std::string text = kCopiesInput;
    for (size_t n = 0; n <= text.size(); n += 7) {
        const auto m = Read(text.substr(0, n));
        if (!m->read.ok) {
            EXPECT_EQ(m->read.error.rfind("Kelo_Input:", 0), 0u) << m->read.error;
        }
    }
}

// An id that does not resolve in the model is a warning and the object is skipped, never followed.
TEST(KeloInputReader, UnresolvedPlacementsAreFlaggedWithAWarning)
{
    const std::string text =
        "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n[ END ]\n"
        "[ ASSIGN SUBSTRUCTURE ]\n1 2 1 2 5 0 0 0 0\n[ END ]\n"
        "[ DEFINE SUBSTRUCTURE ]\n[ NEW SUBSTRUCTURE ]\n1\n[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n[ END ]\n"
        "[ ASSIGN SUPER ELEMENT ]\n1 1 1 4 0 0 0 0\n2 1 1 1 0 0 0 0\n[ END ]\n[ END OF DEFINE SUBSTRUCTURE ]\n"
        "[ DEFINE SUPER ELEMENT ]\n[ NEW SUPER ELEMENT ]\n1\n[ END OF DEFINE SUPER ELEMENT ]\n";
    const auto m = Read(text);
    ASSERT_TRUE(m->read.ok) << m->read.error;
    EXPECT_FALSE(m->db.m_subAssInfo.GetDataByIdx(0)->IsValid());
    const auto& sup = m->db.m_subStrs.at(0).m_supAss;
    EXPECT_FALSE(sup.at(0).IsValid());
    EXPECT_TRUE(sup.at(1).IsValid());
    EXPECT_EQ(sup.at(1).GetSecondNode(), nullptr); // one node: kept, but has no second node
    std::string all;
    for (const std::string& w : m->data.Warnings()) all += w + "\n";
    EXPECT_NE(all.find("substructure 5 does not exist"), std::string::npos) << all;
    EXPECT_NE(all.find("super element 4 does not exist"), std::string::npos) << all;
}
