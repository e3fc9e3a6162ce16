// Impulse synthesis: one build of the factory "hall" (slot 0) at the longest
// free length, inputs prepared exactly as the processor's build start prepares
// them, the build run inline on the benchmark thread (one core).
#include "bench/benchsupport.h"

namespace
{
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
    if (p.livestate().values[paramindex::length] != 1.0f)
    {
        state.SkipWithError ("length did not reach 1.0");
        return;
    }

    // The processor's own builder, set up as a reset does, its inputs loaded as
    // a build start loads them; the build runs inline on this thread.
    benchsupport::prepare (p, channels, rate, 256);
    p.reseteverything();
    auto& gen = p.impulses().impulsegen;
    int64_t cpu = 0;
    for (auto _ : state)
    {
        const auto c0 = benchsupport::threadcpunanos();
        const bool built = p.buildimpulsenow();
        cpu += benchsupport::threadcpunanos() - c0;
        if (! built)
        {
            state.SkipWithError ("the build did not publish");
            return;
        }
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
