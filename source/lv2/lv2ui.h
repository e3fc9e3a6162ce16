#pragma once
// The editor as an LV2 UI (ui:X11UI): embedded in the host's parent window
// (ui:parent) and driven by the host's idle calls (ui:idleInterface), which
// run JUCE's message loop; the plug-in instance is reached through
// instance-access (both are in the same shared object). The UI has no thread
// of its own.
//
// When it opens, and for every parameter change made in the editor, the UI
// writes the value to the parameter's control port (and, where the host
// offers ui:touch, marks the begin and end of a gesture), so that the
// host's controls and automation follow; a state loaded while it is open is
// told the same way. Changes the host made through the ports reach the
// editor from the idle call and are not sent back.
//
// Threads: every call on the host's UI thread, which becomes JUCE's message
// thread while the UI is open.
#include <lv2/ui/ui.h>

namespace velloranlv2
{
const LV2UI_Descriptor& uidescriptor();
} // namespace velloranlv2
