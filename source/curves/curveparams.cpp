/*
 * Holds the fixed table of curve names and default texts, and answers name lookups from it.
 */
#include "source/curves/curveparams.h"

const std::array<curveparams, curveindex::count>& defaultcurvelist()
{
    // Entries must stay in curveindex order, since callers index the list directly. A text is the
    // point count, then x, y and tension per point: the first one rises to 1 at x 0.07 and falls
    // back to 0 at x 1.
    static const std::array<curveparams, curveindex::count> list { {
        { "None", "3,0,0,0.2,0.07,1,0.7,1,0,0.5," },
        { "High-pass", "2,0,0,0.5,1,0,0.5," },
        { "HP resonance", "2,0,0.3,0.5,1,0.3,0.5," },
        { "Low-pass", "2,0,1,0.5,1,0.8438,0.5," },
        { "LP resonance", "2,0,0.14,0.5,1,0.14,0.5," },
        { "Pan", "2,0,0.5,0.5,1,0.5,0.5," },
        { "Density", "2,0,0.5,0.5,1,0.5,0.5," },
        { "Shimmer", "2,0,0,0.35,1,0.5,0.5," },
    } };
    return list;
}

juce::StringArray curvenames()
{
    juce::StringArray names;
    for (const auto& c : defaultcurvelist())
        names.add (c.name);
    return names;
}

juce::String curvetitle (int index)
{
    if (index == curveindex::volume)
        return "Volume";
    if (index < 0 || index >= curveindex::count)
        return {};
    return defaultcurvelist()[static_cast<size_t> (index)].name;
}
