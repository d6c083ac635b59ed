/*
 * Fills the plain data records through their Set calls and reads the fields back, covering the
 * derived shear modulus, zero defaults, copying and argument order. Each test builds its own
 * objects, so the tests share no state and can run in any order.
 */
#include "kelo/core/Records.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Records, MaterialDerivesShearModulus)
{
    CMaterial m;
    // Modulus 2.6 and Poisson ratio 0.3 give g = 2.6 / (2 * (1 + 0.3)) = 1.
    m.Set(1, "CONC", 0.0, 0.0, 2.6, 0.3, 0.0);
    EXPECT_DOUBLE_EQ(m.g, 1.0);
    CMaterial copy = m;
    EXPECT_DOUBLE_EQ(copy.g, 1.0);
    EXPECT_EQ(copy.name, "CONC");

    CMaterial odd;
    // A ratio of -1 makes the divisor 2 * (1 - 1) = 0, so g is not finite.
    odd.Set(2, "ODD", 0.0, 0.0, 1.0, -1.0, 0.0); // nothing reported, the quotient is stored as it is
    EXPECT_FALSE(std::isfinite(odd.g));
}

TEST(Records, DefaultsAreZeroAndSelfAssignmentKeepsValues)
{
    CNodeLoad load;
    EXPECT_EQ(load.node, 0);
    EXPECT_EQ(load.fx, 0.0);
    load.Set(3, 2, 1, 2, 3, 4, 5, 6);
    CNodeLoad& alias = load;
    load = alias;
    EXPECT_EQ(load.node, 3);
    EXPECT_EQ(load.ldcase, 2);
    EXPECT_EQ(load.mz, 6.0);
    CSpring s;
    for (double v : s.value) EXPECT_EQ(v, 0.0);
}

TEST(Records, TimeHistorySetTakesItsOwnOrder)
{
    CThist th;
    th.Set(100, 3, 0.05, 0.01);
    EXPECT_EQ(th.nstep, 100);
    EXPECT_EQ(th.nmode, 3);
    EXPECT_DOUBLE_EQ(th.damp, 0.05);
    EXPECT_DOUBLE_EQ(th.dt, 0.01);
}

TEST(Records, SpectrumDirections)
{
    const double t[] = {0.0, 1.0};
    const double v[] = {2.0, 3.0};
    CSpec sp;
    sp.Set(1, 2, 0.05, 1, 9.8, 0, 0.0, 0, 0.0);
    sp.SetDirection(1, 2, t, v);
    sp.SetDirection(3, 7, v, t); // not a direction: nothing changes
    int n = -1;
    const double* times = nullptr;
    const double* values = nullptr;
    ASSERT_TRUE(sp.GetDirection(1, n, times, values));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(times, t);
    EXPECT_EQ(values, v);
    // Direction 0 was given no curve: the call still succeeds, with zero points and null values,
    // whereas direction 3 is refused.
    EXPECT_TRUE(sp.GetDirection(0, n, times, values));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(values, nullptr);
    EXPECT_FALSE(sp.GetDirection(3, n, times, values));
    CSpec copy = sp; // copies share the curve pointers
    EXPECT_EQ(copy.valuesY, v);
}
