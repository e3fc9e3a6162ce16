// Knobs, slider rows, the seed button and the logo under the pointer, on the
// real editor.
#include "tests/gl/editorfixture.h"

namespace
{
using knobgestures = editorongl;
constexpr int dry = 0, length = 3, depth = 4;
constexpr int lengthindex = 3, syncindex = 4; // parameter indices
} // namespace

// d = 200 pixels up from 0.5 sends 1.5 - 0.4: the parameter stops at 1 and the
// absorber holds 0.4, so the way back starts after 20 pixels.
TEST_F (knobgestures, TwoHundredPixelDragAndItsOvershootAbsorber)
{
    setplain ("depth", 0.5f);
    const auto c = knob (depth);
    press (c);
    struct
    {
        float up, value;
    } steps[] = { { 100, 1.0f }, { 200, 1.0f }, { 190, 1.0f }, { 180, 1.0f }, { 179, 0.995f }, { 170, 0.95f }, { 0, 0.1f } };
    for (const auto& s : steps)
    {
        dragto (c.translated (0, -s.up));
        EXPECT_NEAR (plain ("depth"), s.value, 1e-5) << "at " << s.up << " pixels up";
        EXPECT_NEAR (editor->panel.knobs[depth].value, s.value, 1e-5) << "the knob follows its parameter";
        if (s.up == 200)
        {
            EXPECT_NEAR (editor->drag.dragoffset, 0.4f, 1e-5);
        }
    }
    release (c);
    settle();
    EXPECT_EQ (undoname(), "Decreased Vibrato depth");
    EXPECT_EQ (gestures, (std::vector<std::pair<int, bool>> { { 5, true }, { 5, false } }));
}

TEST_F (knobgestures, UpAndRightBothTurnTheKnobUp)
{
    struct
    {
        float right, down, value;
    } cases[] = { { 10, -10, 0.6f }, { -10, 10, 0.4f }, { 10, 10, 0.5f }, { 0, -20, 0.6f }, { 20, 0, 0.6f }, { 0.4f, -0.4f, 0.5f } };
    for (const auto& c : cases)
    {
        setplain ("dry", 0.5f);
        press (knob (dry));
        dragto (knob (dry).translated (c.right, c.down));
        EXPECT_NEAR (plain ("dry"), c.value, 1e-5) << c.right << " right, " << c.down << " down";
        release (knob (dry).translated (c.right, c.down));
    }
}

TEST_F (knobgestures, ShiftInMidDragKeepsTheValueAndTurnsTenTimesSlower)
{
    setplain ("dry", 0.5f);
    const auto c = knob (dry);
    press (c);
    struct
    {
        float up;
        int keys;
        float value;
    } steps[] = {
        // The value on a mode change is the one the old mode gives there.
        { 20, 0, 0.6f }, { 20, shift, 0.6f }, { 40, shift, 0.61f }, { 40, 0, 0.61f }, { 50, 0, 0.66f }, { 60, alt, 0.71f }, { 80, alt, 0.72f },
    };
    for (const auto& s : steps)
    {
        dragto (c.translated (0, -s.up), s.keys);
        EXPECT_NEAR (plain ("dry"), s.value, 1e-5) << s.up << " up, keys " << s.keys;
    }
    release (c.translated (0, -80), alt);
}

// With ctrl the length knob drives "sync" (quarter notes); releasing ctrl goes
// back to the free length from the same knob position. One undo step.
TEST_F (knobgestures, CtrlSwitchesTheLengthKnobToSyncAndBack)
{
    setplain ("length", 0.5f);
    setplain ("sync", 0.0f);
    settle();
    processor->undomanager().clearUndoHistory();
    gestures.clear();
    const auto c = knob (length);
    press (c);
    dragto (c.translated (0, -10), ctrl); // v = 0.55: sync (0.55 * 15 + 1) / 16 of 16 -> 9
    EXPECT_EQ (plain ("sync"), 9.0f);
    EXPECT_EQ (editor->panel.lengthlabel, "9q");
    EXPECT_NEAR (editor->panel.knobs[length].value, 8.0f / 15.0f, 1e-6);
    EXPECT_NEAR (plain ("length"), 0.5f, 1e-6);
    dragto (c.translated (0, -20), ctrl);
    EXPECT_EQ (plain ("sync"), 10.0f); // (0.6 * 15 + 1) = 10
    dragto (c.translated (0, -20));
    EXPECT_EQ (plain ("sync"), 0.0f);
    EXPECT_NEAR (plain ("length"), 0.6f, 1e-6);
    EXPECT_EQ (editor->panel.lengthlabel, "2.22s");
    release (c.translated (0, -20));
    EXPECT_EQ (gestures, (std::vector<std::pair<int, bool>> {
                             { lengthindex, true }, { syncindex, true }, { lengthindex, false },
                             { syncindex, false }, { lengthindex, true }, { lengthindex, false } }));
    settle();
    EXPECT_EQ (undoname(), "Increased Length");
    processor->undomanager().undo();
    EXPECT_NEAR (plain ("length"), 0.5f, 1e-6) << "one undo step takes the whole drag back";
    EXPECT_EQ (plain ("sync"), 0.0f);
    EXPECT_FALSE (processor->undomanager().canUndo());
}

// A drag of a few events in real time (JUCE's parameter tree records the
// changes while the drag goes on): one named undo step holds all of it.
TEST_F (knobgestures, ADragIsOneNamedUndoStep)
{
    setplain ("wet", 0.5f);
    settle();
    processor->undomanager().clearUndoHistory();
    const auto c = knob (1);
    press (c);
    for (float up : { 10.0f, 20.0f, 30.0f })
    {
        dragto (c.translated (0, -up));
        settle();
    }
    dragto (c.translated (0, -40));
    release (c.translated (0, -40));
    settle();
    EXPECT_EQ (undoname(), "Increased Wet");
    processor->undomanager().undo();
    EXPECT_NEAR (plain ("wet"), 0.5f, 1e-6);
    EXPECT_FALSE (processor->undomanager().canUndo());
}

TEST_F (knobgestures, DoubleClickResetsToTheDefault)
{
    setplain ("dry", 0.3f);
    settle();
    processor->undomanager().clearUndoHistory();
    doubleclick (knob (dry));
    EXPECT_FLOAT_EQ (plain ("dry"), 1.0f);
    settle();
    EXPECT_EQ (undoname(), "Reset Dry");
    processor->undomanager().undo();
    EXPECT_NEAR (plain ("dry"), 0.3f, 1e-6);
}

TEST_F (knobgestures, SliderRowDragsAndResetsItsParameter)
{
    click ({ 350, 200 }); // slot 4: the shimmer curve offers the pitch row
    ASSERT_EQ (editor->panel.selectedslot, 4);
    ASSERT_EQ (editor->panel.visiblesliders, (std::vector<int> { 4 }));
    const juce::Point<float> row { 250, 255 };
    move (row);
    ASSERT_EQ (editor->panel.hover, -30);
    settle();
    processor->undomanager().clearUndoHistory();
    press (row);
    dragto (row.translated (0, -20)); // 0.75 + 0.1 of -24..24
    EXPECT_EQ (plain ("shimmerpitch"), 17.0f);
    EXPECT_EQ (editor->panel.slidervalues[0], "17st");
    release (row.translated (0, -20));
    settle();
    EXPECT_EQ (undoname(), "Increased Shimmer pitch");
    doubleclick (row);
    EXPECT_EQ (plain ("shimmerpitch"), 12.0f);
}

// Host automation can change the slot contents (and so the slider list) in
// the middle of a row drag: the drag stays on the parameter it began on.
TEST_F (knobgestures, RowDragSurvivesTheListChanging)
{
    for (const char* id : { "curve1", "curve2", "curve3", "curve4" })
        setplain (id, 0.0f);
    ASSERT_EQ (editor->panel.visiblesliders, (std::vector<int> { 0, 1, 2, 3 }));
    setplain ("highpassres", 0.5f);
    setplain ("lowpassres", 0.5f);
    gestures.clear();
    const juce::Point<float> row { 250, 230 }; // second row: hp resonance
    press (row);
    ASSERT_EQ (editor->panel.held, -29);
    setplain ("curve1", 1.0f); // the high-pass curve hides both high-pass rows
    ASSERT_EQ (editor->panel.visiblesliders, (std::vector<int> { 2, 3 }));
    dragto (row.translated (0, -20));
    EXPECT_NEAR (plain ("highpassres"), 0.6f, 1e-6);
    EXPECT_NEAR (plain ("lowpassres"), 0.5f, 1e-6);
    release (row.translated (0, -20));
    EXPECT_EQ (gestures, (std::vector<std::pair<int, bool>> { { 12, true }, { 12, false } }));
}

// In sync mode the wheel turns the hidden free length, from its own value:
// the quarter-note readout stays.
TEST_F (knobgestures, WheelTurnsTheControlUnderThePointer)
{
    setplain ("length", 0.3f);
    setplain ("sync", 4.0f);
    setplain ("dry", 0.5f);
    wheel (knob (length), 0.25f);
    EXPECT_NEAR (plain ("length"), 0.35f, 1e-6);
    EXPECT_EQ (plain ("sync"), 4.0f);
    EXPECT_EQ (editor->panel.lengthlabel, "4q");
    wheel (knob (dry), 0.25f);
    EXPECT_NEAR (plain ("dry"), 0.55f, 1e-6);
    wheel (knob (dry), -1.0f, shift);
    EXPECT_NEAR (plain ("dry"), 0.52f, 1e-6);
    wheel ({ 100, 100 }, 1.0f);
    EXPECT_NEAR (plain ("dry"), 0.52f, 1e-6);
}

TEST_F (knobgestures, SeedButtonReseedsAndRequestsAnImpulse)
{
    const auto before = processor->livestate().seed.load();
    const int requestsbefore = processor->impulses().requests.load();
    const auto now = juce::Time::currentTimeMillis();
    click ({ 190, 30 });
    const auto seed = processor->livestate().seed.load();
    EXPECT_NE (seed, before);
    EXPECT_GE (seed, now);
    EXPECT_EQ (processor->currentprogram().seed.load(), seed);
    EXPECT_GT (processor->impulses().requests.load(), requestsbefore);
    animation reference (1);
    reference.randcubes (seed);
    EXPECT_EQ (editor->motion.hidecube, reference.hidecube);
}

// Pressed on the logo and released there without leaving it: the vendor's page.
TEST_F (knobgestures, LogoOpensTheVendorPage)
{
    std::vector<juce::URL> opened;
    const auto original = VelloranAudioProcessorEditor::openbrowser;
    VelloranAudioProcessorEditor::openbrowser = [&] (const juce::URL& url) { opened.push_back (url); };
    const juce::Point<float> logo { 250, 30 }, elsewhere { 100, 100 }, seed { 190, 30 };
    struct
    {
        const char* what;
        juce::Point<float> from, via, to;
        bool opens;
    } cases[] = {
        { "click", logo, logo, logo, true },
        { "moved on the logo", logo, logo.translated (40, 5), logo.translated (40, 5), true },
        { "dragged off and released off", logo, elsewhere, elsewhere, false },
        { "dragged off and back, like a button", logo, elsewhere, logo, true },
        { "pressed elsewhere", seed, logo, logo, false },
    };
    for (const auto& c : cases)
    {
        opened.clear();
        move (c.from);
        press (c.from);
        dragto (c.via);
        if (c.to != c.via)
            dragto (c.to);
        release (c.to);
        EXPECT_EQ (opened.size(), c.opens ? 1u : 0u) << c.what;
        if (! opened.empty())
        {
            EXPECT_EQ (opened[0], VelloranAudioProcessorEditor::vendorpage);
        }
    }
    VelloranAudioProcessorEditor::openbrowser = original;

    editor->motion.shineprog = -0.7f;
    move (elsewhere);
    move (logo);
    EXPECT_EQ (editor->motion.shineprog, 0.0f) << "arriving on the logo restarts the shine";
}

// Until the first frame the editor does not know where its regions are.
TEST_F (knobgestures, InputBeforeTheFirstFrameIsIgnored)
{
    setplain ("dry", 0.5f);
    gestures.clear();
    const float rendered = editor->renderscale;
    editor->renderscale = -10.0f;
    press (knob (dry));
    dragto (knob (dry).translated (0, -50));
    release (knob (dry).translated (0, -50));
    doubleclick (knob (dry));
    wheel (knob (dry), 1.0f);
    editor->renderscale = rendered;
    EXPECT_EQ (plain ("dry"), 0.5f);
    EXPECT_TRUE (gestures.empty());
    EXPECT_EQ (editor->panel.hover, -1);
}
