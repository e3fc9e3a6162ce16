#pragma once
// How an impulse is cut for zero-latency convolution at any block size:
//
//   taps [0, head)                   direct time-domain convolution, every sample
//   level 0: partitions of head      from offset head, 15 partitions, on the audio
//                                    thread as soon as each input block is complete
//   level k: partitions of 8^k head  from offset 2 x size, 14 partitions; the last
//                                    level takes as many as the impulse needs
//
// (Measured: growing by 8 costs about a fifth less than by 4 or 16 for 6 s at
// 48 kHz and 30 s at 192 kHz; heads of 32 or 128 taps cost more than 64.)
//
// A level with partitions of n samples starts at offset 2n, so the output of an
// input block is due one block period after the block completes: that is the
// time a partition thread has to compute it. Levels whose partitions are shorter
// than the largest piece of audio processed at once gain nothing from a thread
// (their result would be due within the same callback), nor do levels whose
// period is under 5 ms (a thread's wake-up on a busy machine can take that
// long): they run on the audio thread like level 0.
#include <cstddef>
#include <cstdint>
#include <vector>

struct partitionlevel
{
    int size = 0;       // samples per partition; the transform has 2 x size points
    int offset = 0;     // first impulse sample this level covers
    int maxcount = 0;   // partitions at most; 0: unbounded (the last level)
    int lead = 2;       // output of the block ending at q x size is for period q + lead - 1
    bool threaded = false;
};

struct partitionlayout
{
    int head = 0;
    std::vector<partitionlevel> levels;

    // `piece`: largest number of samples processed at once; `longest`: the longest
    // impulse (samples) the layout must cover.
    static partitionlayout make (int samplerate, int piece, int64_t longest);

    // Partitions of level `k` that an impulse of `length` samples needs.
    int count (size_t k, int64_t length) const;
    // Samples after the end of its input until an impulse of `length` has rung out.
    int64_t ringout (int64_t length) const;
    // Largest partition size among the threaded levels (0 when none).
    int largestthreaded() const;
};
