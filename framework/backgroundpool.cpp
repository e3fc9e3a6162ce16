#include "framework/backgroundpool.h"

#include "framework/monotonic.h"
#include "framework/sharedpool.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace backgroundpool
{
class pool
{
public:
    explicit pool (unsigned threads = poolthreadcount (4)) : workers (threads, "velloranwork", [this] { loop(); }) {}

    void add (task& t)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (std::find (tasks.begin(), tasks.end(), &t) == tasks.end())
            tasks.push_back (&t);
    }
    void remove (task& t)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto it = std::find (tasks.begin(), tasks.end(), &t);
        if (it == tasks.end())
            return;
        // The turn stays with the task that followed the one removed.
        if (static_cast<size_t> (it - tasks.begin()) < nextturn)
            --nextturn;
        tasks.erase (it);
    }
    void wake() { workers.signal.post(); }
    int threadcount() const { return workers.count(); }

private:
    struct pick
    {
        task* chosen = nullptr;
        bool due = false;          // `ondue` rather than `run`
        int64_t nextdue = 0;       // the earliest time still to come (0: none)
    };
    pick choose();
    void loop();

    std::mutex lock; // the registry and the turn; taken by the pool's threads too
    std::vector<task*> tasks;
    size_t nextturn = 0;
    poolthreads workers; // last: started once the rest exists, joined first
};

// Registry lock held: a task to run now, marked running, or the next time one
// falls due. The search starts with the task after the one chosen last.
pool::pick pool::choose()
{
    pick result;
    const int64_t now = monotonicnanos();
    for (size_t k = 0; k < tasks.size(); ++k)
    {
        const size_t index = (nextturn + k) % tasks.size();
        task* t = tasks[index];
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
            nextturn = index + 1;
            return result;
        }
        if (at != 0 && (result.nextdue == 0 || at < result.nextdue))
            result.nextdue = at;
    }
    return result;
}

void pool::loop()
{
    while (! workers.stopping())
    {
        pick next;
        {
            const std::lock_guard<std::mutex> guard (lock);
            next = choose();
        }
        if (next.chosen == nullptr)
        {
            if (next.nextdue == 0)
                workers.signal.wait();
            else
                workers.signal.waituntil (next.nextdue);
            continue;
        }
        const auto& work = next.due ? next.chosen->ondue : next.chosen->run;
        if (work)
            work();
        next.chosen->running.store (false);
    }
}

std::shared_ptr<pool> makepool (unsigned threads) { return std::make_shared<pool> (std::max (1u, threads)); }

void attach (task& t, std::shared_ptr<pool> to)
{
    sharedpool<pool>::join (t, std::move (to));
}

void detach (task& t)
{
    if (t.home == nullptr)
        return;
    t.home->remove (t);
    while (t.running.load())
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    t.queued.store (false);
    t.dueat.store (0);
    // The last task lets go of the pool, which joins its threads.
    t.home.reset();
}

void queue (task& t)
{
    t.queued.store (true);
    t.home->wake();
}

void schedule (task& t, int64_t at)
{
    t.dueat.store (std::max<int64_t> (at, 1));
    t.home->wake();
}

void cancelschedule (task& t) { t.dueat.store (0); }

void await (const task& t)
{
    while (t.running.load() || t.queued.load())
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}

int threadcount()
{
    const auto live = sharedpool<pool>::current();
    return live != nullptr ? live->threadcount() : 0;
}
} // namespace backgroundpool
