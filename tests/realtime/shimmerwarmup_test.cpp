// The shimmer's shifters are sized at configure: afterwards no piece pattern at
// any pitch grows their buffers (a heap allocation on the audio thread).
#include "tests/realtime/allocationcounter.h"
#include "source/processor/shimmershifter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace
{
struct warmupcase
{
    int rate;
    int largest; // the largest piece announced to configure
};

class ShimmerWarmup : public ::testing::TestWithParam<warmupcase>
{
};
} // namespace

TEST_P (ShimmerWarmup, NoPieceAtAnyPitchAllocates)
{
    const auto [rate, largest] = GetParam();
    constexpr int channels = 2;
    shimmershifter shifter;
    shifter.configure (rate, channels, 0, largest);
    std::vector<float> piece (static_cast<size_t> (largest * channels));
    juce::Random random (11);
    long allocations = 0;
    for (int pitch : { -24, -17, -12, -5, -1, 0, 3, 7, 12, 19, 24 })
    {
        // Retuning in place allocates (as rendering offline may); the pieces after it must not.
        shifter.setpitch (pitch, true);
        shifter.clear();
        for (int64_t frames = 0; frames < 3 * shifter.delay() + 8 * largest;)
        {
            // Mostly full pieces, which fill the buffers most, with odd sizes between.
            const int n = random.nextInt (3) == 0 ? 1 + random.nextInt (largest) : largest;
            for (auto& s : piece)
                s = random.nextFloat() * 2.0f - 1.0f;
            allocationscope scope;
            shifter.process (piece.data(), n);
            allocations += scope.allocationcount();
            frames += n;
        }
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (shifter.shortfall(), 0);
}

INSTANTIATE_TEST_SUITE_P (RatesAndPieces, ShimmerWarmup,
                          ::testing::Values (warmupcase { 44100, 2048 }, warmupcase { 48000, 1 }, warmupcase { 48000, 256 },
                                             warmupcase { 96000, 1000 }, warmupcase { 192000, 64 }, warmupcase { 192000, 2048 }),
                          [] (const auto& instance) { return "rate" + std::to_string (instance.param.rate) + "_piece" + std::to_string (instance.param.largest); });
