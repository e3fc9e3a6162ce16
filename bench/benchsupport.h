#pragma once
// Shared helpers of the benchmark programs that run the plug-in's code in their
// own process: the processor driven as a host would drive it, noise blocks, and
// a main() that brings up JUCE. The measuring helpers are in measure.h.
#include "bench/measure.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

namespace benchsupport
{
// ---- the processor ----------------------------------------------------------
// Sets a parameter by its normalised value, notifying host and listeners.
void setnormalised (VelloranAudioProcessor& p, const juce::String& id, float normalised);
// Prepares a layout of `channels` channels (input = output).
void prepare (VelloranAudioProcessor& p, int channels, double rate, int block);
// Processes silent blocks (sleeping between them) until the first impulse is in
// use and the worker has left; false when that does not happen in `seconds`.
bool waitforimpulse (VelloranAudioProcessor& p, int channels, int block, double seconds = 20.0);
// Processes blocks until the impulse is in use, the engine holds only it (no
// older impulse ringing out) and nothing is being prepared, then
// `extraseconds` more.
bool settle (VelloranAudioProcessor& p, int channels, int block, bool shimmer, double extraseconds = 0.25);

// Fills `buffer` with white noise of amplitude `gain`.
void fillnoise (juce::AudioBuffer<float>& buffer, float gain, int64_t seed);
} // namespace benchsupport
