// The processor on samples a broken or hostile source sends: finite samples
// near the float limit, NaN and infinities, and host rates outside the range
// the engines are made for. The output must stay finite, a bad sample must
// not pass on, and the instance must go on as before once they are gone.
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using testsupport::noise;
using testsupport::setplain;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Offline (the impulse is built inline), stereo, the shortest free length.
void setupoffline (VelloranAudioProcessor& p, float dry, float wet, bool shimmer)
{
    p.setNonRealtime (true);
    setplain (p, "length", 0.0f);
    setplain (p, "dry", dry);
    setplain (p, "wet", wet);
    setplain (p, "curve4", shimmer ? 7.0f : 0.0f);
    testsupport::prepare (p, 2, rate, block);
}

// Quiet noise with `count` samples of `value` (both channels) from `at`.
juce::AudioBuffer<float> signalwithburst (int samples, int at, int count, float value, int seed = 3)
{
    auto b = noise (2, samples, seed);
    b.applyGain (0.25f);
    for (int c = 0; c < 2; ++c)
        for (int i = at; i < std::min (samples, at + count); ++i)
            b.setSample (c, i, value);
    return b;
}

int64_t nonfinitecount (const juce::AudioBuffer<float>& b)
{
    int64_t n = 0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            n += std::isfinite (b.getSample (c, i)) ? 0 : 1;
    return n;
}

juce::StringArray loglines (VelloranAudioProcessor& p)
{
    juce::StringArray lines;
    lines.addLines (p.getdebugtext());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

// Every finite input keeps the output finite, at the largest wet gain, with
// the shimmer's pitch shifter in the path, and whatever the dry sample adds.
TEST (HostileSamples, HugeFiniteInputKeepsTheOutputFinite)
{
    struct burstcase
    {
        const char* what;
        float value;
        int at, count;
    };
    const burstcase cases[] = {
        { "100 samples of 1e30", 1.0e30f, 2400, 100 },
        { "100 samples of 3e38", 3.0e38f, 2400, 100 },
        { "100 samples of the largest float", FLT_MAX, 2400, 100 },
        { "100 samples of minus the largest float", -FLT_MAX, 2400, 100 },
        { "the largest float throughout", FLT_MAX, 0, 4 * 48000 },
    };
    for (const auto& c : cases)
    {
        for (const float dry : { 0.0f, 1.0f })
        {
            VelloranAudioProcessor p;
            setupoffline (p, dry, 1.0f, true);
            auto input = signalwithburst (4 * 48000, c.at, c.count, c.value);
            if (c.count > 48000) // alternating signs: the largest swing there is
                for (int i = 1; i < input.getNumSamples(); i += 2)
                    input.setSample (1, i, -FLT_MAX);
            const auto out = testsupport::processinblocks (p, input, block);
            EXPECT_EQ (nonfinitecount (out), 0) << c.what << ", dry " << dry;
            EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.0f) << c.what;
        }
    }
}

// After a burst of huge samples the dry path is exact from the next sample
// on, and once the burst has rung out of the reverb the output is what it
// would have been without it.
TEST (HostileSamples, TheInstanceRecoversAtOnce)
{
    const int samples = 2 * 48000;
    const auto clean = signalwithburst (samples, 0, 0, 0.0f);
    const auto hostile = signalwithburst (samples, 2400, 100, 3.0e38f);

    {
        VelloranAudioProcessor p;
        setupoffline (p, 1.0f, 0.0f, false);
        const auto out = testsupport::processinblocks (p, hostile, block);
        for (int c = 0; c < 2; ++c)
            for (int i = 2500; i < samples; ++i)
                ASSERT_EQ (out.getSample (c, i), hostile.getSample (c, i)) << "channel " << c << ", sample " << i;
    }

    // The burst rings out as reverb (its wet input limited to 1e6); once the
    // impulse and the vibrato's delay have passed it, nothing of it is left.
    // Both instances get one seed (the first program's comes from the clock).
    VelloranAudioProcessor a, b;
    a.reseed (1234);
    b.reseed (1234);
    setupoffline (a, 1.0f, 0.57f, false);
    setupoffline (b, 1.0f, 0.57f, false);
    const auto reference = testsupport::processinblocks (a, clean, block);
    const auto out = testsupport::processinblocks (b, hostile, block);
    ASSERT_EQ (nonfinitecount (out), 0);
    const int rungout = 2500 + static_cast<int> (a.getTailLengthSeconds() * rate) + 2048 + 4 * block;
    ASSERT_LT (rungout, samples / 2);
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = rungout; i < samples; ++i)
            worst = std::max (worst, std::abs (out.getSample (c, i) - reference.getSample (c, i)));
    EXPECT_LT (worst, 1.0e-6f);
}

// NaN and infinities never reach the output, through the dry path included,
// before the first impulse is in use as well as after.
TEST (HostileSamples, NonFiniteSamplesBecomeSilenceInPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto input = signalwithburst (block, 0, 0, 0.0f);
    input.setSample (0, 10, nan);
    input.setSample (1, 20, inf);
    input.setSample (1, 30, -inf);

    // Real time, before the first impulse: the block passes through.
    {
        VelloranAudioProcessor p;
        testsupport::prepare (p, 2, rate, block);
        const auto out = testsupport::process (p, input);
        EXPECT_EQ (out.getSample (0, 10), 0.0f);
        EXPECT_EQ (out.getSample (1, 20), 0.0f);
        EXPECT_EQ (out.getSample (1, 30), 0.0f);
        EXPECT_EQ (out.getSample (0, 11), input.getSample (0, 11));
    }
    // Offline, dry only: the output is the input with silence in their place.
    {
        VelloranAudioProcessor p;
        setupoffline (p, 1.0f, 0.0f, true);
        for (int k = 0; k < 3; ++k)
        {
            const auto out = testsupport::process (p, input);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                {
                    const float x = input.getSample (c, i);
                    ASSERT_EQ (out.getSample (c, i), std::isfinite (x) ? x : 0.0f) << "block " << k << ", sample " << i;
                }
        }
    }
    // Unprepared (an unsupported rate): passed through, silenced all the same.
    {
        VelloranAudioProcessor p;
        testsupport::prepare (p, 2, 1.0e7, block);
        const auto out = testsupport::process (p, input);
        EXPECT_EQ (nonfinitecount (out), 0);
        EXPECT_EQ (out.getSample (0, 11), input.getSample (0, 11));
    }
}

// The audio thread counts; the log gets one line per burst (a run of blocks
// with such samples), written where logging is allowed.
TEST (HostileSamples, NonFiniteSamplesAreLoggedOncePerBurst)
{
    VelloranAudioProcessor p;
    setupoffline (p, 1.0f, 0.57f, false);
    const auto clean = signalwithburst (block, 0, 0, 0.0f);
    auto bad = clean;
    bad.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    bad.setSample (1, 6, std::numeric_limits<float>::infinity());

    p.reportnonfiniteinput();
    EXPECT_EQ (loglines (p).size(), 0);
    for (int k = 0; k < 4; ++k) // one burst of four blocks, looked at twice
    {
        testsupport::process (p, bad);
        if (k == 1 || k == 3)
            p.reportnonfiniteinput();
    }
    testsupport::process (p, clean);
    p.reportnonfiniteinput();
    auto lines = loglines (p);
    ASSERT_EQ (lines.size(), 1) << p.getdebugtext();
    EXPECT_TRUE (lines[0].endsWith ("Input samples that were not finite numbers (NaN or infinite) were replaced by silence (4 so far)"))
        << lines[0];

    // Clean blocks write nothing; the next burst writes one line.
    for (int k = 0; k < 3; ++k)
        testsupport::process (p, clean);
    p.reportnonfiniteinput();
    EXPECT_EQ (loglines (p).size(), 1);
    testsupport::process (p, bad);
    testsupport::process (p, clean);
    p.reportnonfiniteinput();
    lines = loglines (p);
    ASSERT_EQ (lines.size(), 2) << p.getdebugtext();
    EXPECT_TRUE (lines[1].endsWith ("(10 so far)")) << lines[1];
}

// prepareToPlay cannot refuse: at a rate outside 8 kHz to 768 kHz blocks pass
// through untouched, and the log says why; at the limits the reverb runs.
TEST (HostileSamples, RatesOutsideTheRangePassThroughAndAreLogged)
{
    struct ratecase
    {
        double rate;
        const char* line; // empty: accepted
    };
    const ratecase cases[] = {
        { 1.0, "Sample rate 1 Hz is not supported (8000 to 768000 Hz); the audio passes through unprocessed" },
        { 4000.0, "Sample rate 4000 Hz is not supported (8000 to 768000 Hz); the audio passes through unprocessed" },
        { 7999.5, "Sample rate 7999.5 Hz is not supported (8000 to 768000 Hz); the audio passes through unprocessed" },
        { 768001.0, "Sample rate 768001 Hz is not supported (8000 to 768000 Hz); the audio passes through unprocessed" },
        { 1.0e7, "Sample rate 10000000 Hz is not supported (8000 to 768000 Hz); the audio passes through unprocessed" },
        { std::numeric_limits<double>::quiet_NaN(), "Sample rate nan Hz is not supported (8000 to 768000 Hz); the audio passes through unprocessed" },
        { 8000.0, "" },
        { 768000.0, "" },
    };
    for (const auto& c : cases)
    {
        VelloranAudioProcessor p;
        p.setNonRealtime (true);
        setplain (p, "dry", 0.0f);
        setplain (p, "length", 0.0f);
        testsupport::prepare (p, 2, c.rate, 256);
        const auto input = noise (2, 256, 4);
        const auto out = testsupport::process (p, input);
        const bool passed = out.getSample (0, 100) == input.getSample (0, 100);
        if (*c.line != 0)
        {
            EXPECT_EQ (p.getdebugtext().fromFirstOccurrenceOf (" ", false, false), c.line) << c.rate;
            EXPECT_TRUE (passed) << c.rate;
            EXPECT_FALSE (p.usingimpulse()) << c.rate;
        }
        else
        {
            EXPECT_TRUE (p.getdebugtext().isEmpty()) << c.rate << ": " << p.getdebugtext();
            EXPECT_TRUE (p.usingimpulse()) << c.rate;
        }
    }
}
