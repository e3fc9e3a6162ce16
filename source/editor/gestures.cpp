// Pointer input (message thread): the dispatch between knobs and slider rows,
// curve points and handles, slots and the curve chooser, the seed button and
// the logo. Curve edits happen on the editor's copy while the pointer moves
// and reach the processor when the gesture ends.
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/editor/menuactions.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cmath>

namespace
{
juce::String syncid() { return parameterat (paramindex::sync).id; }
juce::String lengthid() { return parameterat (paramindex::length).id; }
bool isknob (const controls& c, int code) { return code >= 0 && code < c.knobcount; }
// Row codes start at -30, so code + 30 is the index into visiblesliders: -30 gives row 0 and -21,
// the highest code that passes here, gives row 9.
bool isrow (int code) { return code < -20; }
// Codes from knobcount upwards belong to the curve, and subtracting knobcount gives the index that
// presscurve takes. A test for code >= 0 alone therefore covers knobs and curve items together.
bool ispointorhandle (const controls& c, int code) { return code >= c.knobcount; }
bool finewanted (const juce::MouseEvent& e) { return e.mods.isShiftDown() || e.mods.isAltDown(); }

using menuactions::nameundostep;
} // namespace

// Puts the pointer (hidden during the drag) back where the user sees the item.
void VelloranAudioProcessorEditor::placepointer (const juce::MouseEvent& e, juce::Point<float> screen)
{
    // The event is const and setScreenPosition is not, so the call goes through a copy, which
    // still refers to the same pointer device.
    juce::MouseInputSource source (e.source);
    source.setScreenPosition (screen);
}

// Kept as a replaceable function object, so the way a link is opened can be swapped without
// touching mouseUp.
std::function<void (const juce::URL&)> VelloranAudioProcessorEditor::openbrowser = [] (const juce::URL& url)
{
    url.launchInDefaultBrowser();
};

const juce::URL VelloranAudioProcessorEditor::vendorpage { "https://orchardly.example/velloran" };

// Returns null for an id the parameter tree doesn't know; setparameter and gesture both check for
// that and then do nothing.
juce::RangedAudioParameter* VelloranAudioProcessorEditor::parameter (const juce::String& id) const
{
    return audioprocessor.apvts().getParameter (id);
}

// Takes the normalised 0 to 1 value, not the parameter's own units. The clamp lets callers pass
// overshoot, such as the 1.1 a drag can produce or a wheel step past the end.
void VelloranAudioProcessorEditor::setparameter (const juce::String& id, float normalised)
{
    if (auto* p = parameter (id))
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

// Each begin must be matched by an end on the same id. The length knob can switch parameters in
// mid-drag, which is why panel.syncdrag records which one is open.
void VelloranAudioProcessorEditor::gesture (const juce::String& id, bool begin)
{
    if (auto* p = parameter (id))
    {
        if (begin)
            p->beginChangeGesture();
        else
            p->endChangeGesture();
    }
}

int VelloranAudioProcessorEditor::hoverat (const juce::MouseEvent& e)
{
    return panel.recalc_hover (e.position.x, e.position.y, unitscale(), renderscale > 0.0f);
}

// The logo's shine restarts when the pointer arrives on it and the last sweep has run out.
void VelloranAudioProcessorEditor::sethover (int code)
{
    if (code == hovercode::logo && panel.hover != hovercode::logo && motion.shineprog <= animation::shineend)
        motion.shineprog = 0.0f;
    const int previous = panel.hover;
    panel.hover = code;
    if (panel.chooserslot >= 1 && code != previous)
    {
        // Conflict means that another of slots 1 to 4 already holds the curve under the pointer. A
        // chooserhover of 0 never conflicts, so several slots may be empty at once.
        panel.chooserconflict = false;
        if (panel.chooserhover > 0)
            for (int m = 1; m <= 4; ++m)
                if (m != panel.chooserslot && panel.curveslots[static_cast<size_t> (m)] == panel.chooserhover)
                    panel.chooserconflict = true;
        motion.pointhands (code, previous, panel);
    }
}

void VelloranAudioProcessorEditor::mouseMove (const juce::MouseEvent& e) { sethover (hoverat (e)); }

// Writes the field directly instead of going through sethover, so leaving the editor doesn't move
// the chooser's hands.
void VelloranAudioProcessorEditor::mouseExit (const juce::MouseEvent&) { panel.hover = hovercode::nothing; }

void VelloranAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // A negative renderscale blocks presses, drags, releases, double clicks and the wheel alike;
    // only hovering goes on.
    if (renderscale < 0.0f)
        return;
    if (e.mods.isRightButtonDown() && ! e.mods.isLeftButtonDown())
    {
        panel.hover = hoverat (e);
        showmenu();
        return;
    }
    panel.hover = hoverat (e);
    // held stays fixed until the next press while hover may change, so the drag code works on the
    // item that was pressed.
    panel.held = panel.hover;
    const int held = panel.held;
    if (panel.chooserslot >= 1)
    {
        if (held == hovercode::nothing)
        {
            // A press outside the open chooser only closes it. Hover is then worked out again with
            // the chooser gone and may now name a knob, so ignorerelease makes mouseUp skip the
            // release path for a drag that never began.
            panel.chooserslot = 0;
            panel.hover = hoverat (e);
            panel.ignorerelease = true;
        }
        return;
    }
    if (held >= 0 || isrow (held))
    {
        drag.dragoffset = 0.0f;
        drag.finemode = false;
        // Starts a new undo step, so that the drag doesn't merge with earlier changes.
        audioprocessor.undomanager().beginNewTransaction();
        drag.pressposition = e.getScreenPosition();
        e.source.enableUnboundedMouseMovement (true);
        if (ispointorhandle (panel, held))
            presscurve (held - panel.knobcount);
        else if (isrow (held))
        {
            drag.slider = panel.visiblesliders[static_cast<size_t> (held + 30)];
            const auto& s = panel.sliders[static_cast<size_t> (drag.slider)];
            drag.dragstart = s.value;
            gesture (s.id, true);
        }
        else
        {
            const auto& k = panel.knobs[static_cast<size_t> (held)];
            drag.dragstart = k.value;
            // Ctrl at the press decides whether the length knob opens its gesture on the sync or
            // the length parameter; dragcontrol swaps them if Ctrl changes later.
            panel.syncdrag = k.parameter == paramindex::length && e.mods.isCtrlDown();
            gesture (panel.syncdrag ? syncid() : k.id, true);
        }
    }
    else if (held >= -10 && held <= -2)
        pressslot (held, e);
    else if (held == hovercode::seedbutton)
    {
        // The processor and the cube animation get the same seed.
        const auto seed = juce::Time::currentTimeMillis();
        audioprocessor.reseed (seed);
        motion.randcubes (seed);
    }
}

void VelloranAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (renderscale < 0.0f)
        return;
    const int held = panel.held;
    if (panel.chooserslot >= 1)
    {
        // While the chooser is open, only the pressed item can light up, and only while the
        // pointer is on it.
        const int code = hoverat (e);
        sethover (code != held ? hovercode::nothing : code);
        return;
    }
    if (isknob (panel, held) || isrow (held))
        dragcontrol (e);
    else if (ispointorhandle (panel, held))
        dragcurve (e);
    else if (held == hovercode::logo)
        sethover (hoverat (e) == hovercode::logo ? hovercode::logo : hovercode::nothing);
}

// Knob or slider row: vertical or horizontal travel (up and right increase),
// fine with shift or alt, the overshoot beyond either end absorbed.
void VelloranAudioProcessorEditor::dragcontrol (const juce::MouseEvent& e)
{
    // Up and right make d negative: 40 pixels up and 20 right give -60, which adds 0.3 at the
    // normal rate of 0.005 per pixel.
    const int d = juce::roundToInt (e.position.y - e.mouseDownPosition.y) - juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const bool wanted = finewanted (e);
    // Shifting dragstart by the difference of the two rates, 0.0045 per pixel, keeps the value
    // from jumping when fine mode changes. With dragstart 0.2 and d = -100, v is 0.7; entering
    // fine mode moves dragstart to 0.65, and 0.65 + 0.05 is 0.7 again.
    if (wanted && ! drag.finemode)
        drag.dragstart -= static_cast<float> (d) * 0.0045f;
    else if (! wanted && drag.finemode)
        drag.dragstart += static_cast<float> (d) * 0.0045f;
    drag.finemode = wanted;
    const float v = drag.dragstart - (drag.finemode ? 0.0005f : 0.005f) * static_cast<float> (d);
    const float sent = v - drag.dragoffset;
    const int held = panel.held;
    if (isrow (held))
        setparameter (panel.sliders[static_cast<size_t> (drag.slider)].id, sent);
    else if (panel.knobs[static_cast<size_t> (held)].parameter != paramindex::length)
        setparameter (panel.knobs[static_cast<size_t> (held)].id, sent);
    else if (e.mods.isCtrlDown())
    {
        if (! panel.syncdrag)
        {
            // The sync gesture opens before the length gesture closes, so there is no moment in
            // the drag without an open gesture.
            gesture (syncid(), true);
            gesture (lengthid(), false);
            panel.syncdrag = true;
        }
        // Maps 0 to 1 onto 1/16 to 16/16. The lowest step stays above 0 because 0 is what the
        // free-length branch writes to turn sync off.
        setparameter (syncid(), (std::max (sent, 0.0f) * 15.0f + 1.0f) * 0.0625f);
    }
    else
    {
        // Sync is cleared before its gesture ends, so after a synced drag this last change still
        // falls inside that gesture.
        if (panel.syncvalue > 0)
            setparameter (syncid(), 0.0f);
        if (panel.syncdrag)
        {
            gesture (syncid(), false);
            gesture (lengthid(), true);
            panel.syncdrag = false;
        }
        setparameter (lengthid(), sent);
    }
    // Keeps v - dragoffset between -0.1 and 1.1 for the next event. If v reaches 1.5, the offset
    // becomes 0.4 and the next value sent is 1.1, so turning back takes effect after 0.1 of travel
    // instead of 0.5.
    drag.dragoffset = std::max (std::min (drag.dragoffset, v + 0.1f), v - 1.1f);
}

void VelloranAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    if (renderscale < 0.0f)
        return;
    // Reading the flag also clears it, so just one release is swallowed.
    if (std::exchange (panel.ignorerelease, false))
        return;
    const int before = panel.hover;
    if (panel.chooserslot >= 1)
    {
        releasechooser();
        return;
    }
    if (before >= 0 || isrow (before))
    {
        // Unbounded movement ends first, since the release methods may then set the pointer
        // position.
        e.source.enableUnboundedMouseMovement (false);
        if (ispointorhandle (panel, panel.held))
            releasecurve (e);
        else
            releasecontrol (e);
        return;
    }
    if (before >= -20 && before <= -1)
    {
        // Pressed on the logo and released there, without leaving it: the vendor's page.
        const int now = hoverat (e);
        if (now == hovercode::logo && before == hovercode::logo && panel.held == hovercode::logo)
            openbrowser (vendorpage);
        sethover (now);
    }
}

void VelloranAudioProcessorEditor::releasecontrol (const juce::MouseEvent& e)
{
    placepointer (e, drag.pressposition.toFloat());
    const int held = panel.held;
    juce::String name;
    if (isrow (held))
    {
        const auto& s = panel.sliders[static_cast<size_t> (drag.slider)];
        name = (s.value - drag.dragstart >= 0.0f ? "Increased " : "Decreased ") + s.name;
        gesture (s.id, false);
    }
    else if (isknob (panel, held))
    {
        const auto& k = panel.knobs[static_cast<size_t> (held)];
        name = (k.value - drag.dragstart >= 0.0f ? "Increased " : "Decreased ") + k.name;
        // syncdrag still tells which gesture is open here, so it may only be reset after this
        // call.
        gesture (panel.syncdrag ? syncid() : k.id, false);
        panel.syncdrag = false;
    }
    nameundostep (audioprocessor, name);
}

// JUCE calls this after the second mouseUp, so releasecontrol has already ended the drag's gesture
// and opened a fresh undo step, which the reset fills.
void VelloranAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (renderscale < 0.0f || panel.chooserslot >= 1)
        return;
    const int code = hoverat (e);
    if (isknob (panel, code) || isrow (code))
    {
        const auto& name = isrow (code) ? panel.sliders[static_cast<size_t> (panel.visiblesliders[static_cast<size_t> (code + 30)])].name
                                        : panel.knobs[static_cast<size_t> (code)].name;
        const auto& id = isrow (code) ? panel.sliders[static_cast<size_t> (panel.visiblesliders[static_cast<size_t> (code + 30)])].id
                                      : panel.knobs[static_cast<size_t> (code)].id;
        const float reset = isrow (code) ? panel.sliders[static_cast<size_t> (panel.visiblesliders[static_cast<size_t> (code + 30)])].resetvalue
                                         : panel.knobs[static_cast<size_t> (code)].resetvalue;
        setparameter (id, reset);
        nameundostep (audioprocessor, "Reset " + name);
        return;
    }
    doubleclickcurve (e, code);
}

void VelloranAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (renderscale < 0.0f || panel.chooserslot >= 1)
        return;
    // Uses the stored hover rather than a new hit test, so the row index is checked against the
    // current list below before it is used.
    const int code = panel.hover;
    const float step = finewanted (e) ? 0.03f : 0.2f;
    if (isknob (panel, code))
    {
        // The length knob shows the synced length in sync mode; the wheel
        // turns the free length from where that stands.
        const auto& k = panel.knobs[static_cast<size_t> (code)];
        const float value = k.parameter == paramindex::length ? panel.lengthvalue : k.value;
        setparameter (k.id, value + wheel.deltaY * step);
    }
    else if (isrow (code) && code + 30 < static_cast<int> (panel.visiblesliders.size()))
    {
        const auto& s = panel.sliders[static_cast<size_t> (panel.visiblesliders[static_cast<size_t> (code + 30)])];
        setparameter (s.id, s.value + wheel.deltaY * step);
    }
}
