#pragma once
// The pitch shifter of the shimmer path, with pitch changes prepared off the
// audio thread. Changing a SoundTouch pitch rebuilds its anti-alias filter
// (heap allocations), so a spare shifter is tuned on the shared background
// pool (a task queued when a new pitch is wanted) and the audio thread swaps
// it in at the start of a block, lock-free. The swapped-out shifter goes back
// to the pool for the next change. Rendering offline, the pitch is changed in
// place (allocation is allowed there and timing must not depend on another
// thread).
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

    // Audio thread: feed `frames` interleaved frames and take up to `frames`
    // back into the same buffer; returns the frames received.
    int process (float* interleaved, int frames);

    // Audio thread: drops the audio held by the shifter in use.
    void clear();

    int activepitch() const { return pitches[static_cast<size_t> (active.load())].load(); }

private:
    // The pool's task: tunes the spare to the wanted pitch.
    void tunespare();
    static int process (soundtouch::SoundTouch& shifter, float* interleaved, int frames);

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
};
