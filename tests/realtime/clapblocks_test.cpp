// The CLAP binding's audio path at the edges of what the standard allows: the
// largest layouts (JUCE allocates a buffer's channel list from 32 channels on
// whenever it points it at other memory) and the largest announced block
// (INT32_MAX frames), and an activation whose memory is not there.
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/claphost/claphost.h"
#include "tests/claphost/processblock.h"
#include "tests/realtime/allocationcounter.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// An instance of `channels` channels in and out, activated for `maxframes`.
struct clapinstance
{
    clapinstance (int channels, uint32_t maxframes)
    {
        EXPECT_TRUE (binding.init());
        const clap_audio_port_configuration_request both[] = { { true, 0, static_cast<uint32_t> (channels), nullptr, nullptr },
                                                                { false, 0, static_cast<uint32_t> (channels), nullptr, nullptr } };
        EXPECT_TRUE (binding.applyconfiguration (both, 2));
        activated = binding.activate (48000.0, 1, maxframes);
        if (activated)
        {
            EXPECT_TRUE (binding.startprocessing());
        }
        audio.assign (static_cast<size_t> (channels), std::vector<float> (512, 0.0f));
        for (size_t c = 0; c < audio.size(); ++c)
            pointers.push_back (audio[c].data());
    }
    ~clapinstance()
    {
        if (activated)
        {
            binding.stopprocessing();
            binding.deactivate();
        }
    }

    // One block of `frames` (at most 512) in place, with a parameter event in the middle.
    long block (uint32_t frames, int seed)
    {
        juce::Random random (seed);
        for (auto& c : audio)
            for (auto& x : c)
                x = random.nextFloat() - 0.5f;
        claphost::processblock block (pointers.data(), pointers.data(), static_cast<uint32_t> (pointers.size()), frames);
        claphost::inputevents events;
        events.paramvalue (frames / 2, 1, random.nextDouble()); // dry: the block is split there
        block.events (&events, nullptr);
        const claphost::host::audiocall audio (host);
        allocationscope scope;
        EXPECT_EQ (binding.process (block.process), clap_process_continue);
        return scope.allocationcount() + scope.lockcount();
    }

    claphost::host host;
    velloranclap::instance binding { host.get() };
    bool activated = false;
    std::vector<std::vector<float>> audio;
    std::vector<float*> pointers;
};

// Blocks until the impulse is in use, then 200 more; the heap calls and locks
// of every block's process call.
long steadyblocks (clapinstance& p, uint32_t frames)
{
    long calls = 0;
    int after = 0, seed = 0;
    const bool used = testsupport::eventually ([&] { return after >= 200; },
                                               [&]
                                               {
                                                   calls += p.block (frames, ++seed);
                                                   after += p.binding.audioprocessor()->usingimpulse() ? 1 : 0;
                                                   std::this_thread::sleep_for (std::chrono::microseconds (500));
                                               });
    EXPECT_TRUE (used);
    return calls;
}
} // namespace

TEST (ClapBlocks, ThirtyTwoAndSixtyFourChannelsAllocateNothing)
{
    for (const int channels : { 2, 31, 32, 64 })
    {
        clapinstance p (channels, 512);
        ASSERT_TRUE (p.activated);
        EXPECT_EQ (steadyblocks (p, 256), 0) << channels << " channels";
    }
}

// A host may announce up to INT32_MAX frames per block and send far fewer:
// nothing is sized by the announcement.
TEST (ClapBlocks, TheLargestAnnouncedBlockActivatesAndProcesses)
{
    clapinstance p (2, static_cast<uint32_t> (INT32_MAX));
    ASSERT_TRUE (p.activated);
    EXPECT_EQ (steadyblocks (p, 512), 0);
}

// An activation whose memory is not there says so, returns false (no
// exception crosses the C interface), and a later activation works.
TEST (ClapBlocks, AnActivationWithoutMemoryIsRefusedAndTheNextWorks)
{
    claphost::host host;
    velloranclap::instance binding (host.get());
    ASSERT_TRUE (binding.init());
    {
        const failinglargeallocations failing (64 * 1024);
        EXPECT_FALSE (binding.activate (48000.0, 1, 512));
    }
    EXPECT_TRUE (binding.audioprocessor()->getdebugtext().contains ("Could not activate")) << binding.audioprocessor()->getdebugtext();
    ASSERT_TRUE (binding.activate (48000.0, 1, 512));
    binding.deactivate();
}
