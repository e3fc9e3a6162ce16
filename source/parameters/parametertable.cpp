/*
 * Holds the fixed description of each host parameter (range, default, smoothing, text conversion,
 * units) and the two lookups that search it. A row's position is the parameter's index, so the
 * rows must follow the order of `paramindex`: code that uses paramindex::length reads whatever
 * stands in row 3. Ranges and defaults are plain values, which the mappings turn into physical
 * ones: the length default 0.53 gives 0.53² · 5.9 + 0.1, about 1.757 s, shown as "1757ms". The
 * limits of "sync" (0 to 16) and "shimmerpitch" (-24 to 24) are repeated in fromqn and frompitch,
 * so change both places together.
 */
#include "source/parameters/parametertable.h"

#include "source/curves/curveparams.h"
#include "source/parameters/valuetext.h"

using namespace valuetext;
using kind = parameterkind;

// clang-format off
const std::array<parameterentry, paramindex::count> parametertable { {
//    id              name                      kind              min     max    default smooth  clap  to text        from text        choices     units                          lv2 unit         label           show on curves  hide with curves
    { "dry",          "Dry",                    kind::continuous, 0.0f,   1.0f,  1.0f,   0.002f, 1,    topercent,     frompercent,     nullptr,    { "%" },                       nullptr,         nullptr,        0,              0 },
    { "wet",          "Wet",                    kind::continuous, 0.0f,   1.0f,  0.57f,  0.002f, 2,    topercent,     frompercent,     nullptr,    { "%" },                       nullptr,         nullptr,        0,              0 },
    { "density",      "Density",                kind::continuous, 0.0f,   1.0f,  0.5f,   0.0f,   3,    tonormalized,  fromnormalized,  nullptr,    {},                            nullptr,         nullptr,        0,              0 },
    { "length",       "Length",                 kind::continuous, 0.0f,   1.0f,  0.53f,  0.0f,   4,    tolength,      fromlength,      nullptr,    { "ms", "s" },                 nullptr,         nullptr,        0,              0 },
    { "sync",         "Length (quarter note)",  kind::stepped,    0.0f,   16.0f, 0.0f,   0.0f,   5,    toqn,          fromqn,          nullptr,    { "qn" },                      nullptr,         nullptr,        0,              0 },
    { "depth",        "Vibrato depth",          kind::continuous, 0.0f,   1.0f,  0.55f,  0.002f, 6,    tonormalized,  fromnormalized,  nullptr,    {},                            nullptr,         nullptr,        0,              0 },
    { "speed",        "Vibrato speed",          kind::continuous, 0.0f,   1.0f,  0.65f,  0.002f, 7,    tospeed,       fromspeed,       nullptr,    { "hz" },                      nullptr,         nullptr,        0,              0 },
    { "curve1",       "Curve 1",                kind::choice,     0.0f,   7.0f,  1.0f,   0.0f,   8,    nullptr,       nullptr,         curvenames, {},                            nullptr,         nullptr,        0,              0 },
    { "curve2",       "Curve 2",                kind::choice,     0.0f,   7.0f,  3.0f,   0.0f,   9,    nullptr,       nullptr,         curvenames, {},                            nullptr,         nullptr,        0,              0 },
    { "curve3",       "Curve 3",                kind::choice,     0.0f,   7.0f,  5.0f,   0.0f,   10,   nullptr,       nullptr,         curvenames, {},                            nullptr,         nullptr,        0,              0 },
    { "curve4",       "Curve 4",                kind::choice,     0.0f,   7.0f,  7.0f,   0.0f,   11,   nullptr,       nullptr,         curvenames, {},                            nullptr,         nullptr,        0,              0 },
    { "highpass",     "High-pass",              kind::continuous, 0.0f,   1.0f,  0.0f,   0.0f,   12,   tocutoff,      fromcutoff,      nullptr,    { "hz", "khz", "k" },          nullptr,         "highpass",     curves ({ 0 }),    curves ({ 1 }) },
    { "highpassres",  "HP resonance",           kind::continuous, 0.0f,   1.0f,  0.3f,   0.0f,   13,   toresonance,   fromresonance,   nullptr,    {},                            nullptr,         "hp resonance", curves ({ 0, 1 }), curves ({ 1, 2 }) },
    { "lowpass",      "Low-pass",               kind::continuous, 0.0f,   1.0f,  1.0f,   0.0f,   14,   tocutoff,      fromcutoff,      nullptr,    { "hz", "khz", "k" },          nullptr,         "lowpass",      curves ({ 0 }),    curves ({ 3 }) },
    { "lowpassres",   "LP resonance",           kind::continuous, 0.0f,   1.0f,  0.14f,  0.0f,   15,   toresonance,   fromresonance,   nullptr,    {},                            nullptr,         "lp resonance", curves ({ 0, 3 }), curves ({ 3, 4 }) },
    { "shimmerpitch", "Shimmer pitch",          kind::stepped,    -24.0f, 24.0f, 12.0f,  0.0f,   16,   topitch,       frompitch,       nullptr,    { "st", "semitones", "semitone" }, "semitone12TET", "pitch",     curves ({ 7 }),    0 },
} };
// clang-format on

int parameterindexof (std::string_view id)
{
    // Compares the ids exactly, including case: "length" gives 3, while "Length", which is the
    // display name, gives -1. The first match wins, so an id must not appear twice.
    for (size_t j = 0; j < parametertable.size(); ++j)
        if (id == parametertable[j].id)
            return static_cast<int> (j);
    // Check for this before calling parameterat, which casts its index to size_t and does not test
    // the range.
    return -1;
}

// Lists the units in the order of the table row: "highpass" gives "hz", "khz" and "k", and
// "density" gives an empty list. The list does no converting; the row's from-text function decides
// what a unit does to the number, as fromcutoff does when it multiplies by 1000 on finding a "k".
// A new unit that scales the value therefore needs a change there as well.
juce::StringArray parameterunits (int j)
{
    juce::StringArray units;
    // An index outside the table gives an empty list, so the -1 of parameterindexof can be passed
    // straight in. The test has to come before parameterat, where a negative index would turn into
    // a huge one.
    if (j < 0 || j >= paramindex::count)
        return units;
    for (const char* unit : parameterat (j).units)
        if (unit != nullptr)
            units.add (unit);
    return units;
}
