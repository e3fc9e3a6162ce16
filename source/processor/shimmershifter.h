#pragma once
// The pitch shifter of the shimmer path, with pitch changes prepared off the
// audio thread. Changing a SoundTouch pitch rebuilds its anti-alias filter
// (heap allocations), so a spare shifter is tuned on the shared background
// pool (a task queued when a new pitch is wanted) and the audio thread swaps
// it in at the start of a block, lock-free. The swapped-out shifter goes back
// to the pool for the next change. Rendering offline, the pitch is changed in
// place (allocation is allowed there and timing must not depend on another
// thread).
//
// The shifter gives its output in bursts, as much as a tenth of a second behind
// its input. So that the shimmer never has holes, whatever the block size, the
// output is the shifter's stream delayed by a fixed `delayframes` (its largest
// latency at any pitch, plus a margin): silence until that many frames went in,
// then exactly one frame out for every frame in. The stream therefore depends
// only on the input since the last `clear` (or swap), never on how it was cut
// into blocks.
#include "framework/backgroundpool.h"

#include <SoundTouch.h>

#include <array>
#include <atomic>

class shimmershifter
{
public:
    shimmershifter();
    ~shimmershifter();

    // Waits for the tuning task, sets rate, channels and pitch on both
    // shifters, runs silence through them at the extreme pitches so that their
    // buffers reach the size that pieces of `maxframes` frames need. Allocates;
    // not while `process` may run.
    void configure (int samplerate, int channels, int pitch, int maxframes);

    // Audio thread, once per block: asks for `pitch` and swaps in a tuned spare
    // when one is ready (or retunes in place when `offline`). No allocation, no
    // lock in realtime mode (a semaphore post when the pool has work).
    void setpitch (int pitch, bool offline);

    // Audio thread: feeds `frames` interleaved frames and writes the same number
    // of output frames into the same buffer (silence while the delay fills).
    void process (float* interleaved, int frames);

    // Audio thread: drops the audio held by the shifter in use; the delay fills again.
    void clear();

    int activepitch() const { return pitches[static_cast<size_t> (active.load())].load(); }
    // The fixed delay of the output behind the input, in frames (after `configure`).
    int delay() const { return delayframes; }
    // Output frames the shifter could not deliver in time since `configure`
    // (filled with silence; none is expected). Audio thread, or audio stopped.
    int64_t shortfall() const { return missing; }

private:
    // Feeds `frames` interleaved frames to `shifter` and writes as many output
    // frames in their place, `delayframes` behind its input (`fedframes`: frames
    // fed since it was cleared). Returns the frames written that are not a
    // shortfall (silence while the delay fills counts as written).
    int pass (soundtouch::SoundTouch& shifter, float* interleaved, int frames, int64_t& fedframes) const;
    // The pool's task: tunes the spare to the wanted pitch.
    void tunespare();
    // The largest latency of `shifter` at any pitch, in frames (allocates).
    static int largestlatency (soundtouch::SoundTouch& shifter);

    enum : int
    {
        helperowned = 0, // the spare belongs to the helper (may be tuning it)
        ready = 1        // the spare is tuned to `sparepitch` and belongs to the audio thread
    };

    std::array<soundtouch::SoundTouch, 2> shifters;
    // Written by the owner of each shifter, read by both threads.
    std::array<std::atomic<int>, 2> pitches {};
    std::atomic<int> active { 0 };
    std::atomic<int> wanted { 0 };
    std::atomic<int> sparestate { helperowned };
    backgroundpool::task tuning;
    bool attached = false;
    int channelcount = 1;
    int delayframes = 0;
    // Audio thread: frames fed to the shifter in use since it was cleared.
    int64_t fed = 0;
    int64_t missing = 0;
};
