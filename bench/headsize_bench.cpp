// Head size of the non-uniform convolution engines: stereo engines built
// directly (as the processor builds its engines: non-uniform head, one shared
// loader queue, zero latency) on a 6.1 s stereo noise impulse at 48 kHz (the
// processor's impulse at length 1.0: 6.0 s content + 0.1 s), processing blocks
// of noise after the engine is installed and its crossfade is over.
//
// Counters as in the processBlock benchmarks, plus
//   heap_per_s   heap calls (malloc family and free) per audio second on the
//                audio thread; non-zero means the engine allocates while processing
//   tail_fft     FFT size of the engine's tail partitions (2 x head)
#include "bench/benchsupport.h"

#include <algorithm>
#include <thread>

namespace
{
constexpr double runseconds = 20.0;
constexpr int rate = 48000;
constexpr int impulselength = 292800;

void BM_headsize (benchmark::State& state, int block, int enginecount)
{
    const int head = static_cast<int> (state.range (0));
    const juce::ScopedNoDenormals noDenormals;

    // One engine, or two as the processor runs them with the Shimmer curve
    // assigned (reverb and shimmer engines, same head, same impulse length,
    // processed one after the other in the same callback).
    juce::dsp::ConvolutionMessageQueue queue;
    std::vector<std::unique_ptr<juce::dsp::Convolution>> engines;
    for (int e = 0; e < enginecount; ++e)
    {
        auto engine = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { head }, queue);
        engine->reset();
        engine->prepare ({ static_cast<double> (rate), static_cast<juce::uint32> (block), 2 });

        juce::AudioBuffer<float> impulse (2, impulselength);
        benchsupport::fillnoise (impulse, 1.0f, 3 + e);
        for (int c = 0; c < 2; ++c)
        {
            auto* s = impulse.getWritePointer (c);
            for (int i = 0; i < impulselength; ++i)
                s[i] *= 0.05f * std::exp (-6.9f * static_cast<float> (i) / impulselength);
        }
        engine->loadImpulseResponse (std::move (impulse), rate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        engines.push_back (std::move (engine));
    }

    juce::AudioBuffer<float> noise (2, rate * 2);
    benchsupport::fillnoise (noise, 0.25f, 7);
    std::vector<juce::AudioBuffer<float>> buffers (static_cast<size_t> (enginecount), juce::AudioBuffer<float> (2, block));
    auto load = [&] (int position)
    {
        for (auto& buffer : buffers)
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, noise, c, position, block);
    };
    auto process = [&]
    {
        for (size_t e = 0; e < engines.size(); ++e)
        {
            juce::dsp::AudioBlock<float> audio (buffers[e]);
            engines[e]->process (juce::dsp::ProcessContextReplacing<float> (audio));
        }
    };
    auto installed = [&]
    {
        for (auto& engine : engines)
            if (engine->getCurrentIRSize() != impulselength)
                return false;
        return true;
    };

    const auto deadline = benchsupport::wallnanos() + static_cast<int64_t> (30e9);
    while (! installed())
    {
        if (benchsupport::wallnanos() > deadline)
        {
            state.SkipWithError ("the engines were never installed");
            return;
        }
        load (0);
        process();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    for (int i = 0; i < rate / 4 / block + 1; ++i) // past the 50 ms crossfade
    {
        load (0);
        process();
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (100));

    benchsupport::callbackstats stats (static_cast<size_t> (state.max_iterations));
    int position = 0;
    for (auto _ : state)
    {
        if (position + block > noise.getNumSamples())
            position = 0;
        load (position);
        position += block;
        stats.measure (process);
    }
    const double audioseconds = static_cast<double> (state.iterations()) * block / rate;
    stats.report (state, audioseconds);
    state.counters["heap_per_s"] = static_cast<double> (stats.allocations()) / audioseconds;
    state.counters["tail_fft"] = 2 * juce::nextPowerOfTwo (head);
}

int64_t iterationsfor (int block) { return static_cast<int64_t> (runseconds * rate / block); }
} // namespace

// One family per block size (the iteration count covers the same audio for each).
#define VELLORAN_HEADSIZES(name, block, engines)                                                                   \
    BENCHMARK_CAPTURE (BM_headsize, name, block, engines)                                                                 \
        ->ArgName ("head")                                                                                         \
        ->Arg (512)->Arg (1024)->Arg (2048)->Arg (4096)->Arg (8192)->Arg (16384)                                   \
        ->Iterations (iterationsfor (block))                                                                       \
        ->Unit (benchmark::kMicrosecond)

VELLORAN_HEADSIZES (block256, 256, 1);
VELLORAN_HEADSIZES (block256_two_engines, 256, 2);
VELLORAN_HEADSIZES (block32, 32, 1);
VELLORAN_HEADSIZES (block1024, 1024, 1);
