// The editor window's size and the settings it keeps, the scale list, and the
// popup look's text helpers. No GL drawing: the editor is built but not shown.
#include "framework/scalelist.h"
#include "source/editor/LookNFeel.h"
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "tests/support/scopedhome.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
// Plain copies of what the tests need, since the editor and its processor are gone when
// openeditor() returns.
struct opened
{
    int width, height;
    bool japanese;
};

// Opens and closes the editor of a fresh processor (which saves its settings when it goes).
opened openeditor()
{
    VelloranAudioProcessor p;
    // Declared after the processor and so destroyed before it, the order JUCE requires. The return
    // value is built before either destructor runs.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    auto& e = static_cast<VelloranAudioProcessorEditor&> (*editor);
    return { editor->getWidth(), editor->getHeight(), e.japanese };
}
} // namespace

TEST (EditorWindow, FirstOpenAtOnePointFiveWritesTheScale)
{
    // Has to exist before the editor is opened, so that the settings are looked up in this test's
    // own home. The same holds for the tests below.
    const scopedhome home;
    const auto o = openeditor();
    // The design size is 368 by 334, so a scale of 1.5 gives 552 by 501.
    EXPECT_EQ (o.width, 552);
    EXPECT_EQ (o.height, 501);
    EXPECT_FALSE (o.japanese);
    const auto xml = juce::parseXML (home.settingsfile());
    ASSERT_NE (xml, nullptr) << home.settingsfile().loadFileAsString();
    auto* scale = xml->getChildByAttribute ("name", "UIScale");
    ASSERT_NE (scale, nullptr);
    EXPECT_EQ (scale->getDoubleAttribute ("val"), 1.5);
    // Only the scale is written on a first open; the language entry stays absent.
    EXPECT_EQ (xml->getChildByAttribute ("name", "Language"), nullptr);
}

TEST (EditorWindow, StoredScaleAndLanguageAreUsedAndNotRewritten)
{
    const scopedhome home;
    const auto stored = scopedhome::xml ("<VALUE name=\"UIScale\" val=\"2\"/>\n<VALUE name=\"Language\" val=\"2\"/>");
    home.writesettings (stored);
    const auto o = openeditor();
    EXPECT_EQ (o.width, 736);
    EXPECT_EQ (o.height, 668);
    EXPECT_TRUE (o.japanese);
    // Compares the whole text, so even a rewrite with equal values but other formatting would
    // fail.
    EXPECT_EQ (home.settingsfile().loadFileAsString(), stored);
}

// A damaged settings file opens the editor at the defaults, and the next change
// rewrites it whole.
TEST (EditorWindow, DamagedSettingsAreIgnored)
{
    // Covers text that is no XML, an empty file, values that are not numbers, numbers out of
    // range, a number with trailing text, a language too large for 32 bits, and a file cut off
    // inside a tag.
    const char* files[] = {
        "not xml at all \x01\x02",
        "",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"UIScale\" val=\"nan\"/><VALUE name=\"Language\" val=\"abc\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"UIScale\" val=\"1e9\"/><VALUE name=\"Language\" val=\"\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"UIScale\" val=\"-3\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"UIScale\" val=\"2x\"/><VALUE name=\"Language\" val=\"99999999999\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"UIScale\"",
    };
    for (const char* text : files)
    {
        // Created anew in each round, so a file repaired in one round cannot help the next.
        const scopedhome home;
        home.writesettings (text);
        const auto o = openeditor();
        EXPECT_EQ (o.width, 552) << text;
        EXPECT_EQ (o.height, 501) << text;
        EXPECT_FALSE (o.japanese) << text;
        const auto xml = juce::parseXML (home.settingsfile());
        // Stops before the pointer is used if the file still does not parse. Opening and closing
        // the editor must have replaced the damaged text with a readable file holding the default
        // scale.
        ASSERT_NE (xml, nullptr) << text;
        ASSERT_NE (xml->getChildByAttribute ("name", "UIScale"), nullptr) << text;
        EXPECT_EQ (xml->getChildByAttribute ("name", "UIScale")->getDoubleAttribute ("val"), 1.5) << text;
    }
}

TEST (EditorWindow, ScaleLists)
{
    struct row
    {
        float width, height, renderscale, stored;
        std::vector<float> scales;
        int index;
    };
    // Steps are 0.25 up to 2, 0.5 up to 4 and 0.75 beyond, counted in scale times renderscale: at
    // renderscale 2 the entry after 2 is 4.75 / 2 = 2.375. The list ends where the window would
    // outgrow the screen: 3 * 334 = 1002 fits into 1080, 3.5 * 334 = 1169 does not.
    const row rows[] = {
        { 1920, 1080, 1, 1.5f, { 1, 1.25f, 1.5f, 1.75f, 2, 2.5f, 3 }, 2 },
        { 1920, 1080, 2, 1.5f, { 0.5f, 0.625f, 0.75f, 0.875f, 1, 1.25f, 1.5f, 1.75f, 2, 2.375f, 2.75f, 3.125f }, 6 },
        { 1920, 1080, 1, 1.6f, { 1, 1.25f, 1.5f, 1.75f, 2, 2.5f, 3 }, 2 },   // nearer wins
        { 1920, 1080, 1, 1.625f, { 1, 1.25f, 1.5f, 1.75f, 2, 2.5f, 3 }, 3 }, // halfway: the larger
        { 1920, 1080, 1, 40.0f, { 1, 1.25f, 1.5f, 1.75f, 2, 2.5f, 3 }, 6 },
        { 300, 300, 1, 1.5f, { 1 }, 0 },                                      // too small: the design size
        { 150, 150, 2, 1.5f, { 0.5f }, 0 },
    };
    for (const auto& r : rows)
    {
        const auto choice = computescalelist (r.width, r.height, r.renderscale, r.stored, 368, 334, 0.25f);
        EXPECT_EQ (choice.scales, r.scales) << r.width << " @" << r.renderscale;
        EXPECT_EQ (choice.index, r.index) << r.width << " @" << r.renderscale << " stored " << r.stored;
    }
    const auto huge = computescalelist (7680, 4320, 1, 1.5f, 368, 334, 0.25f);
    ASSERT_EQ (huge.scales.size(), 17u);
    // The screen would allow more, as 10.75 * 334 is about 3591 of 4320, so the list is capped at
    // 10.
    EXPECT_EQ (huge.scales.back(), 10.0f);
    EXPECT_EQ (huge.scales[9], 4.75f);
}

TEST (PopupLook, FontsMetricsAndLineBreaks)
{
    LookNFeel look;
    // Candidates are separated by | and the first installed one wins. Names are matched with their
    // case, and the text "None" stands for no match.
    EXPECT_EQ (loomworks_look_n_feel::find_font ("No Such Font|DejaVu Sans Mono|Noto Mono"), "DejaVu Sans Mono");
    EXPECT_EQ (loomworks_look_n_feel::find_font ("dejavu sans mono"), "None");
    EXPECT_EQ (loomworks_look_n_feel::find_font ("No Such Font"), "None");
    EXPECT_EQ (look.monofont, "DejaVu Sans Mono");
    EXPECT_NE (look.cjkfont, "None") << "the setup installs a font with Japanese glyphs";
    EXPECT_TRUE (LookNFeel::usescjkfont (juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e")));
    EXPECT_TRUE (LookNFeel::usescjkfont (juce::String::fromUTF8 ("'\xe8\xa8\x80\xe8\xaa\x9e")));
    EXPECT_FALSE (LookNFeel::usescjkfont ("English"));
    EXPECT_FALSE (LookNFeel::usescjkfont ("'Language"));

    look.scale = 2.0f;
    EXPECT_EQ (look.getPopupMenuBorderSize(), 4);
    int w = 0, h = 0;
    look.getIdealPopupMenuItemSize ("", true, 20, w, h);
    EXPECT_EQ (w, 100);
    EXPECT_EQ (h, 20);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 28.0f);

    // Wrapping measures with the popup font, whose height follows the scale, so the scale is set
    // back before the limit of 150 is used.
    look.scale = 1.0f;
    // Breaks are made only at spaces: a word wider than the limit stays whole, and the text after
    // it starts a new line.
    EXPECT_EQ (look.add_line_breaks ("nospaceshereatallbutquitealongwordindeedyes", 150), "nospaceshereatallbutquitealongwordindeedyes");
    const juce::String wide = "Anextremelylongfirstwordthatiswiderthanthelimitbyfar and more";
    EXPECT_TRUE (look.add_line_breaks (wide, 150).startsWith ("Anextremelylongfirstwordthatiswiderthanthelimitbyfar\n"));
    const auto wrapped = look.add_line_breaks ("Gain of unprocessed signal. Gain of processed signal. And some more words here.", 150);
    juce::StringArray lines;
    lines.addLines (wrapped);
    EXPECT_GT (lines.size(), 1);
    for (const auto& line : lines)
        EXPECT_LE (look.getPopupMenuFont().getStringWidthFloat (line), 150.0f) << line;
    // A line feed already in the text is kept, and the running width restarts after it.
    const auto kept = look.add_line_breaks ("Short.\nThen a line that goes on long enough to wrap once here.", 150);
    // "Then" follows the existing line feed directly, so no second break was added there.
    EXPECT_TRUE (kept.startsWith ("Short.\nThen")) << kept;
}
