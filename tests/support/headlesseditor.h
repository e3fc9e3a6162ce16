#pragma once
// The processor's editor as a host creates it, but never put on the desktop
// (no window and no GL context: its listener, timer and model work without
// them) and with its timer stopped, so that a test runs the ticks itself and
// their number does not depend on how busy the machine is. The scale is set
// before the editor exists, which keeps the user's settings file as it is.
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <memory>

namespace testsupport
{
struct headlesseditor
{
    explicit headlesseditor (VelloranAudioProcessor& p)
        : made (create (p)), editor (static_cast<VelloranAudioProcessorEditor&> (*made))
    {
        editor.stopTimer();
    }

    static juce::AudioProcessorEditor* create (VelloranAudioProcessor& p)
    {
        p.setuiscale (1.0);
        return p.createEditor();
    }

    const std::unique_ptr<juce::AudioProcessorEditor> made;
    VelloranAudioProcessorEditor& editor;
};
} // namespace testsupport
