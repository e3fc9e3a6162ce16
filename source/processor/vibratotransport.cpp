// The vibrato follows the host's transport (audio thread, at a block's start;
// no allocation, no system call).
#include "source/processor/VelloranAudioProcessor.h"
#include "source/parameters/parametertable.h"

#include <cmath>

namespace
{
// Where the transport is, in samples, while it plays; nothing while it is
// stopped or the host gives no position (a CLAP host gives seconds).
std::optional<int64_t> playingposition (juce::AudioPlayHead* playhead, int samplerate)
{
    if (playhead == nullptr)
        return std::nullopt;
    const auto position = playhead->getPosition();
    if (! position.hasValue() || ! position->getIsPlaying())
        return std::nullopt;
    if (const auto samples = position->getTimeInSamples())
        return *samples;
    if (const auto seconds = position->getTimeInSeconds(); seconds.hasValue() && std::isfinite (*seconds)
                                                           && std::abs (*seconds) < 1.0e9)
        return static_cast<int64_t> (std::llround (*seconds * samplerate));
    return std::nullopt;
}
} // namespace

// When the host plays from a new position, the vibrato is where it would be
// there after playing on from the timeline's start at today's depth and speed:
// its phase from the position, its excursion settled (not rising from
// whatever the last reset left). Its delay line starts again, as at a reset
// (what was heard before the position is not heard after it, and where the
// line is written follows the position, not how long the instance ran).
// Offline (a bounce, an export) everything else that carries sound starts
// again there too, as at a reset: the engines' partitions and the pitch
// shifter's buffer would otherwise follow how many blocks the host sent
// before it started (Ardour's export sends a varying number with its
// transport stopped).
void VelloranAudioProcessor::followtransport (int samples)
{
    const auto playing = playingposition (getPlayHead(), samplerate);
    const auto start = vibratotime.startsat (playing, samples);
    if (! start.has_value())
        return;
    if (isNonRealtime())
    {
        // The reset lets go of the transport; told the same position again,
        // the clock follows it from here.
        resetsignal();
        vibratotime.startsat (playing, samples);
    }
    const float depth = pots[paramindex::depth].smoothed.getCurrentValue();
    const float speed = pots[paramindex::speed].smoothed.getCurrentValue();
    const double f = vibratoclock::frequency (speed);
    vibratophase = vibratoclock::phaseat (*start, f, samplerate);
    vibratowritepos = static_cast<int> (((*start % samplerate) + samplerate) % samplerate);
    vibratofill = 0;
    const double excursion = vibratoclock::excursion (depth, f);
    for (auto& v : vibratodamper.values)
        v = excursion;
    for (auto& v : vibratodamper.velocities)
        v = 0.0;
}
