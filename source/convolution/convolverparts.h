#pragma once
// The convolver's private parts, shared by its source files (lifecycle,
// impulses, audio). Not for use outside source/convolution.
#include "source/convolution/convolver.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace convolverparts
{
constexpr int64_t never = std::numeric_limits<int64_t>::max();

// Slot states (see the picture in convolver.h).
enum : int
{
    freeslot,
    loadingslot,
    readyslot,
    activeslot,
    drainingslot
};
} // namespace convolverparts

struct convolver::slot
{
    std::atomic<int> state { convolverparts::freeslot };
    impulseengine engine;
    // The impulse's samples, which the engine's lazy level transforms from
    // (owner of the slot while loading; afterwards only their pages go back).
    std::vector<juce::AudioBuffer<float>> samples;
    // Audio thread only, while active or draining: the impulse hears the input
    // from `start` (ramped in when it took over from another impulse: `rampin`)
    // to `end`, and ramped out over the ramp after `end` (see `window`); it is
    // silent from `silentat` on; it fades out from `fadestart`.
    int64_t start = 0, end = convolverparts::never, fadestart = convolverparts::never, silentat = convolverparts::never;
    bool rampin = false;
    uint32_t generation = 0;
    // Per level: the job posted last that read this slot (0: none); the slot
    // drains once every such job has finished.
    std::vector<uint64_t> drainafter;
};

struct convolver::level
{
    partitionlevel spec;
    const fftplan* plan = nullptr;
    size_t index = 0;
    // Job scratch: a time buffer of the plan's work size (2 x size and a
    // little more), then the accumulated bins (see runjob).
    alignedbuffer scratch;
    size_t stride = 0;

    // The job: the input block ending at jobblock x size, with the impulses in use
    // when it was posted. Written by the audio thread before the job is posted.
    struct jobslot
    {
        impulseengine* engine = nullptr;
        int64_t start = 0, end = 0;
        bool rampin = false;
        uint32_t generation = 0;
    };
    std::array<jobslot, convolver::slotcount> job;
    int64_t jobblock = 0;
    // Jobs posted to the pool so far (audio thread).
    uint64_t posted = 0;
    partitionpool::job pooljob;
    convolver* owner = nullptr;
};
