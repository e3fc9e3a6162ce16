#pragma once
// The partition threads that every convolver of the process shares, so that a
// session of many instances runs a few threads, not a few per instance.
//
// A convolver attaches one `job` per level whose work may leave the audio
// thread; the job holds the pool (framework/sharedpool.h), which lives while
// any job is attached. The audio thread fills in the job and posts it; a pool
// thread takes the posted job whose result is due first, runs it at a priority
// just below the poster's (normal scheduling when the poster has normal
// scheduling), and marks it idle again. The pool thread reads the poster's
// scheduling from the kernel, at most every quarter second, so that a change
// made from outside (rtkit, chrt) is followed too. The audio thread may also
// claim a posted job that no thread has started and run it itself (a late job).
//
// Threads: `post`, `claim` and `finished` are the audio thread's: no lock, no
// allocation; `post` makes one system call at most (a semaphore post, which
// never blocks).
// `attach` and `detach` are for the thread that prepares or destroys a
// convolver.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace partitionpool
{
enum : int
{
    idle,
    posted,
    running
};

class pool;

struct job
{
    std::atomic<int> state { idle };
    // Written by the audio thread before posting; read by the pool's threads.
    std::atomic<int64_t> due { 0 };  // monotonic clock, nanoseconds: when the result is needed
    std::atomic<int> poster { 0 };   // the posting thread's id (`threadid`), whose scheduling the pool follows
    void (*work) (void* context) = nullptr;
    void* context = nullptr;
    // The pool it is attached to (attach to detach).
    std::shared_ptr<pool> home;
};

// Attaches to the shared pool, or to `to` (tests).
void attach (job& j, std::shared_ptr<pool> to = {});
// Waits until the job is not running, then forgets it.
void detach (job& j);

// Audio thread: `due`, `poster`, `work` and `context` are set.
void post (job& j);
// Audio thread: takes a posted job that no pool thread has started (the caller
// then runs it and calls `finished`); false when it is running or idle.
bool claim (job& j);
void finished (job& j);

// The calling thread's id as the kernel knows it: one system call, so a poster
// asks once and keeps it.
int threadid();
// Threads the shared pool runs now (0 while no job is attached; tests and benchmarks).
int threadcount();
// Tests only: called on a pool thread before each job it takes.
extern std::atomic<const std::function<void (const job&)>*> beforejob;
} // namespace partitionpool
