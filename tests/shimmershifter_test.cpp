// The shimmer's pitch shifter as a stream: after its fixed delay it gives one
// frame for every frame in, with no holes, and the same frames however the
// input is cut into blocks (a mixing buffer, an export buffer, a reset).
#include "source/processor/shimmershifter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
constexpr int rate = 48000;
constexpr int channels = 2;

std::vector<float> noise (int frames, int seed)
{
    juce::Random random (seed);
    std::vector<float> samples (static_cast<size_t> (frames * channels));
    for (auto& s : samples)
        s = random.nextFloat() * 2.0f - 1.0f;
    return samples;
}

// Runs `input` through a shifter at `pitch` in blocks of `block` frames (a
// negative block: sizes that vary from 1 to -block).
std::vector<float> shift (const std::vector<float>& input, int pitch, int block, shimmershifter& shifter)
{
    const int frames = static_cast<int> (input.size()) / channels;
    const int largest = std::abs (block);
    shifter.configure (rate, channels, pitch, largest);
    std::vector<float> output (input.size());
    std::vector<float> piece (static_cast<size_t> (largest * channels));
    juce::Random sizes (3);
    for (int start = 0; start < frames;)
    {
        const int n = std::min (frames - start, block > 0 ? block : 1 + sizes.nextInt (largest));
        std::copy_n (input.begin() + start * channels, n * channels, piece.begin());
        shifter.process (piece.data(), n);
        std::copy_n (piece.begin(), n * channels, output.begin() + start * channels);
        start += n;
    }
    return output;
}
} // namespace

TEST (ShimmerShifter, TenSecondsWithoutAHoleAtCommonBlockSizes)
{
    const auto input = noise (10 * rate, 1);
    for (const auto [pitch, block] : { std::pair { 7, 1024 }, { 12, 2048 }, { 7, 1000 }, { -12, 512 } })
    {
        shimmershifter shifter;
        const auto output = shift (input, pitch, block, shifter);
        EXPECT_EQ (shifter.shortfall(), 0) << "pitch " << pitch << ", block " << block;
        // Silence for the delay, then signal in every block that follows.
        const int delay = shifter.delay();
        for (int start = delay; start + block <= 10 * rate; start += block)
        {
            float peak = 0.0f;
            for (int i = start * channels; i < (start + block) * channels; ++i)
                peak = std::max (peak, std::abs (output[static_cast<size_t> (i)]));
            ASSERT_GT (peak, 0.01f) << "a hole at frame " << start << ", pitch " << pitch << ", block " << block;
        }
    }
}

TEST (ShimmerShifter, TheStreamDoesNotDependOnTheBlockSize)
{
    const auto input = noise (3 * rate, 2);
    shimmershifter reference;
    const auto expected = shift (input, 7, 4096, reference);
    for (const int block : { 1, 7, 64, 1000, 1024, -700 })
    {
        shimmershifter shifter;
        EXPECT_EQ (shift (input, 7, block, shifter), expected) << "block " << block;
    }
}

// A clear (a host's reset) starts the delay again: what follows is the stream
// of a fresh shifter.
TEST (ShimmerShifter, AClearStartsTheStreamAfresh)
{
    const auto input = noise (rate, 4);
    shimmershifter fresh;
    const auto expected = shift (input, 12, 256, fresh);
    shimmershifter used;
    shift (noise (rate / 3, 5), 12, 300, used);
    used.clear();
    std::vector<float> output (input.size());
    std::vector<float> piece (256 * channels);
    for (int start = 0; start < rate; start += 256)
    {
        const int n = std::min (256, rate - start);
        std::copy_n (input.begin() + start * channels, n * channels, piece.begin());
        used.process (piece.data(), n);
        std::copy_n (piece.begin(), n * channels, output.begin() + start * channels);
    }
    EXPECT_EQ (output, expected);
}
