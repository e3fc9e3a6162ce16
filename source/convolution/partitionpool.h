#pragma once
// The partition threads that every convolver of the process shares, so that a
// session of many instances runs a few threads, not a few per instance.
//
// A convolver registers one `job` per level whose work may leave the audio
// thread. The audio thread fills in the job and posts it; a pool thread takes
// the posted job whose result is due first, runs it at a priority just below
// the poster's (normal scheduling when the poster has normal scheduling), and
// marks it idle again. The audio thread may also claim a posted job that no
// thread has started and run it itself (a late job).
//
// Threads: `post`, `claim` and `finished` are the audio thread's: no lock, no
// allocation; `post` makes one system call at most (a semaphore post, which
// never blocks). `attach` and `detach` are for the thread that prepares or
// destroys a convolver; the first attach starts the threads, the last detach
// stops them, so no thread runs while no convolver exists.
#include <atomic>
#include <cstdint>
#include <functional>

namespace partitionpool
{
enum : int
{
    idle,
    posted,
    running
};

struct job
{
    std::atomic<int> state { idle };
    // Written by the audio thread before posting.
    int64_t due = 0;        // monotonic clock, nanoseconds: when the result is needed
    int priority = 0;       // the poster's real-time priority; 0: normal scheduling
    void (*work) (void* context) = nullptr;
    void* context = nullptr;
};

void attach (job& j);
// Waits until the job is not running, then forgets it.
void detach (job& j);

// Audio thread: `due`, `priority`, `work` and `context` are set.
void post (job& j);
// Audio thread: takes a posted job that no pool thread has started (the caller
// then runs it and calls `finished`); false when it is running or idle.
bool claim (job& j);
void finished (job& j);

// Audio thread: the calling thread's real-time priority (0 when it has normal
// scheduling), as the threads library keeps it (no system call once known).
int callerpriority();
// Nanoseconds on the monotonic clock (no system call: the clock is read in user space).
int64_t nownanos();
// Threads the pool runs now (tests and benchmarks).
int threadcount();
// Tests only: called on a pool thread before each job it takes.
extern std::atomic<const std::function<void (const job&)>*> beforejob;
} // namespace partitionpool
