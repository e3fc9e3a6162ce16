// How a new impulse becomes audible while the host renders offline: at the
// sample the edit falls due, whatever the host's blocks; without a step in a
// sustained sound; and, after a `reset`, as a fresh instance would start.
#include "tests/support/difference.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::setplain;

using testsupport::largestdifference;

namespace
{
constexpr double rate = 48000.0;

// A parameter change the host sends at a sample (sample-accurate automation:
// the block is split there).
struct change
{
    int at;
    const char* id;
    float plain;
};

// Renders `input` offline in blocks of `block` samples (negative: sizes that
// vary from 1 to -block), prepared for blocks of up to |block|.
juce::AudioBuffer<float> render (VelloranAudioProcessor& p, const juce::AudioBuffer<float>& input, int block,
                                 std::initializer_list<change> changes = {})
{
    const int largest = std::abs (block);
    p.setNonRealtime (true);
    testsupport::prepare (p, input.getNumChannels(), rate, largest);
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    juce::Random sizes (9);
    for (int start = 0; start < input.getNumSamples();)
    {
        int n = std::min (input.getNumSamples() - start, block > 0 ? block : 1 + sizes.nextInt (largest));
        for (const auto& c : changes)
        {
            if (c.at == start)
                setplain (p, c.id, c.plain);
            if (c.at > start && c.at < start + n)
                n = c.at - start;
        }
        juce::AudioBuffer<float> piece (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        p.processBlock (piece, midi);
        start += n;
    }
    return out;
}

juce::AudioBuffer<float> sine (double hz, int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * i / rate)));
    return b;
}

// The largest second difference of either channel over [from, to).
double roughness (const juce::AudioBuffer<float>& b, int from, int to)
{
    double worst = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            worst = std::max (worst, std::abs (static_cast<double> (b.getSample (c, i + 1)) - 2.0 * b.getSample (c, i)
                                               + b.getSample (c, i - 1)));
    return worst;
}

// The saved state of a fresh instance (its seed is new with every instance).
juce::MemoryBlock freshstate()
{
    VelloranAudioProcessor p;
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

void load (VelloranAudioProcessor& p, const juce::MemoryBlock& state)
{
    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// Tones and a noise burst.
juce::AudioBuffer<float> material (int samples)
{
    auto b = sine (220.0, samples);
    auto burst = testsupport::noise (2, samples / 8, 31);
    for (int c = 0; c < 2; ++c)
    {
        b.addFrom (c, samples / 4, burst, c, 0, burst.getNumSamples(), 0.5f);
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, b.getSample (c, i) + 0.3f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1375.0 * i / rate)));
    }
    return b;
}
// A fresh instance's state rendered offline with `changes` at blocks of 1, 7,
// 64 and 1024 samples and of varying sizes: each the same as at 4096.
void expectsameateveryblocksize (const juce::AudioBuffer<float>& input, std::initializer_list<change> changes)
{
    const auto state = freshstate();
    const auto renderat = [&] (int block)
    {
        VelloranAudioProcessor p;
        load (p, state);
        return render (p, input, block, changes);
    };
    const auto expected = renderat (4096);
    for (const int block : { 1, 7, 64, 1024, -3000 })
        EXPECT_EQ (largestdifference (renderat (block), expected), 0.0f) << "block " << block;
}
} // namespace

// A Length change on a sustained tone: the switch to the new impulse is no
// step. (The old impulse's input was cut and the new one's started at the same
// sample: a strong early tap of the new impulse started the tone as a step.)
TEST (ImpulseSwitch, ALengthChangeOnASustainedToneIsNoStep)
{
    constexpr int change = 98304;                           // 2.05 s, a block start at every size below
    const int switchat = change + static_cast<int> (0.5 * rate); // the debounced build falls due here
    for (const int block : { 1, 64, 256, 1024, 4096 })
    {
        VelloranAudioProcessor p;
        setplain (p, "dry", 0.0f);
        setplain (p, "depth", 0.0f);
        setplain (p, "curve4", 0.0f);
        setplain (p, "length", 0.53f);
        const auto out = render (p, sine (220.0, 3 * static_cast<int> (rate)), block, { { change, "length", 0.2f } });
        const double steady = roughness (out, switchat - 4800, switchat);
        const double after = roughness (out, switchat, switchat + 2400);
        ASSERT_GT (steady, 0.0);
        EXPECT_LT (after, 5.0 * steady) << "block " << block;
    }
}

// An offline render depends on the state, the input and the automation only:
// the default program (shimmer in a slot) with a Length change mid-render
// gives the same samples at every block size.
TEST (ImpulseSwitch, OfflineRendersDoNotDependOnTheBlockSize)
{
    expectsameateveryblocksize (material (4 * static_cast<int> (rate)), { { 30001, "length", 0.3f } });
}

// Three curve-slot changes close together: the third impulse takes over while
// the first still rings and the second is current, so the first fades out
// over 50 ms; the fourth, asked for within that fade, waits for its slot. It
// takes over where the fade ends, at every block size. (It took over at the
// first block start after the fade.)
TEST (ImpulseSwitch, AnImpulseThatWaitsForASlotTakesOverAtTheSameSampleAtEveryBlockSize)
{
    expectsameateveryblocksize (material (2 * static_cast<int> (rate)),
                                { { 30001, "curve3", 1.0f }, { 50001, "curve3", 2.0f }, { 51001, "curve3", 4.0f } });
}

// The host stays offline, the user changes Length, the host resets and renders
// again: the render is that of a fresh instance with the new Length. (The edit
// was heard only 0.5 s into the second render.)
TEST (ImpulseSwitch, AnEditBetweenTwoOfflineRendersIsHeardFromTheStart)
{
    const auto input = material (static_cast<int> (rate));
    const auto state = freshstate();
    VelloranAudioProcessor p;
    load (p, state);
    render (p, input, 512);
    setplain (p, "length", 0.25f);
    p.reset();
    juce::AudioBuffer<float> second (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> piece (second.getArrayOfWritePointers(), 2, start, std::min (512, input.getNumSamples() - start));
        p.processBlock (piece, midi);
    }
    VelloranAudioProcessor fresh;
    load (fresh, state);
    setplain (fresh, "length", 0.25f);
    EXPECT_EQ (largestdifference (second, render (fresh, input, 512)), 0.0f);
}
