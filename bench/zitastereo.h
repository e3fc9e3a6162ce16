#pragma once
// zita-convolver 4 (the reference engine, GPL-3) as a real-time client runs
// it: quantum = the host's block, smallest partition max(64, block), largest
// 8192, one impulse per channel (input c to output c). Its threads run below
// the audio thread, SCHED_FIFO 49, when the audio thread is real-time and the
// system permits it; at normal priority otherwise (the same rule a plug-in's
// helpers should follow). `process` calls process(true): the callback waits
// for a level that is late, so that all of its work is done and counted (with
// process(false) a level that cannot keep up is skipped over: wrong output,
// and a CPU figure for less work). It runs with one block of latency.
#include "bench/signals.h"

#include <memory>

class Convproc;

namespace benchsupport
{
class zitastereo
{
public:
    zitastereo();
    ~zitastereo();
    zitastereo (const zitastereo&) = delete;
    zitastereo& operator= (const zitastereo&) = delete;

    // Configures for `impulse` (one channel per input and output), copies it
    // in and starts the threads; false when zita refuses the configuration.
    bool start (const multichannel& impulse, int block, bool realtime);
    // Audio thread: one block in place, a pointer per channel.
    void process (float* const* audio);
    // Stops the threads and frees everything (also on destruction).
    void stop();

    // Cycles that ended late (FL_LATE) since `start`.
    int late = 0;

private:
    std::unique_ptr<Convproc> proc;
    int channels = 0, block = 0;
    bool running = false;
};
} // namespace benchsupport
