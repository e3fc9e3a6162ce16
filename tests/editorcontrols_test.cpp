// The editor's controls model without a window: hit testing, the slider list,
// the value labels and the reaction to parameter changes.
#include "tests/support/editorpanel.h"

#include <gtest/gtest.h>

namespace
{
// Fixture for the model tests: setuppanel() fills the controls from a fresh processor, and each
// test then changes the model directly or through parameterchanged() and reads back the derived
// lists and labels.
class panelmodel : public ::testing::Test
{
protected:
    void SetUp() override { testsupport::setuppanel (panel, processor); }

    // Puts curves into slots 1..4 and selects `slot`, as the gestures and the
    // parameter listener leave the model.
    void layout (std::array<int, 4> slots, int slot)
    {
        // Writes slots 1 to 4 only; slot 0 keeps the curve that setup gave it. The slots and the
        // selection must both be in place before recalcsliders(), which derives the visible
        // sliders from them.
        for (size_t k = 0; k < 4; ++k)
            panel.curveslots[k + 1] = slots[k];
        panel.selectedslot = slot;
        panel.recalcsliders();
    }

    // Scale 1 makes pixels equal to panel units. The last argument says that a frame has been
    // drawn; with false the result is -1 everywhere.
    int hit (float x, float y) { return panel.recalc_hover (x, y, 1.0f, true); }

    VelloranAudioProcessor processor;
    controls panel;
};

// Each triple is x, y and tension, and every point is enabled. A tension of 0.5 puts the handle
// halfway between its two points in the tests below.
std::vector<point> points (std::initializer_list<std::array<float, 3>> xyt)
{
    std::vector<point> result;
    for (const auto& p : xyt)
        result.push_back ({ p[0], p[1], p[2], true });
    return result;
}
} // namespace

TEST_F (panelmodel, SetupCopiesTheTableAndTheCurrentProgram)
{
    // The order matters beyond this test: others address the knobs by index, such as 2 for
    // density, 3 for length and 4 for depth.
    const char* ids[] = { "dry", "wet", "density", "length", "depth", "speed" };
    ASSERT_EQ (panel.knobcount, 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (panel.knobs[static_cast<size_t> (k)].id, ids[k]);
    EXPECT_EQ (panel.knobs[3].name, "Length");
    EXPECT_FLOAT_EQ (panel.knobs[3].resetvalue, 0.53f);
    EXPECT_FLOAT_EQ (panel.knobs[0].resetvalue, 1.0f);
    // Reset values are normalised even where the raw range is not 0 to 1. For the pitch slider
    // that gives (12 + 24) / 48 = 0.75.
    ASSERT_EQ (panel.slidercount, 5);
    const char* labels[] = { "highpass", "hp resonance", "lowpass", "lp resonance", "pitch" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (panel.sliders[static_cast<size_t> (i)].label, labels[i]);
    // Shimmer pitch: raw range -24..24, default 12.
    EXPECT_FLOAT_EQ (panel.sliders[4].resetvalue, 0.75f);
    // Slot 0 shows curve 0, and slots 1 to 4 start with curves 1, 3, 5 and 7. Several expectations
    // in these tests rest on this numbering.
    EXPECT_EQ (panel.curveslots, (std::array<int, 5> { 0, 1, 3, 5, 7 }));
    EXPECT_EQ (panel.curves[3].size(), processor.program (0).curves[3].points.size());
}

// Pointer positions at scale 1 (panel units) with every slot empty, so that
// the volume curve is shown with the four filter rows of the slider list.
TEST_F (panelmodel, HitTestAtTheBoundaries)
{
    layout ({ 0, 0, 0, 0 }, 0);
    ASSERT_EQ (panel.visiblesliders, (std::vector<int> { 0, 1, 2, 3 }));
    // Points 1 and 2 overlap each other and point 1's handle (codes: point j
    // 6 + 2j, handle j 7 + 2j).
    panel.curves[0] = points ({ { 0, 0, 0.5f }, { 0.3f, 0.5f, 0.5f }, { 0.31f, 0.5f, 0.5f }, { 1, 0, 0.5f } });
    // A curve point (x, y) lies at (12 + 284x, 260 - 200y). Point 1 at (0.3, 0.5) is therefore at
    // (97.2, 160) and point 2 at (100.04, 160), with point 1's handle between them at 98.62.
    // Handle 0 lies between (12, 260) and (97.2, 160), at (54.6, 210).
    struct
    {
        const char* what;
        float x, y;
        // For slots k = 1 to 4 the button answers 2k - 10 and the area beside it 2k - 11, so slot
        // 2 gives -6 and -7. Slot 0's column answers -10 throughout. Slider rows count up from -30
        // at the top to -27 at the bottom.
        int code;
    } cases[] = {
        { "top margin", 190, 6.9f, -1 },
        { "seed button top", 190, 7, -15 },
        { "seed button left", 169, 30, -15 },
        { "seed button / logo", 217, 30, -16 },
        { "logo right", 365, 30, -1 },
        { "below the logo", 250, 53, -1 },
        { "seed button bottom", 190, 54.9f, -15 },
        { "y = 55 is the middle band", 190, 55, -1 },
        { "x = 300 is the slot column", 300, 100, -10 },
        { "left of the slot column", 299, 100, -1 },
        { "slot column above the slots", 310, 59, -1 },
        { "x = 320 upper", 320, 100, -9 },
        { "x = 320 lower", 320, 200, -7 },
        { "x = 340 upper", 340, 100, -5 },
        { "x = 340 lower", 340, 200, -3 },
        { "x = 360", 360, 100, -1 },
        { "below the slots", 330, 261, -1 },
        { "slot 1 button", 330, 150, -8 },
        { "slot 1 button rim", 338, 150, -8 },
        { "slot 1 beside its button", 330, 159, -9 },
        { "slot 2 button", 330, 250, -6 },
        { "slot 3 button", 350, 150, -4 },
        { "slot 4 button", 350, 250, -2 },
        { "curve background", 100, 100, -14 },
        { "curve area corner", 12, 60, -14 },
        { "first point", 12, 260, 6 },
        { "first point's disc into the gap", 12, 266, 6 },
        { "gap above the knobs", 12, 267, -1 },
        { "knob row", 32.505f, 267.5f, -1 },
        { "knob 0", 32.505f, 280, 0 },
        { "knob 1", 93.105f, 294.975f, 1 },
        { "knob 5", 335.505f, 294.975f, 5 },
        { "between knobs", 63, 294.975f, -1 },
        { "point 1's own handle: the point wins", 12 + 142 * 0.61f, 160, 8 },
        { "point 2 under point 1: the lower index wins", 12 + 284 * 0.31f, 160, 8 },
        { "handle 0", 12 + 142 * 0.3f, 210, 7 },
        { "top slider row, upper edge", 250, 223, -30 },
        { "just above the slider list", 250, 210, -14 },
        { "bottom slider row, lower edge", 250, 262, -27 },
        { "second row, right edge", 297, 230, -29 },
        { "right of the slider list", 297.5f, 230, -1 },
        { "left of the slider list", 204.5f, 230, -14 },
        { "last point over the slider list", 296, 260, 12 },
    };
    // Targets overlap, so the cases also fix the order of the tests: a point beats a handle, a
    // lower point index beats a higher one, and a point beats the slider list, as at (296, 260),
    // which gives 12 and not -27.
    for (const auto& c : cases)
        EXPECT_EQ (hit (c.x, c.y), c.code) << c.what << " (" << c.x << ", " << c.y << ")";

    // 600 / 2 and 200 / 2 give (300, 100), the left edge of slot 0's column.
    EXPECT_EQ (panel.recalc_hover (600, 200, 2.0f, true), -10) << "pixels are divided by the scale";
    // The same position gives -14 in the table above, so only the last argument causes the -1.
    EXPECT_EQ (panel.recalc_hover (100, 100, 1.0f, false), -1) << "nothing before the first frame";
}

TEST_F (panelmodel, WithNoVisibleSlidersTheListAreaIsBackground)
{
    layout ({ 1, 3, 5, 7 }, 3); // the pan curve offers no slider
    ASSERT_TRUE (panel.visiblesliders.empty());
    // The same position is tested twice. Only the number of visible sliders differs, so an empty
    // list must not keep its area.
    EXPECT_EQ (hit (250, 255), -14);
    layout ({ 0, 0, 0, 0 }, 0);
    EXPECT_EQ (hit (250, 255), -27);
}

// The chooser note unturned: cells are row * 2 + column and show curves
// 0 5 / 7 6 / 1 3 / 2 4; the English and Japanese faces place the grid differently.
TEST_F (panelmodel, ChooserCellsInBothFaces)
{
    // An open chooser takes over the hit test: results are now cell numbers 0 to 7, not the codes
    // of the main panel.
    panel.chooserslot = 2;
    struct
    {
        // The English grid starts at (58, 107) with cells of 103 by 32, the Japanese one at (59,
        // 118) with cells of 97 by 31. Left and top edges belong to a cell, right and bottom edges
        // to the next: y = 202.9 is row 2, y = 203 is row 3.
        bool japanese;
        float x, y;
        int cell;
    } cases[] = {
        { false, 58, 107, 0 },   { false, 57.9f, 107, -1 },   { false, 160.9f, 150, 2 }, { false, 161, 150, 3 },
        { false, 100, 202.9f, 4 }, { false, 100, 203, 6 },    { false, 263.9f, 234.9f, 7 }, { false, 264, 200, -1 },
        { false, 100, 235, -1 }, { false, 100, 106.9f, -1 },
        { true, 59, 118, 0 },    { true, 58.9f, 118, -1 },    { true, 155.9f, 149, 2 },  { true, 156, 149, 3 },
        { true, 100, 210.9f, 4 }, { true, 100, 211, 6 },      { true, 252.9f, 241.9f, 7 }, { true, 253, 200, -1 },
        { true, 100, 242, -1 },  { true, 100, 117.9f, -1 },
    };
    for (const auto& c : cases)
    {
        panel.japanese = c.japanese;
        // A value that no cell can produce, so that the check below fails if the hit test leaves
        // chooserhover unwritten. A miss has to write -1.
        panel.chooserhover = 99;
        EXPECT_EQ (hit (c.x, c.y), c.cell) << (c.japanese ? "japanese " : "english ") << c.x << ", " << c.y;
        // The function returns the cell while chooserhover holds the curve shown there: cell 3
        // gives curve 6.
        EXPECT_EQ (panel.chooserhover, c.cell < 0 ? -1 : controls::choosercells[static_cast<size_t> (c.cell)]);
    }
    // A quarter turn: the note's top-left cell is now at the lower left.
    panel.japanese = false;
    // Without the turn (118, 221) would fall into row 3 of the left column, cell 6. The 0 shows
    // that the angle enters the lookup.
    panel.chooserangle = juce::MathConstants<float>::halfPi;
    EXPECT_EQ (hit (118, 221), 0);
}

TEST (controllabels, LengthReadout)
{
    // The times follow 0.1 + 5.9 * length² seconds: 0.3 gives 0.631 s and 0.5 gives 1.575 s, shown
    // as 1.58s. Values under a second are shown in ms. A sync other than 0 replaces the time,
    // whatever the length is.
    struct
    {
        float length;
        int sync;
        const char* text;
    } cases[] = {
        { 0.3f, 0, "631ms" }, { 1.0f, 0, "6.00s" }, { 0.5f, 0, "1.58s" }, { 0.0f, 0, "100ms" },
        { 0.53f, 0, "1.76s" }, { 0.4f, 0, "1.04s" }, { 0.6f, 0, "2.22s" }, { 0.3f, 4, "4q" }, { 1.0f, 16, "16q" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lengthtext (c.length, c.sync), c.text) << c.length << " sync " << c.sync;
}

TEST (controllabels, SliderValueTexts)
{
    // Frequencies are 20 * 1000^raw, so 0.5 gives 632 Hz; resonances are 0.1 * 400^raw, so 0.5
    // gives 2.0. The pitch slider takes semitones directly. Resonances and kHz values keep one
    // decimal below 10 and none from 10 upwards.
    struct
    {
        int slider;
        float raw;
        const char* text;
    } cases[] = {
        { 0, 0.0f, "20hz" },        { 0, 1.0f, "20khz" },      { 2, 0.69897f, "2.5khz" }, { 2, 2.0f / 3.0f, "2.0khz" },
        { 0, 0.948366f, "14khz" },  { 2, 0.5f, "632hz" },    { 1, 0.3f, "0.6" },        { 3, 0.5f, "2.0" },
        { 1, 0.79905f, "12" },      { 3, 1.0f, "40" },         { 1, 0.0f, "0.1" },        { 4, 12.0f, "12st" },
        { 4, -24.0f, "-24st" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (slidertext (c.slider, c.raw), c.text) << "slider " << c.slider << " at " << c.raw;
}

TEST_F (panelmodel, ParameterChangesRebuildTheirLabels)
{
    // With all four filter sliders visible, the position in slidervalues equals the slider number,
    // which the indices 1 and 2 below rely on.
    layout ({ 0, 0, 0, 0 }, 0);
    panel.parameterchanged ("length", 0.3f);
    EXPECT_EQ (panel.lengthlabel, "631ms");
    EXPECT_FLOAT_EQ (panel.knobs[3].value, 0.3f);
    panel.parameterchanged ("sync", 4.0f);
    EXPECT_EQ (panel.lengthlabel, "4q");
    EXPECT_FLOAT_EQ (panel.knobs[3].value, 0.2f) << "the knob shows (sync - 1) / 15";
    panel.parameterchanged ("sync", 0.0f);
    // The length of 0.3 has to survive the sync phase, during which the knob's value was
    // overwritten with 0.2. The label cannot be derived from the knob alone.
    EXPECT_EQ (panel.lengthlabel, "631ms");

    panel.parameterchanged ("lowpass", 0.69897f);
    panel.parameterchanged ("highpassres", 0.3f);
    EXPECT_EQ (panel.slidernames, (juce::StringArray { "highpass:", "hp resonance:", "lowpass:", "lp resonance:" }));
    EXPECT_EQ (panel.slidervalues[2], "2.5khz");
    EXPECT_EQ (panel.slidervalues[1], "0.6");

    panel.parameterchanged ("depth", 0.25f);
    EXPECT_FLOAT_EQ (panel.knobs[4].value, 0.25f);
}

TEST_F (panelmodel, SliderListFollowsTheSelectedCurveAndTheSlots)
{
    struct
    {
        std::array<int, 4> slots;
        int selected;
        float density;
        // On the volume page a cutoff curve (1 or 3) in a slot removes both sliders of its filter,
        // and the resonance then appears on that curve's own page. A resonance curve (2 or 4)
        // removes only its own slider.
        std::vector<int> visible;
        bool tapview;
    } cases[] = {
        { { 1, 3, 5, 7 }, 0, 0.5f, {}, false },           // both filter curves in slots: their sliders go
        { { 1, 3, 5, 7 }, 1, 0.5f, { 1 }, false },        // high-pass page: its resonance
        { { 1, 3, 5, 7 }, 2, 0.5f, { 3 }, false },        // low-pass page: its resonance
        { { 1, 3, 5, 7 }, 3, 0.5f, {}, false },           // pan: nothing
        { { 1, 3, 5, 7 }, 4, 0.5f, { 4 }, false },        // shimmer: pitch
        { { 0, 0, 0, 0 }, 0, 0.5f, { 0, 1, 2, 3 }, false },
        { { 0, 0, 0, 0 }, 2, 0.5f, {}, false },           // an empty slot
        { { 2, 0, 0, 0 }, 0, 0.5f, { 0, 2, 3 }, false },  // HP resonance curve hides its slider
        { { 0, 0, 4, 0 }, 0, 0.5f, { 0, 1, 2 }, false },
        { { 1, 2, 0, 0 }, 1, 0.5f, {}, false },           // high-pass page, its resonance curve in slot 2
        { { 2, 1, 0, 0 }, 2, 0.5f, {}, false },
        { { 0, 0, 0, 0 }, 0, 0.0f, { 0, 1, 2, 3 }, true },  // density 0: tap view
        { { 0, 6, 0, 0 }, 0, 0.0f, { 0, 1, 2, 3 }, false }, // ... unless the density curve is in use
        { { 0, 0, 0, 0 }, 1, 0.0f, {}, false },            // ... and only on the volume page
    };
    for (const auto& c : cases)
    {
        // Has to come before layout(), because the recalculation there reads the density to decide
        // on the tap view.
        panel.knobs[2].value = c.density;
        layout (c.slots, c.selected);
        const auto where = ::testing::Message() << "slots " << c.slots[0] << c.slots[1] << c.slots[2] << c.slots[3]
                                                << " selected " << c.selected << " density " << c.density;
        EXPECT_EQ (panel.visiblesliders, c.visible) << where;
        EXPECT_EQ (panel.tapview, c.tapview) << where;
        // 13 units per row: four rows give 52, and an empty list gives 0.
        EXPECT_FLOAT_EQ (panel.sliderpaneltarget, 13.0f * static_cast<float> (c.visible.size())) << where;
        EXPECT_EQ (panel.slidernames.size(), static_cast<int> (c.visible.size())) << where;
        EXPECT_EQ (panel.slidervalues.size(), static_cast<int> (c.visible.size())) << where;
    }
}

TEST_F (panelmodel, SlotParameterRebuildsTheViewOnlyForTheSelectedSlot)
{
    layout ({ 1, 3, 5, 7 }, 3);
    // True tells the caller that the displayed curve changed. Slot 3 is selected and now holds
    // curve 7, so the pitch slider replaces the empty list.
    EXPECT_TRUE (panel.parameterchanged ("curve3", 7.0f));
    EXPECT_EQ (panel.visiblesliders, (std::vector<int> { 4 }));
    layout ({ 1, 3, 0, 0 }, 1);
    // The return value covers the curve view only. Slot 1 stays displayed, so the result is false,
    // yet the slot is stored and the slider list rebuilt: it held slider 1 before this call.
    EXPECT_FALSE (panel.parameterchanged ("curve3", 2.0f));
    EXPECT_EQ (panel.curveslots[3], 2);
    EXPECT_TRUE (panel.visiblesliders.empty()) << "HP resonance in slot 3 hides its slider on the high-pass page";
    EXPECT_FALSE (panel.parameterchanged ("density", 0.0f));
    // curveslots has five entries, so this id names no slot and must change nothing in the view.
    EXPECT_FALSE (panel.parameterchanged ("curve9", 2.0f));
}
