// Curve points, tension handles, slots and the curve chooser under the
// pointer, on the real editor at scale 1 (a curve unit is 284 pixels across,
// 200 up). The fixture checks after every release and double-click that the
// processor's curves equal the editor's copy.
#include "tests/gl/editorfixture.h"

namespace
{
using curvegestures = editorongl;
using xyt = std::array<float, 3>;

::testing::AssertionResult curveis (const std::vector<point>& points, const std::vector<xyt>& expected)
{
    if (points.size() != expected.size())
        return ::testing::AssertionFailure() << points.size() << " points, expected " << expected.size();
    for (size_t j = 0; j < points.size(); ++j)
        if (std::abs (points[j].x - expected[j][0]) > 1e-5f || std::abs (points[j].y - expected[j][1]) > 1e-5f
            || std::abs (points[j].tension - expected[j][2]) > 1e-5f)
            return ::testing::AssertionFailure() << "point " << j << " is (" << points[j].x << ", " << points[j].y << ", "
                                                 << points[j].tension << "), expected (" << expected[j][0] << ", "
                                                 << expected[j][1] << ", " << expected[j][2] << ")";
    return ::testing::AssertionSuccess();
}

// Height (curve units) of the handle between points j and j + 1, as drawn and hit.
float handleheight (const std::vector<point>& points, size_t j)
{
    const float t = points[j].tension;
    const float w = t == 0.5f ? 0.5f : static_cast<float> (curve::calctension (0.5, t));
    return w * points[j + 1].y + (1.0f - w) * points[j].y;
}

// Curve-unit height of the band's centre at sample i.
float bandheight (const curveview& view, int i)
{
    const auto* v = &view.visvertices[static_cast<size_t> (6 * i)];
    return (0.5f * (v[1] + v[4]) * 334.0f - 74.0f) / 200.0f;
}
} // namespace

TEST_F (curvegestures, FirstAndLastPointsMoveOnlyVertically)
{
    struct
    {
        int j;
        float right, down, y;
    } cases[] = { { 0, 50, -40, 0.4f }, { 2, -50, 20, 0.1f }, { 0, 30, 100, 0.0f }, { 2, 0, -200, 1.0f } };
    for (const auto& c : cases)
    {
        usecurve (0, { { 0, 0.2f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1, 0.2f, 0.5f } });
        const auto from = oncurve (c.j == 0 ? 0.0f : 1.0f, 0.2f);
        press (from);
        ASSERT_EQ (editor->panel.held, 6 + 2 * c.j);
        dragto (from.translated (c.right, c.down));
        release (from.translated (c.right, c.down));
        const auto& p = processorcurve()[static_cast<size_t> (c.j)];
        EXPECT_EQ (p.x, c.j == 0 ? 0.0f : 1.0f) << "point " << c.j;
        EXPECT_NEAR (p.y, c.y, 1e-5) << "point " << c.j;
    }
}

TEST_F (curvegestures, MiddlePointStopsAtItsNeighbourWithoutShift)
{
    usecurve (0, { { 0, 0, 0.5f }, { 0.3f, 0.5f, 0.2f }, { 0.6f, 0.5f, 0.7f }, { 1, 0, 0.5f } });
    press (oncurve (0.3f, 0.5f));
    dragto (oncurve (0.3f, 0.5f).translated (142, 0));
    release (oncurve (0.3f, 0.5f).translated (142, 0));
    EXPECT_TRUE (curveis (processorcurve(), { { 0, 0, 0.5f }, { 0.6f, 0.5f, 0.2f }, { 0.6f, 0.5f, 0.7f }, { 1, 0, 0.5f } }));
}

// With shift (or in tap view, density 0) the point passes its neighbour; from
// the next event on it holds the neighbour's former index and that
// neighbour's tension.
TEST_F (curvegestures, MiddlePointPassesItsNeighbourWithShiftOrInTapView)
{
    struct
    {
        int keys;
        float density;
    } cases[] = { { shift, 0.5f }, { 0, 0.0f } };
    for (const auto& c : cases)
    {
        setplain ("density", c.density);
        usecurve (0, { { 0, 0, 0.5f }, { 0.3f, 0.5f, 0.2f }, { 0.6f, 0.5f, 0.7f }, { 1, 0, 0.5f } });
        ASSERT_EQ (editor->panel.tapview, c.density == 0.0f);
        const auto from = oncurve (0.3f, 0.5f);
        press (from);
        dragto (from.translated (142, 0), c.keys);
        EXPECT_EQ (editor->panel.held, 8);
        dragto (from.translated (143, 0), c.keys);
        EXPECT_EQ (editor->panel.held, 10);
        release (from.translated (143, 0), c.keys);
        const float x = 0.3f + 143.0f / 284.0f;
        EXPECT_TRUE (curveis (processorcurve(), { { 0, 0, 0.5f }, { 0.6f, 0.5f, 0.7f }, { x, 0.5f, 0.7f }, { 1, 0, 0.5f } }))
            << "keys " << c.keys << ", density " << c.density;
    }
}

// A release right after the event that carried the point past its neighbour
// (before any event moved it in the list) still stores a valid curve.
TEST_F (curvegestures, ReleaseRightAfterPassingANeighbourKeepsTheOrder)
{
    usecurve (0, { { 0, 0, 0.5f }, { 0.3f, 0.5f, 0.2f }, { 0.6f, 0.5f, 0.7f }, { 1, 0, 0.5f } });
    const auto from = oncurve (0.3f, 0.5f);
    press (from);
    dragto (from.translated (142, 0), shift);
    release (from.translated (142, 0), shift);
    EXPECT_TRUE (curve::isvalid (processorcurve()));
    EXPECT_TRUE (curveis (processorcurve(), { { 0, 0, 0.5f }, { 0.6f, 0.5f, 0.7f }, { 0.8f, 0.5f, 0.7f }, { 1, 0, 0.5f } }));
}

// 160 units past the bottom edge the point is marked for deletion and leaves
// the band; pulled back it returns; released while marked it is deleted.
TEST_F (curvegestures, DraggedFarBelowIsDeletedOnRelease)
{
    usecurve (0, { { 0, 0.5f, 0.5f }, { 0.5f, 0.8f, 0.5f }, { 1, 0.5f, 0.5f } });
    const auto from = oncurve (0.5f, 0.8f); // 160 units above the bottom edge
    press (from);
    struct
    {
        float down;
        bool enabled;
        float drawn; // band height under the point
    } steps[] = { { 319, true, 0.0f }, { 321, false, 0.5f }, { 250, true, 0.255f } };
    for (const auto& s : steps)
    {
        dragto (from.translated (0, s.down));
        EXPECT_EQ (editor->panel.curves[0][1].enabled, s.enabled) << s.down << " down";
        EXPECT_NEAR (bandheight (editor->view, 283), s.drawn, 0.01) << s.down << " down";
    }
    release (from.translated (0, 250));
    EXPECT_TRUE (curveis (processorcurve(), { { 0, 0.5f, 0.5f }, { 0.5f, 0.255f, 0.5f }, { 1, 0.5f, 0.5f } }));

    press (oncurve (0.5f, 0.255f));
    dragto (oncurve (0.5f, 0.255f).translated (0, 215));
    EXPECT_FALSE (editor->panel.curves[0][1].enabled);
    release (oncurve (0.5f, 0.255f).translated (0, 215));
    EXPECT_TRUE (curveis (processorcurve(), { { 0, 0.5f, 0.5f }, { 1, 0.5f, 0.5f } }));
}

// ctrl locks the drag to the axis the pointer moves along first (measured from
// the first event with ctrl); alt makes it ten times finer. Either modifier
// can come and go in mid-drag without the point jumping.
TEST_F (curvegestures, ModifiersInMidDragChangeThePointDragWithoutAJump)
{
    struct step
    {
        float right, down;
        int keys;
        float x, y;
    };
    const float u = 1.0f / 284.0f;
    const std::vector<step> horizontal { { 1, 0, ctrl, 0.5f + u, 0.5f },       { 40, 5, ctrl, 0.5f + 40 * u, 0.5f },
                                         { 60, 40, ctrl, 0.5f + 60 * u, 0.5f }, { 60, 40, 0, 0.5f + 60 * u, 0.5f },
                                         { 60, 60, 0, 0.5f + 60 * u, 0.4f } };
    const std::vector<step> vertical { { 1, 0, ctrl, 0.5f + u, 0.5f },    { 5, -40, ctrl, 0.5f + u, 0.7f },
                                       { 40, -60, ctrl, 0.5f + u, 0.8f }, { 40, -60, 0, 0.5f + u, 0.8f },
                                       { 60, -60, 0, 0.5f + 21 * u, 0.8f } };
    const std::vector<step> fine { { 40, -20, 0, 0.5f + 40 * u, 0.6f },     { 40, -20, alt, 0.5f + 40 * u, 0.6f },
                                   { 50, -40, alt, 0.5f + 41 * u, 0.61f },  { 50, -40, 0, 0.5f + 41 * u, 0.61f },
                                   { 60, -40, 0, 0.5f + 51 * u, 0.61f } };
    for (const auto* steps : { &horizontal, &vertical, &fine })
    {
        usecurve (0, { { 0, 0, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1, 0, 0.5f } });
        const auto from = oncurve (0.5f, 0.5f);
        press (from);
        for (const auto& s : *steps)
        {
            dragto (from.translated (s.right, s.down), s.keys);
            const auto& p = editor->panel.curves[0][1];
            EXPECT_NEAR (p.x, s.x, 1e-5) << s.right << " right, " << s.down << " down, keys " << s.keys;
            EXPECT_NEAR (p.y, s.y, 1e-5) << s.right << " right, " << s.down << " down, keys " << s.keys;
        }
        release (from.translated (steps->back().right, steps->back().down));
    }
}

TEST_F (curvegestures, DoubleClicksAddAndRemovePointsAndResetHandles)
{
    const std::initializer_list<xyt> start { { 0, 0, 0.3f }, { 0.5f, 0.5f, 0.7f }, { 1, 0.2f, 0.5f } };
    const float w = static_cast<float> (curve::calctension (0.5, 0.3));
    struct
    {
        const char* what;
        juce::Point<float> at;
        std::vector<xyt> result;
    } cases[] = {
        { "at the right edge: after the last point", { 296, 100 }, { { 0, 0, 0.3f }, { 0.5f, 0.5f, 0.7f }, { 1, 0.2f, 0.5f }, { 1, 0.8f, 0.5f } } },
        { "in the middle: the tension of the point before", oncurve (0.25f, 0.8f),
          { { 0, 0, 0.3f }, { 0.25f, 0.8f, 0.3f }, { 0.5f, 0.5f, 0.7f }, { 1, 0.2f, 0.5f } } },
        { "on a middle point: removed", oncurve (0.5f, 0.5f), { { 0, 0, 0.3f }, { 1, 0.2f, 0.5f } } },
        { "on the first point: kept", oncurve (0, 0), { { 0, 0, 0.3f }, { 0.5f, 0.5f, 0.7f }, { 1, 0.2f, 0.5f } } },
        { "on a handle: tension 0.5", oncurve (0.25f, w * 0.5f), { { 0, 0, 0.5f }, { 0.5f, 0.5f, 0.7f }, { 1, 0.2f, 0.5f } } },
    };
    for (const auto& c : cases)
    {
        usecurve (0, start);
        doubleclick (c.at);
        EXPECT_TRUE (curveis (processorcurve(), c.result)) << c.what;
    }
}

// Dragging a handle up raises it on a rising and on a falling segment.
TEST_F (curvegestures, HandleFollowsThePointerOnBothSlopes)
{
    struct
    {
        float from, to, tension;
    } cases[] = { { 0, 1, 0.6f }, { 1, 0, 0.4f } };
    for (const auto& c : cases)
    {
        usecurve (0, { { 0, c.from, 0.5f }, { 1, c.to, 0.5f } });
        const auto handle = oncurve (0.5f, 0.5f);
        press (handle);
        ASSERT_EQ (editor->panel.held, 7);
        dragto (handle.translated (0, -20));
        release (handle.translated (0, -20));
        EXPECT_NEAR (processorcurve()[0].tension, c.tension, 1e-5) << c.from << " -> " << c.to;
        EXPECT_GT (handleheight (processorcurve(), 0), 0.52f) << c.from << " -> " << c.to;
    }
}

// An empty slot shows nothing, but its edits go to the volume curve, as the
// processor's do.
TEST_F (curvegestures, AnEmptySlotEditsTheVolumeCurve)
{
    setplain ("curve3", 0.0f);
    usecurve (0, { { 0, 0, 0.5f }, { 1, 0, 0.5f } });
    click ({ 340, 100 });
    ASSERT_EQ (editor->panel.selectedslot, 3);
    ASSERT_EQ (processor->selectedcurveslot(), 3);
    doubleclick (oncurve (0.5f, 0.5f));
    EXPECT_EQ (processor->currentprogram().curves[0].points.size(), 3u);
}

// Slot 2's chooser: a curve another slot shows is refused, "None" is always
// allowed, a choice names its undo step and selects the slot.
TEST_F (curvegestures, ChooserAssignsCurvesToASlot)
{
    const juce::Point<float> slot2button { 330, 250 };
    constexpr int none = 0, highpass = 4, lowpass = 5; // cells
    setplain ("curve1", 1.0f);
    setplain ("curve2", 3.0f);
    setplain ("curve3", 0.0f);
    settle();
    processor->undomanager().clearUndoHistory();
    auto choose = [&] (int c)
    {
        move (cell (c));
        press (cell (c));
        release (cell (c));
    };

    click (slot2button);
    ASSERT_EQ (editor->panel.chooserslot, 2);
    editor->panel.chooserangle = 0.0f;
    choose (none); // slot 3 holds "None" too
    EXPECT_EQ (editor->panel.chooserslot, 0);
    EXPECT_EQ (plain ("curve2"), 0.0f);
    EXPECT_EQ (editor->panel.selectedslot, 2);
    EXPECT_EQ (processor->selectedcurveslot(), 2);
    settle();
    EXPECT_EQ (undoname(), "Changed curve 2 to None");

    click (slot2button);
    editor->panel.chooserangle = 0.0f;
    choose (highpass); // in slot 1
    EXPECT_TRUE (editor->panel.chooserconflict);
    EXPECT_EQ (editor->panel.chooserslot, 2) << "refused: the chooser stays open";
    EXPECT_EQ (plain ("curve2"), 0.0f);
    choose (lowpass);
    EXPECT_EQ (editor->panel.chooserslot, 0);
    EXPECT_EQ (plain ("curve2"), 3.0f);
    EXPECT_EQ (editor->panel.curveslots[2], 3);
    EXPECT_EQ (editor->panel.visiblesliders, (std::vector<int> { 3 }));
    settle();
    EXPECT_EQ (undoname(), "Changed curve 2 to Low-pass");

    // A press outside the grid closes the chooser and swallows its release.
    click (slot2button);
    gestures.clear();
    click ({ 20, 280 }); // knob 0 is under the pointer once the chooser is closed
    EXPECT_EQ (editor->panel.chooserslot, 0);
    EXPECT_FALSE (editor->panel.ignorerelease);
    EXPECT_TRUE (gestures.empty()) << "the knob under the pointer was not touched";
}
