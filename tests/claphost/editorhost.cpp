/*
 * Opens the host's window and calls the plug-in's gui extension for the editor tests; setparent
 * calls straight through guiof's result, so the instance must have that extension.
 */
#include "tests/claphost/editorhost.h"

namespace claphost
{
editorhost::editorhost (int width, int height, uint32_t background) : window (width, height, background) {}

const clap_plugin_gui* guiof (const instance& p)
{
    return static_cast<const clap_plugin_gui*> (p.plugin->get_extension (p.plugin, clapids::gui));
}

bool setparent (const instance& p, unsigned long window)
{
    clap_window parent {};
    parent.api = "x11";
    parent.x11 = window;
    return guiof (p)->set_parent (p.plugin, &parent);
}
} // namespace claphost
