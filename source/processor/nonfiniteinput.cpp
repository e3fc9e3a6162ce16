/*
 * Swaps the burst count into `reported` and words a log line when the two differed.
 */
#include "source/processor/nonfiniteinput.h"

juce::String nonfiniteinput::takereport()
{
    const uint32_t begun = bursts.load (std::memory_order_acquire);
    // Of two threads that read the same count, the exchange gives one the line.
    if (reported.exchange (begun) == begun)
        return {};
    const auto count = total.load (std::memory_order_relaxed);
    return "Input samples that were not finite numbers (NaN or infinite) were replaced by silence ("
           + juce::String (count) + " so far)";
}
