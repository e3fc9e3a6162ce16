// The editor at a host's GUI scale (CLAP set_scale) other than the screen's:
// the whole panel drawn larger, the scale menu limited to what fits the
// screen at that scale, and the pointer put back where the dragged point is.
// In-process binding in the test host's X window; skipped without a display.
#include "tests/claphost/editorhost.h"
#include "tests/claphost/embeddedgui.h"

#include "source/processor/VelloranAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// `image` brought to `width` x `height` by averaging each target pixel's
// footprint (4 x 4 samples, bilinear), as a reduced screenshot would be.
juce::Image reduced (const juce::Image& image, int width, int height)
{
    juce::Image out (juce::Image::RGB, width, height, false);
    const float sx = static_cast<float> (image.getWidth()) / static_cast<float> (width);
    const float sy = static_cast<float> (image.getHeight()) / static_cast<float> (height);
    const auto sample = [&image] (float x, float y)
    {
        const int x0 = std::clamp (static_cast<int> (std::floor (x)), 0, image.getWidth() - 1);
        const int y0 = std::clamp (static_cast<int> (std::floor (y)), 0, image.getHeight() - 1);
        const int x1 = std::min (x0 + 1, image.getWidth() - 1), y1 = std::min (y0 + 1, image.getHeight() - 1);
        const float fx = std::clamp (x - static_cast<float> (x0), 0.0f, 1.0f), fy = std::clamp (y - static_cast<float> (y0), 0.0f, 1.0f);
        const auto a = image.getPixelAt (x0, y0).interpolatedWith (image.getPixelAt (x1, y0), fx);
        const auto b = image.getPixelAt (x0, y1).interpolatedWith (image.getPixelAt (x1, y1), fx);
        return a.interpolatedWith (b, fy);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float r = 0, g = 0, b = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                {
                    const auto c = sample ((static_cast<float> (x) + (static_cast<float> (i) + 0.5f) / 4.0f) * sx - 0.5f,
                                           (static_cast<float> (y) + (static_cast<float> (j) + 0.5f) / 4.0f) * sy - 0.5f);
                    r += c.getFloatRed();
                    g += c.getFloatGreen();
                    b += c.getFloatBlue();
                }
            out.setPixelAt (x, y, juce::Colour::fromFloatRGBA (r / 16.0f, g / 16.0f, b / 16.0f, 1.0f));
        }
    return out;
}

// Mean absolute difference (0..255) of the RGB channels over `area`.
double difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * area.getWidth() * area.getHeight());
}

// The panel at UI scale 1 drawn at host scale `scale`.
struct shot
{
    juce::Image frame;
    uint32_t width = 0, height = 0;
    long covered = 0; // pixels of the host's window the editor drew
};

shot drawat (double scale)
{
    claphost::eventloophost host;
    claphost::embeddedgui e (host, 1.0f);
    shot s;
    if (! e.embed (scale))
    {
        ADD_FAILURE() << "the editor did not open at scale " << scale;
        return s;
    }
    e.tick (3);
    s.frame = e.still();
    std::tie (s.width, s.height) = e.size();
    s.covered = e.window->drawnpixels (static_cast<int> (s.width), static_cast<int> (s.height));
    claphost::saveshot (s.frame, "hostscale-" + juce::String (scale));
    return s;
}
} // namespace

// Screenshots at 1.25, 1.5 and 2 reduced to the size of the one at 1 look
// the same in every part of the panel: nothing cropped, nothing shifted.
TEST (ClapGuiScale, TheWholePanelIsDrawnAtTheHostsScale)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    const auto one = drawat (1.0);
    ASSERT_TRUE (one.frame.isValid());
    EXPECT_EQ (one.width, 368u);
    EXPECT_EQ (one.height, 334u);
    EXPECT_EQ (one.frame.getBounds(), juce::Rectangle<int> (368, 334));
    for (const double scale : { 1.25, 1.5, 2.0 })
    {
        SCOPED_TRACE (scale);
        const auto s = drawat (scale);
        ASSERT_TRUE (s.frame.isValid());
        EXPECT_EQ (s.width, static_cast<uint32_t> (368.0 * scale));
        EXPECT_EQ (s.height, static_cast<uint32_t> (std::floor (334.0 * scale)));
        EXPECT_EQ (s.frame.getWidth(), static_cast<int> (s.width)) << "the GL surface is the window's size";
        EXPECT_EQ (s.frame.getHeight(), static_cast<int> (s.height));
        EXPECT_EQ (s.covered, static_cast<long> (s.width) * static_cast<long> (s.height)) << "the editor fills the host's window";
        const auto small = reduced (s.frame, 368, 334);
        claphost::saveshot (small, "hostscale-" + juce::String (scale) + "-reduced");
        // A 4 x 4 grid of regions: a crop or shift shows in the regions it moves.
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
            {
                const juce::Rectangle<int> area (i * 92, j * 83, 92, 83);
                EXPECT_LT (difference (small, one.frame, area), 12.0) << "region " << i << ", " << j;
            }
        EXPECT_LT (difference (small, one.frame, { 368, 334 }), 6.0);
    }
}

// The scale menu offers what fits the screen (1920 x 1080 here) at the host's
// scale: at 2 the panel's physical size doubles, so the entries halve.
TEST (ClapGuiScale, TheScaleMenuOffersWhatFitsAtTheHostsScale)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    if (area.getWidth() != 1920 || area.getHeight() != 1080 || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale != 1.0)
        GTEST_SKIP() << "the figures below are for a 1920 x 1080 screen at scale 1";
    struct row
    {
        double hostscale;
        std::vector<float> scales;
    };
    const row rows[] = {
        { 1.0, { 1, 1.25f, 1.5f, 1.75f, 2, 2.5f, 3 } },
        { 1.5, { 1 / 1.5f, 1.25f / 1.5f, 1.5f / 1.5f, 1.75f / 1.5f, 2 / 1.5f, 2.5f / 1.5f, 3 / 1.5f } },
        { 2.0, { 0.5f, 0.625f, 0.75f, 0.875f, 1, 1.25f, 1.5f } },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.hostscale);
        claphost::eventloophost host;
        claphost::embeddedgui e (host, 1.0f);
        ASSERT_TRUE (e.embed (r.hostscale));
        const auto& list = e.editor->scalelist;
        ASSERT_EQ (list.size(), r.scales.size());
        for (size_t k = 0; k < list.size(); ++k)
        {
            EXPECT_NEAR (list[k], r.scales[k], 1e-5f) << k;
            const auto physical = e.editor->physicalsize (static_cast<int> (k));
            EXPECT_LT (physical.x, 1920) << k;
            EXPECT_LT (physical.y, 1080) << k;
        }
        // The stored 100 % is the entry in use, and the window is that entry's size.
        EXPECT_FLOAT_EQ (e.editor->currentscale(), 1.0f);
        const auto [w, h] = e.size();
        EXPECT_EQ (juce::Point<int> (static_cast<int> (w), static_cast<int> (h)), e.editor->physicalsize());
        // The menu lists the same entries.
        int entries = 0;
        const auto menu = e.editor->buildmenu();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            entries += it.getItem().itemID >= 21 && it.getItem().itemID < 100 ? 1 : 0;
        EXPECT_EQ (entries, static_cast<int> (list.size()));
    }
}

// After a point drag the hidden pointer comes back on the point, whatever
// the host's scale.
TEST (ClapGuiScale, ThePointerLandsOnTheDraggedPoint)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    for (const double scale : { 1.0, 1.5, 2.0 })
    {
        SCOPED_TRACE (scale);
        claphost::eventloophost host;
        claphost::embeddedgui e (host, 1.0f);
        ASSERT_TRUE (e.embed (scale));
        auto& editor = *e.editor;
        ASSERT_TRUE (e.processor->replacecurvepoints (0, { { 0.0f, 1.0f, 0.5f, true }, { 0.5f, 0.5f, 0.5f, true }, { 1.0f, 0.0f, 0.5f, true } }));
        e.processor->selectcurveslot (0);
        e.processor->requestcurvereload();
        e.tick (1);
        const float unit = editor.unitscale();
        EXPECT_NEAR (unit, scale, 1e-5);
        // The middle point, in the editor's pixels, and a drag of 30, -20 pixels.
        const juce::Point<float> at ((12.0f + 284.0f * 0.5f) * unit, (260.0f - 200.0f * 0.5f) * unit);
        const juce::Point<float> to = at + juce::Point<float> (30.0f, -20.0f);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto event = [&] (juce::Point<float> p, bool dragged)
        {
            return juce::MouseEvent (source, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                     juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &editor, &editor,
                                     juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, dragged);
        };
        editor.mouseDown (event (at, false));
        editor.mouseDrag (event (to, true));
        editor.mouseUp (event (to, true));
        const auto& moved = editor.panel.curves[0][1];
        EXPECT_NEAR (moved.x, 0.5f + 30.0f / (284.0f * unit), 1e-4f);
        EXPECT_NEAR (moved.y, 0.5f + 20.0f / (200.0f * unit), 1e-4f);
        const auto expected = editor.localPointToGlobal (juce::Point<float> ((12.0f + 284.0f * moved.x) * unit, (260.0f - 200.0f * moved.y) * unit));
        const auto pointer = juce::Desktop::getMousePosition().toFloat();
        EXPECT_LT (pointer.getDistanceFrom (expected), 1.5f) << "pointer at " << pointer.toString() << ", point at " << expected.toString();
    }
}
