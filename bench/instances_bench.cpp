// Many instances in one process, as in a DAW session: eight stereo
// VelloranAudioProcessors (48 kHz, block 256, Length 1.0: a 6.1 s impulse, no
// Shimmer curve assigned), processed one after the other on the same audio
// thread in each period (as a host's single audio thread does), paced on an
// absolute schedule; beside eight zita-convolver stereo instances on impulses
// of the same length, run the same way in the same run.
//
// Each case runs in a fresh process of this program (childprocess.h), so that
// its resident memory, threads and wake-ups are its own, not what earlier
// cases left (freed heap that hides growth, a process-wide pool still alive).
// In it, the instances are made and prepared at normal priority, the audio
// thread takes its priority, brings them to their impulse one by one, and runs.
//
// Arguments: instances, block, rt (1: the audio thread at SCHED_FIFO 50 where
// the system permits, counter fifo; 0: normal scheduling), s (audio seconds).
//
// Counters (one callback = one period: every instance's block)
//   rtf          instance-seconds of audio / CPU seconds of every thread of the
//                process (so comparable with a single instance's rtf)
//   vs_zita      rtf / the rtf of BM_instances_zita with the same arguments
//   cpu_pct      CPU of every thread of the process / wall time over the run,
//                in percent of one core
//   rss_mb       the process's resident memory during the run
//   rss_growth_mb, rss_per_instance_mb  its growth from before the instances
//                were made, in all and per instance
//   threads      threads of the process during the run
//   wakeups_per_s  voluntary context switches per second of every thread but
//                the audio thread (the instances' threads), and per thread name
//                (<name>_wakeups_per_s, <name>_cpu_pct; see measure.h)
//   late         partition jobs the audio thread ran or waited for, summed
//                (zita: cycles that ended late)
//   max_us, p999_us, worst_pct, p999_pct, over, over_half, allocs  as in
//                plugin_bench
// The time column is the child's whole run, set-up included.
//
// Run (30-60 s per case on a busy machine, most of it the eight impulse builds):
//   build/bench/velloran_bench_instances
#include "bench/benchsupport.h"
#include "bench/childprocess.h"
#include "bench/zitastereo.h"

#include <sstream>

namespace
{
constexpr int rate = 48000;

struct caseargs
{
    int instances = 8, block = 256;
    bool realtime = true;
    int seconds = 10;

    std::string text() const
    {
        return std::to_string (instances) + " " + std::to_string (block) + " " + std::to_string (realtime ? 1 : 0) + " "
               + std::to_string (seconds);
    }
};

caseargs argsof (const benchmark::State& state)
{
    return { static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), state.range (2) != 0,
             static_cast<int> (state.range (3)) };
}

caseargs argsof (const std::string& text)
{
    caseargs a;
    int realtime = 1;
    std::istringstream (text) >> a.instances >> a.block >> realtime >> a.seconds;
    a.realtime = realtime != 0;
    return a;
}

// One period: every instance's block, one after the other, on fresh noise.
template <typename Process>
benchsupport::figures run (const caseargs& a, int64_t rss0, std::vector<juce::AudioBuffer<float>>& buffers, Process&& process)
{
    benchsupport::noiseblocks noise (2, rate);
    const auto process0 = benchsupport::processcpunanos();
    const auto wall0 = benchsupport::wallnanos();
    const double period = static_cast<double> (a.block) / rate;
    auto figures = benchsupport::pacedloop (
        static_cast<int64_t> (a.seconds) * rate / a.block, period, period * a.instances,
        [&] { for (auto& b : buffers) noise.copynext (b.getArrayOfWritePointers(), a.block); }, process);
    const auto rss = benchsupport::residentbytes();
    figures["cpu_pct"] = 100.0 * static_cast<double> (benchsupport::processcpunanos() - process0)
                         / static_cast<double> (benchsupport::wallnanos() - wall0);
    figures["rss_mb"] = static_cast<double> (rss) / 1e6;
    figures["rss_growth_mb"] = static_cast<double> (rss - rss0) / 1e6;
    figures["rss_per_instance_mb"] = static_cast<double> (rss - rss0) / 1e6 / a.instances;
    return figures;
}

benchsupport::figures zitachild (const std::string& text)
{
    const auto a = argsof (text);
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
                return {};
            buffers.emplace_back (2, a.block);
        }
    }
    const benchsupport::audiothreadpriority priority (a.realtime);
    auto figures = run (a, rss0, buffers, [&]
    {
        for (size_t k = 0; k < zitas.size(); ++k)
            zitas[k]->process (buffers[k].getArrayOfWritePointers());
    });
    int late = 0;
    for (auto& z : zitas)
        late += z->late;
    figures["late"] = late;
    figures["fifo"] = priority.active ? 1 : 0;
    return figures;
}

benchsupport::figures velloranchild (const std::string& text)
{
    const auto a = argsof (text);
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
            std::fprintf (stderr, "%s\n", error.c_str());
            return {};
        }
    }
    int64_t late = 0;
    for (auto& p : processors)
        late -= p->engine().latejobs();
    juce::MidiBuffer midi;
    auto figures = run (a, rss0, buffers, [&]
    {
        for (size_t k = 0; k < processors.size(); ++k)
            processors[k]->processBlock (buffers[k], midi);
    });
    for (auto& p : processors)
        late += p->engine().latejobs();
    figures["late"] = static_cast<double> (late);
    figures["fifo"] = priority.active ? 1 : 0;
    return figures;
}

[[maybe_unused]] const bool registered = benchsupport::registerchild ("instances-zita", zitachild)
                                         && benchsupport::registerchild ("instances-velloran", velloranchild);

void runcase (benchmark::State& state, const char* child)
{
    const auto a = argsof (state);
    benchsupport::figures figures;
    for (auto _ : state)
        figures = benchsupport::runchild (child, a.text());
    if (figures.empty())
    {
        state.SkipWithError ("the child process failed (see its messages above)");
        return;
    }
    benchsupport::setcounters (state, figures);
}

void BM_instances_zita (benchmark::State& state)
{
    runcase (state, "instances-zita");
    benchsupport::recordzita (state, argsof (state).text());
}

void BM_instances (benchmark::State& state)
{
    runcase (state, "instances-velloran");
    benchsupport::comparewithzita (state, argsof (state).text());
}
} // namespace

// {instances, block, rt, audio seconds}: zita first, for the ratio.
#define VELLORAN_INSTANCES(instances, block, rt, seconds)                                                            \
    BENCHMARK (BM_instances_zita)->Args ({ instances, block, rt, seconds })                                        \
        ->ArgNames ({ "instances", "block", "rt", "s" })->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime(); \
    BENCHMARK (BM_instances)->Args ({ instances, block, rt, seconds })                                             \
        ->ArgNames ({ "instances", "block", "rt", "s" })->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime()

VELLORAN_INSTANCES (8, 256, 1, 10);
VELLORAN_INSTANCES (8, 256, 0, 10);
