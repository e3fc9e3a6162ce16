// The processor's reverb through its engine: the convolution with the
// synthesised impulse at every block size, and a rebuild that keeps the tail.
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::noise;
using testsupport::setplain;

namespace
{
// Offline, no slot curves, no vibrato, dry 0 and wet 0.5 (unity): the output is
// the convolution of the input with the reverb impulse.
void convolutionsetup (VelloranAudioProcessor& p, float length)
{
    p.setNonRealtime (true);
    for (const char* id : { "curve1", "curve2", "curve3", "curve4" })
        setplain (p, id, 0.0f);
    setplain (p, "length", length);
    setplain (p, "depth", 0.0f);
    setplain (p, "dry", 0.0f);
    setplain (p, "wet", 0.5f);
}

double rms (const juce::AudioBuffer<float>& b, int start, int length)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
            sum += static_cast<double> (b.getSample (c, i)) * b.getSample (c, i);
    return std::sqrt (sum / (b.getNumChannels() * length));
}

class ReverbPath : public ::testing::TestWithParam<int>
{
};
} // namespace

// A 6.1 s impulse (length 1.0) at block sizes 1, 32, 256 and 1000, against a
// direct convolution in windows that cross every partition level of the engine.
TEST_P (ReverbPath, DryZeroWetHalfIsTheConvolutionWithTheImpulse)
{
    const int block = GetParam();
    VelloranAudioProcessor p;
    convolutionsetup (p, 1.0f);
    testsupport::prepare (p, 2, 48000.0, block);
    // Let the vibrato's excursion settle (depth 0) on silence.
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    testsupport::processinblocks (p, silence, block);
    ASSERT_TRUE (p.buildimpulsenow());
    const juce::AudioBuffer<float> ir = p.impulses().impulsegen.reverbimpulse[0]; // copied: the next block moves it out
    ASSERT_EQ (ir.getNumSamples(), 292800);

    const auto x = noise (2, 140000, 3);
    const auto y = testsupport::processinblocks (p, x, block);
    double worst = 0.0, peak = 0.0;
    for (const auto& [from, to] : { std::pair<int, int> { 0, 200 }, { 2040, 2060 }, { 8185, 8200 }, { 32760, 32775 },
                                   { 131065, 131080 }, { 139980, 140000 } })
        for (int c = 0; c < 2; ++c)
            for (int n = from; n < to; ++n)
            {
                double direct = 0.0;
                for (int k = 0; k <= n && k < ir.getNumSamples(); ++k)
                    direct += static_cast<double> (x.getSample (c, n - k)) * ir.getSample (c, k);
                worst = std::max (worst, std::abs (direct - y.getSample (c, n)));
                peak = std::max (peak, std::abs (direct));
            }
    EXPECT_GT (peak, 0.01);
    EXPECT_LT (worst, 1e-5 * peak + 1e-7) << "block " << block << ", peak " << peak;
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, ReverbPath, ::testing::Values (1, 32, 256, 1000));

// A burst, then a rebuild in the middle of its tail. With the same impulse the
// output is as without the rebuild (the old impulse rings out what it heard, the
// new one hears the silence after the switch); with a shorter impulse the wet
// level does not drop by more than 1 dB at the switch.
TEST (ReverbPath, ARebuildKeepsTheTail)
{
    constexpr int rate = 48000, block = 256;
    auto burst = noise (2, 3 * rate / block * block, 4);
    for (int c = 0; c < 2; ++c)
        burst.clear (c, rate / 4, burst.getNumSamples() - rate / 4);

    auto run = [&] (int rebuildblock, float newlength, int& switchedat)
    {
        VelloranAudioProcessor p;
        convolutionsetup (p, 1.0f);
        p.seedprogram (0, 1234); // the same impulse in every run
        testsupport::prepare (p, 2, rate, block);
        juce::AudioBuffer<float> out (2, burst.getNumSamples()), piece (2, block);
        juce::MidiBuffer midi;
        const int before = p.impulselength();
        switchedat = -1;
        for (int b = 0; b * block < burst.getNumSamples(); ++b)
        {
            if (b == rebuildblock)
            {
                setplain (p, "length", newlength);
                p.requestrebuild();
            }
            for (int c = 0; c < 2; ++c)
                piece.copyFrom (c, 0, burst, c, b * block, block);
            const int length = p.impulselength();
            p.processBlock (piece, midi);
            if (b > 0 && switchedat < 0 && p.impulselength() != length && length != before)
                switchedat = b * block;
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * block, piece, c, 0, block);
        }
        return out;
    };
    int none = 0, same = 0, shorter = 0;
    const auto reference = run (-1, 1.0f, none);
    const auto rebuilt = run (rate / block, 1.0f, same); // at 1 s, mid-tail
    float worst = 0.0f;
    int first = -1;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const float d = std::abs (reference.getSample (c, i) - rebuilt.getSample (c, i));
            if (d > 1e-5f && (first < 0 || i < first))
                first = i;
            worst = std::max (worst, d);
        }
    EXPECT_LT (worst, 1e-5f) << "from sample " << first;

    const auto changed = run (rate / block, 0.9f, shorter);
    ASSERT_GT (shorter, rate / 2) << "the shorter impulse was taken into use";
    const int window = rate / 50; // 20 ms either side
    const double levelbefore = rms (changed, shorter - window, window);
    const double levelafter = rms (changed, shorter, window);
    EXPECT_GT (levelbefore, 1e-3);
    EXPECT_GT (20.0 * std::log10 (levelafter / levelbefore), -1.0);
}
