#pragma once
// The editor's controls model set up from a processor's current program, as the
// editor's constructor does it, without a window (help texts left unwrapped).
#include "source/editor/controls.h"
#include "source/processor/VelloranAudioProcessor.h"

namespace testsupport
{
inline void setuppanel (controls& panel, const VelloranAudioProcessor& p, bool japanese = false)
{
    const auto& slot = p.presets[static_cast<size_t> (p.currentpreset.load())];
    std::array<float, 16> values {};
    for (size_t j = 0; j < values.size(); ++j)
        values[j] = slot.values[j];
    panel.setup (p.pots, p.presets[static_cast<size_t> (p.currentpreset.load())], values, p.selectedslot, japanese,
                 [] (const juce::String& text) { return text; });
}
} // namespace testsupport
