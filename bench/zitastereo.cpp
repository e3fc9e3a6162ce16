// zita-convolver as a real-time client runs it (see zitastereo.h).
#include "bench/zitastereo.h"

#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace benchsupport
{
zitastereo::zitastereo() : proc (std::make_unique<Convproc>()) {}

// The engine's threads must have ended before proc is destroyed.
zitastereo::~zitastereo() { stop(); }

// May be called again while running, since the old run is stopped first. After false nothing runs,
// and process must wait for a start that succeeds.
bool zitastereo::start (const multichannel& impulse, int blocksize, bool realtime)
{
    stop();
    channels = static_cast<int> (impulse.size());
    block = blocksize;
    const auto length = static_cast<uint32_t> (impulse.empty() ? 0 : impulse[0].size());
    // A block of 32 gives a smallest partition of 64, a block of 256 gives 256.
    const auto minpart = static_cast<uint32_t> (std::max (64, block));
    const auto count = static_cast<uint32_t> (channels);
    if (channels < 1 || proc->configure (count, count, length, static_cast<uint32_t> (block), minpart, Convproc::MAXPART, 0.5f) != 0)
        return false;
    // Channel 0's length is used for each impulse, so none may be shorter.
    for (uint32_t c = 0; c < count; ++c)
        proc->impdata_create (c, c, 1, const_cast<float*> (impulse[c].data()), 0, static_cast<int32_t> (length));
    // Below the audio thread (SCHED_FIFO 50) when it is real-time; whether
    // the system permits it is found out the way a client finds out.
    bool fifo = false;
    // The calling thread tries the priority on itself: its own policy is saved first and put back
    // afterwards whether or not the attempt worked, or the caller would stay at 49.
    if (realtime)
    {
        sched_param parameter {};
        int policy = 0;
        pthread_getschedparam (pthread_self(), &policy, &parameter);
        sched_param probe {};
        probe.sched_priority = 49;
        fifo = pthread_setschedparam (pthread_self(), SCHED_FIFO, &probe) == 0;
        pthread_setschedparam (pthread_self(), policy, &parameter);
    }
    // SCHED_OTHER takes no real-time priority, hence the 0.
    proc->start_process (fifo ? 49 : 0, fifo ? SCHED_FIFO : SCHED_OTHER);
    late = 0;
    running = true;
    return true;
}

// Needs a successful start, and `block` samples in each channel. The engine's buffer pointers move
// on with every cycle, so they are fetched anew each time.
void zitastereo::process (float* const* audio)
{
    const auto n = static_cast<size_t> (block);
    for (int c = 0; c < channels; ++c)
        std::copy_n (audio[c], n, proc->inpdata (static_cast<uint32_t> (c)));
    // A cycle counts once, however many levels were late in it.
    late += (proc->process (true) & Convproc::FL_LATE) != 0 ? 1 : 0;
    for (int c = 0; c < channels; ++c)
        std::copy_n (proc->outdata (static_cast<uint32_t> (c)), n, audio[c]);
}

// Does nothing unless running, so repeated calls and the destructor's call are harmless.
void zitastereo::stop()
{
    if (! running)
        return;
    // stop_process only asks the threads to end; check_stop tells when they have, and the buffers
    // they use may be freed only after that.
    proc->stop_process();
    while (! proc->check_stop())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    proc->cleanup();
    running = false;
}
} // namespace benchsupport
