#pragma once
// The JUCE host parameters of a parameter table: every entry becomes a
// parameter with version hint 1, its plain range, default and texts.
#include "framework/parameterentry.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessorValueTreeState::ParameterLayout parameterlayout (const parameterentry* entries, size_t count);
