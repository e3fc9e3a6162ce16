// Program switching and applying a slot to the host parameters (message thread).
#include "source/processor/VelloranAudioProcessor.h"

void VelloranAudioProcessor::setCurrentProgram (int index)
{
    if (index == currentpreset || index < 0 || index >= programcount)
        return;
    cancelbuild();
    auto& slot = presets[static_cast<size_t> (index)];
    undomanager().beginNewTransaction ("Changed preset to " + slot.name);
    currentpreset = index;
    if (slot.seed == 0)
        slot.seed = juce::Time::currentTimeMillis();
    applycurrentslot (false);
    flushundo();
    undomanager().beginNewTransaction();
}

void VelloranAudioProcessor::applycurrentslot (bool jumpsmoothers)
{
    const auto& slot = presets[static_cast<size_t> (currentpreset.load())];
    // No build starts from a half-applied slot (a background start, woken by
    // the requests the parameter changes make, would waste a build).
    builder.claimwaiting();
    for (int j = 0; j < paramcount; ++j)
    {
        auto& pot = pots[static_cast<size_t> (j)];
        const float value = slot.values[static_cast<size_t> (j)];
        if (auto* parameter = apvts().getParameter (pot.entry->id))
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, pot.entry->normalise (value)));
        if (jumpsmoothers && pot.issmoothed())
        {
            // A host modulation still applies on top of the loaded value.
            const float modulated = modulatedvalue (j, value);
            pot.target = modulated;
            pot.jump = true;
            currentstate.values[static_cast<size_t> (j)] = modulated;
        }
    }
    currentstate.seed = slot.seed.load();
    builder.release();
    requestrebuild();
    updatevis = true;
    startbuildnow();
    askretellhost();
}
