#pragma once
// The sixteen host parameters, their plain ranges and text conversions.
#include "framework/potentiometer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// Parameter indices, in table order (also the order of preset values).
namespace paramindex
{
enum : int
{
    dry = 0,
    wet,
    density,
    length,
    sync,
    depth,
    speed,
    curve1,
    curve2,
    curve3,
    curve4,
    highpass,
    highpassres,
    lowpass,
    lowpassres,
    shimmerpitch
};
constexpr int count = 16;
} // namespace paramindex

// The value-to-text and text-to-value converters, shared by host and editor.
namespace valuetext
{
using floattotext = std::function<juce::String (float, int)>;
using floatfromtext = std::function<float (const juce::String&)>;
using inttotext = std::function<juce::String (int, int)>;
using intfromtext = std::function<int (const juce::String&)>;

extern const floattotext tonormalized, topercent, tolength, tospeed, tocutoff, toresonance;
extern const floatfromtext fromnormalized, frompercent, fromlength, fromspeed, fromcutoff, fromresonance;
extern const inttotext toqn, topitch;
extern const intfromtext fromqn, frompitch;

// The units parameter j's text may carry after its number (any case, with or
// without a space): "%" for dry and wet, "ms" and "s" for length, none for
// density, depth and the resonances.
juce::StringArray units (int j);

// Fixed-point text with `decimals` digits, the last one rounded half up.
juce::String fixed (double value, int decimals);
} // namespace valuetext

// Parameter layout in table order, for the AudioProcessorValueTreeState.
juce::AudioProcessorValueTreeState::ParameterLayout create_parameters();

// The sixteen potentiometer records (defaults filled later from preset slot 0).
std::vector<potentiometer> createpotentiometers();
