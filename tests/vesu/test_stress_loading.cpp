// Loading the solver's stresses into the document's model, on real solver runs.
#include "tests/kelo/engine/result_files.h"
#include "tests/vesu/VesuFixture.h"
#include "vesu/VesuDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

TEST(StressLoading, MissingResultFilesChangeNothing)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vesu-missing-" + std::to_string(::getpid()));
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
