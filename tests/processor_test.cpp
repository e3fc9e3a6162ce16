/*
 * Drives the whole audio processor through parameters, prepare and process calls, and checks its
 * output samples, impulse state and build counter. Each test makes its own processor, so no state
 * passes from one to the next. Most switch to offline rendering before preparing, because there
 * the first process call already delivers the impulse and later builds can be counted block by
 * block. Parameters set before prepare are the starting state, while those set between blocks
 * exercise ramps and rebuilds.
 */
#include "tests/support/fixedtempo.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using testsupport::noise;
using testsupport::setplain;

namespace
{
// Largest absolute sample difference over all channels. The loops take their bounds from a, so b
// needs at least as many channels and samples.
float maxdifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}
} // namespace

// Input and output must have the same channel set: mono, stereo, 5.1 and first-order ambisonic
// pass, while stereo into mono and an output without an input are refused.
TEST (Processor, BusLayouts)
{
    VelloranAudioProcessor p;
    using set = juce::AudioChannelSet;
    auto layout = [] (set in, set out)
    {
        juce::AudioProcessor::BusesLayout l;
        // A disabled input adds no bus at all, so that layout has an empty input list instead of a
        // bus with zero channels.
        if (! in.isDisabled())
            l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (set::mono(), set::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (set::stereo(), set::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (set::create5point1(), set::create5point1())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (set::ambisonic (1), set::ambisonic (1))));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (set::stereo(), set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (set::disabled(), set::stereo())));
    EXPECT_EQ (p.getName(), "Velloran");
    EXPECT_FALSE (p.acceptsMidi());
}

TEST (Processor, PassThroughUntilTheFirstImpulseThenTail)
{
    VelloranAudioProcessor p;
    // With dry at zero, applying the dry gain would change the noise, so an output exactly equal
    // to the input shows that the gains are bypassed until an impulse is there.
    setplain (p, "dry", 0.0f);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    testsupport::prepare (p, 2, 48000.0, 512);
    const auto input = noise (2, 512, 1);
    // The build needs a while; the first block passes the input untouched.
    EXPECT_EQ (maxdifference (testsupport::process (p, input), input), 0.0f);
    ASSERT_TRUE (testsupport::waitforimpulse (p, 2, 512));
    // At 48 kHz this is a whole number of samples: 1.8573125 * 48000 = 89151.
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 1.8573125);
}

TEST (Processor, OfflineRenderingCarriesTheReverbInTheFirstBlock)
{
    VelloranAudioProcessor p;
    p.setNonRealtime (true);
    setplain (p, "dry", 0.0f);
    testsupport::prepare (p, 2, 48000.0, 256);
    juce::AudioBuffer<float> click (2, 256);
    click.clear();
    // A single full-scale sample per channel: with dry at zero, whatever comes out at sample 0
    // belongs to the reverb.
    click.setSample (0, 0, 1.0f);
    click.setSample (1, 0, 1.0f);
    const auto out = testsupport::process (p, click);
    EXPECT_TRUE (p.usingimpulse());
    // Not the pass-through of a processor without impulse: the click is gone,
    // the reverb's first samples are there.
    EXPECT_LT (std::abs (out.getSample (0, 0)), 0.01f);
    EXPECT_GT (out.getMagnitude (0, 256), 0.0f);
}

TEST (Processor, DryOnePassesDryZeroWetHalfIsTheConvolution)
{
    // Offline, shortest impulse, no slot curves, no vibrato.
    const auto setup = [] (VelloranAudioProcessor& x, float dry, float wet)
    {
        // Both processors share these settings and differ only in their gains, so the first
        // isolates the dry path and the second the wet path.
        x.setNonRealtime (true);
        for (const char* id : { "curve1", "curve2", "curve3", "curve4" })
            setplain (x, id, 0.0f);
        setplain (x, "length", 0.0f);
        setplain (x, "depth", 0.0f);
        setplain (x, "dry", dry);
        setplain (x, "wet", wet);
    };
    VelloranAudioProcessor p;
    setup (p, 1.0f, 0.0f);
    testsupport::prepare (p, 2, 48000.0, 256);
    const auto input = noise (2, 256, 2);
    EXPECT_LT (maxdifference (testsupport::process (p, input), input), 1e-6f);

    // The impulse the engines hold, rebuilt from the same inputs.
    VelloranAudioProcessor q;
    setup (q, 0.0f, 0.5f);
    // Given before prepare and the first block, so that the first build already starts from the
    // seed p uses.
    q.seedprogram (0, p.program (0).seed.load());
    testsupport::prepare (q, 2, 48000.0, 256);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    testsupport::process (q, silence); // builds and hands over
    // Let the vibrato excursion (depth 0) settle, feeding silence.
    for (int i = 0; i < 200; ++i)
        testsupport::process (q, silence);
    ASSERT_TRUE (q.buildimpulsenow());
    const juce::AudioBuffer<float> ir = q.impulses().impulsegen.reverbimpulse[0]; // copied: the next block loads and releases it

    // Four blocks of 256. The length has to stay a multiple of 256, since each pass copies a full
    // block in and out.
    const int n = 1024;
    const auto x = noise (2, n, 3);
    juce::AudioBuffer<float> y (2, n);
    for (int start = 0; start < n; start += 256)
    {
        juce::AudioBuffer<float> piece (2, 256);
        for (int c = 0; c < 2; ++c)
            piece.copyFrom (c, 0, x, c, start, 256);
        const auto out = testsupport::process (q, piece);
        for (int c = 0; c < 2; ++c)
            y.copyFrom (c, start, out, c, 0, 256);
    }
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            // Plain convolution as the reference, summed in double to keep its own rounding small.
            // For i = 2 it adds x[2]*ir[0] + x[1]*ir[1] + x[0]*ir[2]; nothing earlier counts,
            // because only silence came before. No gain is applied to the sum, so wet at 0.5 has
            // to mean unity.
            double direct = 0.0;
            for (int k = 0; k <= i && k < ir.getNumSamples(); ++k)
                direct += static_cast<double> (x.getSample (c, i - k)) * ir.getSample (c, k);
            worst = std::max (worst, static_cast<float> (std::abs (direct - y.getSample (c, i))));
        }
    EXPECT_LT (worst, 1e-3f);
}

TEST (Processor, EngineCountsFollowTheLayout)
{
    for (int channels : { 1, 2, 6 })
    {
        VelloranAudioProcessor p;
        p.setNonRealtime (true);
        testsupport::prepare (p, channels, 44100.0, 128);
        juce::AudioBuffer<float> b (channels, 128);
        b.clear();
        testsupport::process (p, b);
        // One impulse per channel for the wet and the shimmer signal; the
        // shimmer's is not built (no slot holds its curve) and costs nothing.
        EXPECT_TRUE (p.usingimpulse());
        // Two inputs per channel, so 2, 4 and 12 for the three layouts.
        EXPECT_EQ (p.convolutioninputcount(), static_cast<size_t> (2 * channels));
        EXPECT_EQ (p.engine().holding(), 1);
        EXPECT_GT (p.engine().impulsebytes(), 0u);
    }
}

TEST (Processor, RebuildTriggers)
{
    VelloranAudioProcessor p;
    p.setNonRealtime (true);
    testsupport::prepare (p, 2, 48000.0, 480);
    juce::AudioBuffer<float> b (2, 480);
    b.clear();
    testsupport::process (p, b);
    // Taken after the first block, so the initial build is not counted as a trigger.
    const int base = p.impulses().buildsstarted.load();

    // Density turned for 3 s while its curve is unassigned: one build, 0.5 s after release.
    for (int i = 0; i < 300; ++i)
    {
        // The value differs from the previous block's every time, running from 0.2 to 0.249 and
        // then jumping back, so the knob never rests long enough to count as released.
        setplain (p, "density", 0.2f + 0.001f * static_cast<float> (i % 50));
        testsupport::process (p, b);
    }
    EXPECT_EQ (p.impulses().buildsstarted.load(), base);
    // The limit of 100 blocks, one second, ends the loop even if no build ever starts.
    int blocks = 0;
    while (p.impulses().buildsstarted.load() == base && blocks < 100)
    {
        testsupport::process (p, b);
        ++blocks;
    }
    EXPECT_EQ (p.impulses().buildsstarted.load(), base + 1);
    EXPECT_EQ (blocks, 50); // 50 blocks of 10 ms

    // With the Density curve assigned, the knob does not rebuild.
    setplain (p, "curve3", 6.0f);
    testsupport::process (p, b);
    // Read after the block that follows the assignment, so a build caused by choosing the curve is
    // already included. The 100 blocks below last one second, twice the release delay.
    const int assigned = p.impulses().buildsstarted.load();
    setplain (p, "density", 0.9f);
    for (int i = 0; i < 100; ++i)
        testsupport::process (p, b);
    EXPECT_EQ (p.impulses().buildsstarted.load(), assigned);

    // A slot choice rebuilds in the next block; dry, wet and pitch never do.
    setplain (p, "curve2", 5.0f);
    testsupport::process (p, b);
    EXPECT_EQ (p.impulses().buildsstarted.load(), assigned + 1);
    setplain (p, "dry", 0.3f);
    setplain (p, "wet", 0.3f);
    setplain (p, "shimmerpitch", 5.0f);
    for (int i = 0; i < 100; ++i)
        testsupport::process (p, b);
    EXPECT_EQ (p.impulses().buildsstarted.load(), assigned + 1);
}

TEST (Processor, DryRampTakesItsSteps)
{
    VelloranAudioProcessor p;
    p.setNonRealtime (true);
    for (const char* id : { "curve1", "curve2", "curve3", "curve4" })
        setplain (p, id, 0.0f);
    setplain (p, "wet", 0.0f);
    testsupport::prepare (p, 1, 44100.0, 128);
    juce::AudioBuffer<float> ones (1, 128);
    ones.clear();
    // A silent block at the old dry value comes first, so the change to zero below meets a running
    // processor and has to ramp.
    testsupport::process (p, ones);
    for (int i = 0; i < 128; ++i)
        ones.setSample (0, i, 1.0f);
    setplain (p, "dry", 0.0f);
    const auto out = testsupport::process (p, ones);
    // Index 86 is the 87th step and still above zero; index 87 is the 88th and reaches it.
    EXPECT_GT (out.getSample (0, 86), 0.0f);
    EXPECT_NEAR (out.getSample (0, 87), 0.0f, 1e-6f); // 88 steps at 44.1 kHz
}

TEST (Processor, LongerBlocksThanAnnouncedAreProcessedInPieces)
{
    VelloranAudioProcessor p;
    p.setNonRealtime (true);
    testsupport::prepare (p, 2, 48000.0, 64);
    // 1000 samples against an announced 64: fifteen full pieces make 960, leaving a short one of
    // 40.
    const auto input = noise (2, 1000, 4);
    const auto out = testsupport::process (p, input);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
}

TEST (Processor, TempoSyncedLengthFollowsTheHost)
{
    // Declared before the processor, so it is destroyed after it.
    testsupport::fixedtempo head (120.0);
    VelloranAudioProcessor p;
    testsupport::syncedoffline (p, head, 4.0f);
    juce::AudioBuffer<float> b (2, 480);
    b.clear();
    testsupport::process (p, b);
    // Four quarter notes at 120 BPM last 2 s, which is 96000 samples at 48 kHz.
    EXPECT_EQ (p.impulses().impulsegen.contentlength, 96000);
    const int builds = p.impulses().buildsstarted.load();
    // None of these may start a build: 120.4 is still 120 as a whole number, and a tempo of 0.5,
    // zero or NaN leaves the impulse as it is. Each is held for 60 blocks of 10 ms, longer than
    // the half-second delay a turned knob gets.
    for (double bpm : { 120.0, 120.4, 0.5, 0.0, std::nan ("") })
    {
        head.bpm = bpm;
        for (int i = 0; i < 60; ++i)
            testsupport::process (p, b);
    }
    EXPECT_EQ (p.impulses().buildsstarted.load(), builds);
    head.bpm = 121.0;
    for (int i = 0; i < 60; ++i)
        testsupport::process (p, b);
    EXPECT_EQ (p.impulses().buildsstarted.load(), builds + 1);
    EXPECT_EQ (p.tempobpm(), 121);

    // 16 quarter notes at 1 BPM would be 16 minutes: held at 30 s.
    setplain (p, "sync", 16.0f);
    head.bpm = 1.0;
    for (int i = 0; i < 60; ++i)
        testsupport::process (p, b);
    EXPECT_EQ (p.tempobpm(), 1);
    EXPECT_EQ (p.impulses().impulsegen.contentlength, 30 * 48000);
}

TEST (Processor, ResetSilencesTheTailButKeepsTheImpulse)
{
    VelloranAudioProcessor p;
    p.setNonRealtime (true);
    setplain (p, "dry", 0.0f);
    testsupport::prepare (p, 2, 48000.0, 256);
    const auto loud = noise (2, 256, 9);
    // 40 blocks of noise, about 0.2 s, fill the convolution's history, so without the reset the
    // silent block below would carry a tail.
    for (int i = 0; i < 40; ++i)
        testsupport::process (p, loud);
    p.reset();
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    const auto out = testsupport::process (p, silence);
    // Exactly zero, not merely quiet: no earlier input may remain.
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    EXPECT_TRUE (p.usingimpulse());
}
