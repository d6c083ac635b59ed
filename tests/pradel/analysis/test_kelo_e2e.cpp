// From the modeller's records to the solver's results: the worked two-storey building, meshed and
// assembled, with its storey forces on master nodes, written by the solver-input writer and solved by
// the solver program. Checked by equilibrium of the base reactions, fixed supports, the rigid floors
// and the plan's symmetry; the eigenvalue variant by its periods.
#include "pradel/analysis/Seismic.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include "tests/kelo/engine/eigen_fixture.h"
#include "tests/kelo/engine/placement_forces.h"
#include "tests/kelo/engine/result_files.h"
#include "tests/pradel/analysis/MeshedBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::ScriptedMessages;

const std::vector<float> kFx = {0.482481f, 0.964963f}, kFy = {1.29883f, 2.59766f};
constexpr double kH = 300, kCx = 300, kCy = 200;
constexpr int kMaster1 = 13, kMaster2 = 14; // appended after the 12 corner nodes

class WrittenBuilding : public kelotest::WorkDirTest {
protected:
    std::string Write(CPradelDoc& doc, const EstViewState& state)
    {
        ScriptedMessages msgs;
        EXPECT_TRUE(solverinput::WriteSolverInput(doc, state, nullptr, dir_, msgs));
        return kelotest::ReadAll(dir_ / "Kelo_Input");
    }
};

TEST_F(WrittenBuilding, StaticRunBalancesTheStoreyForces)
{
    CPradelDoc doc;
    fixture::MeshedBox(doc);
    doc.m_storyForceX.force = kFx;
    doc.m_storyForceY.force = kFy;
    ScriptedMessages msgs;
    ASSERT_TRUE(seismic::DistributeStoryForces(doc, msgs));
    EstViewState state;
    state.m_nAnalysisKind = 201;
    const std::string input = Write(doc, state);

    // The solver program.
    results::Run run(input);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.cases.size(), 1u);
    const results::Case& c = run.cases[0];
    ASSERT_EQ(c.disp.size(), 14u);
    for (int id = 1; id <= 4; ++id)
        for (double v : c.Node(id).v) EXPECT_EQ(v, 0.0) << "support " << id;
    const double top = std::hypot(c.Node(kMaster2).v[0], c.Node(kMaster2).v[1]);
    ASSERT_GT(top, 0.0);
    for (int m : {kMaster1, kMaster2}) {
        EXPECT_GT(c.Node(m).v[0], 0.0);
        EXPECT_GT(c.Node(m).v[1], 0.0);
        // The load stands at the centre of a doubly symmetric plan: the floors do not twist, and every
        // corner of a floor moves with its master.
        EXPECT_NEAR(c.Node(m).v[5] * kCx, 0.0, 1e-6 * top);
        const int first = m == kMaster1 ? 5 : 9;
        for (int id = first; id < first + 4; ++id)
            for (int j = 0; j < 2; ++j) EXPECT_NEAR(c.Node(id).v[j], c.Node(m).v[j], 1e-6 * top) << "node " << id;
    }
    EXPECT_GT(c.Node(kMaster2).v[0], c.Node(kMaster1).v[0]);
    EXPECT_GT(c.Node(kMaster2).v[1], c.Node(kMaster1).v[1]);
    // A half turn about the vertical axis through the plan's centre maps the building onto itself and
    // reverses the load: diagonally opposite corners rise and sink by the same amount.
    for (int level : {1, 2}) {
        const int b = 4 * level; // corners (0,0) b+1, (600,0) b+2, (600,400) b+3, (0,400) b+4
        EXPECT_NEAR(c.Node(b + 1).v[2], -c.Node(b + 3).v[2], 1e-6 * top) << "level " << level;
        EXPECT_NEAR(c.Node(b + 2).v[2], -c.Node(b + 4).v[2], 1e-6 * top) << "level " << level;
    }

    // The base reactions, from the same input solved in process: the first-storey walls carry the
    // sum of the storey forces and their overturning moments down to the supports.
    kelotest::WriteFile("Kelo_Input", input);
    CAnalysis a("Kelo_Input", msgs);
    ASSERT_TRUE(a.Run());
    const std::array<double, 6> base = kelotest::ResultantAtLevel(a, 0, 0.0);
    double fx = 0, fy = 0, mx = 0, my = 0;
    for (size_t i = 0; i < 2; ++i) {
        const double z = kH * static_cast<double>(i + 1);
        fx += kFx[i];
        fy += kFy[i];
        mx -= z * kFy[i];
        my += z * kFx[i];
    }
    const double mz = kCx * fy - kCy * fx, scale = kH * (fx + fy);
    const std::array<double, 6> loads = {fx, fy, 0, mx, my, mz};
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(base[k] + loads[k], 0.0, 1e-6 * scale) << "component " << k;
    // Both paths solved the same model.
    for (int id = 1; id <= 14; ++id)
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(a.nodeDisp.At(id, j + 1), c.Node(id).v[j], 1e-8 + 1e-6 * top);
}

TEST_F(WrittenBuilding, EigenRunGivesPositiveDescendingPeriods)
{
    CPradelDoc doc;
    fixture::MeshedBox(doc);
    doc.m_nAnalysisType = 1;
    doc.m_nModes = 4;
    EstViewState state;
    state.m_nAnalysisKind = 202;
    results::Run run(Write(doc, state));
    ASSERT_EQ(run.status, 0) << run.output;
    const eigentest::EigFile e = eigentest::ReadEigAsTheModeller(kelotest::Lines(run.dir / "Kelo_Input.eig"), 4);
    ASSERT_EQ(e.periods.size(), 4u);
    for (size_t m = 0; m < 4; ++m) {
        EXPECT_GT(e.periods[m], 0.0) << "mode " << m + 1;
        if (m > 0) {
            EXPECT_LE(e.periods[m], e.periods[m - 1]) << "mode " << m + 1;
        }
    }
    EXPECT_TRUE(e.end);
}

} // namespace
