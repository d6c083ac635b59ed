// From the modeller to the solver's results: the worked two-storey building with its storey forces on
// master nodes, once written from hand-built records by the solver-input writer and once by the
// headless command from the bundled model file through the whole preparation, each solved by the
// solver program. Checked by equilibrium of the base reactions, fixed supports, the rigid floors and
// the plan's symmetry; the eigenvalue variants by their periods against a dense LAPACK solution.
#include "pradel/analysis/Seismic.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/analysis/WriteInputCommand.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include "tests/kelo/engine/eigen_fixture.h"
#include "tests/kelo/engine/placement_forces.h"
#include "tests/kelo/engine/result_files.h"
#include "tests/pradel/analysis/MeshedBox.h"
#include "tests/pradel/analysis/SolverGrammar.h"
#include "tests/pradel/analysis/WorkedBuilding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using platform::ScriptedMessages;
using worked::kFx;
using worked::kFy;

constexpr double kH = 300, kW = 600, kD = 400;

const std::string kExample = std::string(SUITE_SOURCE_DIR) + "/examples/rectangle-building/rectangle.ads";

// Solves a static input of the worked building and checks it by mechanics.
void ExpectStaticRunMechanics(const std::string& input)
{
    const grammar::File f = grammar::Parse(input);
    ASSERT_EQ(f.constraints.size(), 2u);

    results::Run run(input);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.cases.size(), 1u);
    const results::Case& c = run.cases[0];
    ASSERT_EQ(c.disp.size(), f.nodes.size());
    const int top = f.constraints[1].master;
    const double scale = std::hypot(c.Node(top).v[0], c.Node(top).v[1]);
    ASSERT_GT(scale, 0.0);
    auto near = [&](double a, double b) { return std::fabs(a - b) <= 1e-6 * scale; };

    for (const grammar::Node& n : f.nodes) {
        const results::Row& u = c.Node(n.id);
        if (n.z == 0) {
            for (double v : u.v) EXPECT_EQ(v, 0.0) << "support " << n.id;
            continue;
        }
        // The load stands over the centre of a doubly symmetric plan: the floors do not twist, so
        // every node of a floor moves with its master.
        const grammar::Constraint& floor = f.constraints[n.z == kH ? 0 : 1];
        const results::Row& m = c.Node(floor.master);
        EXPECT_TRUE(near(u.v[0], m.v[0]) && near(u.v[1], m.v[1])) << "node " << n.id;
        EXPECT_TRUE(near(u.v[5] * kW, 0.0)) << "node " << n.id;
        if (n.id == floor.master) continue;
        // A half turn about the vertical axis through the centre maps the building onto itself and
        // reverses the load: the corner opposite rises as much as this one sinks.
        for (const grammar::Node& o : f.nodes)
            if (o.x == kW - n.x && o.y == kD - n.y && o.z == n.z) {
                EXPECT_TRUE(near(u.v[2], -c.Node(o.id).v[2])) << "nodes " << n.id << ", " << o.id;
            }
    }
    const int bottom = f.constraints[0].master;
    EXPECT_GT(c.Node(bottom).v[0], 0.0);
    EXPECT_GT(c.Node(bottom).v[1], 0.0);
    EXPECT_GT(c.Node(top).v[0], c.Node(bottom).v[0]);
    EXPECT_GT(c.Node(top).v[1], c.Node(bottom).v[1]);

    // The base reactions, from the same input solved in process: the first-storey walls carry the
    // storey forces and their moments down to the supports.
    const std::filesystem::path work = run.dir / "in-process";
    std::filesystem::create_directories(work);
    kelotest::WriteFile(work / "Kelo_Input", input);
    ScriptedMessages msgs;
    CAnalysis a((work / "Kelo_Input").string(), msgs);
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
    const double mz = kW / 2 * fy - kD / 2 * fx, moments = kH * (fx + fy);
    const std::array<double, 6> loads = {fx, fy, 0, mx, my, mz};
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(base[k] + loads[k], 0.0, 1e-6 * moments) << "component " << k;
    // Both runs solved the same model.
    for (const grammar::Node& n : f.nodes)
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(a.nodeDisp.At(n.id, j + 1), c.Node(n.id).v[j], 1e-8 + 1e-6 * scale);
}

// Solves an eigenvalue input with the solver program and reads its periods as the modeller does; they
// must be LAPACK's dense generalized eigen solution (dsygv) of the same model's stiffness and mass,
// assembled and condensed in process, T = 2 pi / sqrt(lambda).
void ExpectPeriodsOfTheDenseSolution(const std::string& input, int modes)
{
    results::Run run(input);
    ASSERT_EQ(run.status, 0) << run.output;
    const eigentest::EigFile e = eigentest::ReadEigAsTheModeller(kelotest::Lines(run.dir / "Kelo_Input.eig"), modes);
    ASSERT_EQ(e.periods.size(), static_cast<size_t>(modes));
    EXPECT_TRUE(e.end);

    const std::filesystem::path work = run.dir / "dense";
    std::filesystem::create_directories(work);
    kelotest::WriteFile(work / "Kelo_Input", input);
    ScriptedMessages msgs;
    CAnalysis a((work / "Kelo_Input").string(), msgs);
    // The run's stages up to the eigen solution: the definitions condensed, K and M assembled, the
    // condensed equations eliminated.
    a.CondenseSuperElements();
    a.CondenseSubstructures();
    a.PrepareStiffnessStore();
    a.CalMemberPropMatrix();
    a.CalGlobalStiffMassMatrix();
    a.StaticCondense();
    const int n = a.nf;
    ASSERT_GE(n, modes);
    // The stores as dense matrices: already dense (n x n), or skyline columns addressed by MAXA.
    auto dense = [&](const CMatrix& s) {
        if (s.Rows() == n && s.Cols() == n) return CMatrix(s);
        CMatrix d(n, n);
        for (int j = 0; j < n; ++j) {
            const long diag = static_cast<long>(a.MAXA.At(j + 1, 1)) - 1;
            const long height = diag - (j > 0 ? static_cast<long>(a.MAXA.At(j, 1)) - 1 : -1);
            for (int i = j - static_cast<int>(height) + 1; i <= j; ++i)
                d.At(i + 1, j + 1) = d.At(j + 1, i + 1) = s.Data()[diag - (j - i)];
        }
        return d;
    };
    const std::vector<double> lambda = eigentest::DenseEigenvalues(dense(a.K), dense(a.M), modes);
    for (size_t m = 0; m < static_cast<size_t>(modes); ++m) {
        ASSERT_GT(lambda[m], 0.0) << "mode " << m + 1;
        const double period = 2 * eigentest::kPi / std::sqrt(lambda[m]);
        // ".eig" gives periods to four decimals
        EXPECT_NEAR(e.periods[m], period, 0.5e-4) << "mode " << m + 1;
    }
}

class WrittenBuilding : public kelotest::WorkDirTest {
protected:
    std::string Write(CPradelDoc& doc, const EstViewState& state)
    {
        ScriptedMessages msgs;
        EXPECT_TRUE(solverinput::WriteSolverInput(doc, state, nullptr, dir_, msgs));
        return kelotest::ReadAll(dir_ / "Kelo_Input");
    }
    // `Pradel --write-input` on the bundled model (the program where it is built, else the same
    // command in process); the written input's text, empty on failure.
    std::string WriteInput(std::vector<std::string> options)
    {
        std::vector<std::string> args = {"--write-input", kExample, dir_.string()};
        args.insert(args.end(), options.begin(), options.end());
        const std::filesystem::path program = SUITE_BIN_DIR "/Pradel";
        int rc = 0;
        if (std::filesystem::exists(program)) {
            std::string cmd = "'" + program.string() + "'";
            for (const std::string& a : args) cmd += " '" + a + "'";
            rc = std::system(cmd.c_str());
        } else {
            ScriptedMessages msgs;
            rc = analysis::WriteInputMain(args, msgs);
        }
        EXPECT_EQ(rc, 0);
        return kelotest::ReadAll(dir_ / "Kelo_Input");
    }
};

TEST_F(WrittenBuilding, HandBuiltRecordsSolveByMechanics)
{
    CPradelDoc doc;
    fixture::MeshedBox(doc);
    doc.m_storyForceX.force = kFx;
    doc.m_storyForceY.force = kFy;
    ScriptedMessages msgs;
    ASSERT_TRUE(seismic::DistributeStoryForces(doc, msgs));
    EstViewState state;
    state.m_nAnalysisKind = 201;
    ExpectStaticRunMechanics(Write(doc, state));

    CPradelDoc eigen;
    fixture::MeshedBox(eigen);
    eigen.m_nAnalysisType = 1;
    eigen.m_nModes = 4;
    state.m_nAnalysisKind = 202;
    ExpectPeriodsOfTheDenseSolution(Write(eigen, state), 4);
}

TEST_F(WrittenBuilding, TheModelFileThroughThePreparationAndTheSolver)
{
    const std::string input = WriteInput({"--seismic"});
    ASSERT_FALSE(input.empty());
    worked::ExpectWorkedBuildingFile(input, 2000.0 * 2 * kH);
    ExpectStaticRunMechanics(input);

    const std::string eigen = WriteInput({"--eigen", "3", "--mesh-size", "50"});
    ASSERT_FALSE(eigen.empty());
    EXPECT_EQ(grammar::Parse(eigen).control, (std::vector<std::string>{"1", "0", "CM", "TON", "3"}));
    ExpectPeriodsOfTheDenseSolution(eigen, 3);
}

} // namespace
