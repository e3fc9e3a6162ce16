#pragma once
// The labels a host shows for the stepped parameters, step by step, whatever
// the format (the LV2 scale points, the VST3 value texts): the curve slots'
// curve names, the quarter-note lengths and the shimmer's semitones.
#include <string>
#include <vector>

namespace steppedlabels
{
inline std::vector<std::string> curves()
{
    return { "None", "High-pass", "HP resonance", "Low-pass", "LP resonance", "Pan", "Density", "Shimmer" };
}

inline std::vector<std::string> quarters()
{
    std::vector<std::string> labels { "off" };
    for (int k = 1; k <= 16; ++k)
        labels.push_back (std::to_string (k) + "qn");
    return labels;
}

inline std::vector<std::string> pitches()
{
    std::vector<std::string> labels;
    for (int k = -24; k <= 24; ++k)
        labels.push_back (k == 0 ? "off" : std::to_string (k) + " semitones");
    return labels;
}
} // namespace steppedlabels
