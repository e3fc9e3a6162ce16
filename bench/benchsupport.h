#pragma once
// Shared helpers of the benchmark programs that run the plug-in's code in their
// own process: the processor driven as a host would drive it, noise blocks, and
// a main() that brings up JUCE. The measuring helpers are in measure.h.
#include "bench/measure.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "source/parameters/parametertable.h"
#include "tests/support/processorsetup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace benchsupport
{
// ---- the processor ----------------------------------------------------------
// Sets a parameter by its normalised value, notifying host and listeners.
void setnormalised (VelloranAudioProcessor& p, const juce::String& id, float normalised);
// prepare and waitforimpulse, as the tests have them.
using testsupport::prepare;
using testsupport::waitforimpulse;
// Processes paced blocks of noise until `done` holds; false if it does not
// within 60 s.
bool playuntil (VelloranAudioProcessor& p, int channels, int block, const std::function<bool()>& done);
// Processes blocks until the impulse is in use, the engine holds only it (no
// older impulse ringing out) and nothing is being prepared, then
// `extraseconds` more.
bool settle (VelloranAudioProcessor& p, int channels, int block, double extraseconds = 0.25);

// The processor as the whole-plug-in benchmarks run it: Length 1.0 (6.0 s of
// content, a 6.1 s impulse: length² x 5.9 + 0.1 s, then 0.1 s more), no
// Shimmer curve assigned, stereo at `rate`, prepared for `announced` samples
// per block (what a host announces; it may send fewer).
constexpr double hallseconds = 6.1;
std::unique_ptr<VelloranAudioProcessor> makehall (double rate, int announced);
// Processes blocks of `block` samples until its first impulse is in use and
// settled (waitforimpulse, settle), and on for the impulse's length. Returns what is not as asked (no impulse,
// not 6.1 s long, Shimmer assigned); empty when all is.
std::string readyhall (VelloranAudioProcessor& p, int block);

// Fills `buffer` with white noise of amplitude `gain`.
void fillnoise (juce::AudioBuffer<float>& buffer, float gain, int64_t seed);
} // namespace benchsupport
