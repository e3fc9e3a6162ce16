// The first block after a prepare, and every block up to and past the first
// impulse's hand-off, allocate nothing and take no lock: the buffers, engines
// and the first build are set up by prepareToPlay (or CLAP activate).
#include "source/binding/clapinstance.h"
#include "tests/claphost/claphost.h"
#include "tests/claphost/processblock.h"
#include "tests/realtime/allocationcounter.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Wraps every audio block in its own allocationscope, from the first after a prepare until the
// impulse has been in use for 50, and compares the totals with zero. countblocks runs the block it
// is handed and returns a counts; one test hands it the processor, another the CLAP binding. Setup
// must be finished before countblocks is called, since blocks are measured from the first call on.
// The last test counts nothing: it makes large allocations fail during one build and watches which
// impulse stays.
struct counts
{
    // -1 means not measured yet, so a test whose block never ran fails its comparison with 0
    // instead of passing.
    long firstallocations = -1, firstlocks = -1, allocations = 0, locks = 0;
};

// Runs `block` until the impulse is in use and 50 blocks more.
template <typename Block>
counts countblocks (VelloranAudioProcessor& p, Block&& block)
{
    counts result;
    int after = 0;
    const bool used = testsupport::eventually ([&] { return after >= 50; },
                                               [&]
                                               {
                                                   {
                                                       // The scope closes before usingimpulse and the
                                                       // sleep, so neither is counted.
                                                       allocationscope scope;
                                                       block();
                                                       // True for the first block only, as the count stored
                                                       // here is never negative. The first block also goes
                                                       // into the totals.
                                                       if (result.firstallocations < 0)
                                                       {
                                                           result.firstallocations = scope.allocationcount();
                                                           result.firstlocks = scope.lockcount();
                                                       }
                                                       result.allocations += scope.allocationcount();
                                                       result.locks += scope.lockcount();
                                                   }
                                                   if (p.usingimpulse())
                                                       ++after;
                                                   std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                               });
    // An EXPECT, because ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE (used) << "the impulse never came into use";
    return result;
}
} // namespace

TEST (FirstBlock, AfterPrepareToPlayAllocatesNothing)
{
    VelloranAudioProcessor p;
    // The impulse is not waited for, so that the measured blocks take in its arrival.
    testsupport::prepare (p, 2, 48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto c = countblocks (p, [&]
    {
        // This runs inside the scope of countblocks, so it may only touch memory that exists
        // already.
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        p.processBlock (buffer, midi);
    });
    EXPECT_EQ (c.firstallocations, 0);
    EXPECT_EQ (c.firstlocks, 0);
    EXPECT_EQ (c.allocations, 0);
    EXPECT_EQ (c.locks, 0);
}

TEST (FirstBlock, AfterClapActivateAllocatesNothing)
{
    claphost::host host;
    velloranclap::instance binding (host.get());
    ASSERT_TRUE (binding.init());
    ASSERT_TRUE (binding.activate (48000.0, 1, 256));
    // CLAP fixes this order: init, activate, start processing. The end of the test undoes the last
    // two in reverse.
    ASSERT_TRUE (binding.startprocessing());
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    float* channels[2] = { left.data(), right.data() };
    claphost::processblock block (channels, channels, 2, 256);
    const auto c = countblocks (*binding.audioprocessor(),
                                [&]
                                {
                                    // Made inside the measured block, so whatever it allocates
                                    // would be counted too.
                                    const claphost::host::audiocall audio (host);
                                    binding.process (block.process);
                                });
    EXPECT_EQ (c.firstallocations, 0);
    EXPECT_EQ (c.firstlocks, 0);
    EXPECT_EQ (c.allocations, 0);
    EXPECT_EQ (c.locks, 0);
    binding.stopprocessing();
    binding.deactivate();
}

// A build whose buffers cannot be allocated leaves the impulse in use, says why
// in the log, and does not keep later builds from running.
TEST (ImpulseBuild, AnImpulseThatCannotBeAllocatedKeepsThePreviousOne)
{
    for (const bool offline : { false, true })
    {
        VelloranAudioProcessor p;
        p.setNonRealtime (offline);
        testsupport::prepare (p, 2, 48000.0, 256);
        ASSERT_TRUE (testsupport::waitforimpulse (p, 2, 256));
        const double tail = p.getTailLengthSeconds();

        // Blocks keep running while this waits, since the engine takes over a pending impulse as
        // it processes.
        auto settle = [&]
        {
            return testsupport::eventually ([&] { return p.impulses().idle() && ! p.engine().pending(); },
                                            [&]
                                            {
                                                testsupport::process (p, testsupport::silence (2, 256));
                                                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                            });
        };
        const int builds = p.impulses().buildsstarted.load();
        {
            // The impulse at this length needs about 1.6 MB per buffer.
            const failinglargeallocations failing (1u << 20);
            testsupport::setplain (p, "length", 1.0f);
            // Waits while allocations still fail; leaving the scope earlier could let the build
            // succeed.
            ASSERT_TRUE (settle());
        }
        // Exactly one more: the failed build is not tried again by itself.
        EXPECT_EQ (p.impulses().buildsstarted.load(), builds + 1);
        EXPECT_TRUE (p.usingimpulse());
        EXPECT_EQ (p.getTailLengthSeconds(), tail);
        EXPECT_TRUE (p.getdebugtext().contains ("Not enough memory for a 6.1 s impulse")) << p.getdebugtext();

        testsupport::setplain (p, "length", 0.2f);
        ASSERT_TRUE (settle());
        EXPECT_EQ (p.impulses().buildsstarted.load(), builds + 2);
        // 0.04 * 5.9 + 0.2 is 0.436 s, or 20928 samples; the tolerance is about 5 samples. The
        // same formula gives 6.1 s for the length of 1 that failed above.
        EXPECT_NEAR (p.impulselength() / 48000.0, 0.2 * 0.2 * 5.9 + 0.2, 1e-4);
    }
}
