#pragma once
// One record per host parameter: what the processor and the editor need beyond
// what the host sees (plain range, kind, smoothing, knob placement on curve pages).
#include "framework/relaxed.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class potentiometer
{
public:
    enum ptype
    {
        floatparam = 0,
        intparam = 1
    };

    potentiometer() = default;
    potentiometer (juce::String namein, juce::String idin, float defaultin, float minimumin, float maximumin,
                   float smoothtimein, ptype typein)
        : name (std::move (namein)), id (std::move (idin)), minimumvalue (minimumin), maximumvalue (maximumin),
          defaultvalue (defaultin), paramtype (typein), smoothtime (smoothtimein)
    {
    }

    // Plain value <-> the host's 0..1 value.
    float normalise (float plain) const { return (plain - minimumvalue) / (maximumvalue - minimumvalue); }
    float denormalise (float normalised) const { return minimumvalue + (maximumvalue - minimumvalue) * normalised; }

    juce::String name;
    juce::String id;
    float minimumvalue = 0.0f;
    float maximumvalue = 1.0f;
    float defaultvalue = 0.0f;
    ptype paramtype = floatparam;
    // Audio-rate ramp; touched by the audio thread only. Other threads leave the
    // new value in `target` (and ask for a jump without ramp with `jump`); the
    // audio thread takes them over at the start of its next block.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothed;
    relaxed<float> target { 0.0f };
    relaxed<bool> jump { false };
    // Host modulation: an offset in plain units on top of the value, set from
    // any thread (the audio thread while processing); 0 when none.
    relaxed<float> modulation { 0.0f };
    float smoothtime = 0.0f;
    std::vector<int> showoncurves;
    std::vector<int> hidewithcurves;
};
