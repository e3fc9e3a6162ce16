// The benchmarks' measuring helpers (see measure.h).
#include "bench/measure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <malloc.h>
#include <pthread.h>
#include <sstream>
#include <unistd.h>

// ---- heap allocations ---------------------------------------------------------
// The executable's definitions take precedence over the C library's for every
// caller in the process; they count and forward to the C library's allocator.
extern "C"
{
// The C library's own entry points. The replacements below must forward to these, since calling
// malloc by its usual name would lead back into them.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// With the initial-exec model these variables sit in the thread's static block. Other models may
// allocate that storage on first access, which would call malloc from within malloc.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool counting = false;
__attribute__ ((tls_model ("initial-exec"))) thread_local int64_t counted = 0;

// Both variables belong to the calling thread, so no atomics are needed and other threads' calls
// do not disturb the count.
inline void count()
{
    if (counting)
        ++counted;
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    count();
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size)
{
    count();
    return __libc_calloc (n, size);
}

void* realloc (void* old, size_t size)
{
    // Counts as one call, whether the block grows in place or moves.
    count();
    return __libc_realloc (old, size);
}

void free (void* memory)
{
    // Freeing null does no heap work and is not counted.
    if (memory != nullptr)
        count();
    __libc_free (memory);
}

void* memalign (size_t alignment, size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    count();
    // The alignment must be a multiple of the pointer size and a power of two. For example 24 is a
    // multiple of 8, but 24 & 23 is 16, so it is refused; 64 & 63 is 0 and passes. Errors are
    // returned as codes, and the caller's pointer is left untouched.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* memory = __libc_memalign (alignment, size);
    if (memory == nullptr)
        return 12; // ENOMEM
    *result = memory;
    return 0;
}
}

namespace benchsupport
{
void armallocations()
{
    // Arming again restarts the count from zero, so measurements on one thread cannot be nested.
    counted = 0;
    counting = true;
}

int64_t disarmallocations()
{
    counting = false;
    return counted;
}

// ---- clocks -------------------------------------------------------------------
namespace
{
int64_t clocknanos (clockid_t id)
{
    timespec t {};
    clock_gettime (id, &t);
    // The seconds are widened to 64 bits before the multiplication; 2 s and 5 ns become
    // 2000000005.
    return static_cast<int64_t> (t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string readfirstline (const std::string& path)
{
    // A file that cannot be opened gives an empty string, as when a thread ends before its entry
    // is read.
    std::ifstream in (path);
    std::string line;
    std::getline (in, line);
    return line;
}
} // namespace

int64_t threadcpunanos() { return clocknanos (CLOCK_THREAD_CPUTIME_ID); }
int64_t processcpunanos() { return clocknanos (CLOCK_PROCESS_CPUTIME_ID); }
int64_t wallnanos() { return clocknanos (CLOCK_MONOTONIC); }

std::vector<threadsample> threads()
{
    std::vector<threadsample> result;
    DIR* dir = opendir ("/proc/self/task");
    if (dir == nullptr)
        return result;
    while (auto* entry = readdir (dir))
    {
        // Skips the directory's own "." and ".." entries; the others are thread ids.
        if (entry->d_name[0] == '.')
            continue;
        const std::string base = std::string ("/proc/self/task/") + entry->d_name;
        threadsample t;
        t.tid = std::atoi (entry->d_name);
        t.name = readfirstline (base + "/comm");
        std::istringstream schedstat (readfirstline (base + "/schedstat"));
        // The first field of schedstat is the time spent on a CPU in nanoseconds. If the thread
        // has gone and the line is empty, the value stays 0.
        schedstat >> t.cpunanos;
        std::ifstream status (base + "/status");
        std::string line;
        // The match is tied to the start of the line, so nonvoluntary_ctxt_switches, which
        // contains the same words, is not taken for it.
        while (std::getline (status, line))
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                t.wakeups = std::atoll (line.c_str() + std::strlen ("voluntary_ctxt_switches:"));
        result.push_back (t);
    }
    closedir (dir);
    return result;
}

int64_t otherthreadscpunanos()
{
    const int self = static_cast<int> (gettid());
    int64_t sum = 0;
    // Covers living threads only, so the sum can drop between two calls when a thread ends.
    for (const auto& t : threads())
        if (t.tid != self)
            sum += t.cpunanos;
    return sum;
}

// ---- real-time pacing -----------------------------------------------------------
pacer::pacer (double periodseconds) : period (static_cast<int64_t> (periodseconds * 1e9)), next (wallnanos()) {}

void pacer::wait()
{
    // Counting from the previous deadline instead of from now keeps callback run time and wake-up
    // delay from adding up as drift.
    next += period;
    const auto now = wallnanos();
    if (next <= now)
    {
        // With a 10 ms period and a last deadline at 10 ms, a call at 25 ms has missed 20 ms; it
        // returns at once and the following deadline is 35 ms.
        next = now; // late: no sleep, and no burst of catching up
        return;
    }
    timespec t {};
    t.tv_sec = static_cast<time_t> (next / 1000000000);
    t.tv_nsec = static_cast<long> (next % 1000000000);
    // A signal can end the sleep early. The deadline is absolute, so sleeping again does not
    // lengthen the wait.
    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0)
    {
    }
}

audiothreadpriority::audiothreadpriority (bool realtime)
{
    sched_param old {};
    // The present policy and priority are saved before the change, for the destructor to put back.
    pthread_getschedparam (pthread_self(), &policy, &old);
    priority = old.sched_priority;
    sched_param parameter {};
    // Normal scheduling accepts no priority other than 0.
    parameter.sched_priority = realtime ? 50 : 0;
    const bool set = pthread_setschedparam (pthread_self(), realtime ? SCHED_FIFO : SCHED_OTHER, &parameter) == 0;
    active = realtime && set;
}

audiothreadpriority::~audiothreadpriority()
{
    sched_param old {};
    old.sched_priority = priority;
    // Acts on the calling thread, so the object must be destroyed on the thread that made it.
    pthread_setschedparam (pthread_self(), policy, &old);
}

// ---- memory -----------------------------------------------------------------------
namespace
{
int64_t statusbytes (const char* key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    // The kernel gives these lines in kB, so a value of 1234 is returned as 1263616 bytes. A
    // missing key gives 0.
    while (std::getline (status, line))
        if (line.rfind (key, 0) == 0)
            return std::atoll (line.c_str() + std::strlen (key)) * 1024;
    return 0;
}
} // namespace

int64_t residentbytes() { return statusbytes ("VmRSS:"); }
int64_t peakresidentbytes() { return statusbytes ("VmHWM:"); }

int64_t residentbaseline()
{
    malloc_trim (0);
    return residentbytes();
}

bool resetpeakresident()
{
    std::ofstream clear ("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers the write; without the flush a refusal by the kernel would not show in
    // good() yet.
    clear.flush();
    return clear.good();
}

// ---- callbacks ---------------------------------------------------------------
callbackstats::callbackstats (size_t expectedcallbacks) : process0 (processcpunanos())
{
    // Reserved up front so that storing a result does not reallocate between callbacks, as long as
    // the expected number is not exceeded.
    walls.reserve (expectedcallbacks);
}

void callbackstats::add (int64_t cpu, int64_t wall, int64_t allocations)
{
    allocs += allocations;
    callbackcpu += cpu;
    maxcpu = std::max (maxcpu, cpu);
    maxwall = std::max (maxwall, wall);
    walls.push_back (wall);
}

void setcounters (benchmark::State& state, const figures& values)
{
    for (const auto& [name, value] : values)
        state.counters[name] = value;
}

namespace
{
std::map<std::string, double>& zitartf()
{
    // Shared by recordzita and comparewithzita and kept for the life of the process, so both cases
    // must run in the same process.
    static std::map<std::string, double> values;
    return values;
}
} // namespace

void recordzita (benchmark::State& state, const std::string& key)
{
    // Looked up with count first, because operator[] would add an rtf counter of zero to a case
    // that has none.
    if (state.counters.count ("rtf") != 0)
        zitartf()[key] = state.counters["rtf"];
}

void comparewithzita (benchmark::State& state, const std::string& key)
{
    const auto zita = zitartf().find (key);
    if (state.counters.count ("rtf") != 0 && zita != zitartf().end())
        state.counters["vs_zita"] = state.counters["rtf"] / zita->second;
}

void callbackstats::report (benchmark::State& state, double audioseconds)
{
    figures values;
    report (values, audioseconds);
    setcounters (state, values);
}

void callbackstats::report (figures& out, double audioseconds)
{
    // Read before the sorting and summing below, so that their CPU time stays out of rtf.
    const auto processcpu = processcpunanos() - process0;
    // Sorted in place for the percentile, which loses the order of the callbacks.
    std::sort (walls.begin(), walls.end());
    double mean = 0.0;
    for (auto w : walls)
        mean += static_cast<double> (w);
    // Without any callbacks this divides by 1 and the mean is 0.
    mean /= static_cast<double> (std::max<size_t> (1, walls.size()));
    // With 5000 callbacks this is index 4995 of the sorted times; with 1000 or fewer it is the
    // last, which equals the maximum.
    const auto p999 = walls.empty() ? 0 : walls[std::min (walls.size() - 1, walls.size() * 999 / 1000)];

    // Seconds of audio per second of CPU: 10 s of audio for 0.5 s of CPU gives 20.
    out["rtf"] = audioseconds / (static_cast<double> (processcpu) / 1e9);
    out["rtf_audio"] = audioseconds / (static_cast<double> (callbackcpu) / 1e9);
    out["mean_us"] = mean / 1e3;
    out["max_us"] = static_cast<double> (maxwall) / 1e3;
    out["max_cpu_us"] = static_cast<double> (maxcpu) / 1e3;
    out["p999_us"] = static_cast<double> (p999) / 1e3;
}

void callbackstats::report (figures& out, double audioseconds, double periodseconds)
{
    // Must come first, as the percentages below read max_us and p999_us from out.
    report (out, audioseconds);
    const auto period = static_cast<int64_t> (periodseconds * 1e9);
    const auto over = std::count_if (walls.begin(), walls.end(), [&] (int64_t w) { return w > period; });
    // Doubling the time instead of halving the period avoids rounding. With a 5 ms period, a 4 ms
    // callback counts here but not in over.
    const auto overhalf = std::count_if (walls.begin(), walls.end(), [&] (int64_t w) { return 2 * w > period; });
    out["budget_us"] = periodseconds * 1e6;
    out["worst_pct"] = 100.0 * out["max_us"] / (periodseconds * 1e6);
    out["p999_pct"] = 100.0 * out["p999_us"] / (periodseconds * 1e6);
    out["over"] = static_cast<double> (over);
    out["over_half"] = static_cast<double> (overhalf);
}

// ---- the process's threads ------------------------------------------------------
std::string threadgroup (const threadsample& t)
{
    // Read once, on the first call. A new thread inherits its creator's name, so one that still
    // bears the process's name is taken as never named.
    static const std::string process = readfirstline ("/proc/self/comm");
    auto name = t.name == process ? std::string ("unnamed") : t.name;
    std::replace (name.begin(), name.end(), ' ', '_');
    return name;
}

// The thread that constructs this is the one left out of the report, so it should be the thread
// that makes the callbacks.
threadusage::threadusage() : self (static_cast<int> (gettid())), wall0 (wallnanos())
{
    for (auto& t : threads())
        first[t.tid] = t;
}

void threadusage::report (figures& out) const
{
    const auto now = threads();
    const double seconds = static_cast<double> (wallnanos() - wall0) / 1e9;
    struct usage
    {
        int64_t cpu = 0, wakeups = 0;
    };
    std::map<std::string, usage> groups;
    usage all;
    for (const auto& t : now)
    {
        if (t.tid == self)
            continue;
        const auto before = first.find (t.tid);
        usage u;
        // A thread not in the first snapshot started later, so all of its time and wake-ups belong
        // to the run.
        u.cpu = t.cpunanos - (before != first.end() ? before->second.cpunanos : 0);
        u.wakeups = t.wakeups - (before != first.end() ? before->second.wakeups : 0);
        auto& g = groups[threadgroup (t)];
        g.cpu += u.cpu;
        g.wakeups += u.wakeups;
        all.cpu += u.cpu;
        all.wakeups += u.wakeups;
    }
    // A share of one CPU over the wall time, so several threads can pass 100: 3 s of CPU in 2 s is
    // 150.
    auto pct = [&] (int64_t cpu) { return 100.0 * static_cast<double> (cpu) / 1e9 / seconds; };
    // This count includes the calling thread, unlike the figures after it.
    out["threads"] = static_cast<double> (now.size());
    out["others_cpu_pct"] = pct (all.cpu);
    out["wakeups_per_s"] = static_cast<double> (all.wakeups) / seconds;
    for (const auto& [name, g] : groups)
    {
        out[name + "_cpu_pct"] = pct (g.cpu);
        out[name + "_wakeups_per_s"] = static_cast<double> (g.wakeups) / seconds;
    }
}
} // namespace benchsupport

namespace benchsupport
{
figures pacedsession::finish()
{
    figures out;
    // Reported before the thread usage, so that the process CPU time is read before the walk
    // through /proc adds to it.
    stats.report (out, static_cast<double> (callbacks) * audio, period);
    usage.report (out);
    out["allocs"] = static_cast<double> (stats.allocations());
    return out;
}
} // namespace benchsupport
