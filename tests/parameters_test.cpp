#include "framework/numbertext.h"
#include "source/curves/curveparams.h"
#include "source/parameters/parametertable.h"
#include "source/parameters/valuetext.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace valuetext;

TEST (Parameters, ToTextTable)
{
    struct row
    {
        floattotext fn;
        float value;
        const char* text;
    };
    const row rows[] = {
        { tonormalized, 0.5f, "0.500" },   { topercent, 0.57f, "57.0%" },   { topercent, 1.0f, "100.0%" },
        { tolength, 0.53f, "1757ms" },     { tolength, 0.0f, "100ms" },     { tolength, 1.0f, "6000ms" },
        { tospeed, 0.0f, "0.0hz" },        { tospeed, 1.0f, "4.8hz" },      { tocutoff, 0.0f, "20hz" },
        { tocutoff, 1.0f, "20000hz" },     { toresonance, 0.0f, "0.1" },    { toresonance, 1.0f, "40.0" },
        { toresonance, 0.3f, "0.6" },      { tonormalized, 0.0005f, "0.001" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.fn (r.value, 100), r.text) << r.text;

    EXPECT_EQ (toqn (0, 100), "off");
    EXPECT_EQ (toqn (4, 100), "4qn");
    EXPECT_EQ (topitch (0, 100), "off");
    EXPECT_EQ (topitch (12, 12), "12 semitones");
    EXPECT_EQ (topitch (12, 11), "12st");
    EXPECT_EQ (topitch (-7, 2), "-7st");
}

TEST (Parameters, FromTextTable)
{
    struct row
    {
        floatfromtext fn;
        const char* text;
        float expected;
    };
    const row rows[] = {
        { fromlength, "2", 0.567462f },     { fromlength, "2s", 0.567462f },   { fromlength, "2000", 0.567462f },
        { fromlength, "2000ms", 0.567462f }, { fromlength, "50ms", 0.0f },     { fromlength, "hello", 0.0f },
        { fromcutoff, "1k", 0.566323f },    { fromcutoff, "1khz", 0.566323f }, { fromcutoff, "1", 0.566323f },
        { fromcutoff, "500hz", 0.466000f }, { fromcutoff, "x", 0.0f },         { fromresonance, "40", 1.0f },
        { fromresonance, "0", 0.0f },       { frompercent, "57%", 0.57f },     { frompercent, "250", 1.0f },
        { fromnormalized, "0.25", 0.25f },  { fromnormalized, "-3", 0.0f },    { fromnormalized, "nan", 0.0f },
        { fromspeed, "4.84hz", 1.0f },      { fromspeed, "-1", 0.0f },         { fromspeed, "", 0.0f },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (r.fn (r.text), r.expected, 1e-4) << r.text;

    for (const char* off : { "off", "OFF", "Off" })
    {
        EXPECT_EQ (fromqn (off), 0);
        EXPECT_EQ (frompitch (off), 0);
    }
    EXPECT_EQ (fromqn ("20"), 16);
    EXPECT_EQ (fromqn ("4qn"), 4);
    EXPECT_EQ (frompitch ("-30"), -24);
    EXPECT_EQ (frompitch ("7 semitones"), 7);
    EXPECT_EQ (frompitch ("abc"), 0);
    EXPECT_EQ (fromqn ("99999999999999"), 16);
}

// A number beyond the double range is the largest number of its sign, and is
// limited to the parameter's range like any other number beyond it.
TEST (Parameters, NumbersBeyondTheDoubleRangeAreClamped)
{
    const std::string nines (400, '9');
    struct row
    {
        floatfromtext fn;
        std::string text;
        float expected;
    };
    const row rows[] = {
        { frompercent, "1e400%", 1.0f },         { frompercent, "-1e400%", 0.0f },        { frompercent, "1e39%", 1.0f },
        { fromlength, nines, 1.0f },             { fromlength, nines + "ms", 1.0f },      { fromlength, "-" + nines, 0.0f },
        { fromnormalized, "1e400", 1.0f },       { fromnormalized, "-1e999", 0.0f },      { fromcutoff, "1e400hz", 1.0f },
        { fromcutoff, "1e400k", 1.0f },          { fromresonance, "1e400", 1.0f },        { fromresonance, "-1e400", 0.0f },
        { fromspeed, "1e400hz", 1.0f },          { fromspeed, "1e-400", 0.0f },
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.fn (juce::String (r.text)), r.expected) << r.text.substr (0, 12);
    EXPECT_EQ (numbertext::leadingnumber ("1e400"), std::numeric_limits<double>::max());
    EXPECT_EQ (numbertext::leadingnumber ("-" + nines), std::numeric_limits<double>::lowest());
    EXPECT_EQ (numbertext::leadingnumber ("1e-400"), 0.0);
}

// Both ends of every float parameter show a text that reads back as that end
// (the vibrato speed's maximum shows as "4.8hz"); a decimal comma is a decimal
// point ("2,5s" is what most of Europe types); the stepped parameters honour
// an exponent; and a host asking for the text of a value that is not a number
// gets the bottom's text.
TEST (Parameters, EndsReadBackCommasAreDecimalPointsAndExponentsCount)
{
    struct pair
    {
        floattotext to;
        floatfromtext from;
    };
    const pair pairs[] = { { tonormalized, fromnormalized }, { topercent, frompercent }, { tolength, fromlength },
                           { tospeed, fromspeed },           { tocutoff, fromcutoff },   { toresonance, fromresonance } };
    for (const auto& pr : pairs)
        for (const float end : { 0.0f, 1.0f })
            EXPECT_NEAR (pr.from (pr.to (end, 100)), end, 1e-6) << pr.to (end, 100);
    EXPECT_LT (fromspeed ("4.7hz"), 1.0f);

    struct comma
    {
        floatfromtext fn;
        const char* withcomma;
        const char* withpoint;
    };
    const comma commas[] = { { fromlength, "2,5s", "2.5s" },     { fromlength, "1,5", "1.5" },        { frompercent, "57,5%", "57.5%" },
                             { fromcutoff, "1,5k", "1.5k" },     { fromnormalized, "0,25", "0.25" },  { fromspeed, "2,5hz", "2.5hz" },
                             { fromresonance, "2,5", "2.5" },    { fromlength, "1,5e3ms", "1.5e3ms" } };
    for (const auto& c : commas)
        EXPECT_EQ (c.fn (c.withcomma), c.fn (c.withpoint)) << c.withcomma;
    EXPECT_NEAR (fromlength ("2,5s"), std::sqrt (2400.0 / 5900.0), 1e-6);
    EXPECT_EQ (numbertext::leadingnumber ("5,"), 5.0);
    EXPECT_EQ (numbertext::leadingnumber ("5, 6"), 5.0);

    EXPECT_EQ (fromqn ("1e1"), 10);
    EXPECT_EQ (fromqn ("1e400"), 16);
    EXPECT_EQ (fromqn ("2.5qn"), 2);
    EXPECT_EQ (frompitch ("1.2e1 semitones"), 12);
    EXPECT_EQ (frompitch ("-1e400"), -24);

    VelloranAudioProcessor p;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (p.apvts().getParameter ("lowpass")->getText (nan, 100), "20hz");
    EXPECT_EQ (p.apvts().getParameter ("wet")->getText (nan, 100), "0.0%");
    EXPECT_EQ (p.apvts().getParameter ("speed")->getText (std::numeric_limits<float>::infinity(), 100), "4.8hz");
}

// Random number-like texts: every converter gives a value in its range, and
// the leading number is always finite.
TEST (Parameters, FuzzedTextsStayInRange)
{
    juce::Random random (41);
    const std::string alphabet = "0123456789eE.+- kmshzfn";
    const floatfromtext converters[] = { fromnormalized, frompercent, fromlength, fromspeed, fromcutoff, fromresonance };
    for (int n = 0; n < 3000; ++n)
    {
        std::string text;
        const int length = n % 10 == 0 ? 300 + random.nextInt (300) : random.nextInt (24);
        for (int k = 0; k < length; ++k)
            text += alphabet[static_cast<size_t> (random.nextInt (static_cast<int> (alphabet.size())))];
        ASSERT_TRUE (std::isfinite (numbertext::leadingnumber (text))) << text;
        for (const auto fn : converters)
        {
            const float v = fn (juce::String (text));
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << text;
        }
        ASSERT_LE (std::abs (frompitch (juce::String (text))), 24) << text;
        ASSERT_LE (fromqn (juce::String (text)), 16) << text;
    }
}

TEST (Parameters, HostParametersMatchTheTable)
{
    VelloranAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 16);
    const char* ids[] = { "dry",    "wet",    "density", "length",   "sync",        "depth",   "speed",      "curve1",
                          "curve2", "curve3", "curve4",  "highpass", "highpassres", "lowpass", "lowpassres", "shimmerpitch" };
    const float defaults[] = { 1, 0.57f, 0.5f, 0.53f, 0, 0.55f, 0.65f, 1, 3, 5, 7, 0, 0.3f, 1, 0.14f, 12 };
    for (int j = 0; j < 16; ++j)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[j]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), ids[j]);
        EXPECT_NEAR (testsupport::plainvalue (p, ids[j]), defaults[j], 1e-6) << ids[j];
        EXPECT_NEAR (p.livestate().values[static_cast<size_t> (j)], defaults[j], 1e-6) << ids[j];
        EXPECT_STREQ (parameterat (j).id, ids[j]);
        // The first factory program holds the parameters' defaults: the
        // editor's reset and a damaged state's values fall back to them.
        EXPECT_EQ (parameterat (j).defaultvalue, defaults[j]) << ids[j];
    }
    EXPECT_EQ (params[0]->getName (100), "Dry");
    EXPECT_EQ (params[4]->getName (100), "Length (quarter note)");
    EXPECT_EQ (params[3]->getText (params[3]->getValue(), 100), "1757ms");
    EXPECT_EQ (params[10]->getText (params[10]->getValue(), 100), "Shimmer");
    EXPECT_EQ (params[15]->getText (params[15]->getValue(), 100), "12 semitones");
    EXPECT_NEAR (params[3]->getValueForText ("2s"), 0.567462f, 1e-4);
}

// What the VST3 and LV2 wrappers read to present a parameter as a stepped
// list: the discrete flag, the number of steps, and the text of every step at
// its normalised position (step k of n at k / (n - 1)).
TEST (Parameters, SteppedOnesAreDiscreteWithATextPerStep)
{
    VelloranAudioProcessor p;
    struct stepped
    {
        int index;
        int minimum, maximum;
    };
    const stepped table[] = { { 4, 0, 16 }, { 7, 0, 7 }, { 8, 0, 7 }, { 9, 0, 7 }, { 10, 0, 7 }, { 15, -24, 24 } };
    const auto& params = p.getParameters();
    for (const auto& e : table)
    {
        const auto* parameter = params[e.index];
        SCOPED_TRACE (parameter->getName (100).toStdString());
        const int steps = e.maximum - e.minimum + 1;
        EXPECT_TRUE (parameter->isDiscrete());
        EXPECT_FALSE (parameter->isBoolean());
        ASSERT_EQ (parameter->getNumSteps(), steps);
        for (int k = 0; k < steps; ++k)
        {
            const float normalised = static_cast<float> (k) / static_cast<float> (steps - 1);
            const int plain = e.minimum + k;
            juce::String expected;
            if (e.index == 4)
                expected = valuetext::toqn (plain, 1024);
            else if (e.index == 15)
                expected = valuetext::topitch (plain, 1024);
            else
                expected = curvenames()[plain];
            EXPECT_EQ (parameter->getText (normalised, 1024), expected) << "step " << k;
            EXPECT_NEAR (parameter->getValueForText (expected), normalised, 1e-6) << expected;
        }
    }
    EXPECT_EQ (params[15]->getText (0.5f, 1024), "off");
    EXPECT_EQ (params[7]->getText (3.0f / 7.0f, 1024), "Low-pass");
    for (const int continuous : { 0, 1, 2, 3, 5, 6, 11, 12, 13, 14 })
        EXPECT_FALSE (params[continuous]->isDiscrete()) << continuous;
}
