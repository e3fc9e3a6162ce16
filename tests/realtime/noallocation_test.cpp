// Steady-state blocks allocate nothing and take no lock.
#include "tests/realtime/allocationcounter.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
// Runs 400 blocks of noise through a prepared processor and adds up what processBlock allocates
// and locks, for several layouts with and without shimmer and for input with broken samples. Both
// tests take the same path: set parameters, prepare, wait for the impulse, run 100 unmeasured
// blocks to get past the hand-over, then measure. The scope opens only after the buffer is filled
// and the parameters are set, so the test's own work stays out of the counts.
struct layoutcase
{
    int channels;
    bool shimmer;
};

class NoAllocation : public ::testing::TestWithParam<layoutcase>
{
};
} // namespace

TEST_P (NoAllocation, SteadyStateBlocks)
{
    const auto [channels, shimmer] = GetParam();
    VelloranAudioProcessor p;
    // Set before prepare, so that the first impulse is already built for this case and no rebuild
    // falls among the measured blocks.
    testsupport::setplain (p, "curve4", shimmer ? 7.0f : 0.0f);
    testsupport::setplain (p, "length", 0.2f);
    testsupport::prepare (p, channels, 48000.0, 256);
    ASSERT_TRUE (testsupport::waitforimpulse (p, channels, 256));

    juce::AudioBuffer<float> buffer (channels, 256);
    juce::Random random (5);
    juce::MidiBuffer midi;
    // Let the engines take the impulse over and finish their crossfade.
    for (int i = 0; i < 100; ++i)
    {
        p.processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    long allocations = 0, locks = 0;
    for (int i = 0; i < 400; ++i)
    {
        for (int c = 0; c < channels; ++c)
            for (int s = 0; s < 256; ++s)
                buffer.setSample (c, s, random.nextFloat() - 0.5f);
        // Blocks 0, 20 and so on up to 380 bring new values, 20 times in all, and the 19 blocks
        // after each run with them unchanged.
        if (i % 20 == 0)
        {
            // Parameter changes that do not rebuild.
            testsupport::setplain (p, "dry", random.nextFloat());
            testsupport::setplain (p, "wet", random.nextFloat());
            testsupport::setplain (p, "depth", random.nextFloat());
            testsupport::setplain (p, "speed", random.nextFloat());
            // nextInt (49) gives 0 to 48, so the pitch is a whole number from -24 to 24.
            testsupport::setplain (p, "shimmerpitch", static_cast<float> (random.nextInt (49) - 24));
        }
        // What the setters do is not counted, but what processBlock does in answer to them is.
        allocationscope scope;
        p.processBlock (buffer, midi);
        allocations += scope.allocationcount();
        locks += scope.lockcount();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}

INSTANTIATE_TEST_SUITE_P (Layouts, NoAllocation,
                          ::testing::Values (layoutcase { 1, false }, layoutcase { 1, true }, layoutcase { 2, false },
                                             layoutcase { 2, true }, layoutcase { 6, false }, layoutcase { 6, true }));

// Samples a broken source sends (NaN, infinities, finite samples near the
// float limit), in bursts that begin and end: silenced, limited and counted
// without an allocation or a lock.
TEST (NoAllocation, HostileSamples)
{
    VelloranAudioProcessor p;
    testsupport::setplain (p, "length", 0.2f);
    testsupport::prepare (p, 2, 48000.0, 256);
    ASSERT_TRUE (testsupport::waitforimpulse (p, 2, 256));
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 100; ++i)
    {
        p.processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(), 3.0e38f };
    juce::Random random (6);
    long allocations = 0, locks = 0;
    for (int i = 0; i < 400; ++i)
    {
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 256; ++s)
                buffer.setSample (c, s, random.nextFloat() - 0.5f);
        if ((i / 10) % 2 == 1) // bursts of ten blocks
        {
            // The eight random picks below may all be finite, so a NaN goes in first: a block
            // without a non-finite sample could split a burst and upset the count at the end.
            buffer.setSample (0, random.nextInt (256), hostile[0]);
            for (int k = 0; k < 8; ++k)
                buffer.setSample (random.nextInt (2), random.nextInt (256), hostile[random.nextInt (6)]);
        }
        allocationscope scope;
        p.processBlock (buffer, midi);
        allocations += scope.allocationcount();
        locks += scope.lockcount();
        // processBlock works in place, so the buffer now holds the output. The counts have already
        // been read, so this check adds nothing to them.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 256; ++s)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, s))) << "block " << i;
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    // The odd runs of ten are hostile: blocks 10 to 19, 30 to 39 and so on up to 390 to 399, which
    // makes 20. No clean block follows the last one, so a burst has to count without waiting for
    // its end.
    EXPECT_EQ (p.nonfiniteinputs().burstcount(), 20u);
}
