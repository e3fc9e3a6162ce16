#include "framework/functions.h"

#include <gtest/gtest.h>

TEST (DampedValues, SpringFollowsWithoutOvershoot)
{
    functions::dampendvalue d;
    d.reset (0.0, 0.2, -1.0, 48000, 2);
    double previous = 0.0;
    int reached = -1;
    for (int i = 0; i < 48000; ++i)
    {
        const double v = d.nextvalue (1.0, 0);
        ASSERT_GE (v, previous);
        ASSERT_LE (v, 1.0);
        if (reached < 0 && v >= 0.99)
            reached = i + 1;
        previous = v;
    }
    EXPECT_NEAR (reached, 31865, 50);
    EXPECT_EQ (d.values[1], 0.0); // channels are independent

    functions::dampendvalue rest;
    rest.reset (0.5, 0.2, -1.0, 48000, 1);
    EXPECT_EQ (rest.nextvalue (0.5, 0), 0.5);
    EXPECT_EQ (rest.velocities[0], 0.0);
}

// Where rounding stops the spring short of its target (about 1e-13 of it,
// some 3 s in), it comes to rest at the target: its users skip it once it rests.
TEST (DampedValues, ComesToRestAtTheTarget)
{
    for (const double target : { 0.3, 0.0625, 1.7, 1.0e-9, -2.5 })
    {
        functions::dampendvalue d;
        d.reset (0.0, 0.2, -1.0, 48000, 1);
        int steps = 0;
        while (! d.settledat (target, 0) && steps < 48000 * 10)
        {
            d.nextvalue (target, 0);
            ++steps;
        }
        EXPECT_LT (steps, 48000 * 5) << target;
        EXPECT_EQ (d.values[0], target);
    }
}

TEST (DampedValues, SpeedLimitAndZeroTime)
{
    functions::dampendvalue limited, near;
    limited.reset (0.0, 0.5, 1.0, 100, 1);
    near.reset (9.5, 0.5, -1.0, 100, 1);
    // 10 away with a limit of 1/s over 0.5 s: the first step is that of a target 0.5 away.
    EXPECT_NEAR (limited.nextvalue (10.0, 0), near.nextvalue (10.0, 0) - 9.5, 1e-12);

    functions::dampendvalue zero, tiny;
    zero.reset (0.0, 0.0, -1.0, 44100, 1);
    tiny.reset (0.0, 0.0001, -1.0, 44100, 1);
    EXPECT_EQ (zero.nextvalue (1.0, 0), tiny.nextvalue (1.0, 0));
}

TEST (DampedValues, InertiaOvershootsAndSettles)
{
    functions::inertiadampened d;
    d.reset (0.0, 0.2, -1.0, 15, 1);
    double peak = 0.0, v = 0.0;
    for (int i = 0; i < 60; ++i)
        peak = std::max (peak, v = d.nextvalue (1.0, 0));
    EXPECT_GT (peak, 1.0);
    EXPECT_NEAR (v, 1.0, 1e-6);

    functions::inertiadampened jump;
    jump.reset (0.0, 0.0, -1.0, 15, 1);
    EXPECT_DOUBLE_EQ (jump.nextvalue (1.0, 0), 1.0);
}
