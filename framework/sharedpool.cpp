/*
 * Runs a fixed set of named threads from construction until destruction, which tells them to stop
 * and waits for them.
 */
#include "framework/sharedpool.h"

#include <algorithm>
#include <pthread.h>

poolthreads::poolthreads (unsigned count, const char* name, std::function<void()> loop)
{
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back ([name, loop]
        {
            pthread_setname_np (pthread_self(), name);
            loop();
        });
}

poolthreads::~poolthreads()
{
    exiting.store (true, std::memory_order_release);
    // One post wakes one sleeper, so each thread needs its own.
    for (size_t i = 0; i < threads.size(); ++i)
        signal.post();
    for (auto& t : threads)
        t.join();
    // Posts that no thread consumed are harmless: the semaphore goes with the pool.
}

// hardware_concurrency may answer 0, which becomes 1.
unsigned poolthreadcount (unsigned most) { return std::clamp (std::thread::hardware_concurrency(), 1u, most); }
