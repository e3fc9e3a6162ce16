#pragma once
// The eight curves every preset carries: their names (also the choices of the
// four curve-slot parameters) and their default texts.
#include <juce_core/juce_core.h>

#include <array>

struct curveparams
{
    juce::String name;
    juce::String defaultcurve;
};

namespace curveindex
{
enum : int
{
    volume = 0,
    highpass = 1,
    highpassres = 2,
    lowpass = 3,
    lowpassres = 4,
    pan = 5,
    density = 6,
    shimmer = 7
};
constexpr int count = 8;
} // namespace curveindex

// Curve-index order: "None" (the volume curve), "High-pass", … "Shimmer".
const std::array<curveparams, curveindex::count>& defaultcurvelist();
juce::StringArray curvenames();

// The curve as the panel names it in messages: "Volume" for curve 0 (whose
// slot-list name "None" means an empty slot), the slot-list name for the rest.
juce::String curvetitle (int index);
