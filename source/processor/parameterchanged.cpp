#include "source/curves/curveparams.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/parameters.h"

// Runs on whichever thread sets the parameter; writes single floats and atomics only.
void VelloranAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    int j = 0;
    while (j < paramcount && pots.pots[static_cast<size_t> (j)].id != parameterID)
        ++j;
    if (j == paramcount)
        return;

    auto& pot = pots.pots[static_cast<size_t> (j)];
    if (pot.smoothtime > 0.0f)
        pot.target = newValue;
    else
        currentstate.values[static_cast<size_t> (j)] = newValue;
    presets[static_cast<size_t> (currentpreset.load())].values[static_cast<size_t> (j)] = newValue;

    const auto debounce = [this] { builder.requestdebounced(); };
    const auto unassigned = [this] (int c) { return findcurve (c) == -1; };
    if (parameterID.startsWith ("curve"))
    {
        requestrebuild();
        return;
    }
    switch (j)
    {
        case paramindex::length:
        case paramindex::sync: debounce(); break;
        case paramindex::highpass: if (unassigned (curveindex::highpass)) debounce(); break;
        case paramindex::highpassres: if (unassigned (curveindex::highpassres)) debounce(); break;
        case paramindex::lowpass: if (unassigned (curveindex::lowpass)) debounce(); break;
        case paramindex::lowpassres: if (unassigned (curveindex::lowpassres)) debounce(); break;
        case paramindex::density: if (unassigned (curveindex::density)) debounce(); break;
        default: break;
    }
}
