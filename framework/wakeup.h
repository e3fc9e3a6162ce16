#pragma once
// A counting semaphore for waking a sleeping pool thread from any thread, the audio
// thread included: `post` never blocks and takes no lock (a futex wake at
// most); `wait` sleeps until a post arrives, `waituntil` at most until a time
// on the monotonic clock.
#include <cstdint>
#include <ctime>
#include <semaphore.h>

class wakeup
{
public:
    wakeup() { sem_init (&semaphore, 0, 0); }
    ~wakeup() { sem_destroy (&semaphore); }
    wakeup (const wakeup&) = delete;
    wakeup& operator= (const wakeup&) = delete;

    void post() noexcept { sem_post (&semaphore); }
    void wait() noexcept
    {
        while (sem_wait (&semaphore) != 0)
        {
            // interrupted by a signal: wait again
        }
    }
    // Returns at a post, at `nanos` (monotonic clock) or at a signal.
    void waituntil (int64_t nanos) noexcept
    {
        timespec deadline {};
        deadline.tv_sec = static_cast<time_t> (nanos / 1000000000);
        deadline.tv_nsec = static_cast<long> (nanos % 1000000000);
        sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline);
    }

private:
    sem_t semaphore;
};
