#include "framework/backgroundpool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <vector>

namespace backgroundpool
{
namespace
{
int64_t nownanos()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return static_cast<int64_t> (t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct pool
{
    pool() { sem_init (&wake, 0, 0); }
    ~pool() { sem_destroy (&wake); }

    std::mutex lifecycle; // attach and detach, thread start and stop
    std::mutex lock;      // the registry; taken by the pool's threads too
    std::vector<task*> tasks;
    std::vector<std::thread> threads;
    std::atomic<bool> exiting { false };
    sem_t wake;
};

pool& shared()
{
    static pool p;
    return p;
}

struct pick
{
    task* chosen = nullptr;
    bool due = false;          // `ondue` rather than `run`
    int64_t nextdue = 0;       // the earliest time still to come (0: none)
};

// Registry lock held: a task to run now, marked running, or the next time one falls due.
pick choose (pool& p)
{
    pick result;
    const int64_t now = nownanos();
    for (auto* t : p.tasks)
    {
        if (t->running.load())
            continue;
        const int64_t at = t->dueat.load();
        if (t->queued.load() || (at != 0 && at <= now))
        {
            t->running.store (true);
            result.chosen = t;
            result.due = ! t->queued.exchange (false);
            int64_t expected = at;
            if (result.due)
                t->dueat.compare_exchange_strong (expected, 0);
            return result;
        }
        if (at != 0 && (result.nextdue == 0 || at < result.nextdue))
            result.nextdue = at;
    }
    return result;
}

void sleepuntil (pool& p, int64_t at)
{
    if (at == 0)
    {
        while (sem_wait (&p.wake) != 0 && errno == EINTR)
        {
        }
        return;
    }
    timespec deadline {};
    deadline.tv_sec = static_cast<time_t> (at / 1000000000);
    deadline.tv_nsec = static_cast<long> (at % 1000000000);
    sem_clockwait (&p.wake, CLOCK_MONOTONIC, &deadline);
}

void threadloop (pool& p)
{
    pthread_setname_np (pthread_self(), "velloranwork");
    while (! p.exiting.load())
    {
        pick next;
        {
            const std::lock_guard<std::mutex> guard (p.lock);
            next = choose (p);
        }
        if (next.chosen == nullptr)
        {
            sleepuntil (p, next.nextdue);
            continue;
        }
        if (next.due)
        {
            if (next.chosen->ondue)
                next.chosen->ondue();
        }
        else if (next.chosen->run)
            next.chosen->run();
        next.chosen->running.store (false);
    }
}
} // namespace

void attach (task& t)
{
    auto& p = shared();
    const std::lock_guard<std::mutex> life (p.lifecycle);
    if (p.threads.empty())
    {
        p.exiting.store (false);
        const unsigned count = std::clamp (std::thread::hardware_concurrency(), 1u, 4u);
        for (unsigned i = 0; i < count; ++i)
            p.threads.emplace_back ([&p] { threadloop (p); });
    }
    const std::lock_guard<std::mutex> guard (p.lock);
    if (std::find (p.tasks.begin(), p.tasks.end(), &t) == p.tasks.end())
        p.tasks.push_back (&t);
}

void detach (task& t)
{
    auto& p = shared();
    const std::lock_guard<std::mutex> life (p.lifecycle);
    bool last = false;
    {
        const std::lock_guard<std::mutex> guard (p.lock);
        const auto it = std::find (p.tasks.begin(), p.tasks.end(), &t);
        if (it == p.tasks.end())
            return;
        p.tasks.erase (it);
        last = p.tasks.empty();
    }
    while (t.running.load())
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    t.queued.store (false);
    t.dueat.store (0);
    if (! last)
        return;
    p.exiting.store (true);
    for (size_t i = 0; i < p.threads.size(); ++i)
        sem_post (&p.wake);
    for (auto& thread : p.threads)
        thread.join();
    p.threads.clear();
}

void queue (task& t)
{
    t.queued.store (true);
    sem_post (&shared().wake);
}

void schedule (task& t, int64_t at)
{
    t.dueat.store (std::max<int64_t> (at, 1));
    sem_post (&shared().wake);
}

void cancelschedule (task& t) { t.dueat.store (0); }

void await (const task& t)
{
    while (t.running.load() || t.queued.load())
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}

int threadcount()
{
    auto& p = shared();
    const std::lock_guard<std::mutex> life (p.lifecycle);
    return static_cast<int> (p.threads.size());
}
} // namespace backgroundpool
