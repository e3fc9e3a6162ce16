// The editor in a real window: its GL context closing and coming back, its
// menu (contents by hover, clipboard, language, scale) and its end while a
// menu is open.
#include "editorshot.h"
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/gl/glwindow.h"
#include "tests/support/scopedhome.h"

namespace
{
// A processor with its editor on the desktop, rendering.
struct openeditor
{
    explicit openeditor (float scale = 1.0f)
    {
        installlenientxerrorhandler();
        processor.setuiscale (scale);
        editor = std::make_unique<VelloranAudioProcessorEditor> (processor, 1);
        EXPECT_TRUE (showdriven (*editor));
    }
    ~openeditor() { editor.reset(); }

    juce::Image frame()
    {
        auto image = captureframe (*editor);
        EXPECT_TRUE (image.isValid());
        return image;
    }
    void ticks (int n) { tickeditor (*editor, n); }
    // The ids, texts and enabled flags of a menu's items, submenus as their title.
    static std::vector<std::tuple<int, juce::String, bool>> items (const juce::PopupMenu& menu)
    {
        std::vector<std::tuple<int, juce::String, bool>> result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();) // `menu` outlives the iterator
        {
            const auto& item = it.getItem();
            if (! item.isSeparator)
                result.emplace_back (item.itemID, item.text, item.isEnabled);
        }
        return result;
    }

    VelloranAudioProcessor processor;
    std::unique_ptr<VelloranAudioProcessorEditor> editor;
};

double ink (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            sum += 1.0 - image.getPixelAt (x, y).getBrightness();
    return sum;
}
} // namespace

TEST (Editor, ContextClosesAndComesBack)
{
    GL_TEST_OR_SKIP();
    openeditor e;
    const auto before = e.frame();
    ASSERT_TRUE (before.isValid());
    const auto programs = e.editor->shaders.size();
    for (int round = 0; round < 3; ++round)
    {
        // The host hides the window (the context closes) and shows it again.
        e.editor->context.detach();
        EXPECT_EQ (e.editor->basetexture.getTextureID(), 0u);
        e.editor->context.attachTo (*e.editor);
        EXPECT_TRUE (pumpuntil ([&] { return e.editor->shaders.size() == programs * static_cast<size_t> (round + 2); }));
        const auto after = e.frame();
        ASSERT_TRUE (after.isValid());
        EXPECT_EQ (after.getBounds(), before.getBounds());
        EXPECT_NEAR (ink (after), ink (before), ink (before) * 0.05) << saveimage (after, testname()).getFullPathName();
    }
}

TEST (Editor, DestroyedWhileItsMenuIsOpen)
{
    GL_TEST_OR_SKIP();
    for (int round = 0; round < 3; ++round)
    {
        auto e = std::make_unique<openeditor>();
        e->editor->panel.hover = 0;
        e->editor->buildmenu().showMenuAsync (juce::PopupMenu::Options(), [] (int) {});
        pumpuntil ([] { return false; }, 100);
        e.reset(); // dismisses the menu; its result is ignored
        pumpuntil ([] { return false; }, 100);
    }
    SUCCEED();
}

TEST (Menu, ContentsFollowTheHover)
{
    GL_TEST_OR_SKIP();
    openeditor e;
    juce::SystemClipboard::copyTextToClipboard ("");
    e.editor->panel.hover = 0; // the dry knob
    auto items = openeditor::items (e.editor->buildmenu());
    ASSERT_GE (items.size(), 5u);
    EXPECT_EQ (std::get<0> (items.front()), 4);
    EXPECT_EQ (std::get<0> (items.back()), -1);
    EXPECT_EQ (std::get<1> (items.back()), "'" + e.editor->panel.knobs[0].description);
    EXPECT_FALSE (std::get<2> (items.back()));
    for (const auto& item : items)
        EXPECT_TRUE (std::get<0> (item) < 1 || std::get<0> (item) > 3) << "no curve items on a knob: " << std::get<1> (item);

    e.editor->panel.hover = hovercode::curvearea;
    items = openeditor::items (e.editor->buildmenu());
    std::map<int, bool> enabled;
    for (const auto& item : items)
        enabled[std::get<0> (item)] = std::get<2> (item);
    for (int id : { 1, 2, 3, 4, 5 })
        EXPECT_EQ (enabled.count (id), 1u) << id;
    EXPECT_FALSE (enabled[2]) << "an empty clipboard cannot be pasted";
    EXPECT_FALSE (enabled[5]);
    EXPECT_EQ (enabled.count (-1), 0u) << "the background has no help text";
    EXPECT_EQ (std::get<1> (items[5]), "'Scale");
    EXPECT_EQ (std::get<1> (items[6]), "'Language");
}

TEST (Menu, CurveAndPresetClipboard)
{
    GL_TEST_OR_SKIP();
    openeditor e;
    auto& p = e.processor;
    auto curvetext = [&] (int slot)
    {
        p.selectcurveslot (slot);
        return p.copycurve();
    };
    // Copy the volume curve, select slot 2 (Low-pass), paste: it takes the volume curve.
    e.editor->panel.hover = hovercode::curvearea;
    e.editor->menuresult (1);
    const auto volume = curvetext (0);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), volume);
    e.editor->panel.selectedslot = 2;
    p.selectcurveslot (2);
    e.editor->menuresult (2);
    EXPECT_EQ (curvetext (2), volume);
    e.ticks (2);
    EXPECT_EQ (e.editor->panel.curves[3].size(), 3u) << "the editor reloaded its copy";

    // A text that passes the character check but does not parse leaves the curve.
    juce::SystemClipboard::copyTextToClipboard ("2,0,0,0.5,");
    EXPECT_TRUE (curve::isvalidcurvestring (juce::SystemClipboard::getTextFromClipboard(), ','));
    e.editor->menuresult (2);
    EXPECT_EQ (curvetext (2), volume);

    // Copy "hall", switch program, paste: knobs, sliders and curve view follow.
    p.selectcurveslot (0);
    e.editor->panel.selectedslot = 0;
    e.editor->menuresult (4);
    const auto hall = juce::SystemClipboard::getTextFromClipboard();
    p.setCurrentProgram (5);
    e.ticks (2);
    EXPECT_NEAR (e.editor->panel.knobs[0].value, 0.0f, 1e-6f) << "reverse reverb has dry 0";
    e.editor->menuresult (5);
    e.ticks (2);
    EXPECT_EQ (p.get_preset (5, ','), hall);
    EXPECT_NEAR (e.editor->panel.knobs[0].value, 1.0f, 1e-6f);
    const auto& shown = e.editor->panel.curves[0];
    const auto& stored = p.program (5).curves[0].points;
    ASSERT_EQ (shown.size(), stored.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE (shown[i].x == stored[i].x && shown[i].y == stored[i].y && shown[i].tension == stored[i].tension) << i;
}

TEST (Menu, LanguageAndScaleArePersisted)
{
    GL_TEST_OR_SKIP();
    const scopedhome home;
    {
        openeditor e;
        e.editor->menuresult (12);
        EXPECT_TRUE (e.editor->japanese);
        const auto menu = e.editor->buildmenu();
        juce::PopupMenu::MenuItemIterator it (menu, true);
        bool ticked = false;
        while (it.next())
            if (it.getItem().itemID == 12)
                ticked = it.getItem().isTicked;
        EXPECT_TRUE (ticked);

        // Scale entry k: stored, and the window follows on the next tick.
        const auto& scales = e.editor->scalelist;
        ASSERT_GE (scales.size(), 2u);
        e.editor->menuresult (21 + 1);
        e.ticks (2);
        EXPECT_EQ (e.processor.uiscale(), scales[1]);
        EXPECT_EQ (e.editor->getWidth(), static_cast<int> (368.0f * scales[1]));
        EXPECT_EQ (e.editor->getHeight(), static_cast<int> (334.0f * scales[1]));
    }
    const auto xml = juce::parseXML (home.settingsfile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "Language")->getIntAttribute ("val"), 2);
    EXPECT_EQ (xml->getChildByAttribute ("name", "UIScale")->getDoubleAttribute ("val"), 1.25);
}

// JUCE's VST3 and LV2 wrappers pass a host's scale through setScaleFactor: the
// window takes the size, the panel is drawn whole into it, no transform.
TEST (Editor, AHostScaleFromThePluginWrappersGoesIntoTheWindowsSize)
{
    GL_TEST_OR_SKIP();
    openeditor e;
    const auto before = e.frame();
    ASSERT_EQ (before.getBounds(), juce::Rectangle<int> (368, 334));
    e.editor->setScaleFactor (2.0f);
    EXPECT_TRUE (e.editor->getTransform().isIdentity());
    EXPECT_EQ (e.editor->getBounds().getWidth(), 736);
    EXPECT_EQ (e.editor->getBounds().getHeight(), 668);
    EXPECT_FLOAT_EQ (e.editor->unitscale(), 2.0f);
    EXPECT_FLOAT_EQ (e.editor->currentscale(), 1.0f) << "the user's scale stays";
    EXPECT_TRUE (pumpuntil ([&] { return e.editor->dpi == 2.0f; }));
    const auto after = e.frame();
    ASSERT_EQ (after.getBounds(), juce::Rectangle<int> (736, 668));
    // The panel's parts sit where they sat, twice as far from the corner: the
    // dry knob's label plate is dark in both.
    EXPECT_LT (before.getPixelAt (32, 322).getBrightness(), 0.4f);
    EXPECT_LT (after.getPixelAt (64, 644).getBrightness(), 0.4f);
    EXPECT_NEAR (ink (after), 4.0 * ink (before), ink (before) * 0.4) << saveimage (after, testname()).getFullPathName();
    e.editor->setScaleFactor (1.0f);
    EXPECT_EQ (e.editor->getWidth(), 368);
}
