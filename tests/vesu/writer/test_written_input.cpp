// An input written by the modeller's writer for a meshed building, solved by the solver program and
// read back by Vesu: nodes, shells and placements as the solver counted them, and every placed shell
// corner with a stress.
#include "pradel/analysis/Seismic.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"
#include "vesu/VesuDoc.h"

#include "tests/kelo/engine/result_files.h"
#include "tests/pradel/analysis/MeshedBox.h"
#include "tests/vesu/VesuFixture.h"

#include <gtest/gtest.h>

TEST(WrittenInput, VesuReadsWhatTheSolverRead)
{
    CPradelDoc pradel;
    fixture::MeshedBox(pradel);
    // Storey forces on the floor masters, so that the run has a static case.
    pradel.m_storyForceX.force = {0.5f, 1.0f};
    pradel.m_storyForceY.force = {1.0f, 2.0f};
    platform::ScriptedMessages msgs;
    ASSERT_TRUE(seismic::DistributeStoryForces(pradel, msgs));
    EstViewState state;
    state.m_nAnalysisKind = 201;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesu-written-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(solverinput::WriteSolverInput(pradel, state, nullptr, dir, msgs));
    const std::string input = kelotest::ReadAll(dir / "Kelo_Input");
    std::filesystem::remove_all(dir);

    results::Run run(input);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_FALSE(run.cases.empty());
    CVesuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((run.dir / "Kelo_Input").string())) << doc.LastError();
    EXPECT_TRUE(doc.Warnings().empty());
    const CDBase& db = *doc.GetDBase();
    EXPECT_EQ(db.m_nodes.GetListSize(), static_cast<int>(run.cases[0].disp.size()));
    EXPECT_EQ(db.m_shells.GetListSize(), 0); // every shell belongs to a super element
    int ssdBlocks = 0;
    for (const std::string& line : kelotest::Lines(run.dir / "Kelo_Input.ssd"))
        if (line.find("SUBSTRUCT ASS INFO ID") != std::string::npos) ++ssdBlocks;
    EXPECT_EQ(db.m_subAssInfo.GetListSize() * static_cast<int>(run.cases.size()), ssdBlocks);

    ASSERT_TRUE(doc.LoadStresses(1)) << doc.LastError();
    for (const CObjSubAssInfo& p : db.m_subAssInfo.m_items) EXPECT_TRUE(p.IsValid());
    const vesutest::PlacedCorners placed = vesutest::CountPlacedCorners(db);
    EXPECT_GT(placed.corners, 0);
    EXPECT_EQ(placed.withStress, placed.corners);
}
