// What the editor's 33 ms timer advances, without a window: the logo shine,
// the chooser note, the length readout's reveal, the slider panel, the glitch
// sets, the hidden seed-grid squares and the pick-up of a program change.
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "tests/support/headlesseditor.h"
#include "source/editor/animation.h"
#include "tests/support/editorpanel.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Fixture for the timer tests. The framework builds a new one for each TEST_F, so no animation
// state carries over between tests. A test writes its input into panel (hover, chooserslot,
// labels), calls tick() and reads the result from motion's fields.
class timerticks : public ::testing::Test
{
protected:
    void SetUp() override { testsupport::setuppanel (panel, processor); }

    // One call to advance() stands for one timer tick. No real time passes, so the tick counts
    // expected below are exact on a slow machine too.
    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            motion.advance (panel);
    }

    VelloranAudioProcessor processor;
    controls panel;
    animation motion { 7 };
};

// Lengths of the runs of equal values: { 16, 16, 15 } -> { { 16, 2 }, { 15, 1 } }.
std::vector<std::pair<int, int>> runs (const std::vector<int>& values)
{
    std::vector<std::pair<int, int>> result;
    for (int v : values)
    {
        // A new entry starts at count 0 and the increment below counts its first element. Testing
        // empty() first keeps back() off an empty vector. Only neighbours merge: { 1, 2, 1 } gives
        // three runs.
        if (result.empty() || result.back().first != v)
            result.push_back ({ v, 0 });
        ++result.back().second;
    }
    return result;
}
} // namespace

TEST_F (timerticks, ShineStopsAtTheFirstStepBelowItsEnd)
{
    tick (3);
    EXPECT_FLOAT_EQ (motion.shineprog, -1.0f) << "not running at construction";
    motion.shineprog = 0.0f;
    int moving = 0;
    // `before` is refreshed after each counted step, so it holds the value from ahead of the next
    // tick. The tick that changes nothing breaks out before ++moving and is not counted; the limit
    // of 100 ends the loop if the shine never stops.
    for (float before = motion.shineprog; moving < 100; ++moving, before = motion.shineprog)
    {
        tick();
        if (motion.shineprog == before)
            break;
        EXPECT_NEAR (before - motion.shineprog, 0.03f, 1e-5);
    }
    // 22 steps of 0.03 take the shine from 0 to about -0.66. The two checks below place that less
    // than one step beyond shineend.
    EXPECT_EQ (moving, 22);
    EXPECT_LT (motion.shineprog, animation::shineend);
    EXPECT_GT (motion.shineprog, animation::shineend - 0.03f);
}

TEST_F (timerticks, OneGlitchSetPerTenTicks)
{
    std::vector<int> sets;
    for (int t = 0; t < 100; ++t)
    {
        // A set is noticed only by its difference from the previous one, so `sets` holds the ticks
        // at which overlayoffset changed.
        const auto before = motion.overlayoffset;
        tick();
        if (motion.overlayoffset != before)
            sets.push_back (t);
    }
    ASSERT_EQ (sets.size(), 10u);
    for (size_t k = 1; k < sets.size(); ++k)
        EXPECT_EQ (sets[k] - sets[k - 1], 10);
}

TEST_F (timerticks, ReadoutRevealsAndHidesOneLetterPerTick)
{
    // The label has five characters, which is where the hiding count stops below: ticks 0 to 6
    // give 0, 1, 2, 3, 4, 5, 5. The revealing count is not held there and reaches 6. In both
    // entries -1 means not running.
    panel.lengthlabel = "1.76s";
    panel.hover = 3; // the length knob
    for (int t = 0; t < 7; ++t)
    {
        tick();
        EXPECT_FLOAT_EQ (motion.lengthtime[0], static_cast<float> (t)) << "letters shown from the left, tick " << t;
        EXPECT_FLOAT_EQ (motion.lengthtime[1], -1.0f);
    }
    panel.hover = -1;
    for (int t = 0; t < 7; ++t)
    {
        tick();
        EXPECT_FLOAT_EQ (motion.lengthtime[1], static_cast<float> (std::min (t, 5))) << "letters hidden from the left";
    }
    panel.hover = 3;
    tick();
    EXPECT_EQ (motion.lengthtime, (std::array<float, 2> { 0.0f, -1.0f })) << "the reveal restarts";
}

TEST_F (timerticks, SliderPanelEasesWithRatioPointSix)
{
    panel.sliderpaneltarget = 52.0f;
    panel.hover = hovercode::curvearea;
    float gap = 52.0f;
    for (int t = 0; t < 10; ++t)
    {
        tick();
        EXPECT_TRUE (motion.sliderpanelshown);
        // Each tick leaves 0.6 of the remaining gap: 52 becomes 31.2 (height 20.8), then 18.72
        // (height 33.28). The gap is then taken from the measured height, so rounding does not add
        // up over the ten ticks.
        EXPECT_NEAR (52.0f - motion.sliderpanelheight, 0.6f * gap, 1e-4);
        gap = 52.0f - motion.sliderpanelheight;
    }
    // sliderpaneltarget stays at 52 here. Leaving the curve area is enough to make the height
    // shrink towards 0 by the same ratio.
    panel.hover = hovercode::nothing;
    for (int t = 0; t < 10; ++t)
    {
        const float before = motion.sliderpanelheight;
        tick();
        EXPECT_FALSE (motion.sliderpanelshown);
        EXPECT_NEAR (motion.sliderpanelheight, 0.6f * before, 1e-5);
    }
}

TEST_F (timerticks, SliderPanelOpensOverTheCurveEditorOnly)
{
    struct
    {
        int hover, chooserslot;
        bool shown;
    } cases[] = {
        { hovercode::curvearea, 0, true }, { -30, 0, true }, { 6, 0, true }, { 7, 0, true },
        { 0, 0, false }, { 3, 0, false }, { -10, 0, false }, { -1, 0, false }, { -16, 0, false },
        { hovercode::curvearea, 2, false }, { 6, 2, false },
    };
    for (const auto& c : cases)
    {
        // All cases run on the same motion object, so the flag has to switch both ways, and a
        // single tick must settle it. The last two cases repeat hover codes that opened the panel,
        // now with the chooser open.
        panel.hover = c.hover;
        panel.chooserslot = c.chooserslot;
        tick();
        EXPECT_EQ (motion.sliderpanelshown, c.shown) << "hover " << c.hover << " chooser " << c.chooserslot;
    }
}

// 17 -> 0 on opening and 0 -> 17 on closing, one frame per two ticks; the
// last opening step (1 -> 0) follows on the next tick.
TEST_F (timerticks, ChooserNoteOpensAndFoldsAtOneFramePerTwoTicks)
{
    tick (4);
    ASSERT_EQ (motion.chooserframe, 17) << "the initial frame becomes 17 on the first tick";
    panel.chooserslot = 1;
    std::vector<int> frames;
    // tick() stands in the loop's increment, so each frame is recorded before its tick and the
    // first entry is the state before the chooser had any effect.
    for (int t = 0; t < 40; ++t, tick())
        frames.push_back (motion.chooserframe);
    auto opened = runs (frames);
    // 18 runs are the frames 17 to 0, once each. Frame f is therefore run 17 - f: frame 16 is run
    // 1 and frame 2 is run 15.
    ASSERT_EQ (opened.size(), 18u);
    EXPECT_EQ (opened.front().first, 17);
    for (int f = 16; f >= 2; --f)
        EXPECT_EQ (opened[static_cast<size_t> (17 - f)], std::make_pair (f, 2));
    EXPECT_EQ (opened[16], std::make_pair (1, 1));
    EXPECT_EQ (opened[17].first, 0);

    panel.chooserslot = 0;
    frames.clear();
    for (int t = 0; t < 40; ++t, tick())
        frames.push_back (motion.chooserframe);
    // Folding starts on the tick after the note has closed (0 -> 1); from
    // frame 2 on every frame lasts two ticks.
    auto folded = runs (frames);
    // Folding counts upwards from 0, so here the run index equals the frame number.
    ASSERT_EQ (folded.size(), 18u);
    EXPECT_EQ (folded[0].first, 0);
    EXPECT_EQ (folded[1], std::make_pair (1, 1));
    for (int f = 2; f <= 16; ++f)
        EXPECT_EQ (folded[static_cast<size_t> (f)], std::make_pair (f, 2));
    EXPECT_EQ (folded[17].first, 17);
}

TEST_F (timerticks, HandsStayOutsideUntilThePointerIsOverTheNote)
{
    panel.chooserslot = 1;
    tick (40);
    EXPECT_LE (motion.hands[0].x, -127.0f);
    EXPECT_GE (motion.hands[1].x, 367.0f);
    // Cells are numbered row * 2 + column, so cell 4 is row 2, column 0. An even cell calls hand 0
    // and leaves hand 1 where it waits.
    motion.pointhands (4, -1, panel); // cell 4 is in the left column
    tick (60);
    EXPECT_NEAR (motion.hands[0].x, motion.handtargets[0][0], 1.0f) << "hand 0 came in";
    // Needed beside the check above, which would also pass if the target itself still lay outside
    // the panel.
    EXPECT_GT (motion.hands[0].x, -100.0f);
    EXPECT_GE (motion.hands[1].x, 367.0f) << "hand 1 stayed out";
}

TEST (randcubes, TwoDistinctSquaresPerSeedAlwaysTheSame)
{
    // The two objects are constructed with different arguments, so equal results show that the
    // squares depend on the seed passed to randcubes() alone.
    animation a (1), b (2);
    std::set<int> seen;
    for (int64_t seed : { int64_t (0), int64_t (1), int64_t (-1), int64_t (1) << 40, int64_t (1712345678901) })
    {
        a.randcubes (seed);
        b.randcubes (seed);
        EXPECT_EQ (a.hidecube, b.hidecube);
    }
    for (int64_t seed = 0; seed < 500; ++seed)
    {
        a.randcubes (seed * 7919);
        EXPECT_NE (a.hidecube[0], a.hidecube[1]);
        for (int id : a.hidecube)
        {
            EXPECT_GE (id, 11);
            EXPECT_LE (id, 19);
            seen.insert (id);
        }
    }
    EXPECT_EQ (seen.size(), 9u) << "every square of the grid can be hidden";
}

// After a program change the next tick reloads the curves and the seed grid.
TEST (editortimer, PicksUpAProgramChange)
{
    VelloranAudioProcessor p;
    testsupport::headlesseditor headless (p);
    auto& editor = headless.editor;
    p.setCurrentProgram (3);
    // Without this the check after the tick could pass on a flag that was never set.
    ASSERT_TRUE (p.curvereloadpending());
    editor.timerCallback();
    EXPECT_FALSE (p.curvereloadpending());
    for (size_t c = 0; c < 8; ++c)
    {
        const auto& expected = p.program (3).curves[c].points;
        // Stops the test on a size mismatch, before the loop indexes both lists with j.
        ASSERT_EQ (editor.panel.curves[c].size(), expected.size()) << c;
        for (size_t j = 0; j < expected.size(); ++j)
            EXPECT_TRUE (editor.panel.curves[c][j].x == expected[j].x && editor.panel.curves[c][j].y == expected[j].y
                         && editor.panel.curves[c][j].tension == expected[j].tension);
    }
    // A separately built animation can serve as the reference because randcubes() gives the same
    // squares for the same seed in any instance.
    animation reference (1);
    reference.randcubes (p.livestate().seed);
    EXPECT_EQ (editor.motion.hidecube, reference.hidecube);
}

// A state load may select another slot: the editor must edit the curve the
// processor edits, or a finished drag would write into the wrong curve.
TEST (editortimer, PicksUpTheSelectedSlotOfALoadedState)
{
    VelloranAudioProcessor source;
    source.selectcurveslot (2);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    VelloranAudioProcessor p;
    testsupport::headlesseditor headless (p);
    auto& editor = headless.editor;
    // The receiving editor must start on another slot, or the 2 expected below would not prove
    // that the load changed it.
    ASSERT_EQ (editor.panel.selectedslot, 0);
    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    editor.timerCallback();
    EXPECT_EQ (editor.panel.selectedslot, 2);
    EXPECT_EQ (editor.panel.displayedcurveindex(), p.selectedcurve());
    // Slot 2 holds curve 3, whose page offers only slider 3. The list is derived from the slot, so
    // it must be rebuilt along with the selection.
    EXPECT_EQ (editor.panel.visiblesliders, (std::vector<int> { 3 })) << "the low-pass page's list";
}
