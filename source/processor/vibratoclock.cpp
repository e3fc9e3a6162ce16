/*
 * Computes the vibrato's settled excursion and its phase at a position, and tells from the
 * positions of successive blocks whether the host has jumped, remembering the last one between
 * calls.
 */
#include "source/processor/vibratoclock.h"

#include <cmath>

double vibratoclock::excursion (float depth, double frequency)
{
    return std::pow (static_cast<double> (depth), 4.0) / frequency;
}

double vibratoclock::phaseat (int64_t position, double frequency, int samplerate)
{
    if (samplerate < 1 || ! (frequency > 0.0))
        return 0.0;
    // Whole cycles of the position are dropped before the product, so that
    // positions hours into a session keep the phase's precision.
    const double period = samplerate / frequency;
    const double within = std::fmod (static_cast<double> (position), period);
    const double phase = (within < 0.0 ? within + period : within) / period;
    // A tiny negative remainder plus the period can round up to the period itself; the phase would
    // then be 1, outside its range.
    return phase >= 1.0 ? 0.0 : phase;
}

std::optional<int64_t> vibratoclock::startsat (std::optional<int64_t> playingat, int blocksamples)
{
    if (! playingat.has_value())
    {
        following = false;
        return std::nullopt;
    }
    const int64_t position = *playingat;
    const bool playingon = following && (position == expected || position == lastgiven);
    const bool start = ! playingon;
    if (start)
        expected = position;
    lastgiven = position;
    // Moves on for a repeated position too: after 1000 with blocks of 512, a repeat of 1000 leaves
    // 2024 as the next expected position.
    expected += blocksamples;
    following = true;
    return start ? playingat : std::nullopt;
}
