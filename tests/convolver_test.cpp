// The convolution engine on its own: exact at every block size, with and
// without its partition threads; impulses replaced without cutting the tail;
// the threads' results identical to the inline ones.
#include "source/convolution/convolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int rate = 48000;

// Noise decaying by 60 dB over its length, normalised to unit energy.
std::vector<float> decayingnoise (int length, unsigned seed)
{
    std::minstd_rand random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> taps (static_cast<size_t> (length));
    double energy = 0.0;
    for (int i = 0; i < length; ++i)
    {
        taps[static_cast<size_t> (i)] = uniform (random) * std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (length));
        energy += static_cast<double> (taps[static_cast<size_t> (i)]) * taps[static_cast<size_t> (i)];
    }
    for (auto& t : taps)
        t = static_cast<float> (t / std::sqrt (energy));
    return taps;
}

std::vector<float> noise (int length, unsigned seed)
{
    std::minstd_rand random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> x (static_cast<size_t> (length));
    for (auto& s : x)
        s = uniform (random);
    return x;
}

// Gives one mono impulse to a one-channel, one-group engine and switches to it.
void use (convolver& engine, const std::vector<float>& taps, bool offline)
{
    std::vector<juce::AudioBuffer<float>> list (1);
    list[0].setSize (1, static_cast<int> (taps.size()));
    std::copy (taps.begin(), taps.end(), list[0].getWritePointer (0));
    ASSERT_TRUE (engine.accepting());
    ASSERT_TRUE (engine.take ({ &list }));
    EXPECT_EQ (list[0].getNumSamples(), 0) << "released once loaded";
    ASSERT_TRUE (engine.refresh());
}

// Processes `x[from, to)` in blocks of `block` samples into `y`.
void run (convolver& engine, const std::vector<float>& x, std::vector<float>& y, size_t from, size_t to, int block, bool offline)
{
    y.resize (x.size());
    for (size_t at = from; at < to;)
    {
        const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (block), to - at));
        engine.refresh();
        const float* in[] = { x.data() + at };
        float* out[] = { y.data() + at };
        engine.process (in, out, n, offline);
        at += static_cast<size_t> (n);
    }
}

double direct (const std::vector<float>& x, const std::vector<float>& h, size_t n)
{
    double sum = 0.0;
    for (size_t k = 0; k <= n && k < h.size(); ++k)
        sum += static_cast<double> (h[k]) * x[n - k];
    return sum;
}

struct exactcase
{
    int block;
    bool offline;
};

class ConvolverExactness : public ::testing::TestWithParam<exactcase>
{
};
} // namespace

// A 6 s impulse against a direct time-domain convolution, in windows that cross
// the boundaries of the head, of the audio thread's partitions and of every
// partition level (the last one starts at 2.7 s).
TEST_P (ConvolverExactness, EqualsTheDirectConvolution)
{
    const auto [block, offline] = GetParam();
    const auto h = decayingnoise (6 * rate, 3);
    const auto x = noise (140000, 4);
    convolver engine;
    engine.prepare (rate, block, 1, 1);
    use (engine, h, offline);
    std::vector<float> y;
    run (engine, x, y, 0, x.size(), block, offline);

    double worst = 0.0;
    for (const auto& [from, to] : { std::pair<size_t, size_t> { 0, 300 }, { 2030, 2070 }, { 8180, 8210 }, { 32760, 32790 },
                                   { 131050, 131100 }, { 139950, 140000 } })
        for (size_t n = from; n < to; ++n)
            worst = std::max (worst, std::abs (direct (x, h, n) - y[n]));
    EXPECT_LT (worst, 2e-5) << "block " << block << (offline ? " offline" : " threaded");
    if (offline)
    {
        EXPECT_EQ (engine.latejobs(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, ConvolverExactness,
                          ::testing::Values (exactcase { 1, true }, exactcase { 32, true }, exactcase { 256, true },
                                             exactcase { 1000, true }, exactcase { 32, false }, exactcase { 256, false },
                                             exactcase { 1000, false }));

// Variable block sizes, up to the announced piece and (split inside) beyond.
TEST (Convolver, VariableBlocksAreExact)
{
    const auto h = decayingnoise (rate / 2, 5);
    const auto x = noise (40000, 6);
    convolver engine;
    engine.prepare (rate, 512, 1, 1);
    use (engine, h, true);
    std::vector<float> y (x.size());
    std::minstd_rand random (7);
    for (size_t at = 0; at < x.size();)
    {
        const int n = static_cast<int> (std::min<size_t> (random() % 700 + 1, x.size() - at));
        const float* in[] = { x.data() + at };
        float* out[] = { y.data() + at };
        engine.process (in, out, n, true);
        at += static_cast<size_t> (n);
    }
    double worst = 0.0;
    for (size_t n = 0; n < x.size(); n += 37)
        worst = std::max (worst, std::abs (direct (x, h, n) - y[n]));
    EXPECT_LT (worst, 2e-5);
}

// Two input groups summed into one output, each with its own impulse; a group
// whose impulse is silent holds no memory.
TEST (Convolver, GroupsAreSummedAndSilentImpulsesCostNothing)
{
    const auto a = decayingnoise (3000, 8), b = decayingnoise (5000, 9);
    const auto x1 = noise (12032, 10), x2 = noise (12032, 11);
    convolver engine;
    engine.prepare (rate, 256, 1, 2);
    std::vector<juce::AudioBuffer<float>> first (1), second (1);
    first[0].setSize (1, 3000);
    std::copy (a.begin(), a.end(), first[0].getWritePointer (0));
    second[0].setSize (1, 5000);
    std::copy (b.begin(), b.end(), second[0].getWritePointer (0));
    ASSERT_TRUE (engine.take ({ &first, &second }));
    ASSERT_TRUE (engine.refresh());
    const size_t both = engine.impulsebytes();
    std::vector<float> y (x1.size());
    for (size_t at = 0; at < x1.size(); at += 256)
    {
        const float* in[] = { x1.data() + at, x2.data() + at };
        float* out[] = { y.data() + at };
        engine.process (in, out, 256, true);
    }
    double worst = 0.0;
    for (size_t n = 0; n < y.size(); n += 11)
        worst = std::max (worst, std::abs (direct (x1, a, n) + direct (x2, b, n) - y[n]));
    EXPECT_LT (worst, 2e-5);

    convolver single;
    single.prepare (rate, 256, 1, 2);
    std::vector<juce::AudioBuffer<float>> silent (1);
    silent[0].setSize (1, 5000);
    silent[0].clear();
    first[0].setSize (1, 3000);
    std::copy (a.begin(), a.end(), first[0].getWritePointer (0));
    ASSERT_TRUE (single.take ({ &first, &silent }));
    ASSERT_TRUE (single.refresh());
    EXPECT_LT (single.impulsebytes(), both / 2);
}

// A new impulse hears only what comes after the switch; the previous one rings
// out what it heard. Replacing an impulse by the same one changes nothing.
// Replacing an impulse by itself changes nothing: the two ramps sum to one.
// With a long impulse, this also holds through the longest partitions, which
// the new impulse transforms as it first needs them while the old one gives
// back what it no longer reads: a partition or history entry let go too soon,
// or one not transformed in time, would show. Switched before the first impulse
// was used whole (part of it never transformed) and after.
struct replacecase
{
    double impulseseconds, switchseconds, inputseconds;
    bool burst; // a quarter second of noise, then silence (else noise throughout)
};

class ReplacingByTheSameImpulse : public ::testing::TestWithParam<replacecase>
{
};

TEST_P (ReplacingByTheSameImpulse, KeepsTheOutput)
{
    const auto [impulseseconds, switchseconds, inputseconds, burst] = GetParam();
    const auto h = decayingnoise (static_cast<int> (impulseseconds * rate), 12);
    auto x = noise (static_cast<int> (inputseconds * rate), 13);
    if (burst)
        std::fill (x.begin() + rate / 4, x.end(), 0.0f);
    for (const bool offline : { true, false })
    {
        convolver once, twice;
        for (auto* e : { &once, &twice })
        {
            e->prepare (rate, 256, 1, 1);
            use (*e, h, offline);
        }
        std::vector<float> a, b;
        run (once, x, a, 0, x.size(), 256, offline);
        const auto middle = static_cast<size_t> (switchseconds * rate) + 37; // not on a block edge
        run (twice, x, b, 0, middle, 256, offline);
        use (twice, h, offline);
        EXPECT_EQ (twice.holding(), 2);
        run (twice, x, b, middle, x.size(), 256, offline);
        double worst = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
            worst = std::max (worst, static_cast<double> (std::abs (a[n] - b[n])));
        EXPECT_LT (worst, 1e-5) << (offline ? "offline" : "threaded");
        EXPECT_EQ (twice.holding(), 1) << "the first impulse has rung out and was let go";
    }
}

INSTANTIATE_TEST_SUITE_P (Impulses, ReplacingByTheSameImpulse,
                          ::testing::Values (replacecase { 2.0, 0.5, 4.0, true }, replacecase { 6.0, 0.7, 14.0, false },
                                             replacecase { 6.0, 7.0, 16.0, false }),
                          [] (const auto& instance)
                          {
                              const auto& c = instance.param;
                              return "impulse" + std::to_string (static_cast<int> (c.impulseseconds * 10)) + "ds_switchat"
                                     + std::to_string (static_cast<int> (c.switchseconds * 10)) + "ds" + (c.burst ? "_burst" : "_noise");
                          });

// A third impulse fades the oldest out over 50 ms: no new impulse is taken
// meanwhile, and afterwards two are held.
TEST (Convolver, AThirdImpulseFadesTheOldestOut)
{
    convolver engine;
    engine.prepare (rate, 256, 1, 1);
    const auto x = noise (2 * rate, 14);
    std::vector<float> y;
    use (engine, decayingnoise (2 * rate, 15), true);
    run (engine, x, y, 0, 4096, 256, true);
    use (engine, decayingnoise (2 * rate, 16), true);
    run (engine, x, y, 4096, 8192, 256, true);
    EXPECT_EQ (engine.holding(), 2);
    use (engine, decayingnoise (2 * rate, 17), true);
    EXPECT_EQ (engine.holding(), 3);
    EXPECT_FALSE (engine.accepting());
    run (engine, x, y, 8192, 8192 + rate / 20 + 256, 256, true);
    EXPECT_EQ (engine.holding(), 2);
    EXPECT_TRUE (engine.accepting());
    // The fade is smooth: no step larger than the signal's own.
    float step = 0.0f, before = 0.0f;
    for (size_t n = 1; n < 8192; ++n)
        before = std::max (before, std::abs (y[n] - y[n - 1]));
    for (size_t n = 8192; n < 8192 + rate / 20; ++n)
        step = std::max (step, std::abs (y[n] - y[n - 1]));
    EXPECT_LT (step, 1.5f * before);
}

TEST (Convolver, ResetSilencesTheTailAndKeepsTheImpulse)
{
    convolver engine;
    engine.prepare (rate, 128, 2, 1);
    std::vector<juce::AudioBuffer<float>> list (1);
    list[0].setSize (2, rate / 2);
    const auto h = decayingnoise (rate / 2, 18);
    for (int c = 0; c < 2; ++c)
        std::copy (h.begin(), h.end(), list[0].getWritePointer (c));
    ASSERT_TRUE (engine.take ({ &list }));
    ASSERT_TRUE (engine.refresh());
    const auto x = noise (128, 19);
    std::vector<float> l (128), r (128);
    for (int i = 0; i < 50; ++i)
    {
        std::copy (x.begin(), x.end(), l.begin());
        std::copy (x.begin(), x.end(), r.begin());
        float* io[] = { l.data(), r.data() };
        engine.process (io, io, 128, true);
    }
    EXPECT_GT (std::abs (l[5]), 0.0f);
    engine.reset (true);
    std::fill (l.begin(), l.end(), 0.0f);
    std::fill (r.begin(), r.end(), 0.0f);
    float* io[] = { l.data(), r.data() };
    EXPECT_TRUE (engine.refresh());
    engine.process (io, io, 128, true);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (l[static_cast<size_t> (i)], 0.0f);
}

// The partition threads compute exactly what the audio thread computes inline:
// random block sizes, three impulses (one fading out), a reset. The threaded run
// switches at the same samples as the inline one, so the outputs are identical.
TEST (Concurrency, PartitionThreadsMatchTheInlineEngineBitForBit)
{
    const auto x = noise (rate * 2, 20);
    std::vector<std::vector<float>> outputs;
    for (const bool offline : { true, false })
    {
        convolver engine;
        engine.prepare (rate, 256, 1, 1);
        std::vector<float> y (x.size(), 0.0f);
        std::minstd_rand random (21);
        int impulse = 0;
        bool wasreset = false;
        for (size_t at = 0; at < x.size();)
        {
            // Far enough apart that each previous impulse has rung out.
            if (at >= static_cast<size_t> (impulse) * 25000 && impulse < 4 && engine.accepting())
                use (engine, decayingnoise (rate / 3 + impulse * 1000, 22u + static_cast<unsigned> (impulse)), offline), ++impulse;
            if (at >= 60000 && ! wasreset)
            {
                engine.reset (false);
                wasreset = true;
            }
            const int n = static_cast<int> (std::min<size_t> (random() % 256 + 1, x.size() - at));
            engine.refresh();
            const float* in[] = { x.data() + at };
            float* out[] = { y.data() + at };
            engine.process (in, out, n, offline);
            at += static_cast<size_t> (n);
        }
        outputs.push_back (y);
    }
    size_t differences = 0;
    for (size_t n = 0; n < x.size(); ++n)
        differences += outputs[0][n] != outputs[1][n] ? 1u : 0u;
    EXPECT_EQ (differences, 0u);
}

// Preparing again, taking impulses and destroying the engine while its threads
// work.
TEST (Concurrency, ConvolverPrepareTakeAndDestroyWhileThreadsWork)
{
    for (int round = 0; round < 3; ++round)
    {
        convolver engine;
        for (int prepare = 0; prepare < 2; ++prepare)
        {
            engine.prepare (rate, 64, 2, 2);
            std::vector<float> l (64, 0.1f), r (64, -0.1f), s (64, 0.05f);
            for (int block = 0; block < 400; ++block)
            {
                if (block % 40 == 0 && engine.accepting())
                {
                    std::vector<juce::AudioBuffer<float>> wet (1), shimmer (1);
                    wet[0].setSize (2, rate / 4 + block);
                    wet[0].clear();
                    wet[0].setSample (0, block, 0.5f);
                    wet[0].setSample (1, block + 10, 0.5f);
                    shimmer[0].setSize (2, rate / 8);
                    shimmer[0].clear();
                    if (block % 80 == 0)
                        shimmer[0].setSample (1, 3, 0.25f);
                    engine.take ({ &wet, &shimmer });
                }
                const float* in[] = { l.data(), r.data(), s.data(), nullptr };
                float* out[] = { l.data(), r.data() };
                engine.refresh();
                engine.process (in, out, 64, false);
            }
        }
    }
}
