#pragma once
// The convolver's private parts, shared by its three source files (lifecycle
// and threads, impulses, audio). Not for use outside source/convolution.
#include "source/convolution/convolver.h"

#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace convolverparts
{
constexpr int64_t never = std::numeric_limits<int64_t>::max();
constexpr int slotcount = 3;

// Slot states. The loader and an offline `take` own a slot in `loading`; the
// audio thread owns it in `active` and `draining`; `free` and `ready` are
// hand-over points.
enum : int
{
    freeslot,
    loadingslot,
    readyslot,
    activeslot,
    drainingslot
};

// Job states of a level: none (or done), posted, running.
enum : int
{
    nojob,
    postedjob,
    runningjob
};
} // namespace convolverparts

struct convolver::slot
{
    std::atomic<int> state { convolverparts::freeslot };
    impulseengine engine;
    // Audio thread only, while active or draining.
    int64_t start = 0, end = convolverparts::never, fadestart = convolverparts::never, silentat = convolverparts::never;
    uint32_t generation = 0;
    // Per level: the impulse has partitions there.
    std::vector<uint8_t> uses;
    // Per level: the job that must have finished before a draining slot is free (0: none).
    std::vector<uint64_t> drainafter;
};

struct convolver::level
{
    partitionlevel spec;
    const fftplan* plan = nullptr;
    size_t index = 0;
    size_t stride = 0;
    // Output of the last two jobs, [slot][channel][parity] x size samples, and the
    // generation of the impulse each was computed for (0: silence).
    alignedbuffer chunks;
    std::vector<uint32_t> chunkgeneration;
    // Job scratch: a time buffer of 2 x size, then the accumulated bins.
    alignedbuffer scratch;

    // The job: the input block ending at jobblock x size, with the impulses in use
    // when it was posted. Written by the audio thread before `state` is set.
    struct jobslot
    {
        impulseengine* engine = nullptr;
        int64_t start = 0, end = 0;
        uint32_t generation = 0;
    };
    std::array<jobslot, convolverparts::slotcount> job;
    int64_t jobblock = 0;
    std::atomic<int> state { convolverparts::nojob };
    uint64_t posted = 0;
    wakeup* wake = nullptr;

    static size_t chunkindex (size_t s, size_t c, size_t parity, size_t channelcount) { return (s * channelcount + c) * 2 + parity; }
    float* chunk (size_t at) const { return chunks.data() + at * static_cast<size_t> (spec.size); }
};

struct convolver::worker
{
    level* owner = nullptr;
    wakeup wake;
    std::thread thread;
};
