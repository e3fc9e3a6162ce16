// Parameter changes (host, editor, program switch) and host modulation reach
// the audio path and the impulse builds here. Any thread; single floats and
// atomics only, no allocation.
#include "source/curves/curveparams.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "source/parameters/parametertable.h"

#include <algorithm>
#include <cmath>

void VelloranAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const int j = parameterindexof (parameterID);
    // A host's broken automation lane, modulator or script can send a value
    // that is not a number (the LV2 and VST3 wrappers pass it on as it came):
    // it is ignored, so that it reaches neither the audio path nor the saved
    // state. A number beyond the range is limited to it.
    if (j < 0 || ! std::isfinite (newValue))
        return;

    presets[static_cast<size_t> (currentpreset.load())].values[static_cast<size_t> (j)] = clampedvalue (j, newValue);
    takevalue (j);
    if (j >= paramindex::curve1 && j <= paramindex::curve4)
        requestrebuild();
    else if (rebuildson (j))
        builder.requestdebounced();
}

void VelloranAudioProcessor::modulate (int j, float offset)
{
    if (j < 0 || j >= paramcount || ! std::isfinite (offset))
        return;
    auto& pot = pots[static_cast<size_t> (j)];
    if (pot.modulation.load() == offset)
        return;
    pot.modulation = offset;
    takevalue (j);
    // The same 0.5 s wait as for a knob, but a modulator that keeps moving does
    // not restart it (it would hold the impulse back for as long as it moves):
    // while the wait runs, later offsets are taken up by the build it starts,
    // which reads the values of its moment.
    if (rebuildson (j) && ! builder.debouncing())
        builder.requestdebounced();
}

float VelloranAudioProcessor::modulatedvalue (int j, float value) const
{
    const auto& pot = pots[static_cast<size_t> (j)];
    const float offset = pot.modulation.load();
    if (offset == 0.0f)
        return value;
    return std::clamp (value + offset, pot.entry->minimum, pot.entry->maximum);
}

void VelloranAudioProcessor::takevalue (int j)
{
    auto& pot = pots[static_cast<size_t> (j)];
    const float value = modulatedvalue (j, presets[static_cast<size_t> (currentpreset.load())].values[static_cast<size_t> (j)]);
    if (pot.issmoothed())
        pot.target = value;
    else
        currentstate.values[static_cast<size_t> (j)] = value;
}

bool VelloranAudioProcessor::rebuildson (int j) const
{
    const auto unassigned = [this] (int c) { return findcurve (c) == -1; };
    switch (j)
    {
        case paramindex::length:
        case paramindex::sync: return true;
        case paramindex::highpass: return unassigned (curveindex::highpass);
        case paramindex::highpassres: return unassigned (curveindex::highpassres);
        case paramindex::lowpass: return unassigned (curveindex::lowpass);
        case paramindex::lowpassres: return unassigned (curveindex::lowpassres);
        case paramindex::density: return unassigned (curveindex::density);
        default: return false;
    }
}
