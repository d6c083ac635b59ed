// Equation numbering, element DOF lists with constraint substitution, band width and skyline profile.
#include "analysis_fixture.h"
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int E = kEliminatedDof;

class Numbering : public EmptyAnalysis {
protected:
    // n nodes with the given input codes (unlisted nodes free).
    void Nodes(int n, std::vector<std::pair<int, DofRow>> codes = {})
    {
        a->nodes.assign(static_cast<size_t>(n), CNode());
        for (int i = 0; i < n; ++i) a->nodes[static_cast<size_t>(i)].Set(i + 1, i, 0, 0);
        a->dofTable.assign(static_cast<size_t>(n), DofRow{-1, -1, -1, -1, -1, -1});
        for (auto& [id, row] : codes) a->dofTable[static_cast<size_t>(id - 1)] = row;
    }
    DofRow Row(int id) const { return a->dofTable[static_cast<size_t>(id - 1)]; }
};

TEST_F(Numbering, RestrainedCondensedAndFreeSetsAreNumberedIndependently)
{
    Nodes(3, {{1, {1, 1, 1, 1, 1, 1}}, {3, {-1, -1, -1, 0, 0, 0}}});
    a->NumberEquations();
    EXPECT_EQ(Row(1), (DofRow{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Row(2), (DofRow{-1, -2, -3, -4, -5, -6}));
    EXPECT_EQ(Row(3), (DofRow{-7, -8, -9, 1, 2, 3}));
    EXPECT_EQ(a->nf, 9);
    EXPECT_EQ(a->na, 3);
    // With any condensed DOF the full store is used.
    a->ComputeBandWidth();
    EXPECT_EQ(a->nb, 9);
}

TEST_F(Numbering, ConstraintMovesFlaggedDofsToTheMaster)
{
    Nodes(20, {{20, {1, 1, 1, 1, 1, 1}}}); // RESTRAINT DATA on the master does not count
    a->constraints.emplace_back(11, 20, std::array<int, 6>{1, 1, 0, 0, 0, 1});
    a->NumberEquations();
    // Nodes 1..10 take equations 1..60; node 11 keeps UZ, RX, RY; node 20 keeps UX, UY, RZ.
    EXPECT_EQ(Row(11), (DofRow{E, E, -61, -62, -63, E}));
    EXPECT_EQ(Row(12)[0], -64);
    const int before20 = 63 + 8 * 6; // nodes 12..19
    EXPECT_EQ(Row(20), (DofRow{-(before20 + 1), -(before20 + 2), E, E, E, -(before20 + 3)}));
    EXPECT_EQ(a->nf, before20 + 3);
    EXPECT_EQ(a->na, 0);

    // Element lists: the slave's flagged DOFs carry the master's codes, the others its own.
    EXPECT_EQ(a->ElementDofs({11}), (std::vector<int>{Row(20)[0], Row(20)[1], -61, -62, -63, Row(20)[5]}));
    // Five codes per node (the Q4 rule) drop RZ.
    EXPECT_EQ(a->ElementDofs({10, 11}, 5),
              (std::vector<int>{-55, -56, -57, -58, -59, Row(20)[0], Row(20)[1], -61, -62, -63}));
    EXPECT_EQ(a->SlaveConstraintOf(11), 0);
    EXPECT_EQ(a->SlaveConstraintOf(20), -1);
}

TEST_F(Numbering, ElementListOfManyNodesGrows)
{
    // A placement's boundary can exceed any fixed list (here 400 nodes, 2400 codes).
    Nodes(400);
    a->NumberEquations();
    std::vector<int> ids(400);
    for (int i = 0; i < 400; ++i) ids[static_cast<size_t>(i)] = 400 - i;
    std::vector<int> list;
    a->AppendElementDofs(ids.data(), 400, 6, list);
    ASSERT_EQ(list.size(), 2400u);
    EXPECT_EQ(list.front(), -(399 * 6 + 1));
    EXPECT_EQ(list.back(), -6);
}

TEST_F(Numbering, BadIdsAndCodesAreReported)
{
    Nodes(2);
    a->NumberEquations();
    EXPECT_THROW(a->ElementDofs({1, 3}), platform::FatalError);
    EXPECT_THROW(a->ElementDofs({0}), platform::FatalError);

    Nodes(2, {{2, {1, 2, 1, 1, 1, 1}}});
    try {
        a->NumberEquations();
        FAIL() << "a code 2 was numbered";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("node 2"), std::string::npos) << e.what();
    }
}

TEST_F(Numbering, NodesWithoutCodeRowsAreFree)
{
    Nodes(2);
    a->dofTable.resize(1);
    a->NumberEquations();
    EXPECT_EQ(a->nf, 12);
}

TEST_F(Numbering, CondensedDofsInADynamicSkylineRunStopAfterNumbering)
{
    Nodes(2, {{2, {-1, -1, -1, 0, -1, -1}}});
    a->nMode = 3;
    a->analysisType = 1;
    try {
        a->NumberEquations();
        FAIL() << "no stop";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("CONTROL DATA field 5 = 0"), std::string::npos) << e.what();
    }
    // A static run with them takes the full store.
    Nodes(2, {{2, {-1, -1, -1, 0, -1, -1}}});
    a->analysisType = 0;
    a->NumberEquations();
    EXPECT_FALSE(a->SkylinePath());
    a->BuildSkyline();
    EXPECT_EQ(a->nb, a->nf);
    EXPECT_TRUE(a->MAXA.Empty());
}

TEST_F(Numbering, MemberOffsetNodesAreEliminated)
{
    Nodes(6, {{3, {1, 1, 1, 1, 1, 1}}});
    auto member = [&](int id, int n1, int n2, int na, int nb) {
        CMember m;
        m.Init(0, id, n1, n2, na, nb, 0.0, CMaterial(), CSection(), a->nodes);
        a->members.push_back(m);
    };
    member(1, 1, 2, 1, 2); // no offsets: nothing eliminated
    member(2, 5, 6, 3, 4); // flexible ends 3 (restrained in RESTRAINT DATA) and 4
    a->NumberEquations();
    EXPECT_EQ(Row(1), (DofRow{-1, -2, -3, -4, -5, -6}));
    EXPECT_EQ(Row(3), (DofRow{E, E, E, E, E, E}));
    EXPECT_EQ(Row(4), (DofRow{E, E, E, E, E, E}));
    EXPECT_EQ(Row(5)[0], -13);
    EXPECT_EQ(a->nf, 24);
}

TEST_F(Numbering, BandWidthAndSkylineOfMembers)
{
    // A member from a restrained base to equations 1..6 gives nb = 7 (restrained DOFs count as 0);
    // a third node keeps nf above 7.
    Nodes(3, {{1, {1, 1, 1, 1, 1, 1}}});
    CMember m;
    m.Init(0, 1, 1, 2, 1, 2, 0.0, CMaterial(), CSection(), a->nodes);
    a->members.push_back(m);
    a->NumberEquations();
    ASSERT_EQ(a->nf, 12);
    a->ComputeBandWidth();
    EXPECT_EQ(a->nb, 7);

    // One member between equations 1..6 and 7..12: heights 1..12, MAXA 1, 3, 6, ..., 78.
    Nodes(2);
    a->members.clear();
    m.Init(0, 1, 1, 2, 1, 2, 0.0, CMaterial(), CSection(), a->nodes);
    a->members.push_back(m);
    a->nMode = 2;
    a->NumberEquations();
    a->BuildSkyline();
    ASSERT_EQ(a->MAXA.Rows(), 12);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(a->MAXA.At(i, 1), i * (i + 1) / 2);

    // Without elements the band is 1.
    Nodes(2);
    a->members.clear();
    a->nMode = 0;
    a->NumberEquations();
    a->ComputeBandWidth();
    EXPECT_EQ(a->nb, 1);
}

TEST(DofListProfile, SpanCountsRestrainedAsEquationZero)
{
    struct Case {
        std::vector<int> list;
        int span;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, -1, -2, -3, -4, -5, -6}, 6},           // restrained base to equations 1..6
        {{-7, -8, -9, -10, -11, -12, -1, -2, -3, -4, -5, -6}, 11}, // two free nodes
        {{-3, E, 2, 5, -9}, 6},                                    // condensed and eliminated codes skipped
        {{E, 4, 1}, 0},                                            // nothing counted
    };
    for (const Case& c : cases) EXPECT_EQ(CAnalysis::DofListSpan(c.list), c.span);
}

TEST(DofListProfile, SkylineHeightsOfOneMemberBetweenFreeNodes)
{
    // Equations -1..-6 and -7..-12: heights 1..12.
    std::vector<int> list;
    for (int e = 1; e <= 12; ++e) list.push_back(-e);
    std::vector<long> h(13, 0);
    CAnalysis::RaiseSkylineHeights(list, h);
    for (int e = 1; e <= 12; ++e) EXPECT_EQ(h[static_cast<size_t>(e)], e);

    // A second element only raises: 9..12 with restrained and eliminated codes leave 1..8 alone.
    std::vector<long> h2(13, 0);
    CAnalysis::RaiseSkylineHeights({0, E, -12, -9, 3}, h2);
    EXPECT_EQ(h2[9], 1);
    EXPECT_EQ(h2[12], 4);
    EXPECT_EQ(h2[10], 0);
    CAnalysis::RaiseSkylineHeights({-10, -12}, h2);
    EXPECT_EQ(h2[12], 4);
    EXPECT_EQ(h2[10], 1);
}

TEST_F(Numbering, SkylineGivesEveryEquationItsDiagonal)
{
    // No elements: springs raise their node's equations to 1, untouched equations get 1 as well.
    Nodes(2, {{1, {1, 1, 1, 1, 1, 1}}});
    CSpring s;
    s.Set(2, 1, 0, 0, 0, 0, 0);
    a->springs.push_back(s);
    a->nMode = 1;
    a->NumberEquations();
    a->BuildSkyline();
    ASSERT_EQ(a->MAXA.Rows(), 6);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(a->MAXA.At(i, 1), i);
    EXPECT_EQ(a->nb, 0);
}

// A spring or mass on a constraint slave reaches the master through the rigid link, which couples the
// master's equations: the band and the skyline must hold those terms even when no element joins them.
TEST_F(Numbering, SpringsAndMassesOnSlavesWidenTheProfile)
{
    // Node 1 master of node 2 for UX, UZ, RY (equations 1, 2, 3); node 2 keeps UY, RX, RZ (4, 5, 6).
    Nodes(2);
    a->constraints.emplace_back(2, 1, std::array<int, 6>{1, 0, 1, 0, 1, 0});
    struct Case {
        bool spring, mass;
        int analysisType;
        int nb;       // band width
        double store; // MAXA(nf)
    };
    // Without a linked value every equation has only its diagonal; a linked value couples all six.
    const Case cases[] = {
        {false, false, 1, 1, 6}, {true, false, 0, 6, 21}, {false, true, 1, 6, 21}, {false, true, 0, 1, 6}};
    for (const Case& c : cases) {
        a->springs.clear();
        a->masses.clear();
        if (c.spring) a->springs.emplace_back().Set(2, 1, 1, 1, 1, 1, 1);
        if (c.mass) a->masses.emplace_back().Set(2, 1, 1, 1, 1, 1, 1);
        a->analysisType = c.analysisType;
        a->dofTable.assign(2, DofRow{-1, -1, -1, -1, -1, -1});
        a->NumberEquations();
        ASSERT_EQ(a->nf, 6);
        a->ComputeBandWidth();
        EXPECT_EQ(a->nb, c.nb) << c.spring << c.mass;
        a->MAXA.Resize(a->nf, 1);
        a->BuildSkyline();
        EXPECT_EQ(a->MAXA.At(6, 1), c.store) << c.spring << c.mass;
    }
}

TEST_F(Numbering, EmptyModelHasNoEquations)
{
    Nodes(1, {{1, {1, 1, 1, 1, 1, 1}}});
    a->NumberEquations();
    EXPECT_EQ(a->nf, 0);
    a->ComputeBandWidth();
    EXPECT_EQ(a->nb, 0);
    a->BuildSkyline();
    EXPECT_EQ(a->MAXA.Rows(), 0);
}

} // namespace
