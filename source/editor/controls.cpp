/*
 * Keeps the panel's copy of the parameters and derives from it what is shown and what the pointer
 * touches. setup fills everything once from a preset; afterwards parameterchanged and
 * modulationchanged alter single values and rebuild the dependent parts. recalcsliders works out
 * which slider rows the displayed curve calls for, and recalclabels then writes the texts.
 * recalc_hover turns a pointer position into one hover code using the same rows, curve points and
 * chooser angle, so these must be up to date before it is called.
 */
#include "source/editor/controls.h"

#include "framework/numbertext.h"
#include "source/curves/curveparams.h"
#include "source/parameters/mappings.h"
#include "source/parameters/parametertable.h"

#include <cmath>

const char* const controls::volumedescription
    = "Curve representing the shape of the reverb's tale, influencing its attack and release, and other characteristics.";
const char* const controls::seeddescription
    = "Randomize seed.\nThis changes the reflections, and mostly has an effect in a lower density value.";
const char* const controls::logodescription = "Trust the process!";

namespace
{
// Matched to knobentries by position, so both lists must be reordered together.
const char* const knobdescriptions[6] = {
    "Gain of unprocessed signal.",
    "Gain of processed signal.",
    "The amount of reflections in the reverb.\nAt low values the reverb begins to sound like a delay.\nWhen turned all the way down, the plugin enters tap-delay mode in which every point in the volume curve represents a tap.\nThis knob is irrelevant if the Density curve is enabled.",
    "Length of the reverb in seconds.\nWhen rotated while holding CTRL, BPM sync mode can be enabled.",
    "Depth of vibrato applied to wet input before entering the reverb.\nThis helps create a thicker and wider sound.",
    "Speed of vibrato applied to wet input before entering the reverb.\nThis helps create a thicker and wider sound.",
};
// Matched to sliderentries by position.
const char* const sliderdescriptions[5] = {
    "Cut-off frequency of filter applied on the wet signal to remove unwanted low frequency content.",
    "Resonance of High-Pass filter applied on the wet signal.\nCan be used for creative sound design at higher values when the High-Pass curve is enabled.",
    "Cut-off frequency of filter applied on the wet signal to remove unwanted high frequency content.",
    "Resonance of Low-Pass filter applied on the wet signal.\nCan be used for creative sound design at higher values when the Low-Pass curve is enabled.",
    "Amount of semitones shifted by the pitch shifter.",
};
// Indexed by the curve number held in a slot, 0 for an empty one. That is why slot values are
// clamped to 0..7.
const char* const curvehelp[8] = {
    "Empty slot.",
    "Curve representing the cut-off frequency of a filter which removes lower frequencies.",
    "Curve representing the resonance of the High-Pass filter, which can be used for creative sound design.",
    "Curve representing the cut-off frequency of a filter which removes higher frequencies.",
    "Curve representing the resonance of the Low-Pass filter, which can be used for creative sound design.",
    "Curve representing the panning of the reverb along its tail.\nCan be used for creative effects.",
    "Curve representing the amount of reflections in the reverb along its tail.\nAt low values the reverb begins to sound like a delay.\nWhen turned all the way down, the plugin enters tap-delay mode in which every point in the volume curve represents a tap.",
    "Curve representing a blend between a regular and pitched version of the signal along its tail.\nCan be used to add a bit of sparkle at the end of a tail, or exploited for more creative effects.",
};
// Table entries that become knobs 0..5 and sliders 0..4.
constexpr int knobentries[6] = { paramindex::dry, paramindex::wet, paramindex::density, paramindex::length, paramindex::depth, paramindex::speed };
// The order is relied on elsewhere: slidertext picks its format by position here, and
// recalcsliders and recalclabels address density and length as knobs 2 and 3.
constexpr int sliderentries[5] = { paramindex::highpass, paramindex::highpassres, paramindex::lowpass, paramindex::lowpassres, paramindex::shimmerpitch };

// knobhit is a squared radius, 20.5 * 20.5, so the hit test needs no square root. Knob k is
// centred at 32.505 + 60.6 * k.
constexpr float knobx0 = 32.505f, knobstep = 60.6f, knoby = 294.975f, knobhit = 420.25f;
// Also squared: a radius of about 6.1 panel units around a curve point or handle.
constexpr float pointhit = 37.1f;

float sq (float v) { return v * v; }

// Shortest general form, up to six significant digits ("2.5", "12", "0.6").
juce::String shortform (float v) { return numbertext::formatfloat (v); }

} // namespace

// Builds a control from its parameter table entry and a plain, unnormalised value. The range is
// stored before normalised is called on the same object, and a missing short label falls back to
// the full name.
control control::of (int index, float plain, const juce::String& help)
{
    const auto& entry = parameterat (index);
    control c;
    c.parameter = index;
    c.id = entry.id;
    c.name = entry.name;
    c.label = entry.label != nullptr ? entry.label : entry.name;
    c.description = help;
    c.minimumvalue = entry.minimum;
    c.maximumvalue = entry.maximum;
    c.value = c.normalised (plain);
    c.resetvalue = entry.normalise (entry.defaultvalue);
    c.showoncurves = entry.showoncurves;
    c.hidewithcurves = entry.hidewithcurves;
    return c;
}

void controls::setup (const pluginpreset& current, int storedselectedslot, bool isjapanese, const linebreaker& wrap)
{
    const auto& values = current.values;
    // The counter doubles as the index into the help texts, so it advances only after the knob is
    // stored.
    knobcount = 0;
    for (int entry : knobentries)
    {
        knobs[static_cast<size_t> (knobcount)] = control::of (entry, values[static_cast<size_t> (entry)], wrap (knobdescriptions[knobcount]));
        ++knobcount;
    }
    // The free length and the sync setting are kept beside the knob because recalclabels
    // recomputes the knob's value from the two.
    lengthvalue = values[paramindex::length];
    syncvalue = static_cast<int> (values[paramindex::sync]);

    slidercount = 0;
    for (int entry : sliderentries)
    {
        sliders[static_cast<size_t> (slidercount)] = control::of (entry, values[static_cast<size_t> (entry)], wrap (sliderdescriptions[slidercount]));
        ++slidercount;
    }

    // Slot 0 is the volume curve and has no parameter, so only slots 1 to 4 are read. The clamp
    // keeps a bad stored value from indexing past the eight curve texts.
    for (int k = 1; k <= 4; ++k)
        curveslots[static_cast<size_t> (k)] = std::clamp (static_cast<int> (values[static_cast<size_t> (paramindex::curve1 + k - 1)]), 0, 7);
    selectedslot = std::clamp (storedselectedslot, 0, 4);
    japanese = isjapanese;
    // Copies only as many curves as both sides have.
    for (size_t c = 0; c < curves.size() && c < current.curves.size(); ++c)
        curves[c] = current.curves[c].points;
    for (size_t c = 0; c < curvedescriptions.size(); ++c)
        curvedescriptions[c] = wrap (curvehelp[c]);
    // Needs the knobs, slots and selection set above. recalclabels is called again because
    // recalcsliders returns early for an empty selected slot, without writing the length label.
    recalcsliders();
    recalclabels();
}

int controls::recalc_hover (float px, float py, float uiscale, bool framerendered)
{
    // Written as a negated comparison so that zero, negative and NaN scales are all turned away
    // before the division.
    if (! framerendered || ! (uiscale > 0.0f))
        return hovercode::nothing;
    // From here on everything is in unscaled panel units: at scale 1.5 the pixel (450, 150)
    // becomes (300, 100), which lands on the volume slot.
    const float x = px / uiscale, y = py / uiscale;
    // An open chooser takes the whole panel; nothing beneath it can be hovered.
    if (chooserslot >= 1)
        return hitchooser (x, y);
    if (y < 7.0f)
        return hovercode::nothing;
    if (y < 55.0f)
    {
        if (x >= 169.0f && x < 217.0f)
            return hovercode::seedbutton;
        if (y < 53.0f && x >= 217.0f && x < 365.0f)
            return hovercode::logo;
        return hovercode::nothing;
    }
    if (y <= 267.0f)
        return x >= 300.0f ? hitslots (x, y) : hitcurvearea (x, y);
    return hitknobs (x, y);
}

// The chooser note, turned by `chooserangle` about the panel point (158, 161).
int controls::hitchooser (float x, float y)
{
    // Undoes the note's tilt so the cells can be tested as an upright grid. The pivot (158, 161)
    // on the panel is (160, 160) on the note; in the English layout that is column 0, row 1, cell
    // 2.
    const float a = chooserangle;
    const float u = (x - 158.0f) * std::cos (a) - (y - 161.0f) * std::sin (a) + 160.0f;
    const float v = (x - 158.0f) * std::sin (a) + (y - 161.0f) * std::cos (a) + 160.0f;
    const float left = japanese ? 61.0f : 60.0f, right = japanese ? 255.0f : 266.0f;
    const float top = japanese ? 117.0f : 106.0f, bottom = japanese ? 241.0f : 234.0f;
    const float middle = japanese ? 158.0f : 163.0f, rowheight = japanese ? 31.0f : 32.0f;
    if (u < left || u >= right || v < top || v >= bottom)
    {
        // Cleared off the grid so that helptext doesn't describe a cell the pointer has left.
        chooserhover = -1;
        return hovercode::nothing;
    }
    const int column = u >= middle ? 1 : 0;
    // The bounds span exactly four rows, so the clamp only guards against rounding at the edges.
    const int row = std::clamp (static_cast<int> (std::floor ((v - top) / rowheight)), 0, 3);
    const int cell = row * 2 + column;
    // The cell is the returned hover code, while chooserhover keeps the curve it stands for;
    // helptext reads both.
    chooserhover = choosercells[static_cast<size_t> (cell)];
    return cell;
}

int controls::hitslots (float x, float y) const
{
    if (y < 60.0f || y > 260.0f || x >= 360.0f)
        return hovercode::nothing;
    if (x < 320.0f)
        return hovercode::volumeslot;
    // Slots 1 and 2 stand in the left column and 3 and 4 in the right, each with a round button of
    // radius 8 at its lower end.
    const float cx = x < 340.0f ? 330.0f : 350.0f;
    const bool upper = y < 160.0f;
    const float cy = upper ? 150.0f : 250.0f;
    const int button = x < 340.0f ? (upper ? -8 : -6) : (upper ? -4 : -2);
    // Even codes are buttons, and the odd code just below is the rest of that slot. (330, 100) is
    // 50 away from the button at (330, 150), so it gives -9, the body of slot 1.
    return sq (x - cx) + sq (y - cy) <= 64.0f ? button : button - 1;
}

int controls::hitcurvearea (float x, float y) const
{
    // Moves the origin to the curve's top left corner; the curve covers 284 by 200 units with y
    // pointing up. Points and handles are tested first, then slider rows, then the bare area, so
    // the smaller targets win where they overlap.
    const float xx = x - 12.0f, yy = y - 60.0f;
    const auto& points = displayedcurve();
    for (size_t j = 0; j < points.size(); ++j)
    {
        const auto& p = points[j];
        // Points get knobcount + 2j and the handle after point j the next code. With six knobs,
        // point 1 is 8 and its handle 9. Where two overlap, the one further left in the list wins.
        if (sq (xx - 284.0f * p.x) + sq (yy - 200.0f * (1.0f - p.y)) <= pointhit)
            return knobcount + 2 * static_cast<int> (j);
        // The last point has no segment after it, so there is no handle to test.
        if (j + 1 == points.size())
            break;
        const auto& q = points[j + 1];
        // The handle sits halfway along the segment in x, at the height the curve has there. A
        // tension of 0.5 is a straight line, so its weight of one half needs no call.
        const float w = p.tension != 0.5f ? static_cast<float> (curve::calctension (0.5, p.tension)) : 0.5f;
        const float hx = 142.0f * (p.x + q.x), hy = 200.0f * (1.0f - (w * q.y + (1.0f - w) * p.y));
        if (sq (xx - hx) + sq (yy - hy) <= pointhit)
            return knobcount + 2 * static_cast<int> (j) + 1;
    }
    const int n = static_cast<int> (visiblesliders.size());
    // Rows are 13 high and stacked upwards from y 202. With three of them, row 0 covers 163 to 176
    // and row 2 covers 189 to 202. The row number indexes visiblesliders, not sliders.
    if (xx >= 193.0f && xx <= 285.0f && yy <= 202.0f && n > 0)
        for (int r = 0; r < n; ++r)
            if (yy > 202.0f - 13.0f * static_cast<float> (n - r) && yy <= 202.0f - 13.0f * static_cast<float> (n - r - 1))
                return hovercode::firstsliderrow + r;
    if (xx >= 0.0f && xx <= 284.0f && yy >= 0.0f && yy <= 200.0f)
        return hovercode::curvearea;
    return hovercode::nothing;
}

int controls::hitknobs (float x, float y) const
{
    // Centres are 60.6 apart and the radius is 20.5, so the circles can't overlap and the first
    // hit is the only one.
    for (int k = 0; k < knobcount; ++k)
        if (sq (x - (knobx0 + knobstep * static_cast<float> (k))) + sq (knoby - y) <= knobhit)
            return k;
    return hovercode::nothing;
}

void controls::recalcsliders()
{
    // Tap view needs density shown as zero, modulation included, the volume curve selected and no
    // density curve in slots 1 to 4. The search starts one past the beginning to skip slot 0.
    const int c = displayedcurveindex();
    tapview = knobs[2].shown() == 0.0f && selectedslot == 0
              && std::find (curveslots.begin() + 1, curveslots.end(), curveindex::density) == curveslots.end();
    visiblesliders.clear();
    // An empty slot is selected, so no slider applies. The texts are cleared here because this
    // path doesn't reach recalclabels, and they must stay as long as visiblesliders.
    if (c == 0 && selectedslot != 0)
    {
        slidernames.clear();
        slidervalues.clear();
        sliderpaneltarget = 0.0f;
        return;
    }
    for (int i = 0; i < slidercount; ++i)
    {
        const auto& s = sliders[static_cast<size_t> (i)];
        if (! holds (s.showoncurves, c))
            continue;
        bool hidden = false;
        // A slider disappears when a slot other than the selected one holds a curve that replaces
        // it. The selected slot is skipped, so a curve doesn't hide sliders from its own view.
        for (int k = 1; k <= 4 && ! hidden; ++k)
            hidden = k != selectedslot && holds (s.hidewithcurves, curveslots[static_cast<size_t> (k)]);
        if (! hidden)
            visiblesliders.push_back (i);
    }
    // 13 per row, the same height hitcurvearea uses; the two must change together.
    sliderpaneltarget = 13.0f * static_cast<float> (visiblesliders.size());
    recalclabels();
}

void controls::recalclabels()
{
    // A synced length ignores the free length and its modulation.
    if (syncvalue < 1)
        knobs[3].value = lengthvalue;
    else
        knobs[3].value = static_cast<float> (syncvalue - 1) / 15.0f;
    knobs[3].modulation = syncvalue < 1 ? lengthmodulation : 0.0f;
    // Must follow the two assignments above, since shown() reads the knob they have just set.
    lengthlabel = lengthtext (knobs[3].shown(), syncvalue);

    slidernames.clear();
    slidervalues.clear();
    for (int i : visiblesliders)
    {
        const auto& s = sliders[static_cast<size_t> (i)];
        slidernames.add (s.label + ":");
        // Turns the shown position back into the parameter's own range, which is what slidertext
        // expects.
        slidervalues.add (slidertext (i, (s.maximumvalue - s.minimumvalue) * s.shown() + s.minimumvalue));
    }
}

// Looks up by parameter table index, not by position. Null means the parameter has neither knob
// nor slider, as with sync or a curve slot; otherwise the pointer refers to this object's own
// arrays.
control* controls::find (int index)
{
    for (int k = 0; k < knobcount; ++k)
        if (knobs[static_cast<size_t> (k)].parameter == index)
            return &knobs[static_cast<size_t> (k)];
    for (int i = 0; i < slidercount; ++i)
        if (sliders[static_cast<size_t> (i)].parameter == index)
            return &sliders[static_cast<size_t> (i)];
    return nullptr;
}

// Takes a plain value. True means that the selected slot now holds another curve, so the caller
// has a different curve to display; other changes are fully handled here and return false.
bool controls::parameterchanged (const juce::String& id, float value)
{
    const int index = parameterindexof (id);
    if (index >= paramindex::curve1 && index <= paramindex::curve4)
    {
        const int k = index - paramindex::curve1 + 1;
        curveslots[static_cast<size_t> (k)] = std::clamp (static_cast<int> (value), 0, 7);
        recalcsliders();
        return k == selectedslot;
    }
    // Length has a knob but must not reach find: recalclabels overwrites that knob from
    // lengthvalue and syncvalue, so a value stored directly would be lost.
    if (index == paramindex::sync)
        syncvalue = static_cast<int> (value);
    else if (index == paramindex::length)
        lengthvalue = value;
    else if (auto* c = find (index))
        c->value = c->normalised (value);
    else
        return false;
    followchange (index);
    return false;
}

void controls::modulationchanged (const juce::String& id, float offset)
{
    const int index = parameterindexof (id);
    if (index == paramindex::length)
    {
        // An unchanged offset stops here and saves rebuilding the texts. The length offset is kept
        // apart from the knob because recalclabels drops it while sync is on.
        if (lengthmodulation == offset)
            return;
        lengthmodulation = offset;
        recalclabels();
        return;
    }
    auto* c = find (index);
    if (c == nullptr)
        return;
    // The offset arrives in the parameter's own units and is scaled to the knob's 0..1 travel.
    const float normalised = offset / (c->maximumvalue - c->minimumvalue);
    if (c->modulation == normalised)
        return;
    c->modulation = normalised;
    followchange (c->parameter);
}

// Density decides the tap view (and so the slider list); the rest change labels.
void controls::followchange (int index)
{
    if (index == paramindex::density)
        recalcsliders();
    else
        recalclabels();
}

juce::String lengthtext (float lengthvalue, int syncvalue)
{
    // A synced length shows its count alone, so 4 reads "4q", and the free length isn't consulted.
    if (syncvalue >= 1)
        return juce::String (syncvalue) + "q";
    const float d = mapping::lengthseconds (lengthvalue);
    if (d < 1.0f)
        return juce::String (static_cast<int> (std::round (d * 1000.0f))) + "ms";
    const auto number = shortform (std::round (d * 100.0f) * 0.01f);
    const int length = number.length();
    // Pads by text length: 2 gives "2.00s" and 2.5 gives "2.50s", while 2.53, 12 and 12.5 only get
    // the unit.
    return number + (length == 1 ? ".00s" : (length == 3 ? "0s" : "s"));
}

juce::String slidertext (int index, float r)
{
    // The index is a position in sliderentries, not a parameter table index.
    switch (index)
    {
        case 0:
        case 2:
        {
            // The cut to whole hertz comes before the choice of unit, so 999.9 reads "999hz"
            // rather than "1000hz".
            const int n = static_cast<int> (mapping::cutoffhz (r));
            if (n < 1000)
                return juce::String (n) + "hz";
            if (n <= 9999)
            {
                // Rounds to tenths of a kilohertz as an integer, which makes a whole number easy
                // to spot: 2500 gives 25 and "2.5khz", 2000 gives 20 and "2.0khz". From 10000 up
                // the decimal is dropped, so 12345 reads "12khz".
                const int m = static_cast<int> (std::round (static_cast<float> (n) * 0.01f));
                return shortform (static_cast<float> (m) * 0.1f) + (m % 10 == 0 ? ".0khz" : "khz");
            }
            return juce::String (static_cast<int> (std::round (static_cast<float> (n) * 0.001f))) + "khz";
        }
        case 1:
        case 3:
        {
            const float q = mapping::resonanceq (r);
            if (q < 10.0f)
            {
                // The same tenths method: 0.71 becomes 7 and "0.7". 9.96 rounds up to 100 and
                // reads "10.0", while values from 10 up are shown whole.
                const int e = static_cast<int> (std::round (q * 10.0f));
                return shortform (static_cast<float> (e) * 0.1f) + (e % 10 == 0 ? ".0" : "");
            }
            return shortform (std::round (q));
        }
        case 4: return juce::String (static_cast<int> (std::round (r))) + "st";
        default: return shortform (r);
    }
}
