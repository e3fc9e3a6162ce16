// Many instances in one process, as in a DAW session: eight stereo
// VelloranAudioProcessors (48 kHz, block 256, Length 1.0: a 6.1 s impulse, no
// Shimmer curve assigned), processed one after the other on the same audio
// thread in each period (as a host's single audio thread does), paced on an
// absolute schedule; beside eight zita-convolver stereo instances on impulses
// of the same length, run the same way in the same run.
//
// Arguments: instances, block, rt (1: the audio thread at SCHED_FIFO 50 where
// the system permits; 0: normal scheduling), s (audio seconds). Instances are
// made and prepared at normal priority, then brought to their impulse one by
// one on the audio thread.
//
// Counters (one callback = one period: every instance's block)
//   rtf          instance-seconds of audio / CPU seconds of every thread of the
//                process (so comparable with a single instance's rtf)
//   vs_zita      rtf / the rtf of BM_instances_zita with the same arguments
//   cpu_pct      CPU of every thread of the process / wall time, in percent
//                of one core
//   rss_mb       the process's resident memory during the run
//   rss_growth_mb, rss_per_instance_mb  growth from before the instances were
//                made, in all and per instance
//   threads      threads of the process during the run
//   wakeups_per_s  voluntary context switches per second of every thread but
//                the audio thread (the plug-ins' threads), and per thread name
//                (<name>_wakeups_per_s, <name>_cpu_pct; see measure.h)
//   late         partition jobs the audio thread ran or waited for, summed
//   max_us, p999_us, worst_pct, p999_pct, over, over_half  as in plugin_bench
//
// Run (about 30-60 s for the set-up of eight instances, then the run):
//   build/bench/velloran_bench_instances
#include "bench/benchsupport.h"
#include "bench/zitastereo.h"

#include <map>

namespace
{
constexpr int rate = 48000;

struct caseargs
{
    int instances = 8, block = 256;
    bool realtime = true;
    double seconds = 10.0;
};

caseargs argsof (const benchmark::State& state)
{
    return { static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), state.range (2) != 0,
             static_cast<double> (state.range (3)) };
}

std::string keyof (const caseargs& a)
{
    return std::to_string (a.instances) + "/" + std::to_string (a.block) + "/" + std::to_string (a.realtime);
}

std::map<std::string, double>& zitartf()
{
    static std::map<std::string, double> values;
    return values;
}

// The counters both cases print beside pacedrun's.
void report (benchmark::State& state, const caseargs& a, int64_t rss0, int64_t process0, int64_t wall0)
{
    const auto rss = benchsupport::residentbytes();
    state.counters["cpu_pct"] = 100.0 * static_cast<double> (benchsupport::processcpunanos() - process0)
                                / static_cast<double> (benchsupport::wallnanos() - wall0);
    state.counters["rss_mb"] = static_cast<double> (rss) / 1e6;
    state.counters["rss_growth_mb"] = static_cast<double> (rss - rss0) / 1e6;
    state.counters["rss_per_instance_mb"] = static_cast<double> (rss - rss0) / 1e6 / a.instances;
}

void BM_instances_zita (benchmark::State& state)
{
    const auto a = argsof (state);
    const auto rss0 = benchsupport::residentbaseline();
    std::vector<std::unique_ptr<benchsupport::zitastereo>> zitas;
    std::vector<juce::AudioBuffer<float>> buffers;
    {
        // The time-domain impulse goes once every instance has its copy.
        const auto impulse = benchsupport::decayingnoise (2, static_cast<int> (std::round (benchsupport::hallseconds * rate)));
        for (int k = 0; k < a.instances; ++k)
        {
            zitas.push_back (std::make_unique<benchsupport::zitastereo>());
            if (! zitas.back()->start (impulse, a.block, a.realtime))
            {
                state.SkipWithError ("zita-convolver refused the configuration");
                return;
            }
            buffers.emplace_back (2, a.block);
        }
    }
    benchsupport::noiseblocks noise (2, rate);
    const benchsupport::audiothreadpriority priority (a.realtime);
    const auto process0 = benchsupport::processcpunanos();
    const auto wall0 = benchsupport::wallnanos();
    const double period = static_cast<double> (a.block) / rate;
    benchsupport::pacedrun (state, period, period * a.instances,
                            [&] { for (auto& b : buffers) noise.copynext (b.getArrayOfWritePointers(), a.block); },
                            [&] { for (size_t k = 0; k < zitas.size(); ++k) zitas[k]->process (buffers[k].getArrayOfWritePointers()); });
    report (state, a, rss0, process0, wall0);
    int late = 0;
    for (auto& z : zitas)
        late += z->late;
    state.counters["late"] = late;
    state.counters["fifo"] = priority.active ? 1 : 0;
    zitartf()[keyof (a)] = state.counters["rtf"];
}

void BM_instances (benchmark::State& state)
{
    const auto a = argsof (state);
    const auto rss0 = benchsupport::residentbaseline();
    std::vector<std::unique_ptr<VelloranAudioProcessor>> processors;
    std::vector<juce::AudioBuffer<float>> buffers;
    for (int k = 0; k < a.instances; ++k)
    {
        processors.push_back (benchsupport::makehall (rate, a.block));
        buffers.emplace_back (2, a.block);
    }
    const benchsupport::audiothreadpriority priority (a.realtime);
    for (auto& p : processors)
    {
        const auto error = benchsupport::readyhall (*p, a.block);
        if (! error.empty())
        {
            state.SkipWithError (error.c_str());
            return;
        }
    }
    int64_t late0 = 0;
    for (auto& p : processors)
        late0 += p->convolution.latejobs();
    juce::MidiBuffer midi;
    benchsupport::noiseblocks noise (2, rate);
    const auto process0 = benchsupport::processcpunanos();
    const auto wall0 = benchsupport::wallnanos();
    const double period = static_cast<double> (a.block) / rate;
    benchsupport::pacedrun (state, period, period * a.instances,
                            [&] { for (auto& b : buffers) noise.copynext (b.getArrayOfWritePointers(), a.block); },
                            [&] { for (size_t k = 0; k < processors.size(); ++k) processors[k]->processBlock (buffers[k], midi); });
    report (state, a, rss0, process0, wall0);
    int64_t late = -late0;
    for (auto& p : processors)
        late += p->convolution.latejobs();
    state.counters["late"] = static_cast<double> (late);
    state.counters["fifo"] = priority.active ? 1 : 0;
    const auto zita = zitartf().find (keyof (a));
    if (zita != zitartf().end())
        state.counters["vs_zita"] = state.counters["rtf"] / zita->second;
}
} // namespace

// {instances, block, rt, audio seconds}: zita first, for the ratio.
#define VELLORAN_INSTANCES(instances, block, rt, seconds)                                                              \
    BENCHMARK (BM_instances_zita)->Args ({ instances, block, rt, seconds })                                          \
        ->ArgNames ({ "instances", "block", "rt", "s" })->Iterations (static_cast<int64_t> (seconds) * rate / block)  \
        ->Unit (benchmark::kMicrosecond)->UseRealTime();                                                              \
    BENCHMARK (BM_instances)->Args ({ instances, block, rt, seconds })                                               \
        ->ArgNames ({ "instances", "block", "rt", "s" })->Iterations (static_cast<int64_t> (seconds) * rate / block)  \
        ->Unit (benchmark::kMicrosecond)->UseRealTime()

VELLORAN_INSTANCES (8, 256, 1, 10);
VELLORAN_INSTANCES (8, 256, 0, 10);
