#pragma once
// Shared helpers for the tests: a processor driven as a host would drive it
// (preparing it and waiting for its impulse are in processorsetup.h, which the
// benchmarks share).
#include "source/processor/VelloranAudioProcessor.h"
#include "source/parameters/parametertable.h"
#include "tests/support/processorsetup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
// Sets parameter `id` to a plain value, notifying host and listeners.
void setplain (VelloranAudioProcessor& p, const juce::String& id, float plain);
float plainvalue (VelloranAudioProcessor& p, const juce::String& id);

// White noise in [-1, 1): from its own generator seeded with `seed`, or drawn
// from `random`, which moves on.
juce::AudioBuffer<float> noise (int channels, int samples, juce::Random& random);
juce::AudioBuffer<float> noise (int channels, int samples, int seed);

// A cleared buffer (JUCE leaves a new buffer's samples undefined).
juce::AudioBuffer<float> silence (int channels, int samples);

// The pieces of `text` between separators, the one after the last included
// (empty when the text ends with a separator).
std::vector<std::string> split (const std::string& text, char separator);

// The whole field is one finite number as the C library reads it: nothing
// before it (not even white space) and nothing after it.
bool isonenumber (const std::string& field);

// Processes one block of `input` (copied) and returns the output.
juce::AudioBuffer<float> process (VelloranAudioProcessor& p, const juce::AudioBuffer<float>& input);
// Processes `input` in blocks of `block` samples (the last one shorter where
// `block` does not divide it) and returns the whole output.
juce::AudioBuffer<float> processinblocks (VelloranAudioProcessor& p, const juce::AudioBuffer<float>& input, int block);
} // namespace testsupport
