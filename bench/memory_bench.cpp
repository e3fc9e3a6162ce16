// Memory of one stereo instance with a 6.1 s impulse (Length 1.0, no Shimmer
// curve assigned, block 256), beside zita-convolver's for an impulse of the
// same length at the same rate, measured the same way.
//
// Each measurement runs in a fresh process of this program (childprocess.h:
// a new start of itself, not a bare fork, which would inherit the parent's
// heap, whose free blocks hide growth, and its peak): the child brings up JUCE
// as every benchmark program does, starts its peak over (clear_refs), notes
// its resident memory, makes the instance, runs it until its impulse is in
// use and settled (velloran: benchsupport::readyhall, paced blocks of noise
// through the impulse's length, so that every partition has been transformed;
// zita: the impulse handed over and freed, then 1 s of paced blocks), and
// reports.
//
// Counters (velloran_* and zita_*)
//   *_rss_mb           growth of resident memory (VmRSS) from before the
//                      instance was made to its impulse in use and settled
//   *_peak_mb          growth of the peak (VmHWM) over the same span: what the
//                      instance needed at most, building its impulse included
//   *_process_peak_mb  the child process's whole peak (this program's own
//                      start-up, JUCE and Google Benchmark included)
//   velloran_engine_mb the engine's own count (convolver impulsebytes +
//                      fixedbytes)
//   velloran_threads, zita_threads  threads of the child with the instance
//   velloran_change_peak_mb, velloran_change_process_peak_mb
//                      the same peaks once Length went on from 1.0 to 0.99
//                      and the new impulse came into use (built while the old
//                      one rang out: the instance's largest need)
//   peak_over_zita_mb  velloran_peak_mb - zita_peak_mb
//   change_peak_over_zita_mb  velloran_change_peak_mb - zita_peak_mb
//   peak_reset         1 when the kernel let the children start their peak
//                      over (else the peaks include the child's start-up)
//
// Run (a few seconds at 48 kHz, tens of seconds at 192 kHz on a busy machine):
//   build/bench/velloran_bench_memory
#include "bench/benchsupport.h"
#include "bench/childprocess.h"
#include "bench/zitastereo.h"

namespace
{
constexpr int block = 256;

struct baseline
{
    bool reset = benchsupport::resetpeakresident();
    int64_t rss = benchsupport::residentbytes();

    benchsupport::figures figures() const
    {
        const auto peak = benchsupport::peakresidentbytes();
        return { { "rss_mb", static_cast<double> (benchsupport::residentbytes() - rss) / 1e6 },
                 { "peak_mb", static_cast<double> (peak - rss) / 1e6 },
                 { "process_peak_mb", static_cast<double> (peak) / 1e6 },
                 { "threads", static_cast<double> (benchsupport::threads().size()) },
                 { "peak_reset", reset ? 1.0 : 0.0 } };
    }
};

// Length 1.0 to 0.99 (6.1 s to 6.0 s) on a settled instance: the new impulse
// is built and switched in while the old one rings out, when the instance
// needs the most memory. Paced blocks of noise until the new impulse is in
// use and settled.
bool changelength (VelloranAudioProcessor& p)
{
    const auto before = p.impulselength();
    benchsupport::setnormalised (p, "length", 0.99f);
    return benchsupport::playuntil (p, 2, block, [&] { return p.impulselength() != before; })
           && benchsupport::settle (p, 2, block);
}

benchsupport::figures velloranchild (const std::string& argument)
{
    const int rate = std::stoi (argument);
    const baseline before;
    auto p = benchsupport::makehall (rate, block);
    const auto error = benchsupport::readyhall (*p, block);
    if (! error.empty())
    {
        std::fprintf (stderr, "velloran at %d Hz: %s\n", rate, error.c_str());
        return {};
    }
    auto figures = before.figures();
    figures["engine_mb"] = static_cast<double> (p->engine().impulsebytes() + p->engine().fixedbytes()) / 1e6;
    if (! changelength (*p))
    {
        std::fprintf (stderr, "velloran at %d Hz: the Length change never came into use\n", rate);
        return {};
    }
    const auto changed = before.figures();
    figures["change_peak_mb"] = changed.at ("peak_mb");
    figures["change_process_peak_mb"] = changed.at ("process_peak_mb");
    return figures;
}

benchsupport::figures zitachild (const std::string& argument)
{
    const int rate = std::stoi (argument);
    const baseline before;
    benchsupport::zitastereo zita;
    {
        const auto impulse = benchsupport::decayingnoise (2, static_cast<int> (std::round (benchsupport::hallseconds * rate)));
        if (! zita.start (impulse, block, false))
            return {};
    }
    juce::AudioBuffer<float> buffer (2, block);
    benchsupport::noiseblocks noise (2, rate);
    benchsupport::pacer pace (static_cast<double> (block) / rate);
    for (int i = 0; i < rate / block; ++i)
    {
        noise.copynext (buffer.getArrayOfWritePointers(), block);
        pace.wait();
        zita.process (buffer.getArrayOfWritePointers());
    }
    return before.figures();
}

[[maybe_unused]] const bool registered = benchsupport::registerchild ("velloran-memory", velloranchild)
                        && benchsupport::registerchild ("zita-memory", zitachild);

void BM_memory_instance (benchmark::State& state)
{
    const auto rate = std::to_string (state.range (0));
    benchsupport::figures velloran, zita;
    for (auto _ : state)
    {
        velloran = benchsupport::runchild ("velloran-memory", rate);
        zita = benchsupport::runchild ("zita-memory", rate);
    }
    if (velloran.empty() || zita.empty())
    {
        state.SkipWithError (velloran.empty() ? "the velloran child failed" : "the zita child failed");
        return;
    }
    for (const auto* key : { "rss_mb", "peak_mb", "process_peak_mb", "threads" })
    {
        state.counters[std::string ("velloran_") + key] = velloran[key];
        state.counters[std::string ("zita_") + key] = zita[key];
    }
    state.counters["velloran_engine_mb"] = velloran["engine_mb"];
    state.counters["velloran_change_peak_mb"] = velloran["change_peak_mb"];
    state.counters["velloran_change_process_peak_mb"] = velloran["change_process_peak_mb"];
    state.counters["peak_over_zita_mb"] = velloran["peak_mb"] - zita["peak_mb"];
    state.counters["change_peak_over_zita_mb"] = velloran["change_peak_mb"] - zita["peak_mb"];
    state.counters["peak_reset"] = std::min (velloran["peak_reset"], zita["peak_reset"]);
}
} // namespace

BENCHMARK (BM_memory_instance)->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
