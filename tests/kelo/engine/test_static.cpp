// Static load vectors: node loads on constraint slaves, member loads through rigid end offsets; and
// write failures on the result files.
#include "analysis_fixture.h"

#include "platform/Error.h"

#include <cmath>

namespace {

constexpr int E = kEliminatedDof;

using LoadVector = EmptyAnalysis;

std::array<double, 3> Cross(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Fixed-end forces at the flexible ends of a member with rigid offsets at both ends reach the joints
// as a statically equivalent system: the same resultant force and the same moment about any point.
TEST_F(LoadVector, MemberLoadThroughOffsetsIsStaticallyEquivalent)
{
    const std::vector<std::array<double, 3>> at = {{0, 0, 0}, {100, 30, 10}, {10, 5, -3}, {90, 20, 7}};
    Model(at, {{-1, -2, -3, -4, -5, -6}, {-7, -8, -9, -10, -11, -12}, {E, E, E, E, E, E}, {E, E, E, E, E, E}}, 0, 12);
    a->nb = 12;
    CMaterial mat;
    mat.Set(1, "S", 0.0, 0.0, 2.0e4, 0.25, 0.0);
    CSection sec;
    sec.Set(1, "B", 0, 100.0, 0.0, 0.0, 500.0, 200.0, 300.0);
    a->members.emplace_back();
    a->members.back().Init(0, 1, 1, 2, 3, 4, 25.0, mat, sec, a->nodes);
    a->nMember = 1;
    a->CalMemberPropMatrix();
    a->CalGlobalStiffMassMatrix();

    CMemberLoad load;
    const std::array<double, 12> fef = {1.5, -2.0, 3.0, 40.0, -25.0, 60.0, -0.5, 4.0, -1.0, -30.0, 15.0, -45.0};
    load.Set(1, 1, fef);
    a->memberLoads.push_back(load);
    CMemberLoad other;
    other.Set(1, 2, std::array<double, 12>{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    a->memberLoads.push_back(other);
    a->CalStaticLoadVector(1);

    // The fixed-end forces in global axes at NA and NB.
    CMatrix f(12, 1);
    for (int j = 1; j <= 12; ++j) f.At(j, 1) = fef[static_cast<size_t>(j - 1)];
    const CMatrix g = a->members[0].T.TransMul(f);
    std::array<double, 3> force{}, moment{}, jointForce{}, jointMoment{};
    for (int end = 0; end < 2; ++end) {
        const std::array<double, 3> F = {g.At(6 * end + 1, 1), g.At(6 * end + 2, 1), g.At(6 * end + 3, 1)};
        const std::array<double, 3> r = Cross(at[static_cast<size_t>(2 + end)], F);
        const std::array<double, 3> P = {a->Pf.At(6 * end + 1, 1), a->Pf.At(6 * end + 2, 1), a->Pf.At(6 * end + 3, 1)};
        const std::array<double, 3> rp = Cross(at[static_cast<size_t>(end)], P);
        for (int k = 0; k < 3; ++k) {
            force[k] += F[k];
            moment[k] += r[k] + g.At(6 * end + 4 + k, 1);
            jointForce[k] += P[k];
            jointMoment[k] += rp[k] + a->Pf.At(6 * end + 4 + k, 1);
        }
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(jointForce[k], -force[k], 1e-9) << "force " << k;
        EXPECT_NEAR(jointMoment[k], -moment[k], 1e-9) << "moment " << k;
    }
}

// A load on a rigid-floor slave acts on the master with the moment of its offset on the tied
// rotation; its untied component stays on the slave's own equation.
TEST_F(LoadVector, NodeLoadOnSlaveMovesToMaster)
{
    const double dx = 3.0, dy = -4.0;
    Model({{0, 0, 0}, {dx, dy, 0}}, {{-1, -2, E, E, E, -3}, {E, E, -4, -5, -6, E}}, 0, 6);
    a->constraints.emplace_back(2, 1, std::array<int, 6>{1, 1, 0, 0, 0, 1});
    a->nb = 6;
    a->CalGlobalStiffMassMatrix();
    CNodeLoad load;
    load.Set(2, 1, 5.0, 7.0, 11.0, 0.0, 0.0, 2.0);
    a->nodeLoads.push_back(load);
    CNodeLoad restrained;
    restrained.Set(1, 1, 0.0, 0.0, 9.0, 0.0, 0.0, 0.0); // master's UZ is not carried: no equation
    a->nodeLoads.push_back(restrained);
    a->CalStaticLoadVector(1);
    EXPECT_DOUBLE_EQ(a->Pf.At(1, 1), 5.0);
    EXPECT_DOUBLE_EQ(a->Pf.At(2, 1), 7.0);
    EXPECT_DOUBLE_EQ(a->Pf.At(3, 1), 2.0 + dx * 7.0 - dy * 5.0);
    EXPECT_DOUBLE_EQ(a->Pf.At(4, 1), 11.0);
    EXPECT_DOUBLE_EQ(a->Pf.At(5, 1), 0.0);
    a->CalStaticLoadVector(2); // another case starts from zero
    for (int e = 1; e <= 6; ++e) EXPECT_EQ(a->Pf.At(e, 1), 0.0);
}

// A result file that cannot take the case's block stops the run with a message naming the file.
TEST_F(LoadVector, WriteFailureOnResultFileIsReported)
{
    Model({{0, 0, 0}}, {{-1, -2, -3, -4, -5, -6}}, 0, 6);
    a->nb = 1;
    a->CalGlobalStiffMassMatrix();
    a->frcFile.reset(std::fopen("/dev/full", "w"));
    ASSERT_TRUE(a->frcFile);
    try {
        a->WriteStaticResults(1);
        FAIL() << "no failure reported";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("model.frc"), std::string::npos) << e.what();
    }
}

} // namespace
