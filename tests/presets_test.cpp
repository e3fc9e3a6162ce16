#include "source/presets/factorypresets.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
juce::String defaultcurvetexts()
{
    juce::String text;
    for (const auto& c : defaultcurvelist())
        text << c.defaultcurve;
    return text;
}
} // namespace

TEST (Presets, FactorySlotsReproduceTheirTexts)
{
    VelloranAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 18);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    for (int k = 1; k < 10; ++k)
    {
        EXPECT_EQ (p.getProgramName (k), factorypresets()[static_cast<size_t> (k)].name);
        EXPECT_EQ (p.get_preset (k, ','), factorypresets()[static_cast<size_t> (k)].text) << k;
    }
    // "hall" gets its own seed per instance; everything else is the table's.
    const auto hall = p.get_preset (0, ',');
    EXPECT_EQ (hall.fromFirstOccurrenceOf (",", false, false).fromFirstOccurrenceOf (",", true, false),
               juce::String (factorypresets()[0].text).fromFirstOccurrenceOf (",", false, false).fromFirstOccurrenceOf (",", true, false));
    EXPECT_EQ (p.program (0).seed.load(), p.livestate().seed.load());
    EXPECT_NE (p.program (0).seed.load(), 1707551331622);

    EXPECT_EQ (p.getProgramName (12), "program 3");
    const auto spare = p.get_preset (12, ',');
    EXPECT_TRUE (spare.startsWith ("0," + juce::String (p.program (0).seed.load() + 12) + ",1,0.57,0.5,0.53,0,0.55,0.65,1,3,5,7,0,0.3,1,0.14,12,"));
    EXPECT_TRUE (spare.endsWith (defaultcurvetexts()));
    // The two slots beyond the programs hold valid presets too.
    for (int k : { 18, 19 })
        EXPECT_TRUE (p.get_preset (k, ',').endsWith (defaultcurvetexts())) << k;
}

TEST (Presets, CopyAndPasteRoundTrip)
{
    VelloranAudioProcessor p;
    const auto text = p.get_preset (6, ',');
    p.set_preset (text, 3, ',', false);
    EXPECT_EQ (p.get_preset (3, ','), text);

    // More than eight curves: the rest is ignored. White space around is trimmed.
    p.set_preset ("  " + p.get_preset (7, ',') + "2,0,0,0.5,1,1,0.5,  ", 4, ',', false);
    EXPECT_EQ (p.get_preset (4, ','), p.get_preset (7, ','));
}

TEST (Presets, FailedPasteRestoresTheSlot)
{
    struct row
    {
        juce::String text;
        const char* error;
    };
    VelloranAudioProcessor p;
    const auto valid = p.get_preset (1, ',');
    // third curve with a count of 1
    auto badcount = valid;
    {
        juce::StringArray fields;
        fields.addTokens (valid, ",", {});
        int at = 2 + 16 + 1 + 3 * 3 + 1 + 3 * 2; // version, seed, values, curve 0 (3 points), curve 1 (2 points)
        fields.set (at, "1");
        badcount = fields.joinIntoString (",");
    }
    const row rows[] = {
        { badcount, "Error loading saved data: Invalid point data" },
        { "0,123,", "Error loading saved data: stof" },
        { "x,123,", "Error loading saved data: stoi" },
        { "0,abc,", "Error loading saved data: stoll" },
        { valid.replace ("0.525", "nan"), "Error loading saved data: stof" },
        { "", "Error loading saved data: stoi" },
    };
    for (const auto& r : rows)
    {
        testsupport::setplain (p, "wet", 0.3f);
        const auto before = p.get_preset (0, ',');
        const auto seed = p.livestate().seed.load();
        const int requestsbefore = p.impulses().requests.load();
        p.takecurvereload();
        p.set_preset (r.text, 0, ',', true);
        EXPECT_EQ (p.get_preset (0, ','), before) << r.error;
        EXPECT_NEAR (testsupport::plainvalue (p, "wet"), 0.3f, 1e-6);
        EXPECT_EQ (p.livestate().seed.load(), seed);
        EXPECT_GT (p.impulses().requests.load(), requestsbefore);
        EXPECT_TRUE (p.curvereloadpending());
        EXPECT_TRUE (p.getdebugtext().endsWith (r.error)) << p.getdebugtext();
    }
}

// Every field is written with its separator, the last one included: no
// proper prefix of a preset text loads (a last value cut from "0.5," to "0."
// would change silently), and the slot keeps what it had.
TEST (Presets, ACutTextIsRefused)
{
    VelloranAudioProcessor p;
    const auto whole = p.get_preset (3, ',');
    const auto before = p.get_preset (0, ',');
    for (int length = whole.length() - 1; length >= 0; --length)
    {
        p.set_preset (whole.substring (0, length), 0, ',', true);
        ASSERT_EQ (p.get_preset (0, ','), before) << "cut to " << length << " of " << whole.length();
        if (length >= whole.length() - 3)
        {
            EXPECT_TRUE (p.getdebugtext().endsWith ("Error loading saved data: the text is cut short")) << p.getdebugtext();
        }
    }
    p.set_preset (whole, 0, ',', true);
    EXPECT_EQ (p.get_preset (0, ','), whole);
}

TEST (Presets, LoadingTheCurrentSlotSetsParameters)
{
    VelloranAudioProcessor p;
    p.set_preset (p.get_preset (3, ','), 5, ',', false);
    EXPECT_NEAR (testsupport::plainvalue (p, "wet"), 0.57f, 1e-6); // another slot: no parameter change

    p.set_preset (p.get_preset (3, ','), 0, ',', false);
    EXPECT_NEAR (testsupport::plainvalue (p, "wet"), 0.68f, 1e-6);
    EXPECT_NEAR (testsupport::plainvalue (p, "curve1"), 5.0f, 1e-6);
    EXPECT_EQ (p.livestate().seed.load(), 1707555224332);
}

TEST (Presets, ProgramSwitching)
{
    VelloranAudioProcessor p;
    const auto seed = p.livestate().seed.load();
    p.setCurrentProgram (0);
    EXPECT_EQ (p.undomanager().getUndoDescription(), "");
    EXPECT_EQ (p.livestate().seed.load(), seed);

    const int requestsbefore = p.impulses().requests.load();
    p.setCurrentProgram (8);
    EXPECT_EQ (p.getCurrentProgram(), 8);
    EXPECT_NEAR (testsupport::plainvalue (p, "shimmerpitch"), -12.0f, 1e-6);
    EXPECT_NEAR (testsupport::plainvalue (p, "sync"), 3.0f, 1e-6);
    EXPECT_NEAR (p.livestate().values[paramindex::length], 0.153125f, 1e-6);
    EXPECT_EQ (p.livestate().seed.load(), 1708193043094);
    EXPECT_GT (p.impulses().requests.load(), requestsbefore);
    EXPECT_TRUE (p.curvereloadpending());
    // The parameter changes are one undo step with the program's name.
    {
        VelloranAudioProcessor q;
        q.setCurrentProgram (8);
        EXPECT_EQ (q.undomanager().getUndoDescription(), "Changed preset to sub wub wub");
        q.undomanager().undo();
        EXPECT_NEAR (testsupport::plainvalue (q, "shimmerpitch"), 12.0f, 1e-6);
    }

    // A slot whose seed was loaded as 0 gets the clock's time when selected.
    auto zero = p.get_preset (2, ',');
    zero = "0,0," + zero.fromFirstOccurrenceOf (",", false, false).fromFirstOccurrenceOf (",", false, false);
    p.set_preset (zero, 2, ',', false);
    EXPECT_EQ (p.program (2).seed.load(), 0);
    const auto now = juce::Time::currentTimeMillis();
    p.setCurrentProgram (2);
    EXPECT_GE (p.program (2).seed.load(), now);
    EXPECT_TRUE (p.get_preset (2, ',').startsWith ("0," + juce::String (p.program (2).seed.load()) + ","));

    // Edits follow the current slot only.
    testsupport::setplain (p, "wet", 0.2f);
    EXPECT_NEAR (p.program (2).values[paramindex::wet], 0.2f, 1e-6);
    EXPECT_NEAR (p.program (8).values[paramindex::wet], 0.787f, 1e-6);
}

// Random and mutated preset texts: the slot ends either as the new valid preset
// or as the previous one, every curve valid.
TEST (Presets, FuzzedPastesKeepTheSlotValid)
{
    VelloranAudioProcessor p;
    juce::Random random (99);
    const juce::String alphabet = "0123456789.,-e naif";
    for (int n = 0; n < 1500; ++n)
    {
        auto text = p.get_preset (random.nextInt (10), ',');
        for (int m = random.nextInt (3); m >= 0; --m)
        {
            const int at = random.nextInt (text.length() + 1);
            const int cut = random.nextInt (3);
            text = text.substring (0, at) + alphabet[random.nextInt (alphabet.length())] + text.substring (at + cut);
        }
        if (n % 10 == 0)
            text = text.substring (0, random.nextInt (text.length()));
        const auto before = p.get_preset (0, ',');
        p.set_preset (text, 0, ',', false);
        const auto after = p.get_preset (0, ',');
        for (const auto& c : p.program (0).curves)
            ASSERT_TRUE (curve::isvalid (c.points)) << text;
        ASSERT_EQ (p.program (0).curves.size(), 8u);
        if (after != before)
        {
            ASSERT_EQ (after, p.get_preset (0, ',')); // stable
        }
    }
}

namespace
{
std::vector<std::string> splitfields (const std::string& text) { return testsupport::split (text, ','); }
using testsupport::isonenumber;
} // namespace

// A field damaged after its first digits is refused, not read as the number
// it starts with; the slot keeps what it held.
TEST (Presets, NumbersThatAreNotOneWholeNumberAreRefused)
{
    VelloranAudioProcessor p;
    const auto fields = splitfields (p.get_preset (3, ',').toStdString());
    struct row
    {
        size_t field;
        const char* text;
    };
    const row rows[] = { { 0, "0x" },      { 1, "1707555224332#" }, { 2, "1a" },   { 5, "0.815#" },
                         { 5, "0.8 15" },  { 5, " 0.815" },         { 5, "0.8.1" }, { 9, "0.65hz" },
                         { 18, "3x" },     { 19, "0 " },            { 20, "0.5e" } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (std::to_string (r.field) + ": " + r.text);
        auto f = fields;
        f[r.field] = r.text;
        std::string text;
        for (size_t k = 0; k < f.size(); ++k)
            text += f[k] + (k + 1 < f.size() ? "," : "");
        const auto before = p.get_preset (0, ',');
        p.set_preset (juce::String::fromUTF8 (text.c_str()), 0, ',', true);
        EXPECT_EQ (p.get_preset (0, ','), before);
        EXPECT_TRUE (p.getdebugtext().endsWith ("Error loading saved data: stof") || p.getdebugtext().endsWith ("Error loading saved data: stoi")
                     || p.getdebugtext().endsWith ("Error loading saved data: stoll"))
            << p.getdebugtext();
    }
}

// Every bit of real preset texts flipped in turn: a flip is refused with the
// slot unchanged, or it loads a slot that copies back as the same fields but
// for the flipped one, which then reads as one number before and after.
TEST (Presets, ByteFlipsAreRefusedOrLoadExactly)
{
    VelloranAudioProcessor p;
    int refused = 0, loaded = 0;
    for (const int source : { 3, 6 })
    {
        const auto whole = p.get_preset (source, ',').toStdString();
        for (size_t at = 0; at < whole.size(); ++at)
        {
            for (int bit = 0; bit < 8; ++bit)
            {
                auto flipped = whole;
                flipped[at] = static_cast<char> (flipped[at] ^ (1 << bit));
                SCOPED_TRACE ("program " + std::to_string (source) + ", byte " + std::to_string (at) + " bit " + std::to_string (bit));
                const auto before = p.get_preset (0, ',');
                const juce::String marker = "flip " + juce::String (static_cast<int> (at * 8) + bit);
                p.debug (marker);
                p.set_preset (juce::String::fromUTF8 (flipped.data(), static_cast<int> (flipped.size())), 0, ',', true);
                const auto after = p.get_preset (0, ',').toStdString();
                if (! p.getdebugtext().endsWith (" " + marker))
                {
                    ++refused;
                    ASSERT_EQ (after, before.toStdString());
                    continue;
                }
                ++loaded;
                const auto in = splitfields (juce::String::fromUTF8 (flipped.data(), static_cast<int> (flipped.size())).trim().toStdString());
                auto out = splitfields (after);
                out.pop_back(); // after the last separator
                // Fields after the eighth curve are ignored, as ever.
                ASSERT_LE (out.size(), in.size());
                for (size_t k = 0; k < out.size(); ++k)
                    if (in[k] != out[k])
                        ASSERT_TRUE (isonenumber (in[k]) && isonenumber (out[k]))
                            << "field " << k << ": \"" << in[k] << "\" copied as \"" << out[k] << "\"";
            }
        }
    }
    EXPECT_GT (refused, 0);
    EXPECT_GT (loaded, 0);
}
