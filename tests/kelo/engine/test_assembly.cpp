// Global assembly into the band, full and skyline stores, springs and masses on constraint slaves,
// the rigid-link matrix, and the static and dynamic condensation.
#include "analysis_fixture.h"

#include "platform/Error.h"

#include <cmath>

namespace {

constexpr int E = kEliminatedDof;

CMaterial Steel()
{
    CMaterial m;
    m.Set(1, "S", 0.5, 0.0, 2.0e4, 0.25, 0.0);
    return m;
}

CSection Beam()
{
    CSection s;
    s.Set(1, "B", 0, 100.0, 80.0, 60.0, 500.0, 200.0, 300.0);
    return s;
}

// Retained stiffness entry (i, j), i <= j, read from whichever store the run uses.
double Retained(const CAnalysis& a, int i, int j)
{
    if (a.na > 0) return a.K.At(i, j);
    if (a.nMode != 0) return a.K.At(static_cast<int>(a.MAXA.At(j, 1)) - (j - i), 1);
    return a.K.At(i, j - i + 1);
}

using Assembly = EmptyAnalysis;

// A member from a fixed joint to a free one, inclined and rolled so that every term is populated:
// the free joint's block of the member's global stiffness lands in the retained store, and nothing of
// the restrained rows does.
TEST_F(Assembly, MemberBlockLandsInBandAndSkylineStores)
{
    for (int skyline : {0, 1}) {
        if (skyline) {
            TearDown();
            SetUp();
        }
        Model({{0, 0, 0}, {60, 80, 30}}, {{0, 0, 0, 0, 0, 0}, {-1, -2, -3, -4, -5, -6}}, 0, 6);
        a->nMode = skyline;
        if (skyline) {
            a->MAXA.Resize(6, 1);
            for (int i = 1, sum = 0; i <= 6; ++i) a->MAXA.At(i, 1) = sum += i;
        } else {
            a->nb = 6;
        }
        a->members.emplace_back();
        a->members.back().Init(0, 1, 1, 2, 1, 2, 30.0, Steel(), Beam(), a->nodes);
        a->nMember = 1;
        a->CalMemberPropMatrix();
        a->CalGlobalStiffMassMatrix();
        const CMatrix& k = a->members[0].K;
        for (int i = 1; i <= 6; ++i)
            for (int j = i; j <= 6; ++j)
                EXPECT_NEAR(Retained(*a, i, j), k.At(6 + i, 6 + j), 1e-9 * std::fabs(k.At(6 + i, 6 + i)))
                    << (skyline ? "skyline" : "band") << " (" << i << ", " << j << ")";
        if (!skyline) {
            for (int i = 2; i <= 6; ++i)
                for (int c = 8 - i; c <= 6; ++c) EXPECT_EQ(a->K.At(i, c), 0.0) << "past the last equation";
        }
    }
}

// A band narrower than an element's coupling is an internal error, never a write into another row.
TEST_F(Assembly, TermOutsideTheBandIsRefused)
{
    Model({{0, 0, 0}, {60, 80, 30}}, {{0, 0, 0, 0, 0, 0}, {-1, -2, -3, -4, -5, -6}}, 0, 6);
    a->nb = 3;
    a->members.emplace_back();
    a->members.back().Init(0, 1, 1, 2, 1, 2, 30.0, Steel(), Beam(), a->nodes);
    a->nMember = 1;
    a->CalMemberPropMatrix();
    try {
        a->CalGlobalStiffMassMatrix();
        ADD_FAILURE() << "no error";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("outside the half band width 3"), std::string::npos) << e.what();
    }
}

// With a condensed DOF the retained block is stored in full and the condensed rows go to Kaa and Kaf.
TEST_F(Assembly, CondensedRowsGoToKaaAndKaf)
{
    Model({{0, 0, 0}, {100, 0, 0}}, {{0, 0, 0, 0, 0, 0}, {1, -1, -2, -3, -4, -5}}, 1, 5);
    a->nb = 5;
    a->members.emplace_back();
    a->members.back().Init(0, 1, 1, 2, 1, 2, 0.0, Steel(), Beam(), a->nodes);
    a->nMember = 1;
    a->CalMemberPropMatrix();
    a->CalGlobalStiffMassMatrix();
    const CMatrix& k = a->members[0].K;
    EXPECT_DOUBLE_EQ(a->Kaa.At(1, 1), k.At(7, 7));
    for (int j = 1; j <= 5; ++j) EXPECT_DOUBLE_EQ(a->Kaf.At(1, j), k.At(7, 7 + j));
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) EXPECT_DOUBLE_EQ(a->K.At(i, j), k.At(7 + i, 7 + j));
}

// A spring or a mass on a rigid-floor slave resists the master's rotation with its eccentricity:
// kx dy^2 + ky dx^2 about the floor's normal, coupled to the translations by -kx dy and ky dx.
TEST_F(Assembly, SpringAndMassOnSlaveActThroughTheRigidLink)
{
    const double dx = 3.0, dy = -4.0;
    // Master 1 keeps UX, UY, RZ (equations 1..3); the slave keeps its own UZ, RX, RY (4..6).
    Model({{10, 20, 5}, {10 + dx, 20 + dy, 5}}, {{-1, -2, E, E, E, -3}, {E, E, -4, -5, -6, E}}, 0, 6);
    a->constraints.emplace_back(2, 1, std::array<int, 6>{1, 1, 0, 0, 0, 1});
    a->nb = 6;
    a->analysisType = 1;
    CSpring s;
    s.Set(2, 7.0, 11.0, 13.0, 0.0, 0.0, 0.0);
    a->springs.push_back(s);
    CMass m;
    m.Set(2, 2.0, 2.0, 2.0, 0.0, 0.0, 0.0);
    a->masses.push_back(m);
    a->CalGlobalStiffMassMatrix();

    EXPECT_DOUBLE_EQ(a->K.At(1, 1), 7.0);
    EXPECT_DOUBLE_EQ(a->K.At(2, 1), 11.0);
    EXPECT_DOUBLE_EQ(a->K.At(3, 1), 7.0 * dy * dy + 11.0 * dx * dx);
    EXPECT_DOUBLE_EQ(a->K.At(1, 3), -7.0 * dy); // (1, 3)
    EXPECT_DOUBLE_EQ(a->K.At(2, 2), 11.0 * dx); // (2, 3)
    EXPECT_DOUBLE_EQ(a->K.At(4, 1), 13.0);      // the slave's own UZ
    EXPECT_DOUBLE_EQ(a->M.At(3, 3), 2.0 * (dx * dx + dy * dy));
    EXPECT_DOUBLE_EQ(a->M.At(1, 3), -2.0 * dy);
    EXPECT_DOUBLE_EQ(a->M.At(3, 2), 2.0 * dx);
}

TEST_F(Assembly, SpringsAndMassesOnRestrainedOrStaticIgnored)
{
    Model({{0, 0, 0}}, {{0, -1, 0, 0, 0, 0}}, 0, 1);
    a->nb = 1;
    CSpring s;
    s.Set(1, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0);
    a->springs.push_back(s);
    CMass m;
    m.Set(1, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0);
    a->masses.push_back(m);
    a->CalGlobalStiffMassMatrix();
    EXPECT_DOUBLE_EQ(a->K.At(1, 1), 6.0);
    EXPECT_TRUE(a->M.Empty()); // static run: no mass at all
}

// C^T carries the master's motion to the slave as a rigid body: u + theta x d.
TEST_F(Assembly, RigidLinkGivesRigidBodyMotion)
{
    Model({{1, 2, 3}, {4, -2, 8}, {0, 0, 0}}, {{}, {}, {}}, 0, 0);
    a->constraints.emplace_back(2, 1, std::array<int, 6>{1, 1, 1, 1, 1, 1});
    int master = -1;
    CMatrix c;
    EXPECT_EQ(a->GetConstraint(3, master, c), nullptr);
    EXPECT_EQ(master, 0);
    ASSERT_NE(a->GetConstraint(2, master, c), nullptr);
    EXPECT_EQ(master, 1);
    CMatrix u(6, 1);
    const double m[6] = {0.1, 0.2, 0.3, 0.01, -0.02, 0.03};
    for (int k = 1; k <= 6; ++k) u.At(k, 1) = m[k - 1];
    const CMatrix s = c.TransMul(u);
    const double d[3] = {3, -4, 5};
    const double rigid[3] = {m[0] + m[4] * d[2] - m[5] * d[1], m[1] + m[5] * d[0] - m[3] * d[2],
                             m[2] + m[3] * d[1] - m[4] * d[0]};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.At(k + 1, 1), rigid[k], 1e-12);
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(s.At(k + 1, 1), m[k], 1e-12);
}

// Springs in series: retained k1 to ground and k2 to a condensed DOF, which has k3 to ground.
TEST_F(Assembly, SpringsInSeriesCondense)
{
    const double k1 = 100, k2 = 200, k3 = 300;
    Model({{0, 0, 0}, {1, 0, 0}}, {{-1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}, 1, 1);
    a->nb = 1;
    a->analysisType = 1;
    a->CalGlobalStiffMassMatrix();
    a->K.At(1, 1) = k1 + k2;
    a->Kaf.At(1, 1) = -k2;
    a->Kaa.At(1, 1) = k2 + k3;
    a->M.At(1, 1) = 1.0;
    a->Maf.At(1, 1) = 0.5;
    a->Maa.At(1, 1) = 2.0;
    a->StaticCondense();
    EXPECT_NEAR(a->K.At(1, 1), k1 + k2 - k2 * k2 / (k2 + k3), 1e-9);
    a->DynamicMatCondense();
    const double g = k2 / (k2 + k3); // the condensed DOF follows the retained one by g
    EXPECT_NEAR(a->M.At(1, 1), 1.0 + 2.0 * g * 0.5 + g * g * 2.0, 1e-12);
    a->Pf.At(1, 1) = 3.0;
    a->Pa.At(1, 1) = 10.0;
    a->LoadMatCondense();
    EXPECT_NEAR(a->Rf.At(1, 1), 3.0 + k2 * 10.0 / (k2 + k3), 1e-12);
}

TEST_F(Assembly, WithoutCondensedSetNothingChanges)
{
    Model({{0, 0, 0}}, {{-1, -2, 0, 0, 0, 0}}, 0, 2);
    a->nb = 2;
    a->analysisType = 2;
    a->CalGlobalStiffMassMatrix();
    a->K.At(1, 1) = 4;
    a->K.At(1, 2) = 2;
    a->K.At(2, 1) = 3;
    a->M.At(1, 1) = 1;
    const CMatrix k = a->K, m = a->M;
    a->StaticCondense();
    a->DynamicMatCondense();
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(a->K.At(i, j), k.At(i, j));
            EXPECT_EQ(a->M.At(i, j), m.At(i, j));
        }
    a->Pf.At(1, 1) = 5;
    a->Pf.At(2, 1) = -6;
    a->LoadMatCondense();
    EXPECT_EQ(a->Rf.At(1, 1), 5);
    EXPECT_EQ(a->Rf.At(2, 1), -6);
}

// A condensed DOF without stiffness stops the run with a message naming the stage and the DOF.
TEST_F(Assembly, CondensedDofWithoutStiffnessIsReported)
{
    Model({{0, 0, 0}, {1, 0, 0}}, {{-1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 2, 0}}, 2, 1);
    a->nb = 1;
    a->CalGlobalStiffMassMatrix();
    a->K.At(1, 1) = 1.0;
    a->Kaa.At(1, 1) = 1.0;
    try {
        a->StaticCondense();
        FAIL() << "no failure reported";
    } catch (const platform::FatalError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("StaticCondense"), std::string::npos) << text;
        EXPECT_NE(text.find("node 2, RY"), std::string::npos) << text;
        EXPECT_NE(e.ExitCode(), 0);
    }
}

} // namespace
