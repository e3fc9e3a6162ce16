// Host modulation on the audio thread: offsets on every continuous parameter in
// every block, the length among them (its rebuilds start and are handed over
// while audio runs), allocate nothing and take no lock.
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/claphost/claphost.h"
#include "tests/claphost/processblock.h"
#include "tests/realtime/allocationcounter.h"

#include <gtest/gtest.h>

#include <thread>

TEST (NoAllocation, ModulationWhileAudioRuns)
{
    constexpr uint32_t frames = 256;
    claphost::host host;
    velloranclap::instance binding (host.get());
    ASSERT_TRUE (binding.init());
    ASSERT_TRUE (binding.activate (48000.0, 1, frames));
    ASSERT_TRUE (binding.startprocessing());

    // The event lists are built before the measured blocks: eight of them, each
    // with an offset for every continuous parameter at its own sample position.
    const clap_id continuous[] = { 1, 2, 3, 4, 6, 7, 12, 13, 14, 15 };
    std::vector<claphost::inputevents> lists (8);
    for (size_t k = 0; k < lists.size(); ++k)
        for (size_t n = 0; n < std::size (continuous); ++n)
            lists[k].parammod (static_cast<uint32_t> (n * 20), continuous[n], 0.04 * static_cast<double> (k) - 0.15);

    std::vector<float> left (frames), right (frames);
    float* channels[2] = { left.data(), right.data() };
    claphost::processblock block (channels, channels, 2, frames);

    auto& processor = *binding.audioprocessor();
    const int builds = processor.impulses().buildsstarted.load();
    juce::Random random (5);
    long allocations = 0, locks = 0;
    // At least 2000 blocks, and on until four rebuilds have started however
    // slowly the builds run on a loaded machine.
    const auto rebuilds = [&] { return processor.impulses().buildsstarted.load() - builds; };
    for (int i = 0; i < 40000 && (i < 2000 || rebuilds() < 4); ++i)
    {
        for (uint32_t s = 0; s < frames; ++s)
        {
            left[s] = random.nextFloat() - 0.5f;
            right[s] = random.nextFloat() - 0.5f;
        }
        block.events (&lists[static_cast<size_t> (i / 4) % lists.size()], nullptr);
        {
            const claphost::host::audiocall audio (host);
            allocationscope scope;
            binding.process (block.process);
            allocations += scope.allocationcount();
            locks += scope.lockcount();
        }
        if (i % 4 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    // The length offsets rebuilt the impulse while audio ran.
    EXPECT_GE (rebuilds(), 4);
    EXPECT_TRUE (processor.usingimpulse());
    binding.stopprocessing();
    binding.deactivate();
}
