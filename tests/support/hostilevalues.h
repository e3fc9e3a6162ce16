#pragma once
// Parameter values a broken host sends (a NaN from a broken automation lane,
// infinities from a modulator or a script, numbers far beyond any range),
// shared by the tests of every format so that each format meets the same
// table. No JUCE here: the VST3 host test builds its own copy.
#include <cstddef>
#include <limits>

namespace hostilevalues
{
struct hostile
{
    const char* name;
    double value;
};

inline constexpr hostile values[] = {
    { "NaN", std::numeric_limits<double>::quiet_NaN() },
    { "-NaN", -std::numeric_limits<double>::quiet_NaN() },
    { "+inf", std::numeric_limits<double>::infinity() },
    { "-inf", -std::numeric_limits<double>::infinity() },
    { "1e30", 1e30 },
    { "-1e30", -1e30 },
};

// The sixteen parameters in table order: their ids and the names hosts show.
inline constexpr const char* ids[] = { "dry",    "wet",    "density", "length",   "sync",        "depth",
                                       "speed",  "curve1", "curve2",  "curve3",   "curve4",      "highpass",
                                       "highpassres", "lowpass", "lowpassres", "shimmerpitch" };
inline constexpr const char* names[] = { "Dry",          "Wet",         "Density",      "Length",     "Length (quarter note)",
                                         "Vibrato depth", "Vibrato speed", "Curve 1",   "Curve 2",    "Curve 3",
                                         "Curve 4",      "High-pass",   "HP resonance", "Low-pass",   "LP resonance",
                                         "Shimmer pitch" };
inline constexpr size_t count = 16;
} // namespace hostilevalues
