#pragma once
// Shared helpers of the benchmark programs: the processor driven as a host would
// drive it, CPU clocks for the calling thread, the process and named threads,
// and a heap-allocation counter for the calling thread.
#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/parameters.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

namespace benchsupport
{
// ---- heap allocations ----------------------------------------------------
// malloc, calloc, realloc and the aligned allocators are replaced in every
// benchmark executable; while counting is armed on a thread, each call made on
// that thread is counted (operator new reaches them through libstdc++).
void armallocations();
// Stops counting on this thread and returns the calls counted since arming.
int64_t disarmallocations();

// ---- clocks ---------------------------------------------------------------
int64_t threadcpunanos();
int64_t processcpunanos();
int64_t wallnanos();

// One thread of this process as the kernel reports it.
struct threadsample
{
    int tid = 0;
    std::string name;
    int64_t cpunanos = 0;     // time on a CPU (schedstat)
    int64_t wakeups = 0;      // voluntary context switches
};
std::vector<threadsample> threads();
// CPU time of every thread of the process but the calling one (JUCE 7 leaves
// its threads unnamed on Linux, so they are told apart by id only).
int64_t otherthreadscpunanos();

// ---- the processor ----------------------------------------------------------
// Sets a parameter by its normalised value, notifying host and listeners.
void setnormalised (VelloranAudioProcessor& p, const juce::String& id, float normalised);
// Prepares a layout of `channels` channels (input = output).
void prepare (VelloranAudioProcessor& p, int channels, double rate, int block);
// Processes silent blocks (sleeping between them) until the first impulse is in
// use and the worker has left; false when that does not happen in `seconds`.
bool waitforimpulse (VelloranAudioProcessor& p, int channels, int block, double seconds = 20.0);
// Processes blocks until the impulse is in use, the engine holds only it (no
// older impulse ringing out) and nothing is being prepared, then
// `extraseconds` more.
bool settle (VelloranAudioProcessor& p, int channels, int block, bool shimmer, double extraseconds = 0.25);

// ---- real-time pacing ---------------------------------------------------------
// Callbacks as a host makes them: one per period, on an absolute schedule (a late
// callback is followed at once by the next). The engine's partition threads get
// the time between callbacks that they get in a host.
class pacer
{
public:
    explicit pacer (double periodseconds);
    void wait();

private:
    int64_t period = 0, next = 0;
};

// While alive, the calling thread runs as a host's audio thread does: SCHED_FIFO
// at priority 50, when the system permits it (else unchanged; `active` tells).
class audiothreadpriority
{
public:
    audiothreadpriority();
    ~audiothreadpriority();
    bool active = false;

private:
    int policy = 0;
    int priority = 0;
};

// Resident memory of the process (VmRSS) and its peak so far (VmHWM), bytes.
int64_t residentbytes();
int64_t peakresidentbytes();

// ---- callbacks --------------------------------------------------------------
// Times audio callbacks one by one (thread CPU and wall clock, heap calls) and
// reports the counters every processing benchmark shows: real-time factors,
// mean, worst and 99.9th-percentile callback.
class callbackstats
{
public:
    explicit callbackstats (size_t expectedcallbacks);

    template <typename Callback>
    void measure (Callback&& callback)
    {
        armallocations();
        const auto w0 = wallnanos();
        const auto c0 = threadcpunanos();
        callback();
        const auto c1 = threadcpunanos();
        const auto w1 = wallnanos();
        add (c1 - c0, w1 - w0, disarmallocations());
    }

    // rtf counts the whole process's CPU since construction; rtf_audio the callbacks' own.
    void report (benchmark::State& state, double audioseconds);
    int64_t allocations() const { return allocs; }

private:
    void add (int64_t cpu, int64_t wall, int64_t allocations);

    std::vector<int64_t> walls;
    int64_t process0 = 0, callbackcpu = 0, maxcpu = 0, maxwall = 0, allocs = 0;
};

// Fills `buffer` with white noise of amplitude `gain`.
void fillnoise (juce::AudioBuffer<float>& buffer, float gain, int64_t seed);
} // namespace benchsupport
