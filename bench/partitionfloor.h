#pragma once
// The least work a partitioned convolution with the engine's layout must do:
// per audio second, every level's transforms (one forward and one inverse of
// 2 x size points per input block and channel) and multiply-adds (one per
// partition and bin), and the head's direct taps, timed on this thread with
// the engine's own FFT plans, with no threads, copies, windows or
// bookkeeping. Beside a whole plug-in's cost it tells how close to the limit
// the plug-in runs and how much goes elsewhere.
#include <cstdint>

namespace benchsupport
{
// CPU seconds per audio second of that work, for an impulse of `length`
// samples on `channels` channels at `rate`: in all, and the part of it that is
// the head and the levels whose partitions are shorter than `block` samples.
struct floorcost
{
    double seconds = 0.0, belowblock = 0.0;
};
floorcost partitionfloor (int rate, int64_t length, int channels, int block);
} // namespace benchsupport
