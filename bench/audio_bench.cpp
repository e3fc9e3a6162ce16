// Steady-state processBlock: the "hall" at length 1.0 (6.0 s content, 6.1 s
// impulse), after the first impulse is in use and no older one rings out. Each
// iteration is one host callback on fresh noise, paced in real time (one per
// block period, as a host calls), so that the engine's partition threads get
// the time between callbacks they get in a host, on a thread that runs as a
// host's audio thread (SCHED_FIFO 50 where the system permits). paced:0 runs
// the callbacks back to back instead (as this benchmark did before the engine
// had threads: the figures to compare with earlier runs).
//
// Counters
//   rtf          audio seconds / process CPU seconds over the run (every thread
//                of the process: this audio thread, the engines' loader thread,
//                anything else awake)
//   rtf_audio    audio seconds / CPU seconds of the callbacks alone
//   mean_us      mean wall time of one callback
//   max_us       worst wall time of one callback (includes preemption on a shared machine)
//   max_cpu_us   worst thread-CPU time of one callback (preemption excluded)
//   p999_us      99.9th percentile wall time of one callback
//   others_ms    CPU time of every other thread of the process during the run
//                (the engine's partition threads; the loader and the impulse
//                builds' pool sleep)
//   late         partition jobs not finished when due (the audio thread ran or
//                waited for them)
//   allocs       heap calls (malloc family and free) made by the callbacks
//   builds       impulse builds started during the run (expected 0)
#include "bench/benchsupport.h"

#include <algorithm>

namespace
{
constexpr double runseconds = 20.0; // audio per benchmark

void BM_processblock (benchmark::State& state, int)
{
    const int channels = static_cast<int> (state.range (0));
    const int rate = static_cast<int> (state.range (1));
    const int block = static_cast<int> (state.range (2));
    const bool shimmer = state.range (3) != 0;
    const bool paced = state.range (4) != 0;

    auto p = std::make_unique<VelloranAudioProcessor>();
    benchsupport::setnormalised (*p, "length", 1.0f);
    benchsupport::setnormalised (*p, "curve4", shimmer ? 1.0f : 0.0f); // 7 = Shimmer, 0 = none
    benchsupport::prepare (*p, channels, rate, block);
    if (! benchsupport::waitforimpulse (*p, channels, block) || ! benchsupport::settle (*p, channels, block))
    {
        state.SkipWithError ("the first impulse never came into use");
        return;
    }
    if ((p->findcurve (7) != -1) != shimmer)
    {
        state.SkipWithError ("Shimmer assignment not as asked");
        return;
    }

    // A few seconds of noise, cycled through.
    juce::AudioBuffer<float> noise (channels, rate * 2);
    benchsupport::fillnoise (noise, 0.25f, 7);
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    const int builds0 = p->impulses().buildsstarted.load();
    const auto others0 = benchsupport::otherthreadscpunanos();
    benchsupport::callbackstats stats (static_cast<size_t> (state.max_iterations));
    int position = 0;
    const auto late0 = p->engine().latejobs();
    const benchsupport::audiothreadpriority priority;
    benchsupport::pacer pace (static_cast<double> (block) / rate);
    for (auto _ : state)
    {
        if (position + block > noise.getNumSamples())
            position = 0;
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, noise, c, position, block);
        position += block;
        if (paced)
            pace.wait();
        stats.measure ([&] { p->processBlock (buffer, midi); });
    }
    const auto others = benchsupport::otherthreadscpunanos() - others0;
    stats.report (state, static_cast<double> (state.iterations()) * block / rate);
    state.counters["budget_us"] = 1e6 * block / rate;
    state.counters["others_ms"] = static_cast<double> (others) / 1e6;
    state.counters["allocs"] = static_cast<double> (stats.allocations());
    state.counters["builds"] = p->impulses().buildsstarted.load() - builds0;
    state.counters["late"] = static_cast<double> (p->engine().latejobs() - late0);
    state.counters["engine_mb"] = static_cast<double> (p->engine().impulsebytes() + p->engine().fixedbytes()) / 1e6;
}

int64_t iterationsfor (int rate, int block) { return static_cast<int64_t> (runseconds * rate / block); }
} // namespace

#define VELLORAN_PROCESSBLOCK(name, channels, rate, block, shimmer)                                                 \
    BENCHMARK_CAPTURE (BM_processblock, name, 0)                                                                   \
        ->Args ({ channels, rate, block, shimmer, 1 })                                                             \
        ->Args ({ channels, rate, block, shimmer, 0 })                                                             \
        ->ArgNames ({ "ch", "rate", "block", "shimmer", "paced" })                                                 \
        ->Iterations (iterationsfor (rate, block))                                                                 \
        ->Unit (benchmark::kMicrosecond)

VELLORAN_PROCESSBLOCK (stereo48, 2, 48000, 256, 0);
VELLORAN_PROCESSBLOCK (stereo48, 2, 48000, 256, 1);
VELLORAN_PROCESSBLOCK (stereo48, 2, 48000, 32, 0);
VELLORAN_PROCESSBLOCK (stereo48, 2, 48000, 32, 1);
VELLORAN_PROCESSBLOCK (stereo48, 2, 48000, 1024, 0);
VELLORAN_PROCESSBLOCK (stereo48, 2, 48000, 1024, 1);
VELLORAN_PROCESSBLOCK (mono96, 1, 96000, 256, 0);
VELLORAN_PROCESSBLOCK (mono96, 1, 96000, 256, 1);
VELLORAN_PROCESSBLOCK (surround48, 6, 48000, 256, 0);
VELLORAN_PROCESSBLOCK (surround48, 6, 48000, 256, 1);
