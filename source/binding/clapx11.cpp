#include "source/binding/clapx11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace velloranclap::x11
{
namespace
{
Display* connection = nullptr;

// The handler installed for the length of one check: it notes an error about
// the window asked after on this connection, and passes any other (another
// connection's, another thread's) to the handler it stands in for.
unsigned long checkedwindow = 0;
bool failed = false;
XErrorHandler standinfor = nullptr;
int noteerror (Display* display, XErrorEvent* error)
{
    if (display == connection && error->resourceid == checkedwindow)
    {
        failed = true;
        return 0;
    }
    return standinfor != nullptr ? standinfor (display, error) : 0;
}

// Every atom JUCE's X11 window code looks up only if it exists (JUCE 7).
const char* const wmatoms[] = {
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "WM_DELETE_WINDOW",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_MOVE",
    "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_ACTION_CLOSE",
    "_NET_FRAME_EXTENTS",
    "_NET_WORKAREA",
    "_MOTIF_WM_HINTS",
    "_WIN_HINTS",
    "KWM_WIN_DECORATION",
    "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
};
} // namespace

void open()
{
    if (connection != nullptr)
        return;
    const char* name = std::getenv ("DISPLAY");
    connection = XOpenDisplay (name != nullptr && *name != '\0' ? name : ":0.0");
    if (connection == nullptr)
        return;
    for (const char* atom : wmatoms)
        XInternAtom (connection, atom, False);
    XSync (connection, False);
}

void close()
{
    if (connection == nullptr)
        return;
    XCloseDisplay (connection);
    connection = nullptr;
}

bool settransient (unsigned long window, unsigned long owner)
{
    if (connection == nullptr || window == 0)
        return false;
    XSetTransientForHint (connection, window, owner);
    XFlush (connection);
    return true;
}

bool windowexists (unsigned long window)
{
    // A server refuses connections for a moment while it resets (when its
    // last client has left): a connection that could not open with JUCE is
    // asked for again rather than a real window refused for it.
    open();
    if (connection == nullptr || window == 0)
        return false;
    // Asking about a window that does not exist raises BadWindow, which ends
    // a process under Xlib's default handler: a handler of our own takes it
    // for the length of the question, and the one before is put back.
    XSync (connection, False);
    failed = false;
    checkedwindow = window;
    standinfor = XSetErrorHandler (noteerror);
    XWindowAttributes attributes {};
    const Status status = XGetWindowAttributes (connection, window, &attributes);
    XSync (connection, False);
    XSetErrorHandler (standinfor);
    standinfor = nullptr;
    return status != 0 && ! failed;
}
} // namespace velloranclap::x11
