// Spring member: local axes, the stiffness pattern, springs in series, and the bad-node checks.
#include "kelo/elements/SpringMem.h"
#include "member_fixture.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CSpringMem Make(const std::vector<CNode>& nodes, int n1, int n2, std::array<double, 6> c,
                const std::vector<CConstraint>& constraints = {})
{
    CSpringMem s;
    s.Init(n1, n2, c[0], c[1], c[2], c[3], c[4], c[5], nodes);
    s.CalTransMatrix();
    s.CalStiffMatrix();
    s.CalConstraintMatrix(constraints, nodes);
    s.CalGlobalStiff();
    return s;
}

} // namespace

TEST(SpringMember, LocalAxes)
{
    struct Case {
        const char* name;
        std::array<double, 3> b;
        double r[3][3];
    };
    const Case cases[] = {
        {"along +X: identity", {2, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"straight up", {0, 2, 0}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"straight down", {0, -2, 0}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {"along +Z", {0, 0, 2}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSpringMem s = Make(fixture::Nodes({{0, 0, 0}, c.b}), 1, 2, {1, 1, 1, 1, 1, 1});
        EXPECT_DOUBLE_EQ(s.length, 2.0);
        for (int blk = 0; blk < 4; ++blk)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.T.At(3 * blk + i + 1, 3 * blk + j + 1), c.r[i][j], 1e-15);
    }
}

// Along +X with only SRY: equal rotations r about Y at both ends meet 1.5 SRY r at each end (the
// bending rotations are coupled with +0.5 of the constant); with only SX the usual axial spring.
TEST(SpringMember, StiffnessPattern)
{
    const auto nodes = fixture::Nodes({{0, 0, 0}, {3, 0, 0}});
    const CSpringMem ry = Make(nodes, 1, 2, {0, 0, 0, 0, 40, 0});
    CMatrix u(12, 1);
    u.At(5, 1) = u.At(11, 1) = 0.01;
    const CMatrix f = ry.K * u;
    for (int i = 1; i <= 12; ++i) EXPECT_NEAR(f.At(i, 1), (i == 5 || i == 11) ? 1.5 * 40 * 0.01 : 0.0, 1e-15);

    const CSpringMem all = Make(nodes, 1, 2, {1, 2, 3, 4, 5, 6});
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(all.K.At(i, i), i);
        EXPECT_EQ(all.K.At(i + 6, i + 6), i);
        EXPECT_EQ(all.K.At(i, i + 6), i <= 4 ? -i : 0.5 * i);
        EXPECT_EQ(all.K.At(i + 6, i), all.K.At(i, i + 6));
    }
    EXPECT_EQ(all.K.At(2, 6), 0.0); // no translation-rotation coupling
    EXPECT_LT(fixture::Asymmetry(all.K), 1e-15);

    const CSpringMem none = Make(nodes, 1, 2, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(fixture::MaxAbs(none.K), 0.0);
}

// Two skew spring members in a chain 1-2-3 along one line, node 1 held: a force P along the line at
// node 3 stretches the chain by P / S1 + P / S2; a transverse force by P / SY1 + P / SY2.
TEST(SpringMember, SpringsInSeries)
{
    const std::array<double, 3> dir = {2.0 / 7, 3.0 / 7, 6.0 / 7}; // unit
    const auto nodes =
        fixture::Nodes({{0, 0, 0}, {2 * dir[0], 2 * dir[1], 2 * dir[2]}, {5 * dir[0], 5 * dir[1], 5 * dir[2]}});
    const CSpringMem s1 = Make(nodes, 1, 2, {10, 20, 30, 1, 1, 1});
    const CSpringMem s2 = Make(nodes, 2, 3, {40, 60, 90, 1, 1, 1});
    CMatrix K(18, 18);
    fixture::AddInto(K, s1.K, {1, 2});
    fixture::AddInto(K, s2.K, {2, 3});
    std::vector<int> free;
    for (int i = 7; i <= 18; ++i) free.push_back(i);

    const double P = 3.0;
    CMatrix f(18, 1);
    for (int i = 0; i < 3; ++i) f.At(13 + i, 1) = P * dir[i];
    CMatrix u = fixture::SolveFree(K, free, f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(u.At(13 + i, 1), (P / 10 + P / 40) * dir[i], 1e-13);

    // Local y of a non-vertical spring: horizontal-normal direction (-cx cy, h^2, -cy cz) / h.
    const double h = std::hypot(dir[0], dir[2]);
    const double y[3] = {-dir[0] * dir[1] / h, h, -dir[1] * dir[2] / h};
    f.Zero();
    for (int i = 0; i < 3; ++i) f.At(13 + i, 1) = P * y[i];
    u = fixture::SolveFree(K, free, f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(u.At(13 + i, 1), (P / 20 + P / 60) * y[i], 1e-13);
}

// A joint that is a constraint slave gets the rigid link of its tied rotations.
TEST(SpringMember, ConstraintMatrix)
{
    const auto nodes = fixture::Nodes({{0, 0, 0}, {2, 0, 0}, {2, 1, 3}});
    const CSpringMem s = Make(nodes, 1, 2, {1, 1, 1, 1, 1, 1}, {CConstraint(2, 3, {1, 1, 1, 0, 0, 1})});
    // d = N2 - master = (0, -1, -3); RZ row: C(12,7) = -dy, C(12,8) = dx.
    EXPECT_EQ(s.C.At(12, 7), 1.0);
    EXPECT_EQ(s.C.At(12, 8), 0.0);
    EXPECT_EQ(s.C.At(10, 8), 0.0);
    EXPECT_EQ(s.C.At(11, 7), 0.0);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 12; ++j) EXPECT_EQ(s.C.At(i, j), i == j ? 1.0 : 0.0);
}

TEST(SpringMember, BadNodes)
{
    const auto nodes = fixture::Nodes({{0, 0, 0}, {1, 1, 1}, {0, 0.00001, 0}});
    EXPECT_EQ(CSpringMem::NodeProblem(4, 1, 2, nodes), "");
    const std::string same = CSpringMem::NodeProblem(4, 1, 3, nodes);
    EXPECT_NE(same.find("spring member 4"), std::string::npos) << same;
    EXPECT_NE(same.find("one point"), std::string::npos) << same;
    EXPECT_NE(CSpringMem::NodeProblem(4, 1, 4, nodes).find("N2 = 4 does not exist"), std::string::npos);
    CSpringMem s;
    EXPECT_THROW(s.Init(2, 2, 1, 1, 1, 1, 1, 1, nodes), platform::FatalError);
}
