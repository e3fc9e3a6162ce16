// The benchmark programs' main() and shared helpers (see benchsupport.h).
#include "bench/benchsupport.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <pthread.h>
#include <unistd.h>

// ---- heap allocations ---------------------------------------------------------
// The executable's definitions take precedence over the C library's for every
// caller in the process; they count and forward to the C library's allocator.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
__attribute__ ((tls_model ("initial-exec"))) thread_local bool counting = false;
__attribute__ ((tls_model ("initial-exec"))) thread_local int64_t counted = 0;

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
    count();
    return __libc_realloc (old, size);
}

void free (void* memory)
{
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
    return static_cast<int64_t> (t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string readfirstline (const std::string& path)
{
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
        if (entry->d_name[0] == '.')
            continue;
        const std::string base = std::string ("/proc/self/task/") + entry->d_name;
        threadsample t;
        t.tid = std::atoi (entry->d_name);
        t.name = readfirstline (base + "/comm");
        std::istringstream schedstat (readfirstline (base + "/schedstat"));
        schedstat >> t.cpunanos;
        std::ifstream status (base + "/status");
        std::string line;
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
    for (const auto& t : threads())
        if (t.tid != self)
            sum += t.cpunanos;
    return sum;
}

// ---- the processor ----------------------------------------------------------------
void setnormalised (VelloranAudioProcessor& p, const juce::String& id, float normalised)
{
    p.apvts->getParameter (id)->setValueNotifyingHost (normalised);
}

void prepare (VelloranAudioProcessor& p, int channels, double rate, int block)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    layout.inputBuses.add (set.size() == channels ? set : juce::AudioChannelSet::discreteChannels (channels));
    layout.outputBuses.add (layout.inputBuses[0]);
    p.setBusesLayout (layout);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
}

bool waitforimpulse (VelloranAudioProcessor& p, int channels, int block, double seconds)
{
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    const auto end = wallnanos() + static_cast<int64_t> (seconds * 1e9);
    while (wallnanos() < end)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        if (p.impulseinuse && p.builder.idle())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}

bool settle (VelloranAudioProcessor& p, int channels, int block, bool, double extraseconds)
{
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    auto settled = [&] { return p.impulseinuse && p.convolution.holding() == 1 && ! p.convolution.pending(); };
    const auto end = wallnanos() + static_cast<int64_t> (60e9);
    pacer pace (static_cast<double> (block) / p.getSampleRate());
    while (! settled())
    {
        if (wallnanos() > end)
            return false;
        fillnoise (buffer, 0.1f, 1);
        pace.wait();
        p.processBlock (buffer, midi);
    }
    const int blocks = static_cast<int> (extraseconds * p.getSampleRate() / block) + 1;
    for (int i = 0; i < blocks; ++i)
    {
        fillnoise (buffer, 0.1f, i);
        pace.wait();
        p.processBlock (buffer, midi);
    }
    // Let the loader release what was let go.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    return true;
}

pacer::pacer (double periodseconds) : period (static_cast<int64_t> (periodseconds * 1e9)), next (wallnanos()) {}

void pacer::wait()
{
    next += period;
    const auto now = wallnanos();
    if (next <= now)
    {
        next = now; // late: no sleep, and no burst of catching up
        return;
    }
    timespec t {};
    t.tv_sec = static_cast<time_t> (next / 1000000000);
    t.tv_nsec = static_cast<long> (next % 1000000000);
    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0)
    {
    }
}

audiothreadpriority::audiothreadpriority()
{
    sched_param old {};
    pthread_getschedparam (pthread_self(), &policy, &old);
    priority = old.sched_priority;
    sched_param parameter {};
    parameter.sched_priority = 50;
    active = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameter) == 0;
}

audiothreadpriority::~audiothreadpriority()
{
    sched_param old {};
    old.sched_priority = priority;
    pthread_setschedparam (pthread_self(), policy, &old);
}

namespace
{
int64_t statusbytes (const char* key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (key, 0) == 0)
            return std::atoll (line.c_str() + std::strlen (key)) * 1024;
    return 0;
}
} // namespace

int64_t residentbytes() { return statusbytes ("VmRSS:"); }
int64_t peakresidentbytes() { return statusbytes ("VmHWM:"); }

void fillnoise (juce::AudioBuffer<float>& buffer, float gain, int64_t seed)
{
    std::minstd_rand random (static_cast<unsigned> (seed + 1));
    std::uniform_real_distribution<float> uniform (-gain, gain);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = uniform (random);
    }
}
} // namespace benchsupport

int main (int argc, char** argv)
{
    // The processor's parameters need JUCE's message manager; this thread is
    // its message thread and the benchmarks' "audio" thread.
    const juce::ScopedJuceInitialiser_GUI juceinitialiser;
    benchmark::AddCustomContext ("juce", juce::SystemStats::getJUCEVersion().toStdString());
    benchmark::AddCustomContext ("fft", "engine: FFTW3f (single precision); JUCE cases: JUCE fallback FFT (FFTW off)");
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

namespace benchsupport
{
// ---- callbacks ---------------------------------------------------------------
callbackstats::callbackstats (size_t expectedcallbacks) : process0 (processcpunanos())
{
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

void callbackstats::report (benchmark::State& state, double audioseconds)
{
    const auto processcpu = processcpunanos() - process0;
    std::sort (walls.begin(), walls.end());
    double mean = 0.0;
    for (auto w : walls)
        mean += static_cast<double> (w);
    mean /= static_cast<double> (std::max<size_t> (1, walls.size()));
    const auto p999 = walls.empty() ? 0 : walls[std::min (walls.size() - 1, walls.size() * 999 / 1000)];

    state.counters["rtf"] = audioseconds / (static_cast<double> (processcpu) / 1e9);
    state.counters["rtf_audio"] = audioseconds / (static_cast<double> (callbackcpu) / 1e9);
    state.counters["mean_us"] = mean / 1e3;
    state.counters["max_us"] = static_cast<double> (maxwall) / 1e3;
    state.counters["max_cpu_us"] = static_cast<double> (maxcpu) / 1e3;
    state.counters["p999_us"] = static_cast<double> (p999) / 1e3;
}
} // namespace benchsupport
