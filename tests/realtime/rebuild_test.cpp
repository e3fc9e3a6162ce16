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
        int most = 0, blocks = 0;
        const int builds = p.impulses().buildsstarted.load();
        // Bounded by work: at least 3000 blocks and six builds, however fast
        // the machine builds.
        const bool done = testsupport::eventually (
            [&] { return blocks >= 3000 && p.impulses().buildsstarted.load() - builds >= 6; },
            [&]
            {
                // A rebuild every 50 ms of audio: impulses arrive while older
                // ones still ring, so the oldest fades out.
                if (blocks % 19 == 0)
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
                most = std::max (most, p.engine().holding());
                if (blocks++ % 4 == 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            });
        ASSERT_TRUE (done);
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);
        // Impulses rang out while newer ones played; one arriving while two
        // sounded made the oldest fade out.
        EXPECT_GE (most, 2);
        EXPECT_LE (most, convolver::slotcount);
    }
}
