#pragma once
// The vibrato's cycle tied to the host's transport. Whenever the host plays
// from a position it has not simply reached by playing on (the transport
// starts, a locate, a loop's return, the start of a bounce or an export), the
// cycle is set from that position alone: a playback and a bounce from the same
// position then sound the same, whatever ran before. Between those points the
// cycle runs on sample by sample, as it does without a transport (the
// renderer, a host that gives no position: from 0 at the last reset).
//
// Audio thread only; no allocation, no system call.
#include "source/parameters/mappings.h"

#include <cstdint>
#include <optional>

class vibratoclock
{
public:
    // The LFO frequency in Hz of a speed setting (0..1): 0.04 Hz to 4.84 Hz.
    static double frequency (float speed) { return mapping::vibratohz<double> (speed); }

    // The excursion the vibrato settles at for a depth (0..1) and frequency.
    static double excursion (float depth, double frequency);

    // The phase (cycles, 0 <= phase < 1) that the running cycle has at
    // `position` samples of the timeline, at a steady frequency.
    static double phaseat (int64_t position, double frequency, int samplerate);

    // Called at the start of each block with where the host's transport is
    // (samples) while it plays, nothing while it is stopped or unknown.
    // Returns the position to set the cycle from when the host starts playing
    // there, nothing while it plays on. A host that repeats the position it
    // last gave (an LV2 host sends the position only when it jumps) is taken
    // as playing on.
    std::optional<int64_t> startsat (std::optional<int64_t> playingat, int blocksamples);

    // After a reset: the next block that plays sets the cycle.
    void forget() { following = false; }

private:
    bool following = false;
    int64_t expected = 0;
    int64_t lastgiven = 0;
};
