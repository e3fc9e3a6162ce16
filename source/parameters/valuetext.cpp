#include "source/parameters/valuetext.h"

#include "framework/numbertext.h"
#include "source/parameters/mappings.h"

#include <algorithm>
#include <cmath>

namespace valuetext
{
namespace
{
bool contains (const juce::String& text, const char* part) { return text.containsIgnoreCase (part); }
double number (const juce::String& text) { return numbertext::leadingnumber (text.toStdString()); }
// The leading number as a whole number toward zero ("1e1" is 10, "2.5" is 2),
// limited to `low`..`high`.
float integer (const juce::String& text, int low, int high)
{
    return static_cast<float> (std::clamp (std::trunc (number (text)), static_cast<double> (low), static_cast<double> (high)));
}

// Clamps to 0..1; a result that is not a number (root or log at or below 0) is 0.
float unit (double v)
{
    if (std::isnan (v))
        return 0.0f;
    return static_cast<float> (std::clamp (v, 0.0, 1.0));
}
} // namespace

juce::String fixed (double value, int decimals)
{
    const double scale = std::pow (10.0, decimals);
    const bool negative = value < 0.0;
    const auto scaled = static_cast<long long> (std::floor (std::abs (value) * scale + 0.5));
    const auto whole = scaled / static_cast<long long> (scale);
    const auto fraction = scaled % static_cast<long long> (scale);
    juce::String text = (negative && scaled != 0 ? "-" : "") + juce::String (whole);
    if (decimals > 0)
        text << "." << juce::String (fraction).paddedLeft ('0', decimals);
    return text;
}

juce::String tonormalized (float v, int) { return fixed (v, 3); }
float fromnormalized (const juce::String& t) { return unit (number (t)); }

juce::String topercent (float v, int) { return fixed (100.0f * v, 1) + "%"; }
float frompercent (const juce::String& t) { return unit (number (t) * 0.01); }

juce::String tolength (float v, int)
{
    const double ms = mapping::lengthseconds (static_cast<double> (v)) * 1000.0;
    return juce::String (static_cast<long long> (std::round (ms))) + "ms";
}
// A number with "s" (not "ms"), or up to 6 with no unit, is in seconds.
float fromlength (const juce::String& t)
{
    double n = number (t);
    const bool hass = contains (t, "s");
    if ((hass && ! contains (t, "ms")) || (! hass && n <= 6.0))
        n *= 1000.0;
    return unit (mapping::lengthofmilliseconds (n));
}

juce::String toqn (float v, int)
{
    const int quarters = static_cast<int> (v);
    return quarters <= 0 ? juce::String ("off") : juce::String (quarters) + "qn";
}
float fromqn (const juce::String& t) { return contains (t, "f") ? 0.0f : integer (t, 0, 16); }

juce::String tospeed (float v, int) { return fixed (mapping::vibratohz<float> (v), 1) + "hz"; }
// The maximum (4.84 Hz) shows as "4.8hz": that text, and every frequency from
// it up, gives the maximum, so that the top of the range reads back as itself.
float fromspeed (const juce::String& t)
{
    static const double shownmaximum = number (tospeed (1.0f, 0));
    const double hz = number (t);
    return hz >= shownmaximum ? 1.0f : unit (mapping::speedofhz (hz));
}

juce::String tocutoff (float v, int)
{
    return juce::String (static_cast<long long> (std::round (mapping::cutoffhz (v)))) + "hz";
}
// "k", or a number below 20 with no "hz", is in kHz.
float fromcutoff (const juce::String& t)
{
    double n = number (t);
    if (contains (t, "k") || (! contains (t, "hz") && n < 20.0))
        n *= 1000.0;
    return unit (mapping::cutoffofhz (n));
}

juce::String toresonance (float v, int) { return fixed (mapping::resonanceq (v), 1); }
float fromresonance (const juce::String& t) { return unit (mapping::resonanceofq (number (t))); }

juce::String topitch (float v, int maximumlength)
{
    const int semitones = static_cast<int> (v);
    if (semitones == 0)
        return juce::String ("off");
    return juce::String (semitones) + (maximumlength >= 12 ? " semitones" : "st");
}
float frompitch (const juce::String& t) { return contains (t, "f") ? 0.0f : integer (t, -24, 24); }
} // namespace valuetext
