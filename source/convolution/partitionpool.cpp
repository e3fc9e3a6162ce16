#include "source/convolution/partitionpool.h"

#include "framework/monotonic.h"
#include "framework/sharedpool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace partitionpool
{
std::atomic<const std::function<void (const job&)>*> beforejob { nullptr };

class pool
{
public:
    pool() : workers (poolthreadcount (8), "velloranconv", [this] { loop(); }) {}

    void add (job& j)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (std::find (jobs.begin(), jobs.end(), &j) == jobs.end())
            jobs.push_back (&j);
    }
    void remove (job& j)
    {
        const std::lock_guard<std::mutex> guard (lock);
        jobs.erase (std::remove (jobs.begin(), jobs.end(), &j), jobs.end());
    }
    void wake() { workers.signal.post(); }
    int threadcount() const { return workers.count(); }

private:
    void loop();
    job* takeearliest();

    std::mutex lock; // the registry; taken by the pool's threads too, never by the audio thread
    std::vector<job*> jobs;
    poolthreads workers; // last: started once the rest exists, joined first
};

namespace
{
// The real-time priority of thread `tid` as the kernel has it now (0: normal
// scheduling). The threads library's own copy is not asked: it keeps what it
// read first and misses changes made from outside (rtkit, chrt).
int realtimepriority (int tid)
{
    const int policy = sched_getscheduler (tid);
    if (policy != SCHED_FIFO && policy != SCHED_RR)
        return 0;
    sched_param parameter {};
    return sched_getparam (tid, &parameter) == 0 ? parameter.sched_priority : 0;
}

// Pool thread: the poster's priority, read again at most every quarter second.
int posterpriority (int tid)
{
    thread_local int lasttid = 0, priority = 0;
    thread_local int64_t checked = 0;
    const int64_t now = monotonicnanos();
    if (tid != lasttid || now - checked >= 250000000)
    {
        priority = tid > 0 ? realtimepriority (tid) : 0;
        lasttid = tid;
        checked = now;
    }
    return priority;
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

} // namespace

int threadid() { return static_cast<int> (syscall (SYS_gettid)); }

// Registry lock held: the posted job due first, claimed for this thread.
job* pool::takeearliest()
{
    job* best = nullptr;
    int64_t bestdue = 0;
    for (auto* j : jobs)
    {
        if (j->state.load (std::memory_order_acquire) != posted)
            continue;
        const int64_t due = j->due.load (std::memory_order_relaxed);
        if (best == nullptr || due < bestdue)
        {
            best = j;
            bestdue = due;
        }
    }
    if (best == nullptr)
        return nullptr;
    int expected = posted;
    return best->state.compare_exchange_strong (expected, running, std::memory_order_acq_rel) ? best : nullptr;
}

void pool::loop()
{
    // As on the audio thread: a tail dying away must not slow the transforms
    // down with denormal numbers, and the results match the inline ones.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport();
    for (;;)
    {
        workers.signal.wait();
        if (workers.stopping())
            break;
        for (;;)
        {
            job* j = nullptr;
            {
                const std::lock_guard<std::mutex> guard (lock);
                j = takeearliest();
            }
            if (j == nullptr)
                break;
            follow (posterpriority (j->poster.load (std::memory_order_relaxed)));
            if (const auto* hook = beforejob.load())
                (*hook) (*j);
            j->work (j->context);
            j->state.store (idle, std::memory_order_release);
        }
    }
    follow (0); // the thread's teardown may spin on the C library's locks
}

void attach (job& j, std::shared_ptr<pool> to)
{
    sharedpool<pool>::join (j, std::move (to));
}

void detach (job& j)
{
    if (j.home == nullptr)
        return;
    j.home->remove (j);
    // A thread that took the job before it was forgotten finishes it.
    while (j.state.load (std::memory_order_acquire) == running)
        std::this_thread::yield();
    j.state.store (idle);
    // The last job lets go of the pool, which joins its threads.
    j.home.reset();
}

void post (job& j)
{
    j.state.store (posted, std::memory_order_release);
    j.home->wake();
}

bool claim (job& j)
{
    int expected = posted;
    return j.state.compare_exchange_strong (expected, running, std::memory_order_acq_rel);
}

void finished (job& j) { j.state.store (idle, std::memory_order_release); }

int threadcount()
{
    const auto live = sharedpool<pool>::current();
    return live != nullptr ? live->threadcount() : 0;
}
} // namespace partitionpool
