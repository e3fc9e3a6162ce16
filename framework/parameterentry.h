#pragma once
// One host parameter, described once: its id and name, its kind and plain
// range, its default, smoothing, text conversions, stable host numbers and
// where the editor offers it. A plug-in lists one entry per parameter (its
// parameter table, in the order of its presets' values); the processor's setup,
// every format's binding, the saved state and the editor all read the entry,
// so a parameter is added or changed in one place.
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <initializer_list>

enum class parameterkind
{
    continuous, // a float, plain range 0..1 (the host's value is the plain value)
    stepped,    // whole numbers from `minimum` to `maximum`, each with its own text
    choice      // an index into `choices`
};

// A set of curve indices (0..31) as bits.
using curvemask = uint32_t;
constexpr curvemask curves (std::initializer_list<int> indices)
{
    curvemask mask = 0;
    for (const int c : indices)
        mask |= curvemask { 1 } << c;
    return mask;
}
constexpr bool holds (curvemask mask, int curve) { return curve >= 0 && curve < 32 && (mask >> curve & 1u) != 0; }

struct parameterentry
{
    const char* id;   // the parameter id hosts save ("dry"); never changes
    const char* name; // the host's and the editor's name ("Dry")
    parameterkind kind;
    float minimum;
    float maximum;
    float defaultvalue; // plain
    // Audio-rate ramp of the value in seconds; 0 applies a change at once.
    float smoothseconds;
    // The parameter's CLAP id: saved in hosts' projects and automation, so
    // never changed or reused; a new parameter takes a new number.
    uint32_t clapid;
    // Plain value to text (the host's maximum text length, which some texts
    // follow) and text to plain value; a choice's texts are its `choices`.
    juce::String (*totext) (float plain, int maximumlength);
    float (*fromtext) (const juce::String& text);
    juce::StringArray (*choices)();
    // Units a text may carry after its number (any case); unused ones null.
    std::array<const char*, 3> units;
    // The LV2 unit of the value (an LV2 units: name), or none.
    const char* lv2unit;
    // The editor's short label in its slider list, where it is one there.
    const char* label;
    // The editor offers the parameter on the pages of the curves in
    // `showoncurves`, unless a curve in `hidewithcurves` sits in another slot.
    curvemask showoncurves;
    curvemask hidewithcurves;

    bool isstepped() const { return kind != parameterkind::continuous; }
    // Plain value <-> the host's 0..1 value.
    float normalise (float plain) const { return (plain - minimum) / (maximum - minimum); }
    float denormalise (float normalised) const { return minimum + (maximum - minimum) * normalised; }
};
