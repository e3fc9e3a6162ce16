#include "source/convolution/partitionpool.h"

#include "source/impulse/wakeup.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace partitionpool
{
std::atomic<const std::function<void (const job&)>*> beforejob { nullptr };

namespace
{
struct pool
{
    std::mutex lifecycle; // attach and detach, thread start and stop
    std::mutex lock;      // the registry; taken by the pool's threads too, never by the audio thread
    std::vector<job*> jobs;
    std::vector<std::thread> threads;
    std::atomic<bool> exiting { false };
    wakeup wake;
};

pool& shared()
{
    static pool p;
    return p;
}

// The pool's threads follow the poster: SCHED_FIFO one step below it, or normal
// scheduling. ThreadSanitizer's runtime spins on its own locks with
// sched_yield, which never lets a normal thread holding the lock run while
// real-time spinners occupy every core: its builds keep normal scheduling.
void follow (int priority)
{
#if defined(__SANITIZE_THREAD__)
    juce::ignoreUnused (priority);
#else
    thread_local int applied = 0;
    const int wanted = priority > 1 ? priority - 1 : priority;
    if (wanted == applied)
        return;
    sched_param parameter {};
    parameter.sched_priority = wanted;
    // Where the system does not permit real-time scheduling the thread stays as it is.
    if (pthread_setschedparam (pthread_self(), wanted > 0 ? SCHED_FIFO : SCHED_OTHER, &parameter) == 0)
        applied = wanted;
#endif
}

// Registry lock held: the posted job due first, claimed for this thread.
job* takeearliest (pool& p)
{
    job* best = nullptr;
    for (auto* j : p.jobs)
        if (j->state.load (std::memory_order_acquire) == posted && (best == nullptr || j->due < best->due))
            best = j;
    if (best == nullptr)
        return nullptr;
    int expected = posted;
    return best->state.compare_exchange_strong (expected, running, std::memory_order_acq_rel) ? best : nullptr;
}

void threadloop (pool& p)
{
    pthread_setname_np (pthread_self(), "velloranconv");
    // As on the audio thread: a tail dying away must not slow the transforms
    // down with denormal numbers, and the results match the inline ones.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport();
    for (;;)
    {
        p.wake.wait();
        if (p.exiting.load())
            break;
        for (;;)
        {
            job* j = nullptr;
            {
                const std::lock_guard<std::mutex> guard (p.lock);
                j = takeearliest (p);
            }
            if (j == nullptr)
                break;
            follow (j->priority);
            if (const auto* hook = beforejob.load())
                (*hook) (*j);
            j->work (j->context);
            j->state.store (idle, std::memory_order_release);
        }
    }
    follow (0); // the thread's teardown may spin on the C library's locks
}

void startthreads (pool& p)
{
    p.exiting.store (false);
    const unsigned count = std::clamp (std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned i = 0; i < count; ++i)
        p.threads.emplace_back ([&p] { threadloop (p); });
}

void stopthreads (pool& p)
{
    p.exiting.store (true);
    for (size_t i = 0; i < p.threads.size(); ++i)
        p.wake.post();
    for (auto& t : p.threads)
        t.join();
    p.threads.clear();
    // Posts that no thread consumed are harmless: a woken thread finds nothing.
}
} // namespace

void attach (job& j)
{
    auto& p = shared();
    const std::lock_guard<std::mutex> life (p.lifecycle);
    if (p.threads.empty())
        startthreads (p);
    const std::lock_guard<std::mutex> guard (p.lock);
    if (std::find (p.jobs.begin(), p.jobs.end(), &j) == p.jobs.end())
        p.jobs.push_back (&j);
}

void detach (job& j)
{
    auto& p = shared();
    const std::lock_guard<std::mutex> life (p.lifecycle);
    bool last = false;
    {
        const std::lock_guard<std::mutex> guard (p.lock);
        const auto it = std::find (p.jobs.begin(), p.jobs.end(), &j);
        if (it == p.jobs.end())
            return;
        p.jobs.erase (it);
        last = p.jobs.empty();
    }
    // A thread that took the job before it was forgotten finishes it.
    while (j.state.load (std::memory_order_acquire) == running)
        std::this_thread::yield();
    j.state.store (idle);
    // The threads take the registry lock to look for work: they are stopped
    // without holding it.
    if (last)
        stopthreads (p);
}

void post (job& j)
{
    j.state.store (posted, std::memory_order_release);
    shared().wake.post();
}

bool claim (job& j)
{
    int expected = posted;
    return j.state.compare_exchange_strong (expected, running, std::memory_order_acq_rel);
}

void finished (job& j) { j.state.store (idle, std::memory_order_release); }

int callerpriority()
{
    int policy = SCHED_OTHER;
    sched_param parameter {};
    if (pthread_getschedparam (pthread_self(), &policy, &parameter) != 0)
        return 0;
    return policy == SCHED_FIFO || policy == SCHED_RR ? parameter.sched_priority : 0;
}

int64_t nownanos()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return static_cast<int64_t> (t.tv_sec) * 1000000000 + t.tv_nsec;
}

int threadcount()
{
    auto& p = shared();
    const std::lock_guard<std::mutex> guard (p.lock);
    return static_cast<int> (p.threads.size());
}
} // namespace partitionpool
