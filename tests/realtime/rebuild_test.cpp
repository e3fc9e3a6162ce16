// Impulse rebuilds while audio runs: the hand-off, the switch to the new impulse,
// the ring-out and fade-out of the old ones and their release allocate nothing
// and take no lock on the audio thread.
#include "tests/realtime/allocationcounter.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <thread>

TEST (NoAllocation, RebuildsWhileAudioRuns)
{
    for (const bool shimmer : { false, true })
    {
        VelloranAudioProcessor p;
        testsupport::setplain (p, "curve4", shimmer ? 7.0f : 0.0f);
        testsupport::setplain (p, "length", 0.3f);
        testsupport::prepare (p, 2, 48000.0, 128);
        ASSERT_TRUE (testsupport::waitforimpulse (p, 2, 128));

        juce::AudioBuffer<float> buffer (2, 128);
        juce::Random random (3);
        juce::MidiBuffer midi;
        long allocations = 0, locks = 0;
        int most = 0;
        const int builds = p.builder.buildsstarted.load();
        for (int i = 0; i < 3000; ++i)
        {
            // A rebuild every 50 ms of audio: impulses arrive while older ones
            // still ring, so the oldest fades out.
            if (i % 19 == 0)
                p.requestrebuild();
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 128; ++s)
                    buffer.setSample (c, s, random.nextFloat() - 0.5f);
            {
                allocationscope scope;
                p.processBlock (buffer, midi);
                allocations += scope.allocationcount();
                locks += scope.lockcount();
            }
            most = std::max (most, p.convolution.holding());
            if (i % 4 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);
        EXPECT_GT (p.builder.buildsstarted.load() - builds, 5);
        // Impulses rang out while newer ones played; one arriving while two
        // sounded waited for the oldest to fade out (never three in memory).
        EXPECT_EQ (most, 2);
    }
}
