#pragma once
// How an impulse is cut for zero-latency convolution at any block size:
//
//   taps [0, head)                  direct time-domain convolution, every sample
//   level 0: partitions of head     from offset head, 15 partitions, on the audio
//                                   thread as soon as each input block is complete
//   level k: partitions of 8^k head from offset 2 x size, 14 partitions
//   last level: the largest size    from offset 2 x size, as many as the impulse
//                                   needs; the level before it takes just enough
//                                   partitions to reach that offset
//
// The largest partition is 0.7 to 1.4 s of audio (65536 samples up to 96 kHz,
// twice as many for every doubling above), so that the input history every
// instance keeps (three largest partitions per input) does not grow with the
// longest impulse allowed.
// (Measured: growing by 8 costs about a fifth less than by 4 or 16 for 6 s at
// 48 kHz and 30 s at 192 kHz; heads of 32 or 128 taps cost more than 64.)
//
// A level with partitions of n samples starts at offset 2n, so the output of an
// input block is due one block period after the block completes: that is the
// time a partition thread has to compute it. Whether a level's job goes to a
// partition thread or runs on the audio thread is decided per job by the
// convolver, from the blocks that actually arrive (see `convolver::placejob`).
#include <cstddef>
#include <cstdint>
#include <vector>

struct partitionlevel
{
    int size = 0;       // samples per partition; the transform has 2 x size points
    int offset = 0;     // first impulse sample this level covers
    int maxcount = 0;   // partitions at most; 0: unbounded (the last level)
    int lead = 2;       // output of the block ending at q x size is for period q + lead - 1
};

struct partitionlayout
{
    int head = 0;
    std::vector<partitionlevel> levels;

    // Every level up to the largest partition for `samplerate`.
    static partitionlayout make (int samplerate);
    // Samples per partition of the last level at `samplerate`.
    static int largestpartition (int samplerate);

    // Partitions of level `k` that an impulse of `length` samples needs.
    int count (size_t k, int64_t length) const;
    // Samples after the end of its input until an impulse of `length` has rung out.
    int64_t ringout (int64_t length) const;
    // The largest partition an impulse of `length` samples uses (the head's size
    // when it has none).
    int largestused (int64_t length) const;
};
