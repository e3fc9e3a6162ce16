#pragma once
// Input samples that were not finite numbers (NaN or infinite): counted on
// the audio thread, reported in the diagnostic log by a thread that may log.
//
// The audio thread must not log (the log takes a mutex and builds strings), so
// it only counts, with lock-free atomics. A burst is a run of blocks that each
// held at least one such sample; it ends with the first block that held none.
// Whichever non-audio thread looks next (the editor's timer, the CLAP
// main-thread callback) writes one line per burst, however long the burst
// lasts, so that a broken source upstream cannot flood the 20-line log.
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

class nonfiniteinput
{
public:
    // Audio thread: `samples` such samples in one block (0 for a clean block).
    // Lock-free, allocates nothing.
    void counted (int64_t samples)
    {
        if (samples > 0)
        {
            total.fetch_add (samples, std::memory_order_relaxed);
            if (! inburst)
                bursts.fetch_add (1, std::memory_order_release);
        }
        inburst = samples > 0;
    }

    // Any thread: bursts begun so far (a host callback is asked for when it grows).
    uint32_t burstcount() const { return bursts.load (std::memory_order_acquire); }

    // A thread that may log: the line for bursts begun since the last report,
    // or an empty string. Several bursts between two looks give one line.
    juce::String takereport();

private:
    std::atomic<int64_t> total { 0 };
    std::atomic<uint32_t> bursts { 0 };
    std::atomic<uint32_t> reported { 0 };
    bool inburst = false; // audio thread only
    static_assert (std::atomic<int64_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
                   "the audio thread counts without locks");
};
