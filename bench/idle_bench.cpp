// Idle cost: instances whose first impulse is in use and whose audio has
// stopped (no processBlock calls, no parameter changes). The benchmark thread
// sleeps for the measured wall time; what the process spends meanwhile is the
// instances' background threads (and JUCE's own).
//
// Counters
//   cpu_pct        process CPU time / wall time, in percent of one core
//   cpu_us_per_s   the same in microseconds per second
//   wakeups_per_s  voluntary context switches per second over every thread
//   threads        threads in the process (the first instance starts the
//                  process-wide partition pool and background pool, which
//                  every later instance shares; all asleep on semaphores
//                  while no audio is processed)
#include "bench/benchsupport.h"

#include <thread>

namespace
{
void BM_idle (benchmark::State& state)
{
    const int instances = static_cast<int> (state.range (0));
    std::vector<std::unique_ptr<VelloranAudioProcessor>> processors;
    for (int k = 0; k < instances; ++k)
    {
        auto p = std::make_unique<VelloranAudioProcessor>();
        benchsupport::setnormalised (*p, "length", 1.0f);
        benchsupport::prepare (*p, 2, 48000, 256);
        if (! benchsupport::waitforimpulse (*p, 2, 256) || ! benchsupport::settle (*p, 2, 256))
        {
            state.SkipWithError ("the first impulse never came into use");
            return;
        }
        processors.push_back (std::move (p));
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (200));

    auto wakeups = []
    {
        int64_t sum = 0;
        for (const auto& t : benchsupport::threads())
            sum += t.wakeups;
        return sum;
    };
    const auto self = benchsupport::threadcpunanos();
    const auto process0 = benchsupport::processcpunanos();
    const auto wake0 = wakeups();
    const auto wall0 = benchsupport::wallnanos();
    for (auto _ : state)
        std::this_thread::sleep_for (std::chrono::seconds (2));
    const auto wall = static_cast<double> (benchsupport::wallnanos() - wall0);
    const auto wake = static_cast<double> (wakeups() - wake0);
    // The benchmark thread's own (sleeping) time is not the instances'.
    const auto process = static_cast<double> (benchsupport::processcpunanos() - process0 - (benchsupport::threadcpunanos() - self));

    state.counters["cpu_pct"] = 100.0 * process / wall;
    state.counters["cpu_us_per_s"] = process / wall * 1e6;
    state.counters["wakeups_per_s"] = wake / (wall / 1e9);
    state.counters["threads"] = static_cast<double> (benchsupport::threads().size());

}
} // namespace

BENCHMARK (BM_idle)->ArgName ("instances")->Arg (0)->Arg (1)->Arg (4)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
