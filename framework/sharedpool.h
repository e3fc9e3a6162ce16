#pragma once
// The threads of a pool that every plug-in instance of the process shares, and
// who owns them.
//
// A pool is an object held by the work items attached to it (an instance's
// partition jobs, its impulse builder, its pitch shifter): the first `acquire`
// makes it and starts its threads, the last holder to let go destroys it and
// joins them. No static object owns a pool, so the process may end (`exit`,
// a host's own static destructors) while instances are alive without a
// destructor meeting running threads; the threads then end with the process.
//
// Threads: `acquire` and the destruction of the last holder are for the
// owners' setup and teardown (never the audio thread, never a pool thread).
#include "framework/wakeup.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class poolthreads
{
public:
    // Starts `count` threads named `name`, each running `loop` until `stopping`.
    poolthreads (unsigned count, const char* name, std::function<void()> loop);
    // Sets `stopping`, wakes every thread and joins them.
    ~poolthreads();
    poolthreads (const poolthreads&) = delete;
    poolthreads& operator= (const poolthreads&) = delete;

    bool stopping() const { return exiting.load (std::memory_order_acquire); }
    int count() const { return static_cast<int> (threads.size()); }
    // Threads sleep on it between items of work.
    wakeup signal;

private:
    std::atomic<bool> exiting { false };
    std::vector<std::thread> threads;
};

// The one pool of type `Pool` that holders share.
template <typename Pool>
class sharedpool
{
public:
    // The pool alive, or a new one.
    static std::shared_ptr<Pool> acquire()
    {
        const std::lock_guard<std::mutex> guard (lock());
        auto pool = live().lock();
        if (pool == nullptr)
        {
            pool = std::make_shared<Pool>();
            live() = pool;
        }
        return pool;
    }
    // Makes `member` (an item with a `home` pointer) one of pool `to`'s, or of
    // the shared pool without one; nothing when it already has a home.
    template <typename Member>
    static void join (Member& member, std::shared_ptr<Pool> to)
    {
        if (member.home != nullptr)
            return;
        member.home = to != nullptr ? std::move (to) : acquire();
        member.home->add (member);
    }
    // The pool alive, or null.
    static std::shared_ptr<Pool> current()
    {
        const std::lock_guard<std::mutex> guard (lock());
        return live().lock();
    }

private:
    // Never destroyed (deliberately): a holder may be let go from a static
    // destructor that runs after this file's statics would have been.
    static std::mutex& lock()
    {
        static auto* const l = new std::mutex;
        return *l;
    }
    static std::weak_ptr<Pool>& live()
    {
        static auto* const w = new std::weak_ptr<Pool>;
        return *w;
    }
};

// Threads for a pool of up to `most` threads on this machine.
unsigned poolthreadcount (unsigned most);
