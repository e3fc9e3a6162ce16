// Steady-state processBlock: the "hall" at length 1.0 (6.0 s content, 6.1 s
// impulse), after the first impulse is handed over and the engines' crossfade
// into it is over. Each iteration is one host callback on fresh noise.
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
//                (the engines' loader thread; the impulse worker is not alive)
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

    auto p = std::make_unique<VelloranAudioProcessor>();
    benchsupport::setnormalised (*p, "length", 1.0f);
    benchsupport::setnormalised (*p, "curve4", shimmer ? 1.0f : 0.0f); // 7 = Shimmer, 0 = none
    benchsupport::prepare (*p, channels, rate, block);
    if (! benchsupport::waitforimpulse (*p, channels, block) || ! benchsupport::settle (*p, channels, block, shimmer))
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
    std::vector<int64_t> walls;
    walls.reserve (static_cast<size_t> (state.max_iterations));

    const int builds0 = p->buildsstarted.load();
    const auto others0 = benchsupport::otherthreadscpunanos();
    const auto process0 = benchsupport::processcpunanos();
    int64_t callbackcpu = 0, maxcpu = 0, maxwall = 0, allocs = 0;
    int position = 0;
    for (auto _ : state)
    {
        if (position + block > noise.getNumSamples())
            position = 0;
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, noise, c, position, block);
        position += block;

        benchsupport::armallocations();
        const auto w0 = benchsupport::wallnanos();
        const auto c0 = benchsupport::threadcpunanos();
        p->processBlock (buffer, midi);
        const auto c1 = benchsupport::threadcpunanos();
        const auto w1 = benchsupport::wallnanos();
        allocs += benchsupport::disarmallocations();

        callbackcpu += c1 - c0;
        maxcpu = std::max (maxcpu, c1 - c0);
        maxwall = std::max (maxwall, w1 - w0);
        walls.push_back (w1 - w0);
    }
    const auto processcpu = benchsupport::processcpunanos() - process0;
    const auto others = benchsupport::otherthreadscpunanos() - others0;

    const double audioseconds = static_cast<double> (state.iterations()) * block / rate;
    std::sort (walls.begin(), walls.end());
    const auto p999 = walls.empty() ? 0 : walls[std::min (walls.size() - 1, walls.size() * 999 / 1000)];
    double mean = 0.0;
    for (auto w : walls)
        mean += static_cast<double> (w);
    mean /= std::max<size_t> (1, walls.size());

    state.counters["rtf"] = audioseconds / (static_cast<double> (processcpu) / 1e9);
    state.counters["rtf_audio"] = audioseconds / (static_cast<double> (callbackcpu) / 1e9);
    state.counters["mean_us"] = mean / 1e3;
    state.counters["max_us"] = static_cast<double> (maxwall) / 1e3;
    state.counters["max_cpu_us"] = static_cast<double> (maxcpu) / 1e3;
    state.counters["p999_us"] = static_cast<double> (p999) / 1e3;
    state.counters["budget_us"] = 1e6 * block / rate;
    state.counters["others_ms"] = static_cast<double> (others) / 1e6;
    state.counters["allocs"] = static_cast<double> (allocs);
    state.counters["builds"] = p->buildsstarted.load() - builds0;
    state.counters["head"] = VelloranAudioProcessor::headsize (p->piecesize());
}

int64_t iterationsfor (int rate, int block) { return static_cast<int64_t> (runseconds * rate / block); }
} // namespace

#define VELLORAN_PROCESSBLOCK(name, channels, rate, block, shimmer)                                                 \
    BENCHMARK_CAPTURE (BM_processblock, name, 0)                                                                   \
        ->Args ({ channels, rate, block, shimmer })                                                                \
        ->ArgNames ({ "ch", "rate", "block", "shimmer" })                                                          \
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
