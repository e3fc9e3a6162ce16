// The vibrato follows the host's transport: a playback or a bounce from a
// position sounds the same whatever the instance processed before, and a
// render without a transport starts its cycle at 0.
#include "source/processor/cyclesine.h"
#include "source/processor/vibratoclock.h"
#include "tests/support/difference.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>
#include <vector>

using testsupport::largestdifference;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// A host's transport: stopped, or playing at `position`.
struct transport : juce::AudioPlayHead
{
    bool playing = false;
    int64_t position = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (playing);
        info.setTimeInSamples (position);
        info.setTimeInSeconds (static_cast<double> (position) / rate);
        return info;
    }
};

// An instance on "room" (a program with a fixed seed), wet only, with a deep
// vibrato, its first impulse in use, rendering offline (a bounce; the
// engines' output then depends on nothing but their input).
std::unique_ptr<VelloranAudioProcessor> prepared (transport& head)
{
    auto p = std::make_unique<VelloranAudioProcessor>();
    p->setNonRealtime (true);
    p->setPlayHead (&head);
    p->setCurrentProgram (1);
    testsupport::setplain (*p, "dry", 0.0f);
    testsupport::setplain (*p, "depth", 0.8f);
    testsupport::setplain (*p, "speed", 0.7f);
    testsupport::prepare (*p, 2, rate, block);
    // Past the debounced rebuild the program change asked for (0.5 s of
    // audio), until nothing is built, waiting or being taken over.
    for (int k = 0; k < 200; ++k)
        testsupport::process (*p, testsupport::silence (2, block));
    EXPECT_TRUE (testsupport::eventually ([&] { return p->impulses().idle() && p->usingimpulse() && ! p->engine().pending(); },
                                          [&]
                                          {
                                              testsupport::process (*p, testsupport::silence (2, block));
                                              std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                          }));
    return p;
}

// Plays `blocks` blocks of noise from `from`, as a host's transport does.
juce::AudioBuffer<float> play (VelloranAudioProcessor& p, transport& head, int64_t from, int blocks)
{
    juce::AudioBuffer<float> out (2, blocks * block);
    juce::Random random (29);
    head.playing = true;
    for (int k = 0; k < blocks; ++k)
    {
        head.position = from + k * block;
        const auto y = testsupport::process (p, testsupport::noise (2, block, random));
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, k * block, y, c, 0, block);
    }
    head.playing = false;
    return out;
}

void stopped (VelloranAudioProcessor& p, transport& head, int blocks)
{
    head.playing = false;
    for (int k = 0; k < blocks; ++k)
        testsupport::process (p, testsupport::silence (2, block));
}

float peak (const juce::AudioBuffer<float>& a)
{
    return std::max (a.getMagnitude (0, 0, a.getNumSamples()), a.getMagnitude (1, 0, a.getNumSamples()));
}
} // namespace

// The same position played after different histories: a few blocks or many
// with the transport stopped, a playback from elsewhere before a locate. Only
// the input since the start (silence before it) may shape the output: to the
// last bit when the host starts playing there (an export repeated after a
// varying number of stopped blocks), to rounding when it plays on into it.
TEST (VibratoClock, APositionSoundsTheSameWhateverRanBefore)
{
    constexpr int64_t from = 3 * 48000 + 77;
    constexpr int blocks = 120;
    transport referencehead;
    auto reference = prepared (referencehead);
    stopped (*reference, referencehead, 3);
    const auto expected = play (*reference, referencehead, from, blocks);
    ASSERT_GT (peak (expected), 0.01f);

    struct history
    {
        const char* what;
        int stoppedblocks;
        std::optional<int64_t> playedfrom;
        float tolerance;
    };
    const std::vector<history> histories { { "many blocks stopped", 437, std::nullopt, 0.0f },
                                           { "a playback from elsewhere, then a locate", 0, 20000, 0.0f },
                                           { "a playback from elsewhere ending just before", 0, from - 100 * block, 1.0e-5f } };
    for (const auto& h : histories)
    {
        SCOPED_TRACE (h.what);
        transport head;
        auto p = prepared (head);
        stopped (*p, head, h.stoppedblocks);
        if (h.playedfrom.has_value())
        {
            // Silence played: the engines' history stays silent.
            head.playing = true;
            for (int k = 0; k < 100; ++k)
            {
                head.position = *h.playedfrom + k * block;
                testsupport::process (*p, testsupport::silence (2, block));
            }
        }
        const auto out = play (*p, head, from, blocks);
        EXPECT_LE (largestdifference (out, expected), h.tolerance);
    }
}

// Without a transport (the renderer) the cycle runs from 0 at the last reset,
// whatever position a host gave before.
TEST (VibratoClock, WithoutATransportTheCycleStartsAtZero)
{
    transport head;
    VelloranAudioProcessor p;
    p.setPlayHead (&head);
    testsupport::prepare (p, 2, rate, block);
    ASSERT_TRUE (testsupport::waitforimpulse (p, 2, block));
    play (p, head, 123456, 10);
    p.reset();
    stopped (p, head, 1);
    const double f = vibratoclock::frequency (p.livestate().values[paramindex::speed]);
    EXPECT_NEAR (p.vibratocycle(), f * block / rate, 1.0e-9);
}

// What a host's transport does, block by block, and when the cycle is set.
TEST (VibratoClock, TheCycleIsSetWhereTheHostStartsPlaying)
{
    struct step
    {
        const char* what;
        std::optional<int64_t> position;
        std::optional<int64_t> setsat;
    };
    const std::vector<step> steps {
        { "stopped", std::nullopt, std::nullopt },
        { "starts playing", 1000, 1000 },
        { "plays on", 1000 + block, std::nullopt },
        { "plays on", 1000 + 2 * block, std::nullopt },
        { "repeats its last position (an LV2 host)", 1000 + 2 * block, std::nullopt },
        { "locates", 50000, 50000 },
        { "loops back", 40000, 40000 },
        { "stops", std::nullopt, std::nullopt },
        { "plays again where it stopped", 40000 + block, 40000 + block },
    };
    vibratoclock clock;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        EXPECT_EQ (clock.startsat (s.position, block), s.setsat);
    }
    clock.forget();
    EXPECT_EQ (clock.startsat (40000 + 2 * block, block), 40000 + 2 * block) << "after a reset";
}

// The phase a position gives is the phase that playing on from 0 reaches.
TEST (VibratoClock, PhaseOfAPositionIsWherePlayingOnLeadsTo)
{
    for (float speed : { 0.0f, 0.37f, 1.0f })
    {
        const double f = vibratoclock::frequency (speed);
        for (int64_t position : { int64_t { 0 }, int64_t { 12345 }, int64_t { 48000 } * 3600 * 5 })
        {
            const double phase = vibratoclock::phaseat (position, f, 48000);
            EXPECT_GE (phase, 0.0);
            EXPECT_LT (phase, 1.0);
            const double later = vibratoclock::phaseat (position + 1000, f, 48000);
            const double step = std::fmod (phase + 1000.0 * f / 48000.0, 1.0);
            EXPECT_NEAR (std::remainder (later - step, 1.0), 0.0, 1.0e-9) << speed << " " << position;
        }
    }
    EXPECT_EQ (vibratoclock::phaseat (12345, 0.0, 48000), 0.0);
}

// The LFO's sine of a phase in cycles matches the library's over every phase
// the vibrato gives it (its cycle plus a channel's offset of up to a quarter),
// including the quarter points where the folding changes branch.
TEST (VibratoClock, SineOfCyclesMatchesTheLibrarysSine)
{
    double worst = 0.0;
    for (int i = 0; i <= 1000000; ++i)
    {
        const double cycles = 1.25 * i / 1000000.0;
        worst = std::max (worst, std::abs (sineofcycles (cycles) - std::sin (juce::MathConstants<double>::twoPi * cycles)));
    }
    EXPECT_LT (worst, 1.0e-15);
    for (double cycles : { 0.125, 0.375, 0.625, 0.875, 0.125 + 1.0e-17, 1.0 - 1.0e-16, 37.3 })
        EXPECT_NEAR (sineofcycles (cycles), std::sin (juce::MathConstants<double>::twoPi * cycles), 1.0e-13) << cycles;
    EXPECT_EQ (sineofcycles (0.0), 0.0);
    EXPECT_EQ (sineofcycles (0.25), 1.0);
    EXPECT_EQ (sineofcycles (0.75), -1.0);
}
