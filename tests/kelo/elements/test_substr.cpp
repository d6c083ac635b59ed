// Substructure and super-element definitions: DOF numbering, condensation against the closed forms of
// beams and bars, displacement recovery, the chords of virtual rigid beams, the mass reduction, placed
// super elements, placement transforms and copies.
#include "kelo/elements/SubStructure.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kE = 1000.0, kA = 10.0, kI = 100.0, kJ = 50.0, kRho = 0.5;
constexpr double kSpan = 200.0; // node 1 to node 3

std::vector<CMaterial> Materials()
{
    std::vector<CMaterial> m(1);
    m[0].Set(1, "STEEL", kRho, 0.0, kE, 0.25, 0.0);
    return m;
}
std::vector<CSection> Sections()
{
    std::vector<CSection> s(1);
    s[0].Set(1, "BAR", 1, kA, 0.0, 0.0, kJ, kI, kI); // no shear areas: Euler-Bernoulli bending
    return s;
}

const std::vector<CMaterial> kMaterials = Materials();
const std::vector<CSection> kSections = Sections();

// Nodes along X at the given abscissae, all raw-internal (code 0).
template <class Definition>
void Nodes(Definition& d, std::initializer_list<double> xs)
{
    for (double x : xs) d.nodes.emplace_back(static_cast<int>(d.nodes.size()) + 1, x, 0.0, 0.0);
    d.dofTable.assign(d.nodes.size(), CDefinition::CodeRow{});
    d.materials = &kMaterials;
    d.sections = &kSections;
}

// CONDENSATION list: the k-th node carries the boundary numbers 6k-5 .. 6k.
void Boundary(CDefinition& d, std::initializer_list<int> ids)
{
    int k = 0;
    for (int n : ids) {
        ++k;
        for (int j = 0; j < 6; ++j)
            d.dofTable[static_cast<size_t>(n - 1)][static_cast<size_t>(j)] = -(6 * (k - 1) + j + 1);
    }
    d.nb = 6 * k;
}

void AddMember(CDefinition& d, int n1, int n2)
{
    d.members.emplace_back();
    d.members.back().Init(d.analysisType, static_cast<int>(d.members.size()), n1, n2, n1, n2, 0.0, kMaterials[0],
                          kSections[0], d.nodes);
}

template <class Definition>
void Condense(Definition& d)
{
    d.NumberDof();
    d.CalMemberPropMatrix();
    d.AssembleMatrix();
    d.CondenseStiff();
    d.CondenseMass();
}

// Beam 1-2-3 along X, ends 1 and 3 on the boundary.
CSupEle Chain(int dynType = 0)
{
    CSupEle e(1);
    e.analysisType = dynType;
    Nodes(e, {0.0, kSpan / 2, kSpan});
    Boundary(e, {1, 3});
    AddMember(e, 1, 2);
    AddMember(e, 2, 3);
    return e;
}

// Global stiffness of one member from x = 0 to x = kSpan.
CMatrix SingleMember()
{
    CSupEle ref(9);
    Nodes(ref, {0.0, kSpan});
    AddMember(ref, 1, 2);
    ref.CalMemberPropMatrix();
    return ref.members[0].K;
}

void ExpectNear(const CMatrix& a, const CMatrix& b, double tol)
{
    ASSERT_EQ(a.Rows(), b.Rows());
    ASSERT_EQ(a.Cols(), b.Cols());
    for (int i = 1; i <= a.Rows(); ++i)
        for (int j = 1; j <= a.Cols(); ++j) EXPECT_NEAR(a.At(i, j), b.At(i, j), tol) << "(" << i << ", " << j << ")";
}

} // namespace

TEST(DefinitionDof, NumberingSkipsBoundaryAndExcludedCodes)
{
    // Three nodes, node 2 the only boundary node; node 3's RZ carries the excluded code 1.
    CSupEle e(1);
    Nodes(e, {0, 1, 2});
    Boundary(e, {2});
    e.dofTable[2][5] = 1;
    e.NumberDof();
    EXPECT_EQ(e.ni, 11);
    EXPECT_EQ(e.nb, 6);
    EXPECT_EQ(e.dofTable[0], (CDefinition::CodeRow{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(e.dofTable[1], (CDefinition::CodeRow{-1, -2, -3, -4, -5, -6}));
    EXPECT_EQ(e.dofTable[2], (CDefinition::CodeRow{7, 8, 9, 10, 11, 0}));

    CSubStr empty(1);
    empty.NumberDof();
    EXPECT_EQ(empty.ni, 0);
}

TEST(DefinitionCondensation, TwoSegmentBeamCondensesToOneMember)
{
    CSupEle e = Chain();
    Condense(e);
    ASSERT_EQ(e.ni, 6);
    ASSERT_EQ(e.Kbb.Rows(), 12);
    // Cubic beams condense exactly: the two segments are the one member of the whole span.
    ExpectNear(e.Kbb, SingleMember(), 1e-9);
    // Closed forms of the span: axial EA/L, torsion GJ/L, bending 12EI/L^3 and 4EI/L.
    const double g = kE / (2.0 * 1.25);
    EXPECT_NEAR(e.Kbb.At(1, 1), kE * kA / kSpan, 1e-12);
    EXPECT_NEAR(e.Kbb.At(1, 7), -kE * kA / kSpan, 1e-12);
    EXPECT_NEAR(e.Kbb.At(4, 4), g * kJ / kSpan, 1e-12);
    EXPECT_NEAR(e.Kbb.At(2, 2), 12.0 * kE * kI / std::pow(kSpan, 3), 1e-12);
    EXPECT_NEAR(e.Kbb.At(6, 6), 4.0 * kE * kI / kSpan, 1e-9);
    EXPECT_NEAR(e.Kbb.At(6, 12), 2.0 * kE * kI / kSpan, 1e-9);
}

TEST(DefinitionCondensation, RecoveryFollowsTheExactDeflectedShape)
{
    CSupEle e = Chain();
    Condense(e);
    // End 3 moved along X by a and across (Y) by b, no end rotations: the midpoint takes a/2, b/2 and
    // the slope of w = b (3 s^2 - 2 s^3) at s = 1/2, which is 1.5 b / L.
    const double a = 0.4, b = 0.8;
    CMatrix ub(12, 1);
    ub.At(7, 1) = a;
    ub.At(8, 1) = b;
    CMatrix disp;
    e.RecoverDisp(ub, disp);
    ASSERT_EQ(disp.Rows(), 3);
    EXPECT_NEAR(disp.At(2, 1), a / 2, 1e-12);
    EXPECT_NEAR(disp.At(2, 2), b / 2, 1e-12);
    EXPECT_NEAR(disp.At(2, 6), 1.5 * b / kSpan, 1e-12);
    for (int j : {3, 4, 5}) EXPECT_NEAR(disp.At(2, j), 0.0, 1e-12);
    // Boundary rows are the boundary values themselves.
    EXPECT_EQ(disp.At(3, 1), a);
    EXPECT_EQ(disp.At(3, 2), b);
    EXPECT_EQ(disp.At(1, 1), 0.0);
}

TEST(DefinitionCondensation, UnstiffenedInternalDofsAreLeftOut)
{
    // Node 4 hangs in the definition with nothing attached: its six DOFs are left out, the rest
    // condenses as before and the node's displacements are 0.
    CSupEle e = Chain();
    e.nodes.emplace_back(4, 50.0, 50.0, 0.0);
    e.dofTable.emplace_back();
    Condense(e);
    EXPECT_EQ(e.ni, 6);
    EXPECT_EQ(e.droppedDofs.size(), 6u);
    EXPECT_EQ(e.dofTable[3], (CDefinition::CodeRow{0, 0, 0, 0, 0, 0}));
    ExpectNear(e.Kbb, SingleMember(), 1e-9);
    CMatrix ub(12, 1);
    ub.At(7, 1) = 1.0;
    CMatrix disp;
    e.RecoverDisp(ub, disp);
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(disp.At(4, j), 0.0);
    EXPECT_NEAR(disp.At(2, 1), 0.5, 1e-12);
}

TEST(DefinitionCondensation, MechanismNamesTheDefinitionAndNode)
{
    // Internal nodes 2 and 3 tied to each other by an axial spring only: a free rigid motion along X.
    CSubStr s(4);
    Nodes(s, {0.0, 100.0, 200.0});
    Boundary(s, {1});
    s.springMembers.emplace_back();
    s.springMembers.back().Init(2, 3, 5.0, 0, 0, 0, 0, 0, s.nodes);
    s.NumberDof();
    s.CalMemberPropMatrix();
    s.AssembleMatrix();
    try {
        s.CondenseStiff();
        FAIL() << "no failure";
    } catch (const platform::FatalError& err) {
        EXPECT_NE(err.ExitCode(), 0);
        const std::string m = err.what();
        EXPECT_NE(m.find("substructure 4"), std::string::npos) << m;
        EXPECT_NE(m.find("internal node 3 (UX)"), std::string::npos) << m;
    }
}

TEST(DefinitionCondensation, WeakPivotNamesTheDefinitionAndNode)
{
    // Internal nodes 2 and 3 each held by a member to a boundary node and tied to each other along X by
    // a spring 1e9 times stiffer than the members: the second of their UX pivots keeps about 2e-9 of
    // its diagonal, whatever order the factor takes them in.
    CSupEle e(6);
    Nodes(e, {0.0, 100.0, 110.0, 200.0});
    Boundary(e, {1, 4});
    AddMember(e, 1, 2);
    AddMember(e, 3, 4);
    e.springMembers.emplace_back();
    e.springMembers.back().Init(2, 3, 1e11, 0, 0, 0, 0, 0, e.nodes);
    platform::ScriptedMessages messages;
    platform::SetMessages(&messages);
    Condense(e);
    platform::SetMessages(nullptr);
    ASSERT_EQ(messages.Texts().size(), 1u);
    const std::string m = messages.Texts()[0];
    EXPECT_NE(m.find("super element 6: the pivot of internal node 3 (UX) has lost most of its digits"),
              std::string::npos)
        << m;
}

TEST(DefinitionCondensation, RigidBeamChordLeavesNoStiffnessBetweenItsEnds)
{
    // A straight rigid-beam line through nodes 1, 2, 3 whose middle node carries nothing else: what
    // the segments add between the end nodes is the chord's own stiffness, which is taken out again,
    // whatever the end releases.
    const int releases[][2] = {{1, 1}, {0, 0}, {0, 1}, {1, 0}};
    for (const auto& r : releases) {
        for (int nodesOnLine : {2, 3}) {
            CSupEle e(1);
            if (nodesOnLine == 3) Nodes(e, {0.0, kSpan / 2, kSpan});
            else Nodes(e, {0.0, kSpan});
            Boundary(e, {1, nodesOnLine});
            CVirtualRigidBeam beam(nodesOnLine, 1, 1, 0.0);
            for (int i = 0; i < nodesOnLine; ++i) beam.nodeIds[static_cast<size_t>(i)] = i + 1;
            beam.Expand(r[0], r[1], 0, e.nodes, kMaterials, kSections, e.segmentMembers, e.chordMembers);
            e.rigidBeams.push_back(beam);
            Condense(e);
            double largest = 0.0;
            for (int i = 1; i <= 12; ++i)
                for (int j = 1; j <= 12; ++j) largest = std::max(largest, std::abs(e.Kbb.At(i, j)));
            EXPECT_LT(largest, 1e-9) << "IRLS " << r[0] << " JRLS " << r[1] << " NUM " << nodesOnLine;
        }
    }
}

TEST(DefinitionCondensation, ReducedMassKeepsTheRigidBodyMass)
{
    // Lumped member mass (rho A L) plus a nodal mass at the internal node. The reduction represents a
    // rigid translation exactly, so the boundary mass of a unit translation is the whole mass.
    CSupEle e = Chain(1);
    e.masses.emplace_back();
    e.masses.back().Set(2, 3.0, 3.0, 3.0, 0.0, 0.0, 0.0);
    Condense(e);
    const double total = kRho * kA * kSpan + 3.0;
    for (int d : {1, 2, 3}) {
        const double m = e.Mbb.At(d, d) + e.Mbb.At(d, 6 + d) + e.Mbb.At(6 + d, d) + e.Mbb.At(6 + d, 6 + d);
        EXPECT_NEAR(m, total, 1e-9) << "direction " << d;
    }
    // Symmetric result.
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j) EXPECT_NEAR(e.Mbb.At(i, j), e.Mbb.At(j, i), 1e-9);

    // Dynamic type 3 forms the mass blocks but does not reduce them: the internal mass is not in Mbb.
    CSupEle other = Chain(3);
    other.masses = e.masses;
    Condense(other);
    const double boundaryOnly = other.Mbb.At(1, 1) + other.Mbb.At(1, 7) + other.Mbb.At(7, 1) + other.Mbb.At(7, 7);
    EXPECT_LT(boundaryOnly, total - 1.0);
}

TEST(DefinitionCondensation, PlacedSuperElementsAddTheirCondensedMatrices)
{
    std::vector<CSupEle> supEles{Chain()};
    Condense(supEles[0]);
    // A substructure with nodes 1 and 2 at the chain's ends, both on its boundary, placing the chain
    // twice at the same nodes: both condensed matrices are added, in the order of the placement list.
    CSubStr s(1);
    Nodes(s, {0.0, kSpan});
    Boundary(s, {2, 1});
    for (int p = 1; p <= 2; ++p) {
        CSupAssInfo a(p, 2);
        a.nodeIds = {1, 2};
        a.supEleId = 1;
        s.supAssInfos.push_back(a);
    }
    s.supEles = &supEles;
    Condense(s);
    ASSERT_EQ(s.ni, 0);
    const CMatrix one = SingleMember();
    // Substructure boundary order is node 2, node 1: block (i, j) of the chain lands at the other block.
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j) {
            const int si = i <= 6 ? i + 6 : i - 6, sj = j <= 6 ? j + 6 : j - 6;
            EXPECT_NEAR(s.Kbb.At(si, sj), 2.0 * one.At(i, j), 1e-9);
        }

    // A placement of a missing super element is refused.
    s.supAssInfos[1].supEleId = 2;
    EXPECT_THROW(s.AssembleMatrix(), platform::FatalError);
}

TEST(Placement, ConstraintTransformTiesRotationsToTheMaster)
{
    std::vector<CNode> nodes;
    nodes.emplace_back(1, 0, 0, 0);
    nodes.emplace_back(2, 10, 20, 30); // slave on the list (position 1)
    nodes.emplace_back(3, 1, 2, 3);    // master
    nodes.emplace_back(4, 5, 5, 5);    // slave not on the list
    CSubAssInfo p(7, 2);
    p.nodeIds = {1, 2};
    const std::vector<CConstraint> constraints{
        CConstraint(4, 3, {1, 1, 1, 1, 1, 1}),
        CConstraint(2, 3, {1, 1, 0, 1, 0, 1}),
    };
    p.CalConstraintMatrix(constraints, nodes);
    ASSERT_EQ(p.transform.Rows(), 12);
    CMatrix expected(12, 12);
    for (int i = 1; i <= 12; ++i) expected.At(i, i) = 1.0;
    const double dx = 9, dy = 18, dz = 27;
    expected.At(10, 8) = -dz; // RX
    expected.At(10, 9) = dy;
    expected.At(12, 7) = -dy; // RZ
    expected.At(12, 8) = dx;
    ExpectNear(p.transform, expected, 0.0);

    // C g C^T.
    CMatrix g(12, 12);
    g.At(8, 8) = 2.0;
    const CMatrix t = p.Transformed(g);
    EXPECT_DOUBLE_EQ(t.At(10, 10), 2.0 * dz * dz);
    EXPECT_DOUBLE_EQ(t.At(10, 8), -2.0 * dz);
}

TEST(Placement, CopiesAndAssignments)
{
    CSubAssInfo a(1, 2);
    a.nodeIds = {4, 5};
    a.subStrId = 3;
    a.transform.Resize(12, 12);
    const CSubAssInfo copy(a);
    EXPECT_EQ(copy.nodeIds, a.nodeIds);
    EXPECT_EQ(copy.subStrId, 3);
    EXPECT_TRUE(copy.transform.Empty());
    CSubAssInfo target(9, 1);
    target.transform.Resize(6, 6);
    target = copy;
    EXPECT_EQ(target.id, 1);
    EXPECT_EQ(target.transform.Rows(), 6); // the target's transform stays
    target = target;
    EXPECT_EQ(target.nodeIds, a.nodeIds);

    CSupEle e = Chain();
    Condense(e);
    const CSupEle dup(e);
    EXPECT_EQ(dup.dofTable, e.dofTable);
    ExpectNear(dup.Kbb, e.Kbb, 0.0);
    EXPECT_EQ(dup.ni, e.ni);
    EXPECT_EQ(dup.materials, e.materials);
}
