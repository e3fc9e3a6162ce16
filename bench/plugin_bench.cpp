// The whole plug-in as a host runs it, beside zita-convolver in the same run:
// VelloranAudioProcessor::processBlock, stereo, 48 kHz, Length 1.0 (a 6.1 s
// impulse), no Shimmer curve assigned, on noise; one callback per block period
// on an absolute schedule (benchsupport::pacer), so that the plug-in's threads
// get the time between callbacks they get in a host.
//
//   BM_plugin_zita  zita-convolver (see zitastereo.h) on a decaying-noise
//                   impulse of the same length, same block, two channels.
//   BM_plugin       the processor, prepared with samplesPerBlock = `announced`
//                   and sent blocks of `block` (announced 8192 with blocks of
//                   256: a host that announces more than it sends).
//
// Arguments: block, rt (1: the audio thread at SCHED_FIFO 50 where the system
// permits, counter fifo; 0: normal scheduling), announced, s (audio seconds).
// The plug-in is made and prepared at normal priority (its threads must not
// inherit the audio thread's); the audio thread's priority holds from its
// first block on, as in a host. No message loop runs: the in-process
// processor has no message thread of its own (JUCE's message manager belongs
// to this program's main thread, which is the audio thread here); the LV2
// benchmark counts the one JUCE's wrapper starts.
//
// Counters
//   rtf          audio seconds / CPU seconds of every thread of the process
//                over the run (the audio thread, the plug-in's or zita's
//                threads, anything else awake)
//   vs_zita      rtf / the rtf of BM_plugin_zita with the same arguments in
//                this run (>= 1: at least as fast as zita-convolver)
//   vs_zita_paired, paired_lo, paired_hi   after the run: zita and the
//                plug-in alternate in 5 pairs of 2 s paced runs; the median,
//                lowest and highest of the pairs' rtf ratios (see pairing)
//   rtf_audio    audio seconds / CPU seconds of the callbacks alone
//   max_us, p999_us, worst_pct, p999_pct   worst and 99.9th-percentile callback
//                (wall) and both against the period (budget_us)
//   over, over_half  callbacks longer than the period, than half of it
//   max_cpu_us   worst thread-CPU time of one callback (preemption excluded)
//   late         partition jobs the audio thread had to run or wait for
//                (convolver::latejobs); zita: cycles that ended late
//   threads, others_cpu_pct, wakeups_per_s, <name>_cpu_pct,
//   <name>_wakeups_per_s   the process's threads but the audio thread (see
//                measure.h: threadusage)
//   allocs       heap calls made by the callbacks
//   builds       impulse builds started during the run (expected 0)
//   floor_rtf    the rtf of the least work the engine's layout needs for this
//                impulse (partitionfloor.h: transforms, multiply-adds and head
//                taps alone, one thread, nothing else)
//   floor_pct    100 x rtf / floor_rtf: the share of the process's CPU that is
//                that work (the rest is threads, copies and bookkeeping)
//   floor_small_pct  the share of the floor that is the head's taps and the
//                partitions shorter than the block: the zero-latency work of
//                small blocks, which zita-convolver (smallest partition: the
//                block, one block of latency) does not do
// Memory: velloran_bench_memory (per instance, each in a fresh process).
//
// Run (10-15 s of audio per case, 20 s of pairs and the set-up, about 10 min in all):
//   build/bench/velloran_bench_plugin
//   build/bench/velloran_bench_plugin --benchmark_filter='block:256/rt:0'
#include "bench/benchsupport.h"
#include "bench/partitionfloor.h"
#include "bench/zitastereo.h"


namespace
{
constexpr int rate = 48000;

struct caseargs
{
    int block = 256;
    bool realtime = true;
    int announced = 256;
    double seconds = 10.0;
};

caseargs argsof (const benchmark::State& state)
{
    return { static_cast<int> (state.range (0)), state.range (1) != 0, static_cast<int> (state.range (2)),
             static_cast<double> (state.range (3)) };
}

std::string keyof (const caseargs& a)
{
    return std::to_string (a.block) + "/" + std::to_string (a.realtime) + "/" + std::to_string (a.announced);
}

// zita-convolver on a decaying-noise impulse as long as the hall's.
bool startzita (benchsupport::zitastereo& zita, const caseargs& a)
{
    return zita.start (benchsupport::decayingnoise (2, static_cast<int> (std::round (benchsupport::hallseconds * rate))), a.block,
                       a.realtime);
}

void BM_plugin_zita (benchmark::State& state)
{
    const auto a = argsof (state);
    benchsupport::zitastereo zita;
    if (! startzita (zita, a))
    {
        state.SkipWithError ("zita-convolver refused the configuration");
        return;
    }
    juce::AudioBuffer<float> buffer (2, a.block);
    benchsupport::noiseblocks noise (2, rate);
    const benchsupport::audiothreadpriority priority (a.realtime);
    benchsupport::pacedrun (state, static_cast<double> (a.block) / rate, static_cast<double> (a.block) / rate,
                            [&] { noise.copynext (buffer.getArrayOfWritePointers(), a.block); },
                            [&] { zita.process (buffer.getArrayOfWritePointers()); });
    state.counters["late"] = zita.late;
    state.counters["fifo"] = priority.active ? 1 : 0;
    benchsupport::recordzita (state, keyof (a));
}

// The plug-in and zita-convolver in alternation: `pairs` times a paced run of
// zita, then one of the plug-in, `pairseconds` each, on the same noise. The
// load of a shared machine changes over seconds; the two runs of a pair meet
// the same, so the median of the pairs' ratios moves less between runs of the
// benchmark than the ratio of the two long runs does.
struct pairing
{
    static constexpr int pairs = 5;
    static constexpr double pairseconds = 2.0;
    double median = 0.0, lowest = 0.0, highest = 0.0;
};

template <typename Fill, typename Plugin>
pairing pairwithzita (benchsupport::zitastereo& zita, const caseargs& a, juce::AudioBuffer<float>& buffer, Fill&& fill,
                      Plugin&& plugin)
{
    const double period = static_cast<double> (a.block) / rate;
    const auto callbacks = static_cast<int64_t> (pairing::pairseconds / period);
    std::vector<double> ratios;
    for (int i = 0; i < pairing::pairs; ++i)
    {
        const auto z = benchsupport::pacedloop (callbacks, period, period, fill,
                                                [&] { zita.process (buffer.getArrayOfWritePointers()); });
        const auto v = benchsupport::pacedloop (callbacks, period, period, fill, plugin);
        ratios.push_back (v.at ("rtf") / z.at ("rtf"));
    }
    std::sort (ratios.begin(), ratios.end());
    return { ratios[ratios.size() / 2], ratios.front(), ratios.back() };
}

void BM_plugin (benchmark::State& state)
{
    const auto a = argsof (state);
    auto p = benchsupport::makehall (rate, a.announced);
    const benchsupport::audiothreadpriority priority (a.realtime);
    const auto error = benchsupport::readyhall (*p, a.block);
    if (! error.empty())
    {
        state.SkipWithError (error.c_str());
        return;
    }
    juce::AudioBuffer<float> buffer (2, a.block);
    juce::MidiBuffer midi;
    benchsupport::noiseblocks noise (2, rate);
    const auto late0 = p->engine().latejobs();
    const int builds0 = p->impulses().buildsstarted.load();
    const auto fill = [&] { noise.copynext (buffer.getArrayOfWritePointers(), a.block); };
    const auto plugin = [&] { p->processBlock (buffer, midi); };
    benchsupport::pacedrun (state, static_cast<double> (a.block) / rate, static_cast<double> (a.block) / rate, fill, plugin);
    state.counters["late"] = static_cast<double> (p->engine().latejobs() - late0);
    state.counters["builds"] = p->impulses().buildsstarted.load() - builds0;
    // zita's threads set their own scheduling (zitastereo.h).
    benchsupport::zitastereo zita;
    if (startzita (zita, a))
    {
        const auto paired = pairwithzita (zita, a, buffer, fill, plugin);
        state.counters["vs_zita_paired"] = paired.median;
        state.counters["paired_lo"] = paired.lowest;
        state.counters["paired_hi"] = paired.highest;
    }
    state.counters["fifo"] = priority.active ? 1 : 0;
    benchsupport::comparewithzita (state, keyof (a));
    const auto floor = benchsupport::partitionfloor (rate, p->engine().currentlength(), 2, a.block);
    state.counters["floor_rtf"] = 1.0 / floor.seconds;
    state.counters["floor_pct"] = 100.0 * state.counters["rtf"] * floor.seconds;
    state.counters["floor_small_pct"] = 100.0 * floor.belowblock / floor.seconds;
}
} // namespace

// {block, rt, announced, audio seconds}: zita first, for the ratio.
#define VELLORAN_PLUGIN(block, rt, announced, seconds)                                                                 \
    BENCHMARK (BM_plugin_zita)->Args ({ block, rt, announced, seconds })                                             \
        ->ArgNames ({ "block", "rt", "announced", "s" })->Iterations (static_cast<int64_t> (seconds) * rate / block)  \
        ->Unit (benchmark::kMicrosecond)->UseRealTime();                                                              \
    BENCHMARK (BM_plugin)->Args ({ block, rt, announced, seconds })                                                  \
        ->ArgNames ({ "block", "rt", "announced", "s" })->Iterations (static_cast<int64_t> (seconds) * rate / block)  \
        ->Unit (benchmark::kMicrosecond)->UseRealTime()

VELLORAN_PLUGIN (32, 1, 32, 10);
VELLORAN_PLUGIN (64, 1, 64, 10);
VELLORAN_PLUGIN (128, 1, 128, 10);
VELLORAN_PLUGIN (256, 1, 256, 10);
VELLORAN_PLUGIN (512, 1, 512, 10);
VELLORAN_PLUGIN (1024, 1, 1024, 10);
VELLORAN_PLUGIN (32, 0, 32, 10);
VELLORAN_PLUGIN (64, 0, 64, 10);
VELLORAN_PLUGIN (128, 0, 128, 10);
VELLORAN_PLUGIN (256, 0, 256, 10);
VELLORAN_PLUGIN (512, 0, 512, 10);
VELLORAN_PLUGIN (1024, 0, 1024, 10);
// A host that announces 8192 and sends 256.
VELLORAN_PLUGIN (256, 1, 8192, 15);
VELLORAN_PLUGIN (256, 0, 8192, 15);
