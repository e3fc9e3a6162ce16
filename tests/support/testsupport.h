#pragma once
// Shared helpers for the tests: a processor driven as a host would drive it.
#include "source/processor/VelloranAudioProcessor.h"
#include "source/parameters/parametertable.h"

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

// Prepares for a layout of `channels` channels.
void prepare (VelloranAudioProcessor& p, int channels, double rate, int block);

// Waits for work on other threads: runs `step` (by default a 1 ms sleep) until
// `done` holds, and returns true then. The guard of `guardseconds` is no
// deadline for the work; it only ends a wait that would never end (a broken
// build) with false, however slow or busy the machine.
bool eventually (const std::function<bool()>& done, const std::function<void()>& step = {}, int guardseconds = 300);

// Processes blocks until the first impulse is in use and nothing is left to
// build; returns true once it is.
bool waitforimpulse (VelloranAudioProcessor& p, int channels, int block);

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
} // namespace testsupport
