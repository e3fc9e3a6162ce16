// The "clap.gui" table and the instance's gui methods, and the timer and
// descriptor callbacks that run JUCE's message loop (main thread).
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cstring>

namespace velloranclap
{
namespace
{
// Embedded: "x11". Floating: "x11", or no api at all (the standard lets a
// host leave it out for a floating window).
bool guiapisupported (const clap_plugin*, const char* api, bool floating)
{
    if (api == nullptr || *api == '\0')
        return floating;
    // The text is compared, not the pointer, since the host passes its own copy of the name. With
    // an api given, `floating` plays no part: "x11" passes for both kinds of window and any other
    // name fails for both.
    return std::strcmp (api, clapids::windowx11) == 0;
}
bool guipreferredapi (const clap_plugin*, const char** api, bool* floating)
{
    // Both pointers are checked before either is written, so a refused call leaves the host's
    // variables untouched.
    if (api == nullptr || floating == nullptr)
        return false;
    *api = clapids::windowx11;
    *floating = false;
    return true;
}
bool guicreate (const clap_plugin* p, const char* api, bool floating)
{
    // The api is tested first, so an unsupported request never reaches the instance, which is told
    // only whether to float.
    return guiapisupported (p, api, floating) && instance::from (p)->guicreate (floating);
}
void guidestroy (const clap_plugin* p) { instance::from (p)->guidestroy(); }
bool guisetscale (const clap_plugin* p, double scale) { return instance::from (p)->guisetscale (scale); }
bool guigetsize (const clap_plugin* p, uint32_t* width, uint32_t* height)
{
    return width != nullptr && height != nullptr && instance::from (p)->guisize (*width, *height);
}
// The panel takes the sizes of its scale menu's entries: a host that resizes
// its window by dragging gets the largest one that fits (adjust_size).
bool guicanresize (const clap_plugin* p) { return instance::from (p)->guicanresize(); }
bool guiresizehints (const clap_plugin* p, clap_gui_resize_hints* hints)
{
    if (hints == nullptr)
        return false;
    // The same answer as can_resize, so the two calls cannot contradict each other.
    const bool resizable = instance::from (p)->guicanresize();
    hints->can_resize_horizontally = resizable;
    hints->can_resize_vertically = resizable;
    hints->preserve_aspect_ratio = true;
    // Width to height as 368 to 334: a width of 736 goes with a height of 668. This is only a
    // hint; the size really taken is settled by adjust_size and set_size.
    hints->aspect_ratio_width = 368;
    hints->aspect_ratio_height = 334;
    return true;
}
bool guiadjustsize (const clap_plugin* p, uint32_t* width, uint32_t* height)
{
    return width != nullptr && height != nullptr && instance::from (p)->guiadjustsize (*width, *height);
}
bool guisetsize (const clap_plugin* p, uint32_t width, uint32_t height) { return instance::from (p)->guisetsize (width, height); }
bool guisetparent (const clap_plugin* p, const clap_window* window)
{
    // The order matters: `x11` is read only once the api string says the window holds an X11
    // handle.
    return window != nullptr && window->api != nullptr && std::strcmp (window->api, clapids::windowx11) == 0
           && instance::from (p)->guisetparent (window->x11);
}
bool guisettransient (const clap_plugin* p, const clap_window* window)
{
    return window != nullptr && window->api != nullptr && std::strcmp (window->api, clapids::windowx11) == 0
           && instance::from (p)->guisettransient (window->x11);
}
void guisuggesttitle (const clap_plugin* p, const char* title) { instance::from (p)->guisuggesttitle (title); }
bool guishow (const clap_plugin* p) { return instance::from (p)->guisetvisible (true); }
bool guihide (const clap_plugin* p) { return instance::from (p)->guisetvisible (false); }

void timerfired (const clap_plugin* p, clap_id id) { instance::from (p)->ontimer (id); }
void fdready (const clap_plugin* p, int fd, clap_posix_fd_flags flags) { instance::from (p)->onfd (fd, flags); }
} // namespace

// Filled by position, so the order must match the members of clap_plugin_gui. Neighbours with the
// same signature, such as guishow and guihide, would still compile if swapped.
const clap_plugin_gui guiextension {
    guiapisupported, guipreferredapi, guicreate,       guidestroy,      guisetscale,
    guigetsize,      guicanresize,    guiresizehints,  guiadjustsize,   guisetsize,
    guisetparent,    guisettransient, guisuggesttitle, guishow,         guihide,
};
const clap_plugin_timer_support timerextension { timerfired };
const clap_plugin_posix_fd_support fdextension { fdready };

bool instance::guicreate (bool floating)
{
    assertmainthread();
    // One editor per instance: a second create fails until guidestroy has run. `loop` is null when
    // init got no message loop from the host, and an editor without one would never be drawn.
    if (gui != nullptr || processor == nullptr || loop == nullptr)
        return false;
    gui = clapgui::create (*processor, floating, { host, hostgui, hostcontextmenu });
    // Set from the result, so a failed create also leaves the loop marked as having no open
    // editor.
    loop->seteditoropen (gui != nullptr);
    return gui != nullptr;
}

void instance::guidestroy()
{
    assertmainthread();
    // The editor goes while the loop still counts it as open, and only then is the loop told.
    // Calling this with no editor is harmless.
    gui.reset();
    if (loop != nullptr)
        loop->seteditoropen (false);
}

bool instance::guisetscale (double scale) { return gui != nullptr && gui->setscale (scale); }

bool instance::guisize (uint32_t& width, uint32_t& height) const
{
    if (gui == nullptr)
        return false;
    // More than a query: clapgui records the answer as the size the host knows, and later editor
    // resizes are compared with it.
    gui->size (width, height);
    return true;
}

// True before an editor exists, since only a floating one rules resizing out.
bool instance::guicanresize() const { return gui == nullptr || ! gui->isfloating(); }
bool instance::guiadjustsize (uint32_t& width, uint32_t& height) const { return gui != nullptr && gui->adjustsize (width, height); }
bool instance::guisetsize (uint32_t width, uint32_t height) { return gui != nullptr && gui->setsize (width, height); }
bool instance::guisetparent (clap_xwnd window) { return gui != nullptr && gui->setparent (window); }
bool instance::guisettransient (clap_xwnd window) { return gui != nullptr && gui->settransient (window); }

void instance::guisuggesttitle (const char* title)
{
    if (gui != nullptr)
        gui->suggesttitle (title);
}

bool instance::guisetvisible (bool visible)
{
    if (gui == nullptr)
        return false;
    // Hiding keeps the editor alive, so a later show brings the same one back.
    gui->setvisible (visible);
    return true;
}

void instance::ontimer (clap_id id)
{
    assertmainthread();
    // The diagnostic log is looked at about four times a second while the
    // timer runs (and after every load and failed build, from the callbacks
    // the host is asked for).
    if (loop != nullptr && loop->ontimer (id) && loop->timedms() >= nextlogms)
    {
        // Ticks in between still reach the loop, because its ontimer is evaluated before the time
        // is compared. After a pass at 1000 ms, a tick at 1100 only runs the loop, and the first
        // one at 1240 or later looks at the log again.
        nextlogms = loop->timedms() + 240;
        if (processor != nullptr)
            processor->reportnonfiniteinput();
        // Comes after the non-finite report, so any line that adds to the log goes out in the same
        // pass.
        forwardlog();
    }
}

// The flags are dropped: the loop is told only which descriptor is ready. The log is left to the
// timer and the main-thread callback.
void instance::onfd (int fd, clap_posix_fd_flags)
{
    assertmainthread();
    if (loop != nullptr)
        loop->onfd (fd);
}
} // namespace velloranclap
