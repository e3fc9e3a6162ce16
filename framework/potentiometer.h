#pragma once
// A host parameter while the processor runs: its entry in the parameter table,
// and the value's audio-rate ramp and host modulation.
#include "framework/parameterentry.h"
#include "framework/relaxed.h"

#include <juce_audio_basics/juce_audio_basics.h>

class potentiometer
{
public:
    explicit potentiometer (const parameterentry& e) : entry (&e) {}

    const parameterentry* entry;
    // Audio-rate ramp; touched by the audio thread only. Other threads leave the
    // new value in `target` (and ask for a jump without ramp with `jump`); the
    // audio thread takes them over at the start of its next block.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothed;
    relaxed<float> target { 0.0f };
    relaxed<bool> jump { false };
    // Host modulation: an offset in plain units on top of the value, set from
    // any thread (the audio thread while processing); 0 when none.
    relaxed<float> modulation { 0.0f };

    bool issmoothed() const { return entry->smoothseconds > 0.0f; }
};
