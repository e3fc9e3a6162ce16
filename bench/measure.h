#pragma once
// What every benchmark program measures with, without JUCE or the plug-in (the
// LV2 host links only this, so that its process holds nothing but lilv, the
// plug-ins it loads and these helpers): a heap-allocation counter for the
// calling thread, CPU clocks of the calling thread, the process and each
// thread, a host's paced audio callbacks and their statistics, resident memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace benchsupport
{
// Named figures of a measurement, as Google Benchmark's counters show them.
using figures = std::map<std::string, double>;
void setcounters (benchmark::State& state, const figures& values);

// Against zita-convolver: its case runs first with the same arguments (named
// by `key`) and records its real-time factor; the case that follows shows
// its own as a ratio of that one (vs_zita). Cases without an rtf (skipped,
// a failed child process) record and show nothing.
void recordzita (benchmark::State& state, const std::string& key);
void comparewithzita (benchmark::State& state, const std::string& key);

// ---- heap allocations ----------------------------------------------------
// malloc, calloc, realloc and the aligned allocators are replaced in every
// benchmark executable; while counting is armed on a thread, each call made on
// that thread is counted (operator new reaches them through libstdc++).
void armallocations();
// Stops counting on this thread and returns the calls counted since arming.
int64_t disarmallocations();

// ---- clocks ---------------------------------------------------------------
int64_t threadcpunanos();
// Every thread of the process, those that have ended included.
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

// While alive, the calling thread runs as a host's audio thread does: with
// `realtime`, SCHED_FIFO at priority 50 when the system permits it (else
// unchanged; `active` tells); without, normal scheduling (a bounce thread, a
// host without real-time rights). Threads the caller starts meanwhile inherit
// its scheduling: make it after the plug-in's set-up.
class audiothreadpriority
{
public:
    explicit audiothreadpriority (bool realtime = true);
    ~audiothreadpriority();
    bool active = false;

private:
    int policy = 0;
    int priority = 0;
};

// Resident memory of the process (VmRSS) and its peak so far (VmHWM), bytes.
int64_t residentbytes();
int64_t peakresidentbytes();
// VmRSS after handing the heap's free memory back to the system
// (malloc_trim), so that growth measured from here is not hidden by memory
// that earlier cases freed.
int64_t residentbaseline();
// Starts the peak over from the resident memory of now (Linux 4.0 on); false
// where the kernel does not allow it.
bool resetpeakresident();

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
    void report (figures& out, double audioseconds);
    void report (benchmark::State& state, double audioseconds);
    // report, and the worst and 99.9th-percentile callback against the period
    // (worst_pct, p999_pct), callbacks past the period (over) and past half of
    // it (over_half).
    void report (figures& out, double audioseconds, double periodseconds);
    int64_t allocations() const { return allocs; }

private:
    void add (int64_t cpu, int64_t wall, int64_t allocations);

    std::vector<int64_t> walls;
    int64_t process0 = 0, callbackcpu = 0, maxcpu = 0, maxwall = 0, allocs = 0;
};

// ---- the process's threads over a run ----------------------------------------
// CPU and wake-ups (voluntary context switches) of every thread of the process
// but the calling one (the host's audio thread), from construction to
// `report`. Threads are grouped by the name they gave themselves; those that
// gave none carry the process's name and are grouped as "unnamed". A thread
// that ended meanwhile is missing from the groups (the process's CPU clock,
// and so rtf, still counts it).
class threadusage
{
public:
    threadusage();
    // threads (now), others_cpu_pct and wakeups_per_s (every thread but this
    // one, per wall second), and per group <name>_cpu_pct, <name>_wakeups_per_s.
    void report (figures& out) const;

private:
    std::map<int, threadsample> first;
    int self = 0;
    int64_t wall0 = 0;
};

// ---- the host's audio loop ------------------------------------------------------
// Callbacks as a host makes them: for each, `fill()` puts the next block's
// input in place (not timed), the pacer waits for the block's period,
// `callback()` runs, timed. `finish` reports callbackstats against the period
// (rtf counts `audioseconds` of audio per callback: several instances in one
// callback count each), threadusage, and allocs (heap calls in the callbacks).
class pacedsession
{
public:
    pacedsession (double periodseconds, double audioseconds, size_t expectedcallbacks)
        : stats (expectedcallbacks), pace (periodseconds), period (periodseconds), audio (audioseconds)
    {
    }

    template <typename Fill, typename Callback>
    void step (Fill&& fill, Callback&& callback)
    {
        fill();
        pace.wait();
        stats.measure (callback);
        ++callbacks;
    }

    figures finish();

private:
    const threadusage usage;
    callbackstats stats;
    pacer pace;
    double period = 0.0, audio = 0.0;
    int64_t callbacks = 0;
};

// One paced callback per iteration of `state`, the figures as its counters.
template <typename Fill, typename Callback>
void pacedrun (benchmark::State& state, double periodseconds, double audioseconds, Fill&& fill, Callback&& callback)
{
    pacedsession session (periodseconds, audioseconds, static_cast<size_t> (state.max_iterations));
    for (auto _ : state)
        session.step (fill, callback);
    setcounters (state, session.finish());
}

// `callbacks` paced callbacks (in a child process, see childprocess.h).
template <typename Fill, typename Callback>
figures pacedloop (int64_t callbacks, double periodseconds, double audioseconds, Fill&& fill, Callback&& callback)
{
    pacedsession session (periodseconds, audioseconds, static_cast<size_t> (callbacks));
    for (int64_t i = 0; i < callbacks; ++i)
        session.step (fill, callback);
    return session.finish();
}

// A thread's group: its name, "unnamed" for none, spaces as underscores
// ("velloranconv", "JUCE_Timer").
std::string threadgroup (const threadsample& t);
} // namespace benchsupport
