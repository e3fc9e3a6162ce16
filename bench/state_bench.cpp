// Plug-in state: the host chunk with all eighteen programs, saved and loaded.
#include "bench/benchsupport.h"

namespace
{
// A processor whose programs differ from one another (names and a value each),
// as after a session of use.
std::unique_ptr<VelloranAudioProcessor> usedprocessor()
{
    auto p = std::make_unique<VelloranAudioProcessor>();
    for (int k = 0; k < VelloranAudioProcessor::programcount; ++k)
        p->changeProgramName (k, "program " + juce::String (k) + juce::String (juce::CharPointer_UTF8 (" \xe6\xb0\xb4")));
    return p;
}

void BM_state_save (benchmark::State& state)
{
    auto p = usedprocessor();
    juce::MemoryBlock chunk;
    for (auto _ : state)
    {
        p->getStateInformation (chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }
    state.counters["bytes"] = static_cast<double> (chunk.getSize());
    state.SetBytesProcessed (static_cast<int64_t> (chunk.getSize()) * state.iterations());
}

void BM_state_load (benchmark::State& state)
{
    juce::MemoryBlock chunk;
    usedprocessor()->getStateInformation (chunk);
    auto p = std::make_unique<VelloranAudioProcessor>();
    for (auto _ : state)
        p->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

    juce::MemoryBlock again;
    p->getStateInformation (again);
    if (again != chunk)
        state.SkipWithError ("the loaded state does not save to the same bytes");
    state.counters["bytes"] = static_cast<double> (chunk.getSize());
    state.SetBytesProcessed (static_cast<int64_t> (chunk.getSize()) * state.iterations());
}
} // namespace

BENCHMARK (BM_state_save)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_state_load)->Unit (benchmark::kMicrosecond);
