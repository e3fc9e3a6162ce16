/*
 * Checks the synthesised impulses themselves, sample by sample, without running audio through the
 * processor. Each test sets a processor up first, then calls a shared helper that prepares it,
 * builds on the calling thread and hands back copies. Lengths are read from the processor's
 * generator afterwards, because they belong to the build just made.
 */
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
// Builds the current slot's impulse inline (as offline rendering does) and
// returns a copy of the reverb and shimmer impulses, channel by channel.
struct impulses
{
    std::vector<std::vector<float>> reverb, shimmer;
};

impulses build (VelloranAudioProcessor& p, int channels, double rate = 48000.0)
{
    testsupport::prepare (p, channels, rate, 256);
    p.reseteverything();
    auto& gen = p.impulses().impulsegen;
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and this function
    // must return one.
    EXPECT_TRUE (p.buildimpulsenow());
    EXPECT_TRUE (gen.impulseready.load());
    impulses out;
    for (int k = 0; k < channels; ++k)
    {
        // Up to two channels share one buffer, with k picking the channel inside it. Above that
        // each channel has its own buffer, read at channel 0: for 6 channels, k = 5 reads channel
        // 0 of buffer 5.
        const auto& rb = channels <= 2 ? gen.reverbimpulse[0] : gen.reverbimpulse[static_cast<size_t> (k)];
        const auto& sb = channels <= 2 ? gen.shimmerimpulse[0] : gen.shimmerimpulse[static_cast<size_t> (k)];
        const int ch = channels <= 2 ? k : 0;
        out.reverb.emplace_back (rb.getReadPointer (ch), rb.getReadPointer (ch) + rb.getNumSamples());
        out.shimmer.emplace_back (sb.getReadPointer (ch), sb.getReadPointer (ch) + sb.getNumSamples());
    }
    return out;
}
} // namespace

TEST (Impulse, SameSeedSameImpulseOtherSeedOther)
{
    VelloranAudioProcessor a, b;
    a.seedprogram (0, 42);
    b.seedprogram (0, 42);
    const auto first = build (a, 2);
    const auto second = build (b, 2);
    EXPECT_EQ (first.reverb, second.reverb);
    EXPECT_EQ (first.shimmer, second.shimmer);
    EXPECT_EQ (static_cast<int> (first.reverb[0].size()), a.impulses().impulsegen.impulselength);

    VelloranAudioProcessor c;
    c.seedprogram (0, 43);
    const auto third = build (c, 2);
    EXPECT_NE (first.reverb, third.reverb);
    // The equality checks above would accept infinities, as infinity equals itself, so finiteness
    // is checked separately.
    for (const auto& channel : first.reverb)
        for (float s : channel)
            ASSERT_TRUE (std::isfinite (s));
}

TEST (Impulse, DensityZeroIsOneTapAtTheVolumePoint)
{
    VelloranAudioProcessor p;
    for (const char* id : { "curve1", "curve2", "curve3", "curve4" })
        testsupport::setplain (p, id, 0.0f);
    testsupport::setplain (p, "density", 0.0f);
    testsupport::setplain (p, "lowpass", 1.0f);
    testsupport::setplain (p, "highpass", 0.0f);
    const auto out = build (p, 2);
    const int content = p.impulses().impulsegen.contentlength;
    // The volume point at x = 0.07 is reached on sample round(0.07 * (content - 1)) or one later.
    for (const auto& channel : out.reverb)
    {
        int peak = 0;
        // Only the content is searched, not the ring-out after it. The strict comparison keeps the
        // earliest of equal peaks, so the sample before it is the one ahead of the tap.
        for (int j = 1; j < content; ++j)
            if (std::abs (channel[static_cast<size_t> (j)]) > std::abs (channel[static_cast<size_t> (peak)]))
                peak = j;
        // 1.5 is half a sample for the rounding plus one for the tap landing a sample late.
        EXPECT_NEAR (peak, 0.07 * (content - 1), 1.5);
        EXPECT_GT (std::abs (channel[static_cast<size_t> (peak)]), 0.9f); // a full tap through the 20 Hz high-pass
        EXPECT_LT (std::abs (channel[static_cast<size_t> (peak - 1)]), 1e-3f);
    }
    for (const auto& channel : out.shimmer)
        for (float s : channel)
            ASSERT_EQ (s, 0.0f); // Shimmer curve unassigned
}

TEST (Impulse, ShimmerSplitAndRingOut)
{
    VelloranAudioProcessor p; // "hall": Shimmer curve in slot 4
    const auto out = build (p, 1);
    const auto& gen = p.impulses().impulsegen;
    double reverbenergy = 0.0, shimmerenergy = 0.0;
    for (size_t j = 0; j < out.reverb[0].size(); ++j)
    {
        reverbenergy += out.reverb[0][j] * out.reverb[0][j];
        shimmerenergy += out.shimmer[0][j] * out.shimmer[0][j];
    }
    EXPECT_GT (shimmerenergy, 0.0);
    EXPECT_GT (reverbenergy, shimmerenergy);
    // 4800 samples are 0.1 s of ring-out at 48 kHz, added after the content.
    EXPECT_EQ (gen.impulselength - gen.contentlength, 4800);
    EXPECT_EQ (gen.contentlength, 84351);
}

TEST (Impulse, FiveOneHasOneImpulsePerChannel)
{
    VelloranAudioProcessor p;
    // Six channels take the helper's path with one buffer per channel.
    const auto out = build (p, 6);
    EXPECT_EQ (p.impulses().impulsegen.reverbimpulse.size(), 6u);
    EXPECT_EQ (p.convolutionoutputcount(), 6u);
    EXPECT_NE (out.reverb[0], out.reverb[5]); // own density draws and pan per channel
}
