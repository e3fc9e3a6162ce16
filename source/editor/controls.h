#pragma once
// The editor's controls model: every interactive region of the 368 x 334 panel
// (six knobs, the slider list, the curve editor, five curve slots with the
// curve chooser, the seed button and the logo), the hover code that hit testing
// gives, the slider list and the value labels. No GL: the render passes read
// it, the gestures change it, tests drive it directly.
//
// Message thread only (the render pass reads it while JUCE holds the message
// lock). The editor hands it parameter changes from other threads on its timer.
#include "source/curves/curve.h"
#include "source/parameters/parametertable.h"
#include "source/presets/pluginpreset.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <vector>

// A knob or a row of the slider list: one parameter as the panel shows it.
struct control
{
    // 0..1 over the range: the parameter's value (gestures start from it) and
    // the host's modulation on top of it; the panel shows the sum.
    float value = 0.5f;
    float modulation = 0.0f;
    float shown() const { return std::clamp (value + modulation, 0.0f, 1.0f); }
    int parameter = -1; // index in the parameter table
    juce::String id;
    juce::String name;
    juce::String label; // the slider list's label ("highpass")
    juce::String description;
    float minimumvalue = 0.0f;
    float maximumvalue = 1.0f;
    float resetvalue = 0.0f;
    curvemask showoncurves = 0;
    curvemask hidewithcurves = 0;

    // The control for parameter `index` at plain value `plain`.
    static control of (int index, float plain, const juce::String& help);
    float normalised (float plain) const { return (plain - minimumvalue) / (maximumvalue - minimumvalue); }
};

// Hover codes that are not a knob, a curve point or handle, or a slider row.
namespace hovercode
{
enum : int
{
    nothing = -1,
    volumeslot = -10,
    curvearea = -14,
    seedbutton = -15,
    logo = -16,
    firstsliderrow = -30
};
} // namespace hovercode

class controls
{
public:
    // Wraps a help text for the context menu (the look-and-feel's line breaking).
    using linebreaker = std::function<juce::String (const juce::String&)>;

    // From the parameter table and the current program's slot, whose values
    // are the parameters' (the processor's live values may carry the host's
    // modulation, which the editor's timer shows on top).
    void setup (const pluginpreset& current, int storedselectedslot, bool isjapanese, const linebreaker& wrap);

    // Hit test of a pointer position in component pixels at UI scale `uiscale`;
    // -1 until the first frame has been rendered. While the chooser is open,
    // also sets `chooserhover`.
    int recalc_hover (float x, float y, float uiscale, bool framerendered);
    void recalcsliders();
    void recalclabels();
    // A parameter's new plain value (message thread). Returns true when the
    // curve view must be rebuilt.
    bool parameterchanged (const juce::String& id, float value);
    // The host's modulation of a parameter, in plain units (message thread):
    // knobs, slider values and the length readout show the modulated value.
    void modulationchanged (const juce::String& id, float offset);

    // The curve shown for the selected slot (curve 0 for an empty slot).
    int displayedcurveindex() const { return curveslots[static_cast<size_t> (selectedslot)]; }
    const std::vector<point>& displayedcurve() const { return curves[static_cast<size_t> (displayedcurveindex())]; }
    std::vector<point>& displayedcurve() { return curves[static_cast<size_t> (displayedcurveindex())]; }
    // The slot column's chooser cell k shows this curve.
    static constexpr std::array<int, 8> choosercells { 0, 5, 7, 6, 1, 3, 2, 4 };

    std::array<control, 6> knobs;
    int knobcount = 0;
    std::array<control, 5> sliders;
    int slidercount = 0;
    std::array<std::vector<point>, 8> curves;
    std::array<int, 5> curveslots { 0, 1, 3, 5, 7 };
    int selectedslot = 0;
    std::array<juce::String, 8> curvedescriptions;
    int hover = hovercode::nothing;
    int held = hovercode::nothing;
    std::vector<int> visiblesliders;
    juce::StringArray slidernames;
    juce::StringArray slidervalues;
    float sliderpaneltarget = 0.0f;
    bool tapview = false;
    float lengthvalue = 0.0f;
    float lengthmodulation = 0.0f;
    int syncvalue = 0;
    juce::String lengthlabel;
    bool japanese = false;
    int chooserslot = 0;
    int chooserhover = -1;
    float chooserangle = 0.0f;
    bool chooserconflict = false;
    bool ignorerelease = false;
    bool syncdrag = false;

    // Help texts of the fixed regions (wrapped when the menu is built).
    static const char* const volumedescription;
    static const char* const seeddescription;
    static const char* const logodescription;

private:
    // The knob or slider of parameter `index` (table order), or null.
    control* find (int index);
    void followchange (int index);
    int hitchooser (float x, float y);
    int hitslots (float x, float y) const;
    int hitcurvearea (float x, float y) const;
    int hitknobs (float x, float y) const;
};

// Value texts of the slider list and the length readout.
juce::String lengthtext (float lengthvalue, int syncvalue);
juce::String slidertext (int slider, float raw);
