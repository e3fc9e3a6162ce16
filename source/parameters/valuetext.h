#pragma once
// The parameters' texts: plain value to text and back, one pair per kind of
// value. The same functions serve every host (through the parameter table)
// and the editor.
#include <juce_core/juce_core.h>

namespace valuetext
{
// A plain value's text, given the host's maximum length; a text's plain value.
using floattotext = juce::String (*) (float value, int maximumlength);
using floatfromtext = float (*) (const juce::String& text);

juce::String tonormalized (float value, int maximumlength);
juce::String topercent (float value, int maximumlength);
juce::String tolength (float value, int maximumlength);
juce::String toqn (float value, int maximumlength);
juce::String tospeed (float value, int maximumlength);
juce::String tocutoff (float value, int maximumlength);
juce::String toresonance (float value, int maximumlength);
// " semitones" from a maximum length of 12 on, "st" below.
juce::String topitch (float value, int maximumlength);

float fromnormalized (const juce::String& text);
float frompercent (const juce::String& text);
float fromlength (const juce::String& text);
float fromqn (const juce::String& text);
float fromspeed (const juce::String& text);
float fromcutoff (const juce::String& text);
float fromresonance (const juce::String& text);
float frompitch (const juce::String& text);

// Fixed-point text with `decimals` digits, the last one rounded half up.
juce::String fixed (double value, int decimals);
} // namespace valuetext
