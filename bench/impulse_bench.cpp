// Impulse synthesis: one build of the factory "hall" (slot 0) at the longest
// free length, inputs prepared exactly as the processor's build start prepares
// them, the build run inline on the benchmark thread (one core).
#include "bench/benchsupport.h"

#include <mutex>

namespace
{
// The processor's build start (impulse bookkeeping), against a worker of our own.
void preparebuild (createimpulse& gen, VelloranAudioProcessor& p)
{
    const auto& values = p.currentstate.values;
    const double sync = values[paramindex::sync];
    const double length = values[paramindex::length];
    const double seconds = sync > 0.0 ? sync * 60.0 / p.hostbpm : length * length * 5.9 + 0.1;
    gen.contentlength = std::max (2, static_cast<int> (std::round (seconds * gen.samplerate)));
    gen.impulselength = gen.contentlength + static_cast<int> (std::round (gen.samplerate * 0.1));

    const std::lock_guard<curveguard> guard (p.curvelock);
    const auto& slot = p.presets[static_cast<size_t> (p.currentpreset.load())];
    gen.curveinuse.fill (false);
    gen.volumeiterator.reset (slot.curves[0], gen.contentlength);
    for (size_t s = 0; s < 4; ++s)
    {
        const int c = std::clamp (static_cast<int> (values[paramindex::curve1 + s]), 0, 7);
        gen.slotiterators[s].reset (slot.curves[static_cast<size_t> (c)], gen.contentlength);
        gen.curveinuse[static_cast<size_t> (c)] = true;
        gen.slotcurves[s] = c;
    }
    gen.curvevalues = { 0.0, values[paramindex::highpass], values[paramindex::highpassres],
                        values[paramindex::lowpass], values[paramindex::lowpassres], 0.5,
                        values[paramindex::density], 0.0 };
    gen.seed = slot.seed;
}

void BM_impulse_hall (benchmark::State& state)
{
    const int channels = static_cast<int> (state.range (0));
    const int rate = static_cast<int> (state.range (1));
    VelloranAudioProcessor p;
    if (p.getProgramName (0) != "hall" || p.getCurrentProgram() != 0)
    {
        state.SkipWithError ("slot 0 is not the factory hall");
        return;
    }
    benchsupport::setnormalised (p, "length", 1.0f);
    if (p.currentstate.values[paramindex::length] != 1.0f)
    {
        state.SkipWithError ("length did not reach 1.0");
        return;
    }

    createimpulse gen;
    gen.configure (rate, channels);
    int64_t cpu = 0;
    for (auto _ : state)
    {
        const auto c0 = benchsupport::threadcpunanos();
        preparebuild (gen, p);
        gen.building.exchange (true);
        gen.run();
        cpu += benchsupport::threadcpunanos() - c0;
        if (! gen.impulseready.load())
        {
            state.SkipWithError ("build did not publish");
            return;
        }
        gen.impulseready.exchange (false);
        gen.hasimpulse.exchange (false);
        benchmark::DoNotOptimize (gen.reverbimpulse[0].getReadPointer (0));
    }
    state.counters["impulse_s"] = static_cast<double> (gen.impulselength) / rate;
    state.counters["cpu_ms"] = benchmark::Counter (static_cast<double> (cpu) / 1e6 / static_cast<double> (state.iterations()));
    state.counters["samples"] = benchmark::Counter (static_cast<double> (gen.impulselength) * channels,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK (BM_impulse_hall)->ArgNames ({ "channels", "rate" })
    ->Args ({ 2, 48000 })->Args ({ 6, 48000 })->Args ({ 1, 96000 })
    ->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
