#pragma once
// The pitch shifter of the shimmer path, with pitch changes prepared off the
// audio thread. Changing a SoundTouch pitch rebuilds its anti-alias filter
// (heap allocations), so a spare shifter is tuned on a helper thread and the
// audio thread swaps it in at the start of a block, lock-free. The swapped-out
// shifter goes back to the helper for the next change. Rendering offline, the
// pitch is changed in place (allocation is allowed there and timing must not
// depend on another thread).
#include <SoundTouch.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

class shimmershifter : private juce::Thread
{
public:
    shimmershifter();
    ~shimmershifter() override;

    // Stops the helper, sets rate, channels and pitch on both shifters, runs
    // silence through them at the extreme pitches so that their buffers reach
    // the size that pieces of `maxframes` frames need, and restarts the helper.
    // Allocates; not while `process` may run.
    void configure (int samplerate, int channels, int pitch, int maxframes);

    // Audio thread, once per block: asks for `pitch` and swaps in a tuned spare
    // when one is ready (or retunes in place when `offline`). No allocation, no
    // lock in realtime mode; the helper has a tuned spare ready within about 50 ms.
    void setpitch (int pitch, bool offline);

    // Audio thread: feed `frames` interleaved frames and take up to `frames`
    // back into the same buffer; returns the frames received.
    int process (float* interleaved, int frames);

    // Audio thread: drops the audio held by the shifter in use.
    void clear();

    int activepitch() const { return pitches[static_cast<size_t> (active.load())].load(); }

private:
    void run() override;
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
};
