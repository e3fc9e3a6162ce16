// The complete face, read back from real frames of the editor: palette,
// knob dots, the curve band, the None pattern, the Japanese face and the
// diagnostic text.
#include "editorshot.h"
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/gl/glwindow.h"

#include <set>

namespace
{
// A still frame: no glitch displacement and no misregistration.
shotsettings still (float scale)
{
    shotsettings s;
    s.scale = scale;
    s.ticks = 3;
    // "hall" takes a new seed per instance; the seed grid shows it.
    s.prepare = [] (VelloranAudioProcessor& p) { p.reseed (1707551331622); };
    s.beforeshot = [] (VelloranAudioProcessorEditor& e)
    {
        e.motion.randomid = { -1, -1, -1, -1 };
        e.motion.unalignedamount = { 0.0f, 0.0f };
    };
    return s;
}

juce::Image shot (const shotsettings& s, const juce::String& name)
{
    const auto image = shoteditor (s);
    EXPECT_TRUE (image.isValid()) << name;
    if (image.isValid())
        saveimage (image, testname() + "-" + name);
    return image;
}

// The colour at a panel position (design units, y down) of a frame at `scale`.
juce::Colour at (const juce::Image& image, float scale, float x, float y)
{
    return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
}

// Dark ink (40, 37, 35), gray (195, 198, 198), paper (252, 252, 249), each
// lightened by up to 18 % by the overlay.
bool isdark (juce::Colour c) { return c.getBrightness() < 0.4f; }
bool isgray (juce::Colour c) { return c.getBrightness() > 0.6f && c.getBrightness() < 0.9f; }
bool islight (juce::Colour c) { return c.getBrightness() > 0.93f; }

// Pixels that differ between two frames of the same size, by region.
int differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (Screenshots, OnlyPaletteTonesAtScaleOneAndAHalfAndTwo)
{
    GL_TEST_OR_SKIP();
    for (const float scale : { 1.5f, 2.0f })
    {
        const auto image = shot (still (scale), juce::String (scale));
        ASSERT_EQ (image.getWidth(), static_cast<int> (368 * scale));
        ASSERT_EQ (image.getHeight(), static_cast<int> (334 * scale));
        // Every channel of every pixel lies between that channel of the darkest
        // ink (40, 37, 35) and full white: no channel-code colour (a saturated
        // red, green or blue) reaches the window. (The channels are read at
        // slightly shifted places, so an edge may mix them: a fringe.)
        int outside = 0;
        std::set<juce::uint32> tones;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                outside += c.getRed() < 38 || c.getGreen() < 35 || c.getBlue() < 33 ? 1 : 0;
                tones.insert (c.getARGB());
            }
        EXPECT_EQ (outside, 0) << scale;
        EXPECT_GT (tones.size(), 50u) << "the overlay and the edges give many shades";
    }
}

TEST (Screenshots, KnobDotsCurveBandAndEmptySlot)
{
    GL_TEST_OR_SKIP();
    const float s = 1.5f;
    const auto image = shot (still (s), "hall");
    // Density 0.5 points straight up: its dot is 8.75 units above the knob centre.
    const float cx = 32.505f + 60.6f * 2.0f, cy = 294.975f;
    EXPECT_TRUE (isdark (at (image, s, cx, cy - 8.75f)));
    EXPECT_TRUE (islight (at (image, s, cx, cy + 8.75f))) << "the knob's body below the centre";
    // Dry 1 turns 144 degrees clockwise: down and to the right.
    const float angle = 0.4f * juce::MathConstants<float>::twoPi;
    EXPECT_TRUE (isdark (at (image, s, 32.505f + 8.75f * std::sin (angle), cy - 8.75f * std::cos (angle))));

    // The "hall" volume curve: the ring of its peak point (paper inside), and a
    // sample of its falling segment.
    EXPECT_TRUE (islight (at (image, s, 12.0f + 284.0f * 0.07f, 60.0f)));
    EXPECT_TRUE (isdark (at (image, s, 12.0f + 284.0f * 0.07f + 4.5f, 60.0f)));
    const float u = (0.5f - 0.07f) / 0.93f;
    const float v = 1.0f - static_cast<float> (curve::calctension (u, 0.7));
    EXPECT_TRUE (isdark (at (image, s, 12.0f + 142.0f, 260.0f - 200.0f * v)));
    EXPECT_TRUE (islight (at (image, s, 12.0f + 142.0f, 260.0f - 200.0f * v - 12.0f))) << "the band is thin";

    // "room" has nothing in slot 3: the None pattern fills the area, no band.
    auto empty = still (s);
    empty.program = 1;
    empty.selectedslot = 3;
    const auto none = shot (empty, "room-slot3");
    int dark = 0, gray = 0;
    for (float y = 70.0f; y < 250.0f; y += 4.0f)
        for (float x = 20.0f; x < 290.0f; x += 4.0f)
        {
            const auto c = at (none, s, x, y);
            dark += isdark (c) ? 1 : 0;
            gray += isgray (c) ? 1 : 0;
        }
    EXPECT_EQ (dark, 0) << "no curve is drawn for an empty slot";
    EXPECT_GT (gray, 1500) << "the gray None pattern";
}

TEST (Screenshots, JapaneseFaceAndDiagnosticText)
{
    GL_TEST_OR_SKIP();
    const float s = 1.5f;
    const auto english = shot (still (s), "en");
    auto jp = still (s);
    jp.japanese = true;
    const auto japanese = shot (jp, "jp");
    ASSERT_EQ (english.getBounds(), japanese.getBounds());
    const int w = english.getWidth(), h = english.getHeight();
    // Only the knob-label band, the curve tabs and the vibrato title change.
    const juce::Rectangle<int> labels (0, juce::roundToInt (264.0f * s), w, h), tabs (juce::roundToInt (299.0f * s), juce::roundToInt (58.0f * s), w, juce::roundToInt (206.0f * s));
    const int all = differing (english, japanese, english.getBounds());
    EXPECT_GT (differing (english, japanese, labels), 1000);
    EXPECT_GT (differing (english, japanese, tabs), 300);
    EXPECT_EQ (all, differing (english, japanese, labels) + differing (english, japanese, tabs.getIntersection (juce::Rectangle<int> (0, 0, w, juce::roundToInt (264.0f * s)))));

    auto logged = still (s);
    logged.logmessage = "Error loading saved data: stoi";
    const auto withlog = shot (logged, "log");
    const juce::Rectangle<int> bottomleft (0, h * 9 / 10, w * 2 / 3, h - h * 9 / 10);
    EXPECT_GT (differing (english, withlog, bottomleft), 200);
    EXPECT_EQ (differing (english, withlog, english.getBounds()), differing (english, withlog, bottomleft));
}
