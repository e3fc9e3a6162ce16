/*
 * Declares the plug-in's parameters to the host, turns their values into text and typed text back
 * into values, and builds the table of potentiometers that goes with them. Each float or stepped
 * parameter carries a pair of converters, one for each direction; the curve choices take their
 * text from the list of curve names instead. Float values are bounded before they are formatted,
 * and typed text is bounded after it is parsed, so neither direction can leave a parameter's
 * range. The layout and the potentiometer table repeat the same IDs and ranges, so a parameter has
 * to be changed in both.
 */
#include "source/processor/parameters.h"

#include "framework/numbertext.h"
#include "source/curves/curveparams.h"

#include <algorithm>
#include <cmath>

namespace valuetext
{
namespace
{
// Matches anywhere in the text and ignores case, so "2 KHz" counts as holding a "k".
bool contains (const juce::String& text, const char* part) { return text.containsIgnoreCase (part); }
double number (const juce::String& text) { return numbertext::leadingnumber (text.toStdString()); }
// The leading number as a whole number toward zero ("1e1" is 10, "2.5" is 2),
// limited to `low`..`high`.
int integer (const juce::String& text, int low, int high)
{
    // The limits are applied while the number is still a double: "1e30" does not fit an int, and
    // casting it first would be undefined.
    return static_cast<int> (std::clamp (std::trunc (number (text)), static_cast<double> (low), static_cast<double> (high)));
}

// Clamps to 0..1; a result that is not a number (root or log at or below 0) is 0.
float unit (double v)
{
    // std::clamp would let a NaN through, since every comparison with it is false, so it is caught
    // first. Infinities need no test: the logarithm of 0 is minus infinity and clamps to 0.
    if (std::isnan (v))
        return 0.0f;
    return static_cast<float> (std::clamp (v, 0.0, 1.0));
}
} // namespace

// Rounds halves away from zero and works on a whole number of last-place units, so a carry reaches
// the whole part by itself: 9.96 with one decimal becomes 100 tenths and reads "10.0".
juce::String fixed (double value, int decimals)
{
    const double scale = std::pow (10.0, decimals);
    const bool negative = value < 0.0;
    const auto scaled = static_cast<long long> (std::floor (std::abs (value) * scale + 0.5));
    const auto whole = scaled / static_cast<long long> (scale);
    const auto fraction = scaled % static_cast<long long> (scale);
    // The sign is dropped when the value rounds to nothing: -0.04 with one decimal is "0.0", not
    // "-0.0".
    juce::String text = (negative && scaled != 0 ? "-" : "") + juce::String (whole);
    // The fraction has lost its leading zeros and gets them back here: 2.05 with three decimals
    // splits into 2 and 50, and must read "2.050", not "2.50".
    if (decimals > 0)
        text << "." << juce::String (fraction).paddedLeft ('0', decimals);
    return text;
}

const floattotext tonormalized = [] (float v, int) { return fixed (v, 3); };
const floatfromtext fromnormalized = [] (const juce::String& t) { return unit (number (t)); };

const floattotext topercent = [] (float v, int) { return fixed (100.0f * v, 1) + "%"; };
// The percent sign is not required: "57" and "57%" both give 0.57.
const floatfromtext frompercent = [] (const juce::String& t) { return unit (number (t) * 0.01); };

const floattotext tolength = [] (float v, int)
{
    // A square law from 100 ms at 0 to 6000 ms at 1, which gives short lengths more of the
    // control's travel. The default 0.53 gives 0.2809 * 5900 + 100, shown as "1757ms".
    const double ms = static_cast<double> (v) * static_cast<double> (v) * 5900.0 + 100.0;
    return juce::String (static_cast<long long> (std::round (ms))) + "ms";
};
const floatfromtext fromlength = [] (const juce::String& t)
{
    double n = number (t);
    const bool hass = contains (t, "s");
    // Brings the number to milliseconds. An "s" without "ms" means seconds; with no unit, numbers
    // up to 6, the longest length in seconds, are seconds too. So "2.5" is 2500 ms and "250" is
    // 250 ms. Anything below 100 ms makes the root below negative and ends at 0.
    if ((hass && ! contains (t, "ms")) || (! hass && n <= 6.0))
        n *= 1000.0;
    return unit (std::sqrt ((n - 100.0) / 5900.0));
};

const inttotext toqn = [] (int v, int) { return v <= 0 ? juce::String ("off") : juce::String (v) + "qn"; };
// The "f" stands for "off", so that the text of 0 reads back as 0.
const intfromtext fromqn = [] (const juce::String& t) { return contains (t, "f") ? 0 : integer (t, 0, 16); };

const floattotext tospeed = [] (float v, int)
{
    // The frequency is the square of 2v + 0.2, from 0.04 Hz at 0 to 4.84 Hz at 1; 0.4 gives
    // exactly 1 Hz. The bottom shows as "0.0hz", which `fromspeed` clamps back to 0.
    const float a = 2.0f * v + 0.2f;
    return fixed (static_cast<double> (a) * static_cast<double> (a), 1) + "hz";
};
// The maximum (4.84 Hz) shows as "4.8hz": that text, and every frequency from
// it up, gives the maximum, so that the top of the range reads back as itself.
const floatfromtext fromspeed = [] (const juce::String& t)
{
    // Taken from the formatter itself, so it follows any change to the curve or the decimals.
    // Without this case, "4.8hz" would come back as about 0.995.
    static const double shownmaximum = number (tospeed (1.0f, 0));
    const double hz = number (t);
    return hz >= shownmaximum ? 1.0f : unit ((std::sqrt (hz) - 0.2) * 0.5);
};

const floattotext tocutoff = [] (float v, int)
{
    // Three decades on a logarithmic scale: 1.30103 is log10 of 20, so 0 is 20 Hz, 1 is 20 kHz and
    // 0.5 is shown as "632hz".
    const float hz = std::pow (10.0f, 3.0f * v + 1.30103f);
    return juce::String (static_cast<long long> (std::round (hz))) + "hz";
};
const floatfromtext fromcutoff = [] (const juce::String& t)
{
    double n = number (t);
    // A "k" anywhere means kilohertz, and so does a bare number below 20, the lowest cutoff in
    // hertz: "12" is 12000 Hz, while "12hz" stays 12 and is clamped to the bottom.
    if (contains (t, "k") || (! contains (t, "hz") && n < 20.0))
        n *= 1000.0;
    return unit ((std::log10 (n) - 1.30103) / 3.0);
};

// Logarithmic from 0.1 at 0 to 40 at 1, since 2.6020598 is log10 of 400, the ratio of the two
// ends. The inverse below must keep the same two constants.
const floattotext toresonance = [] (float v, int) { return fixed (std::pow (10.0f, 2.6020598f * v - 1.0f), 1); };
const floatfromtext fromresonance = [] (const juce::String& t) { return unit ((std::log10 (number (t)) + 1.0) / 2.6020598); };

const inttotext topitch = [] (int v, int maxlength)
{
    if (v == 0)
        return juce::String ("off");
    return juce::String (v) + (maxlength >= 12 ? " semitones" : "st");
};
// Both spellings of the unit read back alike, because only the leading number counts.
const intfromtext frompitch = [] (const juce::String& t) { return contains (t, "f") ? 0 : integer (t, -24, 24); };
// Unit spellings that belong to parameter `j`, in line with what the converters above write or
// accept. Density, depth and the resonances are bare numbers and the curves are names, so they get
// an empty list.
juce::StringArray units (int j)
{
    switch (j)
    {
        case paramindex::dry:
        case paramindex::wet: return { "%" };
        case paramindex::length: return { "ms", "s" };
        case paramindex::sync: return { "qn" };
        case paramindex::speed: return { "hz" };
        case paramindex::highpass:
        case paramindex::lowpass: return { "hz", "khz", "k" };
        case paramindex::shimmerpitch: return { "st", "semitones", "semitone" };
        default: return {};
    }
}
} // namespace valuetext

namespace
{
using namespace valuetext;

// A host may ask for the text of any value it holds, one that is not a
// number included (VST3 passes the host's value on as it came): the text is
// that of the nearest value in the range, the bottom for one that is not a number.
floattotext inrange (const floattotext& totext)
{
    // Captures its own copy of the converter, so the result does not depend on the caller's
    // reference. The clamp also keeps a huge value from overflowing the whole-number casts in the
    // converters.
    return [totext] (float v, int maxlength) { return totext (std::isnan (v) ? 0.0f : std::clamp (v, 0.0f, 1.0f), maxlength); };
}

// The range is 0..1 for every float parameter, so the stored value is also the host's normalized
// one; units exist only in the text functions. `fromtext` needs no wrapper, as its result is
// already limited.
std::unique_ptr<juce::RangedAudioParameter> floatparameter (const char* id, const char* name, float defaultvalue,
                                                            const floattotext& totext, const floatfromtext& fromtext)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 1.0f), defaultvalue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (inrange (totext)).withValueFromStringFunction (fromtext));
}

// JUCE's integer parameter calls itself continuous (isDiscrete is false), so
// the VST3 wrapper gives it no step count and hosts show a plain 0..1 control.
// Sync and shimmer pitch are stepped: every value is a whole number with its
// own text.
class steppedparameter final : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};

// The text function gets an int, which cannot be NaN, so it is passed on without `inrange`.
std::unique_ptr<juce::RangedAudioParameter> intparameter (const char* id, const char* name, int minimum, int maximum,
                                                          int defaultvalue, const inttotext& totext,
                                                          const intfromtext& fromtext)
{
    return std::make_unique<steppedparameter> (
        juce::ParameterID { id, 1 }, name, minimum, maximum, defaultvalue,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (totext).withValueFromStringFunction (fromtext));
}

// The value is an index into `curvenames()`, so the order of that list is part of what a saved
// value means.
std::unique_ptr<juce::RangedAudioParameter> choiceparameter (const char* id, const char* name, int defaultindex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, curvenames(), defaultindex);
}
} // namespace

// Saved states and automation find parameters by these IDs, so renaming one cuts it off from
// existing sessions. The defaults are plain values, before conversion to text: a wet of 0.57 reads
// "57.0%".
juce::AudioProcessorValueTreeState::ParameterLayout create_parameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatparameter ("dry", "Dry", 1.0f, topercent, frompercent));
    layout.add (floatparameter ("wet", "Wet", 0.57f, topercent, frompercent));
    layout.add (floatparameter ("density", "Density", 0.5f, tonormalized, fromnormalized));
    layout.add (floatparameter ("length", "Length", 0.53f, tolength, fromlength));
    layout.add (intparameter ("sync", "Length (quarter note)", 0, 16, 0, toqn, fromqn));
    layout.add (floatparameter ("depth", "Vibrato depth", 0.55f, tonormalized, fromnormalized));
    layout.add (floatparameter ("speed", "Vibrato speed", 0.65f, tospeed, fromspeed));
    layout.add (choiceparameter ("curve1", "Curve 1", 1));
    layout.add (choiceparameter ("curve2", "Curve 2", 3));
    layout.add (choiceparameter ("curve3", "Curve 3", 5));
    layout.add (choiceparameter ("curve4", "Curve 4", 7));
    layout.add (floatparameter ("highpass", "High-pass", 0.0f, tocutoff, fromcutoff));
    layout.add (floatparameter ("highpassres", "HP resonance", 0.3f, toresonance, fromresonance));
    layout.add (floatparameter ("lowpass", "Low-pass", 1.0f, tocutoff, fromcutoff));
    layout.add (floatparameter ("lowpassres", "LP resonance", 0.14f, toresonance, fromresonance));
    layout.add (intparameter ("shimmerpitch", "Shimmer pitch", -24, 24, 12, topitch, frompitch));
    return layout;
}

// The rows must stay in `paramindex` order, because the processor picks a potentiometer by that
// number. Their minimum and maximum must match the layout's ranges: modulated values are clamped
// to the limits held here.
std::vector<potentiometer> createpotentiometers()
{
    using p = potentiometer;
    std::vector<potentiometer> pots;
    pots.reserve (paramindex::count);
    pots.emplace_back ("Dry", "dry", 0.0f, 0.0f, 1.0f, 0.002f, p::floatparam);
    pots.emplace_back ("Wet", "wet", 0.0f, 0.0f, 1.0f, 0.002f, p::floatparam);
    pots.emplace_back ("Density", "density", 0.0f, 0.0f, 1.0f, 0.0f, p::floatparam);
    pots.emplace_back ("Length", "length", 0.0f, 0.0f, 1.0f, 0.0f, p::floatparam);
    pots.emplace_back ("Length (quarter note)", "sync", 0.0f, 0.0f, 16.0f, 0.0f, p::intparam);
    pots.emplace_back ("Vibrato depth", "depth", 0.0f, 0.0f, 1.0f, 0.002f, p::floatparam);
    pots.emplace_back ("Vibrato speed", "speed", 0.0f, 0.0f, 1.0f, 0.002f, p::floatparam);
    pots.emplace_back ("Curve 1", "curve1", 0.0f, 0.0f, 7.0f, 0.0f, p::intparam);
    pots.emplace_back ("Curve 2", "curve2", 0.0f, 0.0f, 7.0f, 0.0f, p::intparam);
    pots.emplace_back ("Curve 3", "curve3", 0.0f, 0.0f, 7.0f, 0.0f, p::intparam);
    pots.emplace_back ("Curve 4", "curve4", 0.0f, 0.0f, 7.0f, 0.0f, p::intparam);
    pots.emplace_back ("High-pass", "highpass", 0.0f, 0.0f, 1.0f, 0.0f, p::floatparam);
    pots.emplace_back ("HP resonance", "highpassres", 0.0f, 0.0f, 1.0f, 0.0f, p::floatparam);
    pots.emplace_back ("Low-pass", "lowpass", 0.0f, 0.0f, 1.0f, 0.0f, p::floatparam);
    pots.emplace_back ("LP resonance", "lowpassres", 0.0f, 0.0f, 1.0f, 0.0f, p::floatparam);
    pots.emplace_back ("Shimmer pitch", "shimmerpitch", 0.0f, -24.0f, 24.0f, 0.0f, p::intparam);

    // Set once all rows exist, since indexing a vector is unchecked. The numbers are curve indices
    // from 0 to 7, as in the curve parameters' values.
    pots[paramindex::highpass].showoncurves = { 0 };
    pots[paramindex::highpass].hidewithcurves = { 1 };
    pots[paramindex::highpassres].showoncurves = { 0, 1 };
    pots[paramindex::highpassres].hidewithcurves = { 1, 2 };
    pots[paramindex::lowpass].showoncurves = { 0 };
    pots[paramindex::lowpass].hidewithcurves = { 3 };
    pots[paramindex::lowpassres].showoncurves = { 0, 3 };
    pots[paramindex::lowpassres].hidewithcurves = { 3, 4 };
    pots[paramindex::shimmerpitch].showoncurves = { 7 };
    return pots;
}
