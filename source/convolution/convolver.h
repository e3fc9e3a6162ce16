#pragma once
// Zero-latency partitioned convolution of several inputs per output channel
// (output c = sum over groups g of input (g, c) convolved with impulse (g, c)),
// at any block size, with the long partitions computed on the process's shared
// partition threads (partitionpool.h).
//
// The impulse is replaced without cutting the tail: from the switch on, new
// input goes to the new impulse, while the previous one rings out what it had
// received. Three slots hold impulses. Each slot is in one state:
//
//   free ──claim──▶ loading ──publish──▶ ready ──refresh──▶ active ──▶ draining ──▶ free
//            ▲         │ (not built)       │
//            └─────────┘                   └─claim (replacing)──▶ loading
//
//   claim     the holder of the impulse builder's claim takes a free slot for the
//             next impulse (audio thread at a block start, or a thread that starts
//             a build while no audio runs; the latter may also take back a ready
//             slot that was never played, for a newer impulse). Never waits: with
//             no slot to take the caller tries again later.
//   loading   owned by whoever claimed it: `load` transforms the impulse into the
//             slot (allocates; a background thread, or the audio thread offline),
//             `publish` hands it over as ready, or frees the slot.
//   ready → active      `refresh` (audio thread) switches to it: it becomes the
//             current impulse; the previous one rings out what it heard; when one
//             was already ringing, that one fades out over 50 ms. The input passes
//             from the previous impulse to the new one over `rampseconds` (raised
//             cosine ramps that sum to one), so that a strong early tap of the new
//             impulse does not start a sustained tone as a step.
//   active → draining   `refresh`, once a ringing impulse has rung out or a fading
//             one has faded; `reset` (the audio thread) drains all but the current.
//   draining → free     `refresh`, once no partition job in flight reads the slot.
//
// A slot's memory stays with it while free and is reused by the next impulse
// that fits, except for its longest partitions (impulseengine.h): the jobs of
// their levels transform a new impulse's partitions as they are first needed,
// from the impulse's samples the slot keeps, and give back what a ringing
// impulse no longer reads, so that a switch holds about one impulse's memory.
//
// Threads
//   audio thread      `refresh`, `process`, `reset`: no allocation, no lock, no
//                     system call but a semaphore post. Rendering offline (the
//                     `offline` arguments) every job runs inline, so the output
//                     depends on nothing but the input and the impulses.
//   claim holder      `claim`, and `load` and `publish` for the slot it claimed.
//   partition threads a level's job, posted at the level's block boundary and due
//                     one level period later. The audio thread runs a job itself
//                     when its level's period is short against the blocks that
//                     arrive (`placejob`), or when no thread has started it by the
//                     time it is due; a job that has started is waited for
//                     (counted in `latejobs`).
#include "source/convolution/impulseengine.h"
#include "source/convolution/partitionlayout.h"
#include "source/convolution/partitionpool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <vector>

class convolver
{
public:
    static constexpr int maxgroups = 2;
    static constexpr int slotcount = 3;
    static constexpr double fadeseconds = 0.05;
    static constexpr double rampseconds = 0.01;

    convolver();
    ~convolver();
    convolver (const convolver&) = delete;
    convolver& operator= (const convolver&) = delete;

    // Audio stopped (allocates, may wait for partition jobs): drops every impulse
    // and sizes the input history. `piece`: the largest number of samples
    // `process` is called with.
    void prepare (int samplerate, int piece, int channels, int groups);

    // The holder of the builder's claim: a slot to load the next impulse into
    // (now `loading` and the caller's), or -1 when none is free.
    int claim (bool replaceready);
    // The slot's owner: transforms the impulses into it. Group g's list holds one
    // buffer with a channel per output channel, or one single-channel buffer per
    // output channel; an empty list, buffer or a silent channel is no impulse
    // there. The buffers (which must own their samples) are taken: the slot keeps
    // them while its impulse is transformed. False when there was not enough memory.
    bool load (int slot, std::initializer_list<std::vector<juce::AudioBuffer<float>>*> groups);
    // The slot's owner: hands a loaded slot over (`loaded`) or gives it back.
    void publish (int slot, bool loaded);
    // Claim, load and publish at once, on the calling thread (offline, tools and
    // tests). False when no slot was free or the memory was not there.
    bool take (std::initializer_list<std::vector<juce::AudioBuffer<float>>*> groups);

    // Audio thread, once per block before `process`: takes a ready impulse into
    // use and lets go of those that have died away. True while an impulse is in use.
    bool refresh();
    // Audio thread. `inputs[g * channels + c]` (null: silence) for `samples` <=
    // piece samples; writes `outputs[c]`, which may be group 0's inputs.
    void process (const float* const* inputs, float* const* outputs, int samples, bool offline);
    // Audio thread: forgets the input history and every tail; the current
    // impulse stays and hears only what comes after. Constant time: no job is
    // waited for and no history is cleared. Offline (where no job is ever in
    // flight) the sample clock also starts again at 0.
    void reset (bool offline);
    // Audio stopped, or offline: every impulse is dropped, jobs in flight are
    // waited for, and the sample clock starts again at 0 (an offline render
    // after this gives the same output as one from a fresh engine).
    void dropall();

    bool inuse() const { return current >= 0; }
    // A slot is loading or ready (any thread).
    bool pending() const;
    // Audio thread: a slot can be claimed now.
    bool accepting() const;
    // Impulses active (current, ringing, fading); audio thread.
    int holding() const;
    // Audio thread: while every slot holds an active impulse, the samples until
    // the first of them goes (its fade ends, or it falls silent) and frees its
    // slot for a newer impulse; -1 while a slot is not active.
    int64_t samplesuntilfree() const;
    // Audio thread: samples of output still to come if the input stopped now:
    // the current impulse's length, or longer while an older, longer one rings.
    int64_t tailsamples() const;
    // Length in samples of the impulse in use (0: none).
    int64_t currentlength() const;
    // Memory: of the impulses held now (any thread, approximate) and of the
    // buffers that do not depend on the impulse.
    size_t impulsebytes() const { return engines.load(); }
    size_t fixedbytes() const { return fixed; }
    const partitionlayout& layout() const { return shape; }
    // Partition jobs the audio thread had to wait for, and jobs posted to the
    // pool's threads (audio thread, or audio stopped).
    int64_t latejobs() const { return late; }
    int64_t threadedjobs() const { return threaded; }
    // Impulses that could not be loaded for lack of memory (the previous stays).
    std::atomic<int> failures { 0 };

private:
    struct slot;
    struct level;

    bool buildinto (slot& s, std::initializer_list<std::vector<juce::AudioBuffer<float>>*> groups);
    void switchto (int index);
    void retire (int index);
    bool drained (const slot& s) const;
    // The sample from which an active slot is no longer heard: it fell silent or faded out.
    int64_t goneat (const slot& s) const;
    void detachjobs();
    void observe (int samples);
    bool placejob (const level& l) const;
    void boundaries (int64_t t, bool offline);
    void finishjob (level& l);
    static void runjobon (void* context);
    // `mayletgo`: off the audio thread (a partition thread, or offline), where
    // memory may go back to the system.
    void runjob (level& l, bool mayletgo);
    void listen (const level& l, size_t slotindex, size_t channel, float* time, float* work) const;
    bool accumulate (const level& l, size_t slotindex, size_t channel, float* accre, float* accim) const;
    // Of the job's impulse in slot `slotindex`: the partitions that meet entries
    // it may have heard, and the first that meets one still holding signal.
    int heardpartitions (const level& l, size_t slotindex, int count) const;
    int firstlive (const level& l, size_t slotindex) const;
    void preparelazy (const level& l, size_t slotindex, size_t channel, float* time, float* work) const;
    void letgolazy (const level& l, size_t slotindex, size_t channel) const;
    void segment (float* const* outputs, int offset, int64_t t, int n);
    void addslot (const slot& s, float* out, int channel, int64_t t, int n);
    // The input `input` heard over [from, to) by an impulse that hears from
    // `start` to `end` (ramps included), into `dest`.
    void window (size_t input, int64_t from, int64_t to, int64_t start, int64_t end, bool rampin, float* dest) const;
    // The first sample an impulse whose input ends at `end` no longer hears.
    int64_t heardto (int64_t end) const;

    partitionlayout shape;
    // The plans every convolver shares (held from the first prepare on).
    std::shared_ptr<fftplans> plancache;
    std::vector<const fftplan*> plans;
    int rate = 0, maxpiece = 0, channels = 0, groups = 0, inputs = 0;
    int64_t now = 0;
    int fadelength = 0;
    // The input ramp between two impulses: `ramplength` gains rising from 0 to 1.
    int ramplength = 0;
    std::vector<float> ramp;

    // Input history of every input (a ring of `ringsize` samples each).
    alignedbuffer rings;
    int64_t ringsize = 0;
    std::vector<std::unique_ptr<level>> levels;
    std::array<std::unique_ptr<slot>, slotcount> slots;
    int current = -1;
    uint32_t generation = 0;

    // Audio thread scratch: the head's input window and a fading slot's output.
    alignedbuffer headwindow, fadebuffer;

    // The blocks that arrive: the largest in the last second and in the one before.
    int recentblock = 0, previousblock = 0;
    int64_t blockwindowend = 0;
    // The thread that posts jobs, whose scheduling the pool's threads follow.
    int postingthreadid();
    pthread_t poster {};
    int postertid = 0;
    bool posterknown = false;

    std::atomic<size_t> engines { 0 };
    size_t fixed = 0;
    int64_t late = 0, threaded = 0;
};
