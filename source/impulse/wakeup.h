#pragma once
// A counting semaphore for waking a sleeping worker from the audio thread.
// `post` never blocks and takes no lock (a futex wake at most), so the audio
// thread may call it; `wait` sleeps until a post arrives.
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

private:
    sem_t semaphore;
};
