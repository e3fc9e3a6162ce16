#pragma once
// Keeps readers from seeing a curve's point array in the middle of a change.
// Writers (message thread: preset loads, state loads, curve edits) hold it for
// the duration of their change; the audio thread only ever tries to take it for
// the copy at a build start and, when a writer holds it, leaves the build
// request standing for a later block. The audio thread therefore never waits.
#include <atomic>
#include <thread>

class curveguard
{
public:
    // Writers: may wait (yielding) while the audio thread copies.
    void lock() noexcept
    {
        while (busy.exchange (true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    bool try_lock() noexcept { return ! busy.exchange (true, std::memory_order_acquire); }
    void unlock() noexcept { busy.store (false, std::memory_order_release); }

private:
    std::atomic<bool> busy { false };
};
