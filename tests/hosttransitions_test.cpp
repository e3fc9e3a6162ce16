// The processor through what hosts do around playback: switches between real
// time and offline while active (every export), edits while no blocks arrive,
// `reset` at every locate, and layouts without a shimmer path.
#include "framework/monotonic.h"
#include "source/convolution/partitionpool.h"
#include "tests/support/difference.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using testsupport::noise;
using testsupport::setplain;

using testsupport::largestdifference;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

void processsilence (VelloranAudioProcessor& p, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        testsupport::process (p, testsupport::silence (2, block));
}

// Real time: blocks (with a short sleep, as a host's period leaves the
// background threads time) until nothing is built, waiting or requested.
bool settlerealtime (VelloranAudioProcessor& p)
{
    return testsupport::eventually ([&] { return p.impulses().idle() && p.usingimpulse() && ! p.engine().pending(); },
                                    [&]
                                    {
                                        processsilence (p, 1);
                                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                    });
}

// Runs `scenario` on another thread and fails (ending the test program, which
// would otherwise hang with it) if it has not finished in `seconds`.
template <typename Scenario>
void withinseconds (int seconds, Scenario&& scenario)
{
    auto done = std::async (std::launch::async, std::forward<Scenario> (scenario));
    if (done.wait_for (std::chrono::seconds (seconds)) != std::future_status::ready)
    {
        ADD_FAILURE() << "hung";
        std::fflush (nullptr);
        std::_Exit (1);
    }
    done.get();
}

// The tail a fresh instance reports for a length setting.
double freshtail (float length)
{
    VelloranAudioProcessor p;
    p.setNonRealtime (true);
    setplain (p, "length", length);
    testsupport::prepare (p, 2, rate, block);
    processsilence (p, 1);
    return p.getTailLengthSeconds();
}
} // namespace

// Dozens of switches between real time and offline with length changes in
// both modes: the length keeps reaching the impulse. (A loader that slept
// until a slot was freed missed the wake-up when the slot was freed offline,
// and refused every impulse after.)
TEST (HostTransitions, LengthKeepsWorkingAcrossRenderModeSwitches)
{
    VelloranAudioProcessor p;
    testsupport::prepare (p, 2, rate, block);
    ASSERT_TRUE (settlerealtime (p));
    juce::Random random (5);
    for (int round = 0; round < 30; ++round)
    {
        p.setNonRealtime (false);
        setplain (p, "length", random.nextFloat());
        processsilence (p, 1 + random.nextInt (120));
        p.setNonRealtime (true);
        setplain (p, "length", random.nextFloat());
        processsilence (p, 1 + random.nextInt (120));
    }
    for (const float length : { 0.1f, 0.5f })
    {
        p.setNonRealtime (false);
        setplain (p, "length", length);
        ASSERT_TRUE (settlerealtime (p));
        processsilence (p, static_cast<int> (7.0 * rate / block)); // older impulses ring out
        EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), freshtail (length)) << "length " << length;
    }
}

// An impulse that real time built and did not switch to yet, then an export
// with length changes: it finishes. (The offline take overlooked the waiting
// impulse, switched to it as a third, and then waited for ever for a slot.)
TEST (HostTransitions, AnExportAfterAnImpulseWaitsNeverHangs)
{
    withinseconds (240, []
    {
        for (int round = 0; round < 4; ++round)
        {
            VelloranAudioProcessor p;
            testsupport::prepare (p, 2, rate, block);
            ASSERT_TRUE (settlerealtime (p));
            // Two impulses sounding, a third built and waiting for a block.
            setplain (p, "length", 0.3f + 0.1f * static_cast<float> (round));
            ASSERT_TRUE (settlerealtime (p));
            p.requestrebuild();
            ASSERT_TRUE (testsupport::eventually ([&] { return p.impulses().idle() && p.engine().pending(); }));
            p.setNonRealtime (true);
            for (int k = 0; k < 6; ++k)
            {
                setplain (p, "length", 0.1f * static_cast<float> (k));
                processsilence (p, 200);
            }
            EXPECT_TRUE (p.usingimpulse());
        }
    });
}

// A saved state loaded into a fresh instance, some real time (none, or enough
// for builds to finish or not), then an export: the same render every time,
// and the same as the render of an instance that was never in real time.
TEST (HostTransitions, BouncesDependOnTheStateAndTheInputOnly)
{
    juce::MemoryBlock state;
    {
        VelloranAudioProcessor source;
        source.setCurrentProgram (4);
        setplain (source, "depth", 0.6f);
        setplain (source, "length", 0.35f);
        source.getStateInformation (state);
    }
    const auto input = noise (2, 96 * block, 17);
    std::vector<juce::AudioBuffer<float>> renders;
    for (const int realtimeblocks : { -1, 0, 1, 7, 40, 113 })
    {
        VelloranAudioProcessor p;
        p.setNonRealtime (realtimeblocks < 0);
        testsupport::prepare (p, 2, rate, block);
        p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        for (int i = 0; i < realtimeblocks; ++i)
        {
            testsupport::process (p, noise (2, block, 100 + i));
            if (i % 3 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        p.setNonRealtime (true);
        renders.push_back (testsupport::processinblocks (p, input, block));
    }
    for (size_t k = 1; k < renders.size(); ++k)
        EXPECT_EQ (largestdifference (renders[0], renders[k]), 0.0f) << "render " << k;
    EXPECT_GT (renders[0].getMagnitude (0, input.getNumSamples()), 0.0f);
}

// Offline, a `reset` between two renders of the same input (a host rendering a
// region twice) gives the same output twice.
TEST (HostTransitions, RendersAfterAResetRepeat)
{
    VelloranAudioProcessor p;
    p.setNonRealtime (true);
    setplain (p, "depth", 0.5f);
    setplain (p, "curve4", 7.0f);
    testsupport::prepare (p, 2, rate, block);
    const auto input = noise (2, 60 * block, 23);
    const auto first = testsupport::processinblocks (p, input, block);
    p.reset();
    const auto second = testsupport::processinblocks (p, input, block);
    EXPECT_EQ (largestdifference (first, second), 0.0f);
}

// `reset` never waits for a partition job: a long partition's job held on its
// pool thread does not hold up the audio thread's reset, and the tail is
// silent afterwards.
TEST (HostTransitions, ResetDoesNotWaitForPartitionJobs)
{
    VelloranAudioProcessor p;
    setplain (p, "dry", 0.0f);
    setplain (p, "length", 1.0f);
    testsupport::prepare (p, 2, rate, block);
    ASSERT_TRUE (settlerealtime (p));
    std::atomic<bool> hold { true }, held { false };
    // Only jobs due in more than 0.2 s (partitions of 32768 samples or more):
    // the audio thread reaches their level's next boundary long after.
    const std::function<void (const partitionpool::job&)> holdjob = [&] (const partitionpool::job& j)
    {
        if (j.due.load() - monotonicnanos() < 200000000)
            return;
        held = true;
        while (hold.load())
            std::this_thread::yield();
    };
    partitionpool::beforejob = &holdjob;
    // Loud blocks until a long partition's job is on a pool thread, held there.
    const bool posted = testsupport::eventually ([&] { return held.load(); },
                                                 [&] { testsupport::process (p, noise (2, block, 3)); });
    withinseconds (60, [&] { p.reset(); });
    partitionpool::beforejob = nullptr;
    hold = false;
    ASSERT_TRUE (posted);
    const auto out = testsupport::process (p, testsupport::silence (2, block));
    EXPECT_EQ (out.getMagnitude (0, block), 0.0f);
    processsilence (p, 400);
    const auto later = testsupport::process (p, testsupport::silence (2, block));
    EXPECT_EQ (later.getMagnitude (0, block), 0.0f) << "nothing from before the reset comes back";
}

// Edits while the host sends no blocks (its transport stopped): the new impulse
// is built on the clock, not on blocks, and is what the first block plays.
TEST (HostTransitions, EditsWhileStoppedAreReadyAtPlay)
{
    VelloranAudioProcessor p;
    testsupport::prepare (p, 2, rate, block);
    ASSERT_TRUE (settlerealtime (p));
    const int builds = p.impulses().buildsstarted.load();
    setplain (p, "length", 0.0f);                          // debounced knob turn
    ASSERT_TRUE (testsupport::eventually ([&] { return p.impulses().buildsstarted.load() > builds && p.impulses().idle(); }));
    p.movepoint (1, 0.4f, 0.5f);                           // a curve edit
    ASSERT_TRUE (testsupport::eventually ([&] { return p.impulses().buildsstarted.load() > builds + 1 && p.impulses().idle(); }));
    processsilence (p, 1);
    EXPECT_EQ (p.impulselength(), static_cast<int64_t> (std::lround (0.1 * rate) + std::lround (0.1 * rate)));
    EXPECT_TRUE (p.impulses().idle()) << "nothing was left for the blocks to build";
}

// Where work runs is decided by the blocks that arrive, not by the largest one
// announced: with 8192 announced and 256 sent, the long partitions go to the
// pool's threads.
TEST (HostTransitions, WorkIsPlacedByTheBlocksThatArrive)
{
    VelloranAudioProcessor p;
    setplain (p, "length", 1.0f);
    testsupport::prepare (p, 2, rate, 8192);
    ASSERT_TRUE (settlerealtime (p));
    const auto before = p.engine().threadedjobs();
    for (int i = 0; i < 2000; ++i)
        testsupport::process (p, noise (2, block, i));
    EXPECT_GT (p.engine().threadedjobs() - before, 100);
}

// Above 15 channels the shimmer path is off: no shimmer impulse is built or
// convolved, even with the Shimmer curve in a slot.
TEST (HostTransitions, NoShimmerImpulseWithoutAShimmerPath)
{
    for (const int channels : { 2, 16 })
    {
        VelloranAudioProcessor p;
        p.setNonRealtime (true);
        setplain (p, "curve4", 7.0f);
        testsupport::prepare (p, channels, rate, block);
        testsupport::process (p, noise (channels, block, 4));
        ASSERT_TRUE (p.usingimpulse());
        const bool shimmerpath = channels <= VelloranAudioProcessor::maxshimmerchannels;
        EXPECT_EQ (p.convolutioninputcount(), static_cast<size_t> ((shimmerpath ? 2 : 1) * channels));
        EXPECT_EQ (p.impulses().impulsegen.shimmerinuse, shimmerpath);
    }
}
