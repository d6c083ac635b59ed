// One element of every kind, in a model and in a super element: the numbering, the forming and
// assembly, the element counts and the memory estimates all reach each of them, as counted by hand.
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include "result_files.h"
#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Each kind stands apart on nodes of its own, two of them fixed (one for the two-node kinds), so that
// its free nodes have no stiffness but its own:
//   member 1-2 and spring member 3-4 along X; shell 5-8 and shell with openings 13-16 upright in X-Z;
//   Q4 element 9-12 flat in X-Y (its free corners' RZ restrained: it takes five DOFs per corner).
const std::array<std::array<double, 3>, 16> kPoints{{{0, 0, 0},
                                                     {100, 0, 0},
                                                     {0, 200, 0},
                                                     {100, 200, 0},
                                                     {0, 400, 0},
                                                     {100, 400, 0},
                                                     {100, 400, 100},
                                                     {0, 400, 100},
                                                     {0, 600, 0},
                                                     {100, 600, 0},
                                                     {100, 700, 0},
                                                     {0, 700, 0},
                                                     {0, 800, 0},
                                                     {100, 800, 0},
                                                     {100, 800, 100},
                                                     {0, 800, 100}}};

constexpr double E = 2.0e4, A = 100.0, L = 100.0, P = 10.0, SX = 200.0;

std::string EveryKind()
{
    std::string s = "[ CONTROL DATA ]\n0 0 CM TON 0\n[ END OF CONTROL DATA ]\n[ NODE COORDINATES ]\n";
    for (size_t i = 0; i < kPoints.size(); ++i)
        s += std::to_string(i + 1) + " " + std::to_string(kPoints[i][0]) + " " + std::to_string(kPoints[i][1]) + " " +
             std::to_string(kPoints[i][2]) + " 0 0 0 0\n";
    return s + "[ END OF NODE DATA ]\n"
               "[ MATERIAL ]\n1 STEEL 0.0 0.0 20000 0.25 0.0\n[ END OF MATERIAL ]\n"
               "[ SECTION ]\n1 BEAM 1 100 0 0 500 200 300\n[ END OF SECTION ]\n"
               "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n[ END OF MEMBER DATA ]\n"
               "[ SPRING MEMBER ]\n3 4 200 300 300 1e5 1e5 1e5\n[ END OF SPRING MEMBER ]\n"
               "[ SHELL DATA ]\n1 5 6 7 8 1 10 0 0 0 0\n[ END OF SHELL DATA ]\n"
               "[ Q4ELE DATA ]\n1 9 10 11 12 1 10 0 0 0 0\n[ END OF Q4ELE DATA ]\n"
               "[ CUT OFF SHELL-DATA ]\n1 13 14 15 16 1 10 0 0 0 0 1\n 30 40 30 40\n[ END OF CUT OFF SHELL-DATA ]\n"
               "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n3 1 1 1 1 1 1\n5 1 1 1 1 1 1\n6 1 1 1 1 1 1\n"
               "9 1 1 1 1 1 1\n10 1 1 1 1 1 1\n11 -1 -1 -1 -1 -1 1\n12 -1 -1 -1 -1 -1 1\n"
               "13 1 1 1 1 1 1\n14 1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n"
               "[ NODE LOAD ]\n2 1 10 0 0 0 0 0\n4 1 10 0 0 0 0 0\n7 1 10 0 0 0 0 0\n8 1 10 0 0 0 0 0\n"
               "11 1 0 0 10 0 0 0\n12 1 0 0 10 0 0 0\n15 1 10 0 0 0 0 0\n16 1 10 0 0 0 0 0\n[ END OF NODE LOAD ]\n";
}

// Bytes of the matrices an element keeps: stiffness, mass, transformation and their products, six
// matrices of its order (12 for the two-node kinds, 24 for the shells, 20 for the Q4 element).
constexpr double Bytes(int order) { return 8.0 * 6.0 * order * order; }

// Each test in a working directory of its own: the Q4 element writes its scratch dumps there.
class ElementSetModel : public kelotest::WorkDirTest {};
class ElementSetDefinition : public kelotest::WorkDirTest {};

} // namespace

TEST_F(ElementSetModel, EveryKindReachesNumberingAssemblyCountsAndEstimate)
{
    const std::string input = EveryKind();
    kelotest::WriteFile("Kelo_Input", input);
    platform::ScriptedMessages msgs;
    CAnalysis a("Kelo_Input", msgs);
    // Eight free nodes, the Q4 element's two without RZ.
    EXPECT_EQ(a.nf, 8 * 6 - 2);

    // The profile sees one list per element, six codes at each of its nodes.
    std::vector<size_t> lists;
    a.ForEachElementDofList([&](const std::vector<int>& list) { lists.push_back(list.size()); });
    std::sort(lists.begin(), lists.end());
    EXPECT_EQ(lists, (std::vector<size_t>{12, 12, 24, 24, 24}));

    // The assembly adds the member, shell, Q4 element and shell with openings one by one; the spring
    // member goes in after them.
    EXPECT_EQ(a.ElementCount(), 4u);
    EXPECT_EQ(a.LowestEquationsToCome().size(), 5u);

    EXPECT_EQ(a.MatrixBytes(), 2 * Bytes(12) + 2 * Bytes(24) + Bytes(20));
    EXPECT_GE(a.EstimatedBytes(), CAnalysis::kProgramBytes + a.MatrixBytes());

    // Solved: every free node is held by its own element alone, so each kind's stiffness is in K.
    const results::Run run(input);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.cases.size(), 1u);
    const results::Case& c = run.cases[0];
    EXPECT_NEAR(c.Node(2).v[0], P * L / (E * A), 1e-9);                                // axial
    EXPECT_NEAR(c.Node(4).v[0], P / SX, 1e-9);                                         // the spring along its axis
    for (const int n : {7, 8, 15, 16}) EXPECT_GT(c.Node(n).v[0], 0.0) << "node " << n; // in-plane shear
    for (const int n : {11, 12}) EXPECT_GT(c.Node(n).v[2], 0.0) << "node " << n;       // plate bending
    // The opening makes the wall softer.
    EXPECT_GT(c.Node(15).v[0], c.Node(7).v[0]);
}

TEST_F(ElementSetDefinition, EveryKindOfASuperElementIsFormedAssembledAndCounted)
{
    // Nodes 1..12 of the model above, all of them boundary nodes: the boundary block is the plain sum
    // of the element matrices, nothing condensed.
    CSupEle e(1);
    for (int i = 0; i < 12; ++i)
        e.nodes.emplace_back(i + 1, kPoints[static_cast<size_t>(i)][0], kPoints[static_cast<size_t>(i)][1],
                             kPoints[static_cast<size_t>(i)][2]);
    e.dofTable.assign(e.nodes.size(), CDefinition::CodeRow{});
    for (int i = 0; i < 12; ++i)
        for (int d = 0; d < 6; ++d) e.dofTable[static_cast<size_t>(i)][static_cast<size_t>(d)] = -(6 * i + d + 1);
    e.nb = 72;
    e.NumberDof();
    ASSERT_EQ(e.ni, 0);

    CMaterial steel;
    steel.Set(1, "STEEL", 0.0, 0.0, E, 0.25, 0.0);
    CSection beam;
    beam.Set(1, "BEAM", 1, A, 0.0, 0.0, 500, 200, 300);
    e.members.emplace_back();
    e.members.back().Init(0, 1, 1, 2, 1, 2, 0.0, steel, beam, e.nodes);
    e.springMembers.emplace_back();
    e.springMembers.back().Init(3, 4, SX, 300, 300, 1e5, 1e5, 1e5, e.nodes);
    e.shells.emplace_back();
    e.shells.back().Init(0, 1, 5, 6, 7, 8, e.nodes, steel, 10.0, 0);
    e.q4Elements.emplace_back();
    e.q4Elements.back().Init(0, 1, 9, 10, 11, 12, e.nodes, steel, 10.0);

    std::vector<size_t> lists;
    e.ForEachCodeList([&](const std::vector<int>& codes) { lists.push_back(codes.size()); });
    std::sort(lists.begin(), lists.end());
    EXPECT_EQ(lists, (std::vector<size_t>{12, 12, 20, 24}));

    // Element matrices, formed and scattered: each lands on the diagonal whole (its nodes are apart),
    // so the traces add up.
    e.CalMemberPropMatrix();
    e.AssembleMatrix();
    auto trace = [](const CMatrix& m) {
        double t = 0.0;
        for (int i = 1; i <= std::min(m.Rows(), m.Cols()); ++i) t += m.At(i, i);
        return t;
    };
    const double own[4] = {trace(e.members[0].K), trace(e.springMembers[0].K), trace(e.shells[0].K),
                           trace(e.q4Elements[0].K)};
    for (const double t : own) EXPECT_GT(t, 0.0);
    const double elements = own[0] + own[1] + own[2] + own[3];
    EXPECT_NEAR(trace(e.Kbb), elements, 1e-12 * elements);

    // Kept once condensed: the element matrices and the boundary block (no factor, no Kib).
    const double kept = 2 * Bytes(12) + Bytes(24) + Bytes(20) + 8.0 * 72 * 72;
    EXPECT_EQ(e.CondensationStorage().kept, kept);
}
