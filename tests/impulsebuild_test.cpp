// The life of a build as the processor drives it: requests that must not be
// lost, what the host is told, and what is heard before the first impulse.
#include "tests/support/fixedtempo.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <thread>

using testsupport::noise;
using testsupport::setplain;

namespace
{
// Processes silent blocks until no build is under way, waiting or requested,
// and the newest impulse is in use.
bool settle (VelloranAudioProcessor& p)
{
    return testsupport::eventually ([&] { return p.impulses().idle() && p.usingimpulse() && ! p.engine().pending(); },
                                    [&]
                                    {
                                        testsupport::process (p, testsupport::silence (2, 256));
                                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                    });
}
} // namespace

// A curve edit that lands while the audio thread copies the build's inputs (the
// hook runs right after the copy) is not lost: the impulse that ends up in use
// is built from the edited curve.
TEST (ImpulseBuild, AnEditDuringTheInputCopyReachesTheImpulse)
{
    VelloranAudioProcessor p;
    testsupport::prepare (p, 2, 48000.0, 256);
    ASSERT_TRUE (settle (p));
    bool edited = false;
    p.afterbuildinputs ([&]
    {
        if (! std::exchange (edited, true))
            p.movepoint (1, 0.3f, 0.6f);
    });
    p.requestrebuild();
    ASSERT_TRUE (settle (p));
    EXPECT_TRUE (edited);
    const auto& used = p.impulses().impulsegen.volumeiterator.points;
    ASSERT_EQ (used.size(), 3u);
    EXPECT_EQ (used[1].x, 0.3f);
    EXPECT_EQ (used[1].y, 0.6f);
}

// The tail length reported to the host is that of the impulse in use, not of a
// build just started.
// A host that sends blocks only while its transport plays loads its state (or
// switches the program) after activating, which cancels the build the prepare
// started: the load starts the next build itself, so that a finished impulse
// waits for the first block of playback. Offline, the blocks start their builds.
TEST (ImpulseBuild, ALoadWithoutBlocksStartsTheBuild)
{
    juce::MemoryBlock state;
    VelloranAudioProcessor().getStateInformation (state);
    const std::function<void (VelloranAudioProcessor&)> loads[] = {
        [&] (VelloranAudioProcessor& p) { p.setStateInformation (state.getData(), static_cast<int> (state.getSize())); },
        [] (VelloranAudioProcessor& p) { p.setCurrentProgram (3); },
    };
    for (const bool offline : { false, true })
        for (size_t k = 0; k < std::size (loads); ++k)
        {
            VelloranAudioProcessor p;
            p.setNonRealtime (offline);
            testsupport::prepare (p, 2, 48000.0, 256);
            const int started = p.impulses().buildsstarted.load();
            loads[k] (p);
            if (offline)
            {
                EXPECT_EQ (p.impulses().buildsstarted.load() - started, 0) << "load " << k;
                continue;
            }
            // The build the prepare started was cancelled (or its impulse is
            // replaced): one build for the load, loaded into the engine.
            ASSERT_TRUE (testsupport::eventually ([&] { return p.impulses().idle() && p.engine().pending(); })) << "load " << k;
            EXPECT_EQ (p.impulses().buildsstarted.load() - started, 1) << "load " << k;
            // The waiting impulse is switched to by the first block, and nothing
            // is left to build.
            juce::AudioBuffer<float> block (2, 256);
            block.clear();
            juce::MidiBuffer midi;
            p.processBlock (block, midi);
            EXPECT_GT (p.impulselength(), 0) << "load " << k;
            EXPECT_EQ (p.impulses().buildsstarted.load() - started, 1) << "load " << k;
        }
}

// The tail length reported to the host is that of the impulse in use, not of
// a build just started; while an older, longer impulse still rings out, it is
// what remains of that one, so that a host trimming a bounce to the tail cuts
// nothing.
TEST (ImpulseBuild, TailLengthIsThatOfTheImpulsesInUse)
{
    VelloranAudioProcessor p;
    testsupport::prepare (p, 2, 48000.0, 256);
    ASSERT_TRUE (settle (p));
    const double before = p.getTailLengthSeconds();
    EXPECT_DOUBLE_EQ (before, 1.8573125);
    double duringbuild = -1.0;
    p.afterbuildinputs ([&] { duringbuild = p.getTailLengthSeconds(); });
    setplain (p, "length", 0.0f);
    ASSERT_TRUE (settle (p));
    EXPECT_EQ (duringbuild, before);
    const double ringing = p.getTailLengthSeconds();
    EXPECT_GT (ringing, 0.2);
    // The old impulse hears the input for the ramp to the new one, no longer.
    EXPECT_LE (ringing, before + convolver::rampseconds);
    for (int i = 0; i < 400; ++i)
        testsupport::process (p, testsupport::silence (2, 256));
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.2) << "the old impulse has rung out";
}

// Until the synthesised impulse is what the engines convolve with, the input
// passes through untouched: never the engines' initial unit impulse, which
// would be the bare, amplified wet signal.
TEST (ImpulseBuild, NoUnfilteredWetBeforeTheFirstImpulse)
{
    for (const bool shimmer : { false, true })
    {
        VelloranAudioProcessor p;
        setplain (p, "dry", 0.0f);
        setplain (p, "wet", 0.25f); // a gain of 0.25
        setplain (p, "depth", 0.0f); // the vibrato is an exact copy
        setplain (p, "curve4", shimmer ? 7.0f : 0.0f);
        testsupport::prepare (p, 2, 48000.0, 256);
        juce::Random random (11);
        int passthrough = 0, reverb = 0;
        for (int block = 0; block < 3000 && reverb < 40; ++block)
        {
            const auto in = noise (2, 256, random);
            const auto out = testsupport::process (p, in);
            double cross = 0.0, inenergy = 0.0, outenergy = 0.0, difference = 0.0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    const double x = in.getSample (c, i), y = out.getSample (c, i);
                    cross += x * y;
                    inenergy += x * x;
                    outenergy += y * y;
                    difference += (x - y) * (x - y);
                }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (difference == 0.0)
            {
                ASSERT_EQ (reverb, 0) << "passed through again after the reverb started";
                ++passthrough;
                continue;
            }
            ++reverb;
            // A copy of the input (unit impulse) correlates fully; the reverb does not.
            EXPECT_LT (std::abs (cross) / std::sqrt (inenergy * outenergy), 0.3) << "block " << block;
        }
        EXPECT_GT (passthrough, 0);
        EXPECT_EQ (reverb, 40);
    }
}

// Synced lengths use the host's exact tempo: 16 quarter notes at 92.5 BPM.
TEST (ImpulseBuild, SyncedLengthUsesTheExactTempo)
{
    testsupport::fixedtempo head (92.5);
    VelloranAudioProcessor p;
    testsupport::syncedoffline (p, head, 16.0f);
    juce::AudioBuffer<float> b (2, 480);
    for (int i = 0; i < 60; ++i)
        testsupport::process (p, b);
    EXPECT_EQ (p.tempobpm(), 92);
    EXPECT_EQ (p.impulses().impulsegen.contentlength, 498162); // round (16 * 60 / 92.5 * 48000)
}

// A non-finite input sample (a broken source upstream) is heard as silence on
// the wet path: from the next sample on the output is finite again.
TEST (ImpulseBuild, NonFiniteInputDoesNotPoisonTheReverb)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        VelloranAudioProcessor p;
        p.setNonRealtime (true);
        setplain (p, "dry", 0.0f);
        testsupport::prepare (p, 2, 48000.0, 256);
        juce::Random random (3);
        auto in = noise (2, 256, random);
        in.setSample (0, 100, bad);
        in.setSample (1, 100, bad);
        auto out = testsupport::process (p, in);
        for (int i = 0; i < 200; ++i)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 256; ++s)
                    if (i > 0 || s != 100) // the bad sample itself reaches the dry product
                    {
                        ASSERT_TRUE (std::isfinite (out.getSample (c, s))) << "block " << i << " sample " << s;
                    }
            out = testsupport::process (p, noise (2, 256, random));
        }
        EXPECT_GT (out.getMagnitude (0, 256), 0.0f);
    }
}
