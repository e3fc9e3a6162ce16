#pragma once
// The editor's controls model set up from a processor's current program, as the
// editor's constructor does it, without a window (help texts left unwrapped).
#include "source/editor/controls.h"
#include "source/processor/VelloranAudioProcessor.h"

namespace testsupport
{
inline void setuppanel (controls& panel, const VelloranAudioProcessor& p, bool japanese = false)
{
    panel.setup (p.currentprogram(), p.selectedcurveslot(), japanese,
                 [] (const juce::String& text) { return text; });
}
} // namespace testsupport
