// Loading the solver's stresses into the document's model, on real solver runs.
#include "tests/kelo/engine/result_files.h"
#include "tests/vesu/VesuFixture.h"
#include "vesu/VesuDoc.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct EtrRow {
    int placement, supBlock, node;
    double v[3];
};

// The corner rows of the first load case of an ".etr" file, read by their layout.
std::vector<EtrRow> FirstCaseRows(const std::filesystem::path& file, int placements)
{
    std::vector<EtrRow> rows;
    int placement = 0, sup = 0, blocks = 0;
    const auto lines = kelotest::Lines(file);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto w = kelotest::Words(lines[i]);
        if (w.size() == 1 && w[0] == std::string(63, '=')) {
            if (++blocks > placements) break;
            placement = std::stoi(lines[i + 2]);
            sup = 0;
        } else if (w.size() == 3 && w[0] == "SUPER") {
            ++sup;
        } else if (w.size() == 4 && std::isdigit(static_cast<unsigned char>(w[0][0]))) {
            rows.push_back({placement, sup, std::stoi(w[0]), {std::stod(w[1]), std::stod(w[2]), std::stod(w[3])}});
        }
    }
    return rows;
}

} // namespace

// The worked wall building as the modeller writes it: every shell is in a placed super element.
TEST(StressLoading, SuperElementStressesOfTheWallBuilding)
{
    results::Run run(kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input"));
    ASSERT_EQ(run.status, 0) << run.output;
    CVesuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
    EXPECT_EQ(doc.m_basePath, (run.dir / "Kelo_Input").string());
    ASSERT_TRUE(doc.LoadStresses(1)) << doc.LastError();
    EXPECT_EQ(doc.m_nDisplayFlags, DisplayFlags::kSigX);
    EXPECT_EQ(doc.m_nPrevDisplayFlags, DisplayFlags::kModel);
    EXPECT_TRUE(doc.m_bSupEleStrLoaded);
    EXPECT_TRUE(doc.Warnings().empty());

    // Every corner of every placed shell has a stress.
    const CDBase& db = *doc.GetDBase();
    const CObjSEStr& table = db.m_seStr;
    const vesutest::PlacedCorners placed = vesutest::CountPlacedCorners(db);
    const int corners = placed.corners;
    EXPECT_EQ(corners, 4 * (2 * (16 + 16 + 18 + 18) + 2 * 36));
    EXPECT_EQ(placed.withStress, corners);

    // The extremes are the file's.
    const auto rows = FirstCaseRows(run.dir / "Kelo_Input.etr", 4);
    ASSERT_EQ(rows.size(), static_cast<size_t>(corners));
    double mx[3], mn[3];
    ASSERT_TRUE(table.GetMxMnStr(mx, mn));
    for (int k = 0; k < 3; ++k) {
        double fileMax = rows[0].v[k], fileMin = rows[0].v[k];
        for (const EtrRow& r : rows) {
            fileMax = std::max(fileMax, r.v[k]);
            fileMin = std::min(fileMin, r.v[k]);
        }
        EXPECT_EQ(mx[k], fileMax);
        EXPECT_EQ(mn[k], fileMin);
    }

    // (0, 0, 100) is node 8 of the wall along x (placement 1, first super-element block: shells 1 and 7)
    // and node 8 of the wall along y (third block: shells 1 and 7 again): the mean of the four corners.
    double sum = 0;
    int n = 0;
    for (const EtrRow& r : rows)
        if (r.placement == 1 && (r.supBlock == 1 || r.supBlock == 3) && r.node == 8) {
            sum += r.v[0];
            ++n;
        }
    ASSERT_EQ(n, 4);
    double v[3];
    ASSERT_TRUE(table.GetStressByNode(0, 0, 100, v));
    EXPECT_NEAR(v[0], sum / 4, 1e-15);

    // A second component does not read ".etr" again.
    std::filesystem::remove(run.dir / "Kelo_Input.etr");
    ASSERT_TRUE(doc.LoadStresses(2));
    EXPECT_EQ(doc.m_nDisplayFlags, DisplayFlags::kSigY);
    EXPECT_EQ(doc.m_nPrevDisplayFlags, DisplayFlags::kSigX);
}

// A model with shells of its own and placements loads both files.
TEST(StressLoading, ModelShellsAndPlacementsLoadBothFiles)
{
    results::Run run(vesutest::kCopiesInput);
    ASSERT_EQ(run.status, 0) << run.output;
    CVesuDoc doc;
    int rebuilt = 0;
    doc.m_updateViews = [&] { ++rebuilt; };
    ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
    ASSERT_TRUE(doc.LoadStresses(1)) << doc.LastError();
    EXPECT_EQ(rebuilt, 1);
    const CDBase& db = *doc.GetDBase();
    for (const CObjShell& s : db.m_shells.m_items)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(s.GetNode(k)->m_hasStress) << "shell " << s.m_nId;
    // Three placements stacked 100 cm apart, each with corners at x = 0, 50, 100 on its two levels.
    EXPECT_EQ(db.m_seStr.Size(), 4 * 3);
    EXPECT_LE(db.m_nodes.m_minStr[0], db.m_nodes.m_maxStr[0]);
}

// Results are shown only for the input they were computed from, whichever model the window shows:
// model A's results after model B's input has replaced A's are refused for B, B's results once the
// solver has run on B are refused for A (still open), and B reads them.
TEST(StressLoading, ResultsOfAnotherInputAreRefused)
{
    results::Run run(kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string input = (run.dir / "Kelo_Input").string();
    CVesuDoc a;
    ASSERT_TRUE(a.OnOpenDocument(input)) << a.LastError();

    kelotest::WriteFile(input, vesutest::kCopiesInput);
    CVesuDoc b;
    ASSERT_TRUE(b.OnOpenDocument(input)) << b.LastError();
    EXPECT_FALSE(b.LoadStresses(1));
    EXPECT_FALSE(b.LoadDisplacements(1.0));
    EXPECT_EQ(b.LastError(), input + ".dsp: these results were not computed from the input as it is now (it has " +
                                 std::to_string(std::string(vesutest::kCopiesInput).size()) +
                                 " bytes, the analysed input had " +
                                 std::to_string(kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/"
                                                                                   "Kelo_Input")
                                                    .size()) +
                                 "); run the analysis first");
    EXPECT_EQ(b.m_nDisplayFlags, DisplayFlags::kModel);
    EXPECT_EQ(b.GetDBase()->m_seStr.Size(), 0);

    ASSERT_EQ(std::system(("cd '" + run.dir.string() +
                           "' && '" SUITE_BIN_DIR "/TORVAN_Kelo_etr' --batch Kelo_Input > again.txt 2>&1")
                              .c_str()),
              0);
    EXPECT_FALSE(a.LoadStresses(1));
    EXPECT_NE(a.LastError().find("Kelo_Input.etr: these results were not computed from the input"), std::string::npos)
        << a.LastError();
    EXPECT_EQ(a.GetDBase()->m_seStr.Size(), 0);
    EXPECT_TRUE(b.LoadStresses(1)) << b.LastError();
    EXPECT_TRUE(b.LoadDisplacements(1.0)) << b.LastError();
}

// A pipe in the place of the input or of a result file is refused at once, never waited on.
TEST(StressLoading, PipesAreRefused)
{
    results::Run run(kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input"));
    ASSERT_EQ(run.status, 0) << run.output;
    CVesuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
    for (const char* ext : {".etr", ".dsp"}) {
        const std::filesystem::path f = run.dir / ("Kelo_Input" + std::string(ext));
        std::filesystem::remove(f);
        ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
    }
    EXPECT_FALSE(doc.LoadStresses(1));
    EXPECT_NE(doc.LastError().find("Kelo_Input.etr: is not a regular file"), std::string::npos) << doc.LastError();
    EXPECT_FALSE(doc.LoadDisplacements(1.0));
    EXPECT_NE(doc.LastError().find("Kelo_Input.dsp: is not a regular file"), std::string::npos) << doc.LastError();
    const std::filesystem::path fifo = run.dir / "Pipe_Input";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(doc.OnOpenDocument(fifo.string()));
    EXPECT_NE(doc.LastError().find("Pipe_Input: is not a regular file"), std::string::npos) << doc.LastError();
}

TEST(StressLoading, MissingResultFilesChangeNothing)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesu-missing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    kelotest::WriteFile(dir / "Kelo_Input", vesutest::kCopiesInput);
    CVesuDoc doc;
    int rebuilt = 0;
    doc.m_updateViews = [&] { ++rebuilt; };
    ASSERT_TRUE(doc.OnOpenDocument((dir / "Kelo_Input").string()));
    EXPECT_FALSE(doc.LoadStresses(1));
    EXPECT_FALSE(doc.LoadDisplacements(1.0));
    EXPECT_EQ(doc.m_nDisplayFlags, DisplayFlags::kModel);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_FALSE(doc.m_bSupEleStrLoaded);
    EXPECT_TRUE(doc.m_bHasSubAss);
    EXPECT_FALSE(doc.OnOpenDocument((dir / "none").string()));
    EXPECT_FALSE(doc.m_bHasSubAss);
    EXPECT_EQ(doc.GetDBase()->m_nodes.GetListSize(), 0);
    std::filesystem::remove_all(dir);
}

// What leaves the view empty is said with the file and the reason: a stress file that is missing,
// damaged or empty (with the reason the run gives: an eigenvalue run computes no stresses), and an
// input with nothing whose stresses are drawn. Nothing is selected then.
TEST(StressLoading, AnEmptyViewIsExplainedByFileAndReason)
{
    results::Run run(kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::filesystem::path etr = run.dir / "Kelo_Input.etr", eig = run.dir / "Kelo_Input.eig";
    struct Case {
        const char* name;
        const char* etr; // null: no file
        const char* eig;
        std::string reason;
    } cases[] = {
        {"missing", nullptr, "", etr.string() + ": cannot be opened"},
        {"damaged", "garbage\n", "", etr.string() + ":1: expected the '=' line of a placement block"},
        {"empty after a run without load case", "", "",
         etr.string() + ": no stresses of a first load case (the analysis solved no load case)"},
        {"empty beside a frequency table", "", "  MODE 1\n",
         etr.string() + ": no stresses of a first load case (the last analysis was an eigenvalue analysis, which "
                        "computes no stresses)"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(etr);
        if (c.etr) kelotest::WriteFile(etr, c.etr);
        kelotest::WriteFile(eig, c.eig);
        CVesuDoc doc;
        int rebuilt = 0;
        doc.m_updateViews = [&] { ++rebuilt; };
        ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
        EXPECT_FALSE(doc.LoadStresses(1)) << c.name;
        EXPECT_EQ(doc.LastError(), c.reason) << c.name;
        EXPECT_EQ(doc.m_nDisplayFlags, DisplayFlags::kModel) << c.name;
        EXPECT_FALSE(doc.m_bSupEleStrLoaded) << c.name;
        EXPECT_EQ(rebuilt, 0) << c.name;
    }

    // An input without shells or placements: nothing is drawn, and the input says why.
    kelotest::WriteFile(run.dir / "Nodes_Only",
                        "[ NODE COORDINATES ]\n 1 0 0 0 0 0 0 0\n 2 100 0 0 0 0 0 0\n[ END OF NODE DATA]\n");
    CVesuDoc nodesOnly;
    ASSERT_TRUE(nodesOnly.OnOpenDocument((run.dir / "Nodes_Only").string())) << nodesOnly.LastError();
    EXPECT_FALSE(nodesOnly.LoadStresses(1));
    EXPECT_EQ(nodesOnly.LastError(), (run.dir / "Nodes_Only").string() +
                                         ": no shells and no substructure placements, the elements whose "
                                         "stresses are drawn");
}

// The solver's own eigenvalue run (no load case): ".etr" is there but empty, ".eig" is not.
TEST(StressLoading, AfterAnEigenvalueRunTheViewSaysThatNoStressesWereComputed)
{
    std::string input = kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/eigen/Kelo_Input");
    const std::string end = "[ END OF NODE LOAD ]\n";
    const std::size_t from = input.find("[ NODE LOAD ]"), to = input.find(end);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    input.erase(from, to + end.size() - from);
    results::Run run(input);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_GT(std::filesystem::file_size(run.dir / "Kelo_Input.eig"), 0u);
    CVesuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
    EXPECT_FALSE(doc.LoadStresses(1));
    EXPECT_NE(doc.LastError().find("Kelo_Input.etr: no stresses of a first load case (the last analysis was an "
                                   "eigenvalue analysis"),
              std::string::npos)
        << doc.LastError();
}

// A model with shells of its own and placements shows what it could load and names what it could not.
TEST(StressLoading, APartOfTheStressesMissingIsNamed)
{
    results::Run run(vesutest::kCopiesInput);
    ASSERT_EQ(run.status, 0) << run.output;
    std::filesystem::remove(run.dir / "Kelo_Input.str");
    CVesuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
    EXPECT_TRUE(doc.LoadStresses(1));
    EXPECT_EQ(doc.m_nDisplayFlags, DisplayFlags::kSigX);
    EXPECT_EQ(doc.LastError(), (run.dir / "Kelo_Input.str").string() + ": cannot be opened");
}
