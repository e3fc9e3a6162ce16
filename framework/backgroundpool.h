#pragma once
// Background work that every plug-in instance of the process shares a few
// threads for: impulse builds and their preparation, pitch-shifter tuning,
// and work that falls due at a time (a debounced rebuild while the host sends
// no audio). The threads run at normal priority and sleep until there is work
// or a task falls due. The pool lives while any task is attached to it
// (framework/sharedpool.h).
//
// A `task` belongs to one object (an instance's builder, its pitch shifter).
// It runs on one pool thread at a time, never on two at once: when it is
// queued again while it runs, it runs once more afterwards. Tasks take turns:
// each search for work starts after the task that ran last, so one that keeps
// queueing itself never keeps another waiting for more than one turn of each.
//
// Threads: `queue` and `schedule` may be called from any thread, the audio
// thread included (no lock, no allocation; one semaphore post, which never
// blocks), once the task is attached. `attach` and `detach` are for the owner's
// construction and destruction (never the audio thread); `detach` waits until
// the task is not running, after which it is never called again.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace backgroundpool
{
class pool;

struct task
{
    // Set before `attach`; called on a pool thread.
    std::function<void()> run;     // after `queue`
    std::function<void()> ondue;   // when the time given to `schedule` has come

    std::atomic<bool> queued { false };
    std::atomic<int64_t> dueat { 0 };  // monotonic nanoseconds; 0: nothing scheduled
    std::atomic<bool> running { false };
    // The pool it is attached to (attach to detach).
    std::shared_ptr<pool> home;
};

// A pool of its own with `threads` threads (tests); `attach` without one uses
// the pool every instance shares.
std::shared_ptr<pool> makepool (unsigned threads);

void attach (task& t, std::shared_ptr<pool> to = {});
void detach (task& t);
// Runs `run` soon.
void queue (task& t);
// Runs `ondue` once the monotonic clock reaches `at` nanoseconds (a later
// call replaces the time); `cancelschedule` drops it.
void schedule (task& t, int64_t at);
void cancelschedule (task& t);
// Not on a pool thread: waits until the task neither runs nor is queued.
void await (const task& t);
// Threads the shared pool runs now (0 while no task is attached).
int threadcount();
} // namespace backgroundpool
