// The modeller's main road end to end: the two-storey shear-wall building of examples/wall-building,
// written as the modeller writes it (walls and slabs as shell super elements with rigid edge beams,
// placed through wall and slab substructures, rigid floors tied to master nodes), solved on the
// skyline path. Checked against equilibrium, the symmetry of the plan, the stiffness ordering of its
// walls and Rayleigh's quotient, and read back the way the modeller reads ".eig".
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include "tests/kelo/WorkDir.h"
#include "tests/kelo/engine/eigen_fixture.h"
#include "tests/kelo/engine/placement_forces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using kelotest::Lines;
using kelotest::ReadAll;
using kelotest::Words;
using kelotest::WriteFile;

namespace {

// Storey forces of the example (tonf) at the floor masters 13 (z 300) and 14 (z 600); case 1 along X,
// case 2 along Y. Plan 600 x 600 cm, walls on its four sides, the two along X with a window each.
constexpr double kF1 = 10.0, kF2 = 20.0, kH = 300.0, kPlan = 600.0;
constexpr int kMaster1 = 13, kMaster2 = 14;

std::string Example(const char* run)
{
    return std::string(SUITE_SOURCE_DIR) + "/examples/wall-building/" + run + "/Kelo_Input";
}

// The example with the NODE LOAD lines of the other case taken out, so that the displacements left in
// the analysis after the run are those of `keep`.
std::string OnlyCase(const std::string& text, int keep)
{
    std::istringstream in(text);
    std::string out, line;
    bool loads = false;
    while (std::getline(in, line)) {
        if (line.find("NODE LOAD") != std::string::npos) loads = true;
        else if (loads && line.find("END") != std::string::npos) loads = false;
        int node = 0, lc = 0;
        if (loads && line.rfind("//", 0) != 0 && std::sscanf(line.c_str(), "%d %d", &node, &lc) == 2 && lc != keep)
            continue;
        out += line + "\n";
    }
    return out;
}

class WallBuilding : public kelotest::WorkDirTest {
protected:
    void Run(const std::string& text)
    {
        WriteFile("Kelo_Input", text);
        a = std::make_unique<CAnalysis>("Kelo_Input", messages);
        ASSERT_TRUE(a->Run());
    }
    double U(int node, int dof) const { return a->nodeDisp.At(node, dof); }

    std::array<double, 6> ResultantAtLevel(size_t p, double z) const { return kelotest::ResultantAtLevel(*a, p, z); }

    platform::ScriptedMessages messages;
    std::unique_ptr<CAnalysis> a;
};

TEST_F(WallBuilding, StaticRunBalancesTheStoreyForcesAndFollowsThePlanSymmetry)
{
    const std::string text = ReadAll(Example("static"));
    ASSERT_FALSE(text.empty());
    double roof[2] = {0, 0};
    for (int lc = 1; lc <= 2; ++lc) {
        SCOPED_TRACE("load case " + std::to_string(lc));
        Run(OnlyCase(text, lc));
        ASSERT_TRUE(a->SkylinePath());
        ASSERT_EQ(a->subAssInfos.size(), 4u); // two wall storeys, two slabs
        // Each placement's transform (the rigid floors make them more than the identity) is held for
        // its own assembly alone.
        for (const CSubAssInfo& p : a->subAssInfos) EXPECT_TRUE(p.transform.Empty()) << "placement " << p.id;
        const int d = lc - 1; // 0: X, 1: Y

        // Base reactions (the storey-1 walls are all that meets the supports) and the shear of the
        // upper storey against the storey forces; with them the overturning moments about the base.
        std::array<double, 6> loads{};
        loads[static_cast<size_t>(d)] = kF1 + kF2;
        const double overturning = kF1 * kH + kF2 * 2 * kH;
        const double c = kPlan / 2; // the masters stand over the centre of the plan
        if (d == 0) {
            loads[4] = overturning;
            loads[5] = -c * (kF1 + kF2);
        } else {
            loads[3] = -overturning;
            loads[5] = c * (kF1 + kF2);
        }
        const std::array<double, 6> base = ResultantAtLevel(0, 0.0);
        for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(base[k] + loads[k], 0.0, 1e-7 * overturning) << "component " << k;
        const std::array<double, 6> upper = ResultantAtLevel(1, kH);
        EXPECT_NEAR(upper[static_cast<size_t>(d)], -kF2, 1e-7 * kF2);
        EXPECT_NEAR(upper[static_cast<size_t>(1 - d)], 0.0, 1e-7 * kF2);

        // Storey drifts along the load; no twist and no motion across it at the symmetric masters.
        const double u1 = U(kMaster1, d + 1), u2 = U(kMaster2, d + 1);
        EXPECT_GT(u1, 0.0);
        EXPECT_GT(u2, u1);
        for (int m : {kMaster1, kMaster2}) {
            EXPECT_NEAR(U(m, 2 - d), 0.0, 1e-9 * u2);
            EXPECT_NEAR(U(m, 6) * kPlan, 0.0, 1e-9 * u2);
        }
        // Mirror images across the vertical plane through the centre that holds the load: the
        // component along its normal and the rotations about the two other axes change sign, the rest
        // is equal. Nodes 5..12: corners (0,0), (600,0), (0,600), (600,600) at z 300 and 600.
        const int pairs[2][4][2] = {{{5, 7}, {6, 8}, {9, 11}, {10, 12}}, {{5, 6}, {7, 8}, {9, 10}, {11, 12}}};
        const int normal = 2 - d; // 1-based axis of the plane's normal
        for (const auto& pr : pairs[d]) {
            for (int j = 1; j <= 6; ++j) {
                const double sign = (j <= 3 ? j == normal : j != normal + 3) ? -1.0 : 1.0;
                EXPECT_NEAR(U(pr[0], j), sign * U(pr[1], j), 1e-9 * u2)
                    << "nodes " << pr[0] << ", " << pr[1] << " dof " << j;
            }
        }
        roof[d] = u2;
    }
    // The walls along X carry a window each: the building is softer along X than along Y.
    EXPECT_GT(roof[0], 1.05 * roof[1]);
}

TEST_F(WallBuilding, EigenRunWritesAscendingPeriodsThatTheModellerReads)
{
    // Case 1 only: the static X deflection stays in the analysis for Rayleigh's quotient.
    Run(OnlyCase(ReadAll(Example("eigen")), 1));
    ASSERT_TRUE(a->SkylinePath());
    const int modes = 6;
    ASSERT_EQ(a->nMode, modes);

    // Read the way the modeller reads it: periods from the fourth word of the table rows, mode m from
    // word m of the rows of the mode-shape matrix, one row per retained equation.
    const eigentest::EigFile e = eigentest::ReadEigAsTheModeller(Lines("Kelo_Input.eig"), modes);
    const std::vector<double>& periods = e.periods;
    ASSERT_EQ(periods.size(), static_cast<size_t>(modes));
    for (int m = 1; m <= modes; ++m) {
        EXPECT_GT(periods[static_cast<size_t>(m - 1)], 0.0) << "mode " << m;
        if (m > 1) {
            EXPECT_LT(periods[static_cast<size_t>(m - 1)], periods[static_cast<size_t>(m - 2)]) << "mode " << m;
        }
    }
    ASSERT_TRUE(e.end);
    ASSERT_EQ(e.shapes.size(), static_cast<size_t>(a->nf));
    std::vector<std::vector<double>> shape(static_cast<size_t>(modes));
    for (const std::vector<double>& row : e.shapes) {
        ASSERT_EQ(row.size(), static_cast<size_t>(modes));
        for (int m = 0; m < modes; ++m) shape[static_cast<size_t>(m)].push_back(row[static_cast<size_t>(m)]);
    }
    ASSERT_EQ(shape[0].size(), static_cast<size_t>(a->nf));

    // The two lowest modes sway the symmetric plan along X (the softer direction) and along Y without
    // twist: at the masters only their own direction moves.
    auto eq = [&](int node, int dof) {
        return -a->dofTable[static_cast<size_t>(node - 1)][static_cast<size_t>(dof - 1)];
    };
    for (int m = 0; m < 2; ++m) {
        const int along = m + 1, across = 2 - m;
        for (int node : {kMaster1, kMaster2}) {
            const double u = shape[static_cast<size_t>(m)][static_cast<size_t>(eq(node, along) - 1)];
            EXPECT_GT(std::fabs(u), 0.4) << "mode " << m + 1 << " node " << node;
            EXPECT_NEAR(shape[static_cast<size_t>(m)][static_cast<size_t>(eq(node, across) - 1)], 0.0, 1e-6);
            EXPECT_NEAR(shape[static_cast<size_t>(m)][static_cast<size_t>(eq(node, 6) - 1)], 0.0, 1e-6);
        }
        // Both floors move the same way, the roof most.
        const double f1 = shape[static_cast<size_t>(m)][static_cast<size_t>(eq(kMaster1, along) - 1)];
        const double f2 = shape[static_cast<size_t>(m)][static_cast<size_t>(eq(kMaster2, along) - 1)];
        EXPECT_GT(f1 * f2, 0.0);
        EXPECT_GT(std::fabs(f2), std::fabs(f1));
    }

    // Rayleigh's quotient of the static X deflection u (K u = F): F.u / u^T M u bounds the lowest
    // eigenvalue from above and lies close to it for a deflection this close to the first mode.
    std::vector<double> u(static_cast<size_t>(a->nf) + 1, 0.0);
    for (size_t p = 0; p < a->dofTable.size(); ++p)
        for (size_t j = 0; j < 6; ++j) {
            const int code = a->dofTable[p][j];
            if (code < 0 && code != kEliminatedDof)
                u[static_cast<size_t>(-code)] = a->nodeDisp.At(static_cast<int>(p + 1), static_cast<int>(j + 1));
        }
    double uMu = 0.0;
    for (int i = 1; i <= a->nf; ++i)
        for (int k = 1; k <= a->nf; ++k) {
            double m = 0.0;
            a->SkyGet(i, k, m);
            uMu += u[static_cast<size_t>(i)] * m * u[static_cast<size_t>(k)];
        }
    const double work = kF1 * U(kMaster1, 1) + kF2 * U(kMaster2, 1);
    const double rayleigh = work / uMu, lambda1 = a->eigenValues.At(1, 1);
    EXPECT_GE(rayleigh, lambda1 * (1 - 1e-9));
    EXPECT_LE(rayleigh, lambda1 * 1.05);
    EXPECT_NEAR(periods[0], 2 * 3.141592653589793 / std::sqrt(lambda1), 1e-4);
}

} // namespace
