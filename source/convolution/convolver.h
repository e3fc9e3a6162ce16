#pragma once
// Zero-latency partitioned convolution of several inputs per output channel
// (output c = sum over groups g of input (g, c) convolved with impulse (g, c)),
// at any block size, with the long partitions computed on partition threads.
//
// The impulse is replaced without cutting the tail: from the switch on, new
// input goes to the new impulse, while the previous one rings out what it had
// received. Up to three impulses are held: the current one, one ringing out,
// and one fading out over 50 ms (the oldest, when a third arrives).
//
// Threads
//   audio thread      `take`, `refresh`, `process`, `reset`: no allocation, no
//                     lock, no system call except a semaphore post (sem_post,
//                     which never blocks: it increments a counter and wakes a
//                     sleeper, if any, with one futex call). Offline (the
//                     `offline` arguments), everything runs inline instead and
//                     the results do not depend on thread timing.
//   partition threads one per threaded level; each sleeps on its semaphore until
//                     the audio thread posts the job of a completed input block
//   loader thread     transforms a taken impulse (allocating) and frees what is
//                     no longer used; sleeps on its semaphore otherwise
// A partition job that has not started when its result is due is run by the
// audio thread itself; one that has started is waited for, spinning, then
// sleeping in 50 us steps (a late job: counted in `latejobs`; not seen in the
// benchmarks, where the partition threads run at real-time priority below the
// audio thread).
#include "source/convolution/impulseengine.h"
#include "source/convolution/partitionlayout.h"
#include "source/impulse/wakeup.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

class convolver
{
public:
    static constexpr int maxgroups = 2;
    static constexpr double fadeseconds = 0.05;

    convolver();
    ~convolver();
    convolver (const convolver&) = delete;
    convolver& operator= (const convolver&) = delete;

    // Not on the audio thread in steady state (allocates, plans transforms, starts
    // and joins threads). Drops every impulse. `piece`: the largest number of
    // samples `process` is called with; `longest`: the longest impulse, in samples.
    void prepare (int samplerate, int piece, int channels, int groups, int64_t longest);

    // Audio thread. Moves the impulses out of the buffers (no copy, no
    // allocation): group g's list holds one buffer with a channel per output
    // channel, or one single-channel buffer per output channel; an empty list or
    // buffer is no impulse for that group. False, moving nothing, while the last
    // impulse taken is still being prepared or an older one is fading out; the
    // caller offers it again in a later block. Offline the impulse is prepared here.
    bool take (std::initializer_list<std::vector<juce::AudioBuffer<float>>*> groups, bool offline);
    // Audio thread, once per block before `process`: takes a prepared impulse into
    // use and lets go of those that have died away. True while an impulse is in use.
    bool refresh (bool offline);
    // Audio thread. `inputs[g * channels + c]` (null: silence) for `samples` <=
    // piece samples; writes `outputs[c]`, which may be group 0's inputs.
    void process (const float* const* inputs, float* const* outputs, int samples, bool offline);
    // Audio thread or audio stopped: forgets the input history and every tail; the
    // current impulse stays. Waits for partition jobs under way.
    void reset();

    bool inuse() const { return current >= 0; }
    // Audio thread: `take` would accept an impulse now.
    bool accepting() const;
    // The impulse taken last is still being prepared (any thread).
    bool preparing() const { return pending.load(); }
    // Impulses held (current, ringing, fading); audio thread.
    int holding() const;
    // Memory: of the impulses held now (any thread, approximate) and of the buffers
    // that do not depend on the impulse.
    size_t impulsebytes() const { return engines.load(); }
    size_t fixedbytes() const { return fixed; }
    const partitionlayout& layout() const { return shape; }
    int threadcount() const { return static_cast<int> (workers.size()) + (loader.joinable() ? 1 : 0); }
    // Partition jobs the audio thread had to run or wait for.
    int64_t latejobs() const { return late; }
    // Impulses that could not be prepared for lack of memory (the previous stays).
    std::atomic<int> failures { 0 };

private:
    struct slot;
    struct level;
    struct worker;

    void stopthreads();
    void startthreads();
    void loaderloop();
    // Claims a free slot to prepare an impulse in (state loading); null when none is.
    slot* claimfreeslot();
    // Transforms the incoming impulse into `s` and lets go of its time-domain
    // buffers; false when there was not enough memory.
    bool prepareincoming (slot& s);
    bool buildinto (slot& s);
    void releaseunused();
    void switchto (int index);
    void retire (int index);
    void boundaries (int64_t t, bool offline);
    void finishjob (level& l);
    void runjob (level& l);
    void segment (float* const* outputs, int offset, int64_t t, int n);
    void addslot (const slot& s, int index, float* out, int channel, int64_t t, int n);
    void window (size_t input, int64_t from, int64_t to, int64_t start, int64_t end, float* dest) const;

    partitionlayout shape;
    std::vector<const fftplan*> plans;
    int rate = 0, maxpiece = 0, channels = 0, groups = 0, inputs = 0;
    int64_t now = 0;
    int fadelength = 0;

    // Input history of every input (ring of `ringsize` samples, a power of two).
    alignedbuffer rings;
    int64_t ringsize = 0;
    std::vector<std::unique_ptr<level>> levels;
    std::vector<std::unique_ptr<slot>> slots;
    int current = -1;
    uint32_t generation = 0;

    // Audio thread scratch: the head's input window and a fading slot's output.
    alignedbuffer headwindow, fadebuffer;

    // The impulse taken and not yet prepared: owned by the loader while `pending`.
    std::vector<juce::AudioBuffer<float>> incoming[maxgroups];
    std::atomic<bool> pending { false };

    std::vector<std::unique_ptr<worker>> workers;
    std::thread loader;
    wakeup loaderwake;
    std::atomic<bool> exiting { false };

    std::atomic<size_t> engines { 0 };
    size_t fixed = 0;
    int64_t late = 0;
};
