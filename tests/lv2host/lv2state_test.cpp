// The LV2 plug-in's state as hosts save and load it: the processor's chunk
// under the plug-in's state property, the state JUCE's wrapper saved in
// sessions of the earlier build, and damaged states refused with nothing
// changed.
#include "tests/lv2host/lv2support.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>

#include <cmath>

using namespace lv2test;

namespace
{
const std::string stateproperty = std::string (pluginuri) + "#state";
const std::string jucestateproperty = std::string (pluginuri) + ":StateString";

// The chunk as JUCE's MemoryBlock::toBase64Encoding wrote it: the byte count,
// a dot, then six bits per character, least significant first, in JUCE's
// alphabet.
std::string jucebase64 (const std::string& bytes)
{
    static const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::string text = std::to_string (bytes.size()) + ".";
    const size_t characters = (bytes.size() * 8 + 5) / 6;
    for (size_t i = 0; i < characters; ++i)
    {
        int value = 0;
        for (size_t k = 0; k < 6; ++k)
        {
            const size_t bit = i * 6 + k;
            if (bit / 8 < bytes.size() && (static_cast<unsigned char> (bytes[bit / 8]) >> (bit % 8) & 1) != 0)
                value |= 1 << k;
        }
        text += alphabet[value];
    }
    return text;
}

// An instance whose sound differs from a fresh one's in every kind of
// parameter, set through its ports as a host's controls set them.
void changesound (hostedplugin& p)
{
    p.setcontrol ("wet", 0.8f);
    p.setcontrol ("length", 0.7f);
    p.setcontrol ("curve4", 0.0f);
    p.setcontrol ("shimmerpitch", -5.0f);
    p.run (256);
}

std::string line (const std::string& chunk, int number)
{
    size_t start = 0;
    for (int k = 1; k < number; ++k)
        start = chunk.find ('\n', start) + 1;
    return chunk.substr (start, chunk.find ('\n', start) - start);
}

// An instance whose sound was changed through its ports (`changesound`).
class Lv2State : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (changed.instance, nullptr);
        changesound (changed);
    }

    installedworld w;
    hostedplugin changed { w };
};
} // namespace

// Port changes reach the processor: its saved chunk holds them (slot 0's
// values start on line 6).
TEST_F (Lv2State, PortChangesAreTheSavedValues)
{
    const auto chunk = changed.chunk();
    ASSERT_FALSE (chunk.empty());
    EXPECT_EQ (chunk.back(), '\0');
    EXPECT_EQ (line (chunk, 7), "0.8");
    EXPECT_EQ (line (chunk, 9), "0.7");
    EXPECT_EQ (line (chunk, 16), "0");
    EXPECT_EQ (line (chunk, 21), "-5");
    const auto saved = changed.save();
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].key, stateproperty);
    EXPECT_EQ (saved[0].type, LV2_ATOM__String);
}

// Saved through lilv (as hosts save a session or a user preset, in Turtle)
// and restored into a new instance: the same chunk.
TEST_F (Lv2State, ARoundTripThroughTheHostGivesTheSameChunk)
{
    LilvState* saved = lilv_state_new_from_instance (
        w.plugin, changed.instance, &changed.urids.mapfeature, nullptr, nullptr, nullptr, nullptr,
        [] (const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void*
        {
            (void) symbol, (void) data, (void) size, (void) type;
            return nullptr;
        },
        nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    ASSERT_NE (saved, nullptr);
    char* text = lilv_state_to_string (w.world, &changed.urids.mapfeature, &changed.urids.unmapfeature, saved, "urn:test:state", nullptr);
    lilv_state_free (saved);
    ASSERT_NE (text, nullptr);

    hostedplugin b (w);
    ASSERT_NE (b.instance, nullptr);
    b.run (256);
    LilvState* loaded = lilv_state_new_from_string (w.world, &b.urids.mapfeature, text);
    lilv_free (text);
    ASSERT_NE (loaded, nullptr);
    lilv_state_restore (loaded, b.instance, nullptr, nullptr, 0, nullptr);
    lilv_state_free (loaded);
    EXPECT_EQ (b.chunk(), changed.chunk());
}

// A session of the earlier build holds the chunk as JUCE's text and no
// parameter ports, so the host leaves the new ports at their defaults: the
// state loads, the defaults do not overwrite it, and a port the user moves
// afterwards takes effect.
TEST_F (Lv2State, ASessionOfTheJuceWrappedBuildLoadsAndKeepsItsValues)
{
    const auto chunk = changed.chunk();

    hostedplugin b (w);
    ASSERT_NE (b.instance, nullptr);
    ASSERT_EQ (b.restore (jucestateproperty, LV2_ATOM__String, jucebase64 (chunk) + std::string (1, '\0')), LV2_STATE_SUCCESS);
    b.run (256);
    b.run (256);
    EXPECT_EQ (b.chunk(), chunk);

    b.setcontrol ("wet", 0.3f);
    b.run (256);
    EXPECT_EQ (line (b.chunk(), 7), "0.3");
}

// States no build ever saved: refused, nothing changed, the instance plays on.
TEST_F (Lv2State, DamagedStatesAreRefusedAndChangeNothing)
{
    struct damaged
    {
        const char* what;
        std::string property;
        std::string value;
    };
    const std::vector<damaged> table {
        { "negative size", jucestateproperty, "-1.AAAA" },
        { "size beyond 32 bits", jucestateproperty, "4000000000.AAAA" },
        { "size beyond 64 bits", jucestateproperty, "99999999999999999999999999.AAAA" },
        { "size larger than its text", jucestateproperty, "100.AAAA" },
        { "size smaller than its text", jucestateproperty, "1.AAAAAAAA" },
        { "characters outside the alphabet", jucestateproperty, "3.AA,!" },
        { "no size", jucestateproperty, ".AAAA" },
        { "garbage", jucestateproperty, "garbage" },
        { "empty", jucestateproperty, "" },
        { "chunk of garbage", stateproperty, std::string ("garbage\n\0", 9) },
        { "empty chunk", stateproperty, "" },
        { "JUCE text of garbage", jucestateproperty, jucebase64 ("no state at all\n") },
    };
    const auto before = changed.chunk();
    const auto peak = peakresidentkb();
    for (const auto& d : table)
    {
        SCOPED_TRACE (d.what);
        EXPECT_NE (changed.restore (d.property, LV2_ATOM__String, d.value), LV2_STATE_SUCCESS);
        changed.run (256);
        EXPECT_EQ (changed.chunk(), before);
        for (const auto& channel : changed.outputs)
            for (size_t i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (channel[i]));
    }
    EXPECT_LT (peakresidentkb() - peak, 64 * 1024) << "a size in the text was allocated";
    // A state of another type under the plug-in's property.
    EXPECT_EQ (changed.restore (stateproperty, LV2_ATOM__Int, "1234"), LV2_STATE_ERR_BAD_TYPE);
    EXPECT_EQ (changed.chunk(), before);
}
