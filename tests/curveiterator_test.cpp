/*
 * Checks how a curve becomes a run of samples. calctension bends the path between two points, and
 * curveiterator, after a reset with a curve and a length, returns one value per next call and
 * flags the samples that land on a point. The expected numbers are fixed tables, including cases
 * with too few samples for the points.
 */
#include "source/curves/curveiterator.h"

#include <gtest/gtest.h>

namespace
{
struct sample
{
    double value;
    bool reached;
};

// Collects the whole run for one curve text. The point numbered by disable is switched off after
// parsing, since the text cannot express it; -1 leaves all on.
std::vector<sample> sampleall (const char* text, int length, int disable = -1)
{
    curve c (text, ',');
    if (disable >= 0)
        c.points[static_cast<size_t> (disable)].enabled = false;
    curveiterator it;
    it.reset (c, length);
    std::vector<sample> out;
    for (int i = 0; i < length; ++i)
    {
        // Cleared before each step, so a set flag belongs to this sample alone.
        it.pointreached = false;
        const double v = it.next();
        out.push_back ({ v, it.pointreached });
    }
    return out;
}
} // namespace

TEST (CurveEvaluation, TensionReferenceValues)
{
    const double xs[] = { 0.1, 0.25, 0.5, 0.75, 0.9 };
    const double table[5][5] = {
        { 0.000005, 0.000014, 0.000035, 0.000069, 0.00014 },
        { 0.020907, 0.082162, 0.264031, 0.549993, 0.780306 },
        { 0.1, 0.25, 0.5, 0.75, 0.9 },
        { 0.219694, 0.450007, 0.735969, 0.917838, 0.979093 },
        { 0.99986, 0.999931, 0.999965, 0.999986, 0.999995 },
    };
    // 0.5 is the straight line; lower tensions sag below it and higher ones bulge above.
    const double tensions[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    for (int t = 0; t < 5; ++t)
        for (int x = 0; x < 5; ++x)
            EXPECT_NEAR (curve::calctension (xs[x], tensions[t]), table[t][x], 1.5e-6) << t << " " << x;
    for (double t : tensions)
    {
        EXPECT_NEAR (curve::calctension (0.0, t), 0.0, 1e-12);
        EXPECT_NEAR (curve::calctension (1.0, t), 1.0, 1e-12);
        // Mirrored tensions give mirrored curves: 0.082162 at x 0.25 with tension 0.25 and
        // 0.917838 at x 0.75 with tension 0.75 add up to 1.
        EXPECT_NEAR (curve::calctension (0.3, 1.0 - t), 1.0 - curve::calctension (0.7, t), 1e-9);
    }
}

TEST (CurveEvaluation, IteratorReferenceTables)
{
    const auto linear = sampleall ("2,0,0,0.5,1,1,0.5,", 5);
    const double expected[] = { 0, 0.25, 0.5, 0.75, 1 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_DOUBLE_EQ (linear[static_cast<size_t> (i)].value, expected[i]);
        EXPECT_EQ (linear[static_cast<size_t> (i)].reached, i == 0 || i == 4) << i;
    }

    const auto bent = sampleall ("2,0,0,0.25,1,1,0.5,", 5);
    // A segment takes the tension of the point it starts from: the inner values are the 0.25 row
    // of the table above at x 0.25, 0.5 and 0.75.
    const double bentexpected[] = { 0, 0.082162, 0.264031, 0.549993, 1 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (bent[static_cast<size_t> (i)].value, bentexpected[i], 1e-6);

    // Ten points in four samples: points 0, 1, 2, then the last.
    const auto crowded = sampleall ("10,0,0,0.5,0.1,0.1,0.5,0.2,0.2,0.5,0.3,0.3,0.5,0.4,0.4,0.5,0.5,0.5,0.5,"
                                    "0.6,0.6,0.5,0.7,0.7,0.5,0.8,0.8,0.5,1,0.95,0.5,",
                                    4);
    const double crowdedexpected[] = { 0, 0.1, 0.2, 0.95 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (static_cast<float> (crowded[static_cast<size_t> (i)].value), static_cast<float> (crowdedexpected[i]));
        EXPECT_TRUE (crowded[static_cast<size_t> (i)].reached);
    }

    // Points close to the end are consumed early by the count rule.
    const auto late = sampleall ("5,0,0,0.5,0.985,0.2,0.5,0.99,0.4,0.5,0.995,0.6,0.5,1,0.8,0.5,", 100);
    // Sample 96 lies at 96 / 99 = 0.97, before the point at 0.985, yet already has its value: four
    // points remain for four samples.
    EXPECT_FLOAT_EQ (static_cast<float> (late[96].value), 0.2f);
    EXPECT_FLOAT_EQ (static_cast<float> (late[97].value), 0.4f);
    EXPECT_FLOAT_EQ (static_cast<float> (late[98].value), 0.6f);
    EXPECT_FLOAT_EQ (static_cast<float> (late[99].value), 0.8f);
    for (int i = 96; i < 100; ++i)
        EXPECT_TRUE (late[static_cast<size_t> (i)].reached) << i;

    // A disabled middle point is skipped.
    const auto skipped = sampleall ("3,0,0,0.5,0.5,1,0.5,1,0,0.5,", 5, 1);
    for (int i = 0; i < 5; ++i)
    {
        // With the middle point on, sample 2 would be 1; without it the line runs from 0 to 0.
        EXPECT_DOUBLE_EQ (skipped[static_cast<size_t> (i)].value, 0.0);
        EXPECT_EQ (skipped[static_cast<size_t> (i)].reached, i == 0 || i == 4);
    }
}

TEST (CurveEvaluation, EndsAreForcedToTheEdges)
{
    curve c ("2,0,0,0.5,1,1,0.5,", ',');
    // Set directly because the parser refuses ends away from 0 and 1. Taken literally, 0.01 and
    // 0.99 would make the second sample about 0.245 instead of 0.25.
    c.points[0].x = 0.01f;
    c.points[1].x = 0.99f;
    curveiterator it;
    it.reset (c, 5);
    const double expected[] = { 0, 0.25, 0.5, 0.75, 1 };
    for (double e : expected)
        EXPECT_DOUBLE_EQ (it.next(), e);
}
