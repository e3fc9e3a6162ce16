// The convolution engines on their own, on a decaying stereo noise impulse, each
// callback paced in real time (one per block period, as a host calls) on a
// thread that runs as a host's audio thread (SCHED_FIFO 50 where permitted;
// the counter fifo says whether it was):
//
//   BM_zita       zita-convolver 4 (the reference, see zitastereo.h), its
//                 threads real-time below the audio thread.
//   BM_juce       juce::dsp::Convolution as the processor used it before this
//                 engine: non-uniform, head clamp(32 x block, 4096, 8192),
//                 zero latency, its loader thread.
//   BM_velloran   the processor's engine (source/convolution), zero latency.
//   BM_floor      a callback that only copies its block: what the machine adds.
//
// Counters
//   rtf          audio seconds / CPU seconds of the whole process over the run
//                (every thread: the callbacks and the engine's threads)
//   vs_zita      rtf / the rtf of BM_zita with the same arguments in this run
//   max_us       worst wall time of one callback; budget_us the block period
//   worst_pct    max_us as a percentage of the block period (the goal: < 50)
//   max_cpu_us   worst thread-CPU time of one callback (preemption excluded)
//   p999_us      99.9th percentile wall time of one callback
//   late         partition jobs not finished when due (velloran), cycles that
//                ended late (zita)
//   bytes_per_s_ch  engine memory per impulse second and channel (velloran)
//   threads_ms_per_s  CPU of the partition threads per audio second (velloran)
//   rss_mb       growth of the process's resident memory from before the engine
//                was made to when its impulse is in use
//
// BM_memory_* build a 30 s stereo impulse at 192 kHz in the processor (synced
// length, 16 quarter notes at 32 BPM), then rebuild it three times while audio
// runs (a swap, then two impulses arriving while two sound): peak_mb is the
// growth of the process's peak resident memory over the run.
#include "bench/benchsupport.h"

#include "source/convolution/convolver.h"
#include "tests/support/fixedtempo.h"

#include "bench/zitastereo.h"

#include <atomic>
#include <thread>

namespace
{
struct caseargs
{
    int block, rate;
    double impulseseconds, runseconds;
};

caseargs argsof (const benchmark::State& state)
{
    return { static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), static_cast<double> (state.range (2)) / 10.0,
             static_cast<double> (state.range (3)) };
}

std::string keyof (const caseargs& a)
{
    return std::to_string (a.block) + "/" + std::to_string (a.rate) + "/" + std::to_string (a.impulseseconds);
}

juce::AudioBuffer<float> stereoimpulse (int length)
{
    const auto noise = benchsupport::decayingnoise (2, length);
    juce::AudioBuffer<float> impulse (2, length);
    for (int c = 0; c < 2; ++c)
        impulse.copyFrom (c, 0, noise[static_cast<size_t> (c)].data(), length);
    return impulse;
}

// Runs `callback` once per block period for the run's length, on fresh noise.
template <typename Callback>
void pacedrun (benchmark::State& state, const caseargs& a, juce::AudioBuffer<float>& buffer, Callback&& callback)
{
    juce::AudioBuffer<float> noise (2, a.rate * 2);
    benchsupport::fillnoise (noise, 0.25f, 7);
    benchsupport::callbackstats stats (static_cast<size_t> (state.max_iterations));
    const benchsupport::audiothreadpriority priority;
    benchsupport::pacer pace (static_cast<double> (a.block) / a.rate);
    int position = 0;
    for (auto _ : state)
    {
        if (position + a.block > noise.getNumSamples())
            position = 0;
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, position, a.block);
        position += a.block;
        pace.wait();
        stats.measure (callback);
    }
    stats.report (state, static_cast<double> (state.iterations()) * a.block / a.rate);
    const double budget = 1e6 * a.block / a.rate;
    state.counters["budget_us"] = budget;
    state.counters["worst_pct"] = 100.0 * state.counters["max_us"] / budget;
    state.counters["fifo"] = priority.active ? 1 : 0;
}

void BM_zita (benchmark::State& state)
{
    const auto a = argsof (state);
    const int length = static_cast<int> (a.impulseseconds * a.rate);
    const auto rss0 = benchsupport::residentbytes();
    benchsupport::zitastereo zita;
    if (! zita.start (benchsupport::decayingnoise (2, length), a.block, true))
    {
        state.SkipWithError ("zita-convolver refused the configuration");
        return;
    }
    const auto rss = benchsupport::residentbytes() - rss0;
    juce::AudioBuffer<float> buffer (2, a.block);
    pacedrun (state, a, buffer, [&] { zita.process (buffer.getArrayOfWritePointers()); });
    zita.stop();
    state.counters["late"] = zita.late;
    state.counters["rss_mb"] = static_cast<double> (rss) / 1e6;
    benchsupport::recordzita (state, keyof (a));
}

void BM_juce (benchmark::State& state)
{
    const auto a = argsof (state);
    const int length = static_cast<int> (a.impulseseconds * a.rate);
    const juce::ScopedNoDenormals noDenormals;
    const auto rss0 = benchsupport::residentbytes();
    juce::dsp::ConvolutionMessageQueue queue;
    juce::dsp::Convolution engine (juce::dsp::Convolution::NonUniform { std::clamp (32 * a.block, 4096, 8192) }, queue);
    engine.reset();
    engine.prepare ({ static_cast<double> (a.rate), static_cast<juce::uint32> (a.block), 2 });
    engine.loadImpulseResponse (stereoimpulse (length), a.rate, juce::dsp::Convolution::Stereo::yes,
                                juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    juce::AudioBuffer<float> buffer (2, a.block);
    auto process = [&]
    {
        juce::dsp::AudioBlock<float> audio (buffer);
        engine.process (juce::dsp::ProcessContextReplacing<float> (audio));
    };
    const auto deadline = benchsupport::wallnanos() + static_cast<int64_t> (60e9);
    while (engine.getCurrentIRSize() != length)
    {
        if (benchsupport::wallnanos() > deadline)
        {
            state.SkipWithError ("the impulse was never installed");
            return;
        }
        buffer.clear();
        process();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    for (int i = 0; i < a.rate / 4 / a.block + 1; ++i) // past the 50 ms crossfade
        process();
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    // Resident growth with the impulse in use (the time-domain copy passed in
    // was released by the engine's loader).
    const auto rss = benchsupport::residentbytes() - rss0;
    pacedrun (state, a, buffer, process);
    state.counters["rss_mb"] = static_cast<double> (rss) / 1e6;
    benchsupport::comparewithzita (state, keyof (a));
}

void BM_velloran (benchmark::State& state)
{
    const auto a = argsof (state);
    const int length = static_cast<int> (a.impulseseconds * a.rate);
    const juce::ScopedNoDenormals noDenormals;
    const auto rss0 = benchsupport::residentbytes();
    convolver engine;
    engine.prepare (a.rate, a.block, 2, 1);
    std::vector<juce::AudioBuffer<float>> impulse (1);
    impulse[0] = stereoimpulse (length);
    engine.take ({ &impulse });
    engine.refresh();
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto rss = benchsupport::residentbytes() - rss0;
    juce::AudioBuffer<float> buffer (2, a.block);
    const auto late0 = engine.latejobs();
    auto partitionthreads = []
    {
        int64_t sum = 0;
        for (const auto& t : benchsupport::threads())
            sum += t.name == "velloranconv" ? t.cpunanos : 0;
        return sum;
    };
    const auto threads0 = partitionthreads();
    pacedrun (state, a, buffer, [&]
    {
        engine.refresh();
        engine.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), a.block, false);
    });
    state.counters["late"] = static_cast<double> (engine.latejobs() - late0);
    state.counters["threads_ms_per_s"] = static_cast<double> (partitionthreads() - threads0) / 1e6 / (static_cast<double> (state.iterations()) * a.block / a.rate);
    state.counters["bytes_per_s_ch"] = static_cast<double> (engine.impulsebytes()) / (a.impulseseconds * 2);
    state.counters["fixed_mb"] = static_cast<double> (engine.fixedbytes()) / 1e6;
    state.counters["rss_mb"] = static_cast<double> (rss) / 1e6;
    state.counters["threads"] = partitionpool::threadcount();
    benchsupport::comparewithzita (state, keyof (a));
}

// The machine's floor: the same paced run with a callback that only copies the
// block. Its worst callback is what the machine itself adds (timer slack, the
// hypervisor taking the virtual CPU away); an engine's worst above its budget
// means little where this one is above it too.
void BM_floor (benchmark::State& state)
{
    const auto a = argsof (state);
    juce::AudioBuffer<float> buffer (2, a.block), copy (2, a.block);
    pacedrun (state, a, buffer, [&]
    {
        for (int c = 0; c < 2; ++c)
            copy.copyFrom (c, 0, buffer, c, 0, a.block);
    });
}

// ---- memory: the processor with a 30 s stereo impulse at 192 kHz -------------------

void BM_memory_processor (benchmark::State& state)
{
    const bool shimmer = state.range (0) != 0;
    constexpr int rate = 192000, block = 256;
    const auto before = benchsupport::residentbytes();
    auto p = std::make_unique<VelloranAudioProcessor>();
    benchsupport::setnormalised (*p, "curve4", shimmer ? 1.0f : 0.0f);
    // 16 quarter notes at 32 bpm: the longest impulse, 30 s. The tempo is
    // heard at the first block, which asks for the long impulse.
    testsupport::fixedtempo tempo (32.0);
    p->setPlayHead (&tempo);
    p->apvts().getParameter ("sync")->setValueNotifyingHost (p->apvts().getParameter ("sync")->convertTo0to1 (16.0f));
    benchsupport::prepare (*p, 2, rate, block);
    bool longest = false;
    for (int attempt = 0; attempt < 3 && ! longest; ++attempt)
        longest = benchsupport::waitforimpulse (*p, 2, block) && p->impulses().impulsegen.contentlength == 30 * rate;
    if (! longest)
    {
        state.SkipWithError ("no 30 s impulse");
        return;
    }
    const auto settled = benchsupport::residentbytes();
    std::atomic<bool> sampling { true };
    std::atomic<int64_t> peak { settled };
    std::thread sampler ([&]
    {
        while (sampling.load())
        {
            peak.store (std::max (peak.load(), benchsupport::residentbytes()));
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });
    size_t enginepeak = 0;
    int most = 0;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        benchsupport::pacer pace (static_cast<double> (block) / rate);
        // A swap, then a second and a third impulse while the older ones sound.
        for (int rebuild = 0; rebuild < 3; ++rebuild)
        {
            p->requestrebuild();
            for (int i = 0; i < 2 * rate / block; ++i)
            {
                benchsupport::fillnoise (buffer, 0.1f, i);
                pace.wait();
                p->processBlock (buffer, midi);
                enginepeak = std::max (enginepeak, p->engine().impulsebytes());
                most = std::max (most, p->engine().holding());
            }
        }
    }
    sampling.store (false);
    sampler.join();
    state.counters["settled_mb"] = static_cast<double> (settled - before) / 1e6;
    state.counters["peak_mb"] = static_cast<double> (peak.load() - before) / 1e6;
    state.counters["engine_peak_mb"] = static_cast<double> (enginepeak) / 1e6;
    state.counters["fixed_mb"] = static_cast<double> (p->engine().fixedbytes()) / 1e6;
    state.counters["held_most"] = most;
}
} // namespace

// {block, rate, impulse seconds x 10, run seconds}
#define VELLORAN_ENGINES(block, rate, tenths, run)                                                                    \
    BENCHMARK (BM_zita)->Args ({ block, rate, tenths, run })->ArgNames ({ "block", "rate", "ir_ds", "s" })            \
        ->Iterations (static_cast<int64_t> (run) * rate / block)->Unit (benchmark::kMicrosecond)->UseRealTime();      \
    BENCHMARK (BM_juce)->Args ({ block, rate, tenths, run })->ArgNames ({ "block", "rate", "ir_ds", "s" })            \
        ->Iterations (static_cast<int64_t> (run) * rate / block)->Unit (benchmark::kMicrosecond)->UseRealTime();      \
    BENCHMARK (BM_velloran)->Args ({ block, rate, tenths, run })->ArgNames ({ "block", "rate", "ir_ds", "s" })        \
        ->Iterations (static_cast<int64_t> (run) * rate / block)->Unit (benchmark::kMicrosecond)->UseRealTime()

#define VELLORAN_WORST(block, rate, tenths, run)                                                                      \
    BENCHMARK (BM_velloran)->Args ({ block, rate, tenths, run })->ArgNames ({ "block", "rate", "ir_ds", "s" })        \
        ->Iterations (static_cast<int64_t> (run) * rate / block)->Unit (benchmark::kMicrosecond)->UseRealTime()

// The ratio to zita-convolver: stereo, 48 kHz, block 256, 6.1 s (the processor's
// impulse at length 1.0), and the same at 192 kHz with 30.1 s.
VELLORAN_ENGINES (256, 48000, 61, 20);
VELLORAN_ENGINES (256, 192000, 301, 20);
// Worst callbacks against their budgets over 60 s of audio, beside the floor.
BENCHMARK (BM_floor)->Args ({ 32, 48000, 61, 60 })->ArgNames ({ "block", "rate", "ir_ds", "s" })
    ->Iterations (60 * 48000 / 32)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (BM_floor)->Args ({ 256, 48000, 61, 60 })->ArgNames ({ "block", "rate", "ir_ds", "s" })
    ->Iterations (60 * 48000 / 256)->Unit (benchmark::kMicrosecond)->UseRealTime();
VELLORAN_WORST (32, 48000, 61, 60);
VELLORAN_WORST (64, 48000, 61, 60);
VELLORAN_WORST (256, 48000, 61, 60);
VELLORAN_WORST (1024, 48000, 61, 60);
VELLORAN_WORST (32, 192000, 301, 60);
VELLORAN_WORST (64, 192000, 301, 60);
VELLORAN_WORST (256, 192000, 301, 60);
VELLORAN_WORST (1024, 192000, 301, 60);

BENCHMARK (BM_memory_processor)->Arg (0)->Arg (1)->ArgName ("shimmer")->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
