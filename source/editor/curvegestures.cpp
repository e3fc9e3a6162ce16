// Pointer input on the curve editor, the slots and the curve chooser (message
// thread). Points and handles move in the editor's copy while dragged; the
// finished edit goes to the processor through its curve operations.
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cmath>

namespace
{
float clamp01 (float v) { return std::clamp (v, 0.0f, 1.0f); }
float absorb (float offset, float v, float below, float above) { return std::max (std::min (offset, v + below), v - above); }
float handleweight (float tension)
{
    return tension == 0.5f ? 0.5f : static_cast<float> (curve::calctension (0.5, tension));
}
} // namespace

void VelloranAudioProcessorEditor::presscurve (int index)
{
    const auto& points = panel.displayedcurve();
    const auto j = static_cast<size_t> (index / 2);
    if (j >= points.size())
        return;
    drag.reordered = false;
    drag.axislock = -1;
    drag.xexcess = drag.yexcess = 0.0f;
    if (index % 2 == 0)
    {
        drag.startx = drag.pressx = points[j].x;
        drag.starty = drag.pressy = points[j].y;
        drag.yoffset = 0.0f;
    }
    else
        drag.startx = drag.pressx = points[j].tension;
}

void VelloranAudioProcessorEditor::dragcurve (const juce::MouseEvent& e)
{
    const int code = panel.held - panel.knobcount;
    const float k = 1.0f / (284.0f * unitscale());
    const float dx = static_cast<float> (juce::roundToInt (e.position.x - e.mouseDownPosition.x));
    const float dy = static_cast<float> (juce::roundToInt (e.position.y - e.mouseDownPosition.y));
    if (code % 2 == 1)
        draghandle (code / 2, dy, k, e.mods.isShiftDown() || e.mods.isAltDown());
    else
        dragpoint (code / 2, dx, dy, k, e);
    rebuildview();
}

// A tension handle follows the pointer vertically, whichever way its segment slopes.
void VelloranAudioProcessorEditor::draghandle (int j, float dy, float k, bool fine)
{
    auto& points = panel.displayedcurve();
    if (j + 1 >= static_cast<int> (points.size()))
        return;
    auto& p = points[static_cast<size_t> (j)];
    const float g = p.y > points[static_cast<size_t> (j + 1)].y ? -1.0f : 1.0f;
    const float rebase = 0.9f * 1.42f * dy * g * k;
    if (fine && ! drag.finemode)
        drag.startx -= rebase;
    else if (! fine && drag.finemode)
        drag.startx += rebase;
    drag.finemode = fine;
    const float t = drag.startx - 1.42f * (fine ? 0.1f : 1.0f) * dy * g * k;
    p.tension = clamp01 (t - drag.dragoffset);
    drag.dragoffset = absorb (drag.dragoffset, t, 0.1f, 1.1f);
}

void VelloranAudioProcessorEditor::dragpoint (int j, float dx, float dy, float k, const juce::MouseEvent& e)
{
    auto& points = panel.displayedcurve();
    const int count = static_cast<int> (points.size());
    if (j >= count)
        return;
    const bool fine = e.mods.isAltDown();
    if (fine != drag.finemode)
    {
        const float sign = fine ? 1.0f : -1.0f;
        drag.startx += sign * 0.9f * dx * k;
        drag.starty -= sign * 0.9f * 1.42f * dy * k;
        drag.finemode = fine;
    }
    const float f = fine ? 0.1f : 1.0f;
    const float vy = drag.starty - 1.42f * f * dy * k;
    float wanty = vy - drag.yoffset;
    if (j == 0 || j == count - 1)
    {
        points[static_cast<size_t> (j)].y = clamp01 (wanty);
        if (drag.axislock != 1)
            drag.yoffset = absorb (drag.yoffset, vy, 0.1f, 1.1f);
        return;
    }
    const float vx = drag.startx + f * dx * k;
    float wantx = vx - drag.dragoffset;
    lockaxis (e.mods.isCtrlDown(), wantx, wanty, vx, vy);

    float placed = wantx, lo = 0.0f, hi = 1.0f;
    bool limited = false;
    if (e.mods.isShiftDown() || panel.tapview)
        j = reorderpoint (j, wantx);
    else
    {
        if (j >= 2)
        {
            lo = points[static_cast<size_t> (j - 1)].x;
            if (wantx <= lo)
                placed = lo, limited = true;
        }
        if (j <= count - 3)
        {
            hi = points[static_cast<size_t> (j + 1)].x;
            if (placed >= hi)
                placed = hi, limited = true;
        }
    }
    if (placed < 0.0f || placed > 1.0f)
    {
        placed = clamp01 (placed);
        limited = true;
    }
    const float applied = clamp01 (wanty);
    drag.yexcess = wanty < 0.0f || wanty > 1.0f ? (wanty - applied) + (drag.yexcess - std::clamp (drag.yexcess, -0.1f, 0.1f)) : 0.0f;
    drag.xexcess = limited ? (wantx - placed) + (drag.xexcess - std::clamp (drag.xexcess, -0.1f, 0.1f)) : 0.0f;
    auto& p = points[static_cast<size_t> (j)];
    p.x = placed;
    // Pushed 0.8 curve units beyond the edges or its neighbours, the point is
    // marked for deletion; pulled back, it returns.
    p.enabled = std::abs (drag.xexcess) + std::abs (drag.yexcess) < 0.8f;
    p.y = applied;
    if (drag.axislock != 2)
        drag.dragoffset = absorb (drag.dragoffset, vx, -lo + 0.1f, hi + 0.1f);
    if (drag.axislock != 1)
        drag.yoffset = absorb (drag.yoffset, vy, 0.1f, 1.1f);
}

// With ctrl held the drag locks to the axis the pointer moves along first.
void VelloranAudioProcessorEditor::lockaxis (bool ctrl, float& wantx, float& wanty, float vx, float vy)
{
    auto& ref = drag.axisref;
    if (! ctrl)
    {
        drag.axislock = -1;
        return;
    }
    if (drag.axislock == -1)
    {
        drag.axislock = 0;
        ref[0] = wantx, ref[1] = wanty, ref[2] = vx, ref[3] = vy;
    }
    if (drag.axislock == 0)
    {
        const float across = std::abs (vx - ref[2]), along = std::abs (vy - ref[3]);
        if (across + along > 0.1f)
            drag.axislock = across > along ? 1 : 2;
    }
    if (drag.axislock == 1)
    {
        wanty = ref[1];
        drag.yoffset += vy - ref[3];
        ref[3] = vy;
    }
    else if (drag.axislock == 2)
    {
        wantx = ref[0];
        drag.dragoffset += vx - ref[2];
        ref[2] = vx;
    }
}

// With shift (or in tap view) a point passes its neighbours: it moves within
// the list to where its x (as placed by the previous event) belongs and takes
// over the tension stored at its new index. Returns the new index.
int VelloranAudioProcessorEditor::reorderpoint (int j, float wantx)
{
    auto& points = panel.displayedcurve();
    const int count = static_cast<int> (points.size());
    const bool pastleft = j >= 2 && wantx < points[static_cast<size_t> (j - 1)].x;
    const bool pastright = j <= count - 3 && wantx > points[static_cast<size_t> (j + 1)].x;
    if (! pastleft && ! pastright)
        return j;
    const auto moved = points[static_cast<size_t> (j)];
    int r = count - 1;
    for (int i = 1; i <= count - 2; ++i)
        if (points[static_cast<size_t> (i)].x > moved.x)
        {
            r = i;
            break;
        }
    int to = j;
    if (r > j)
    {
        for (int i = j; i < r - 1; ++i)
            points[static_cast<size_t> (i)] = points[static_cast<size_t> (i + 1)];
        to = r - 1;
    }
    else
    {
        for (int i = j; i > r; --i)
            points[static_cast<size_t> (i)] = points[static_cast<size_t> (i - 1)];
        to = r;
    }
    if (to == j)
        return j;
    auto& p = points[static_cast<size_t> (to)];
    p.x = moved.x;
    p.y = moved.y;
    p.enabled = moved.enabled;
    drag.reordered = true;
    panel.held = panel.hover = panel.knobcount + 2 * to;
    return to;
}

void VelloranAudioProcessorEditor::releasecurve (const juce::MouseEvent& e)
{
    drag.axislock = -1;
    const int code = panel.held - panel.knobcount;
    const int j = code / 2;
    auto& points = panel.displayedcurve();
    if (j < 0 || j >= static_cast<int> (points.size()))
        return;
    auto& p = points[static_cast<size_t> (j)];
    const float s = unitscale();
    if (code % 2 == 1)
    {
        if (std::abs (p.tension - drag.pressx) < 0.00001f)
        {
            p.tension = drag.pressx;
            placepointer (e, drag.pressposition.toFloat());
            return;
        }
        audioprocessor.movetension (j, p.tension);
        const float span = j + 1 < static_cast<int> (points.size()) ? p.y - points[static_cast<size_t> (j + 1)].y : 0.0f;
        const float moved = (handleweight (p.tension) - handleweight (drag.pressx)) * span * 200.0f * s;
        placepointer (e, drag.pressposition.toFloat() + juce::Point<float> (0.0f, moved));
        audioprocessor.undomanager().setCurrentTransactionName ("Moved tension");
    }
    else
    {
        if (! drag.reordered && std::abs (p.x - drag.pressx) + std::abs (p.y - drag.pressy) < 0.00001f)
        {
            p.x = drag.pressx;
            p.y = drag.pressy;
            placepointer (e, drag.pressposition.toFloat());
            return;
        }
        const juce::Point<float> moved ((p.x - drag.pressx) * 284.0f * s, (drag.pressy - p.y) * 200.0f * s);
        finishpointdrag (j);
        placepointer (e, drag.pressposition.toFloat() + moved);
        audioprocessor.undomanager().setCurrentTransactionName ("Moved point");
    }
    rebuildview();
    audioprocessor.undomanager().beginNewTransaction();
}

// The end of a point drag reaches the processor: the point's new place, or its
// deletion. A drag that reordered points replaces the whole curve, so that the
// processor's curve is the editor's copy point for point.
void VelloranAudioProcessorEditor::finishpointdrag (int j)
{
    auto& points = panel.displayedcurve();
    // Released right after the event that carried the point past a neighbour
    // (shift or tap view), the point is still at its old index: it takes its
    // place first, as the next drag event would have done.
    j = reorderpoint (j, points[static_cast<size_t> (j)].x);
    const bool keep = points[static_cast<size_t> (j)].enabled;
    if (! keep)
        points.erase (points.begin() + j);
    if (drag.reordered)
        audioprocessor.replacecurvepoints (points);
    else if (keep)
        audioprocessor.movepoint (j, points[static_cast<size_t> (j)].x, points[static_cast<size_t> (j)].y);
    else
        audioprocessor.deletepoint (j);
}

void VelloranAudioProcessorEditor::doubleclickcurve (const juce::MouseEvent& e, int code)
{
    auto& points = panel.displayedcurve();
    const float s = unitscale();
    if (code == hovercode::curvearea)
    {
        const float x = clamp01 ((e.position.x / s - 12.0f) / 284.0f);
        const float y = clamp01 (1.0f - (e.position.y / s - 60.0f) / 200.0f);
        const int index = audioprocessor.insertpoint (x, y);
        points.insert (points.begin() + index, point { x, y, points[static_cast<size_t> (index - 1)].tension, true });
    }
    else if (code >= panel.knobcount)
    {
        const int j = (code - panel.knobcount) / 2;
        const int count = static_cast<int> (points.size());
        if ((code - panel.knobcount) % 2 == 0 && j >= 1 && j <= count - 2)
        {
            points.erase (points.begin() + j);
            audioprocessor.deletepoint (j);
        }
        else if ((code - panel.knobcount) % 2 == 1 && j < count && std::abs (points[static_cast<size_t> (j)].tension - 0.5f) >= 0.00001f)
        {
            points[static_cast<size_t> (j)].tension = 0.5f;
            audioprocessor.movetension (j, 0.5f);
        }
    }
    else
        return;
    rebuildview();
    panel.hover = hoverat (e);
}

void VelloranAudioProcessorEditor::pressslot (int code, const juce::MouseEvent& e)
{
    if (code == hovercode::volumeslot || code % 2 != 0)
    {
        selectslot (static_cast<int> (std::ceil (static_cast<float> (code) / 2.0f)) + 5);
        return;
    }
    panel.chooserslot = code / 2 + 5;
    panel.held = hovercode::nothing;
    sethover (hoverat (e));
}

void VelloranAudioProcessorEditor::selectslot (int slot)
{
    audioprocessor.selectcurveslot (slot);
    panel.selectedslot = audioprocessor.selectedcurveslot();
    rebuildview();
    panel.recalcsliders();
}

// A cell released where it was pressed assigns its curve to the slot, unless
// another slot shows it already ("None" is always allowed).
void VelloranAudioProcessorEditor::releasechooser()
{
    const int code = panel.hover;
    if (code == hovercode::nothing)
    {
        panel.chooserconflict = false;
        return;
    }
    if (code < 0 || code != panel.held || panel.chooserconflict)
        return;
    const int k = panel.chooserslot;
    const int chosen = panel.chooserhover;
    const auto name = defaultcurvelist()[static_cast<size_t> (std::clamp (chosen, 0, 7))].name;
    selectslot (k);
    setparameter ("curve" + juce::String (k), static_cast<float> (chosen) / 7.0f);
    // The parameter tree records the change now, in the step named here (see
    // nameundostep in menuactions.cpp).
    audioprocessor.apvts().copyState();
    audioprocessor.undomanager().setCurrentTransactionName ("Changed curve " + juce::String (k) + " to " + name);
    audioprocessor.undomanager().beginNewTransaction();
    panel.chooserslot = 0;
    rebuildview();
    panel.recalcsliders();
    panel.hover = hovercode::nothing;
}
