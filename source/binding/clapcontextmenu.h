#pragma once
// "clap.context-menu" both ways (main thread):
//  - the host's items for the parameter under the pointer (automation,
//    modulation, MIDI learn, ...) join the editor's right-click menu, and
//    choosing one hands it back to the host (`attachhostmenu`);
//  - the plug-in's own items join the host's menus: the preset and curve
//    clipboard for the whole plug-in, and "Reset <name>" first for a
//    parameter (the extension table in clapextensions.h).
// A host without the extension changes nothing.
#include "source/binding/clapgui.h"

namespace velloranclap
{
// Gives `editor` (when it is the plug-in's own) the host's items.
void attachhostmenu (juce::AudioProcessorEditor& editor, const guihost& host);
} // namespace velloranclap
