/*
 * Wraps one Xlib connection and one window on it, and reads back what the plug-in draws or creates
 * there. The queries ask the X server by window id, so they also work on windows that another
 * connection in the process made. Many methods call XSync first, which sends the queued requests
 * and waits until the server has handled them. Apart from isopen, id and the static error getters,
 * methods need an open display.
 */
#include "tests/claphost/xwindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace claphost
{
namespace
{
// Hosts install their own X error handler (JUCE installs none inside a
// plug-in); Xlib's default one ends the process. This one counts.
int xerrors = 0;
std::vector<std::string> xerrortexts;
// Returning lets the failed Xlib call come back to its caller, which then sees a zero or null
// result. Only the newest 20 texts are kept, while the count goes on: after 25 errors the list
// holds numbers 6 to 25.
int counterror (Display* display, XErrorEvent* e)
{
    ++xerrors;
    char text[128] {};
    XGetErrorText (display, e->error_code, text, sizeof (text));
    xerrortexts.push_back (std::string (text) + " (request " + std::to_string (e->request_code) + "." + std::to_string (e->minor_code) + ")");
    if (xerrortexts.size() > 20)
        xerrortexts.erase (xerrortexts.begin());
    return 0;
}

// Counts all descendants but not `w` itself: with two children, one of which has a child of its
// own, the result is 2 + 1 = 3. A window that vanishes during the walk fails its query and adds 0
// for its own subtree.
int countwindows (Display* display, Window w)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
        return 0;
    int total = static_cast<int> (count);
    for (unsigned int i = 0; i < count; ++i)
        total += countwindows (display, children[i]);
    if (children != nullptr)
        XFree (children);
    return total;
}
} // namespace

xwindow::xwindow (int width, int height, uint32_t backgroundin) : background (backgroundin)
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    // Set before the first request on the window, so that an error from creating it is counted
    // too.
    XSetErrorHandler (counterror);
    const int screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, static_cast<unsigned> (width),
                                  static_cast<unsigned> (height), 0, 0, background);
    XMapWindow (display, window);
    // Waits until the server has made the window, so that its id can be used from another
    // connection right away.
    XSync (display, False);
}

xwindow::~xwindow()
{
    if (display == nullptr)
        return;
    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

long xwindow::drawnpixels (int width, int height) const { return pixelsnot (window, width, height, background); }

int xwindow::children() const
{
    XSync (display, False);
    return countwindows (display, window);
}

int xwindow::allwindows() const
{
    XSync (display, False);
    return countwindows (display, DefaultRootWindow (display));
}

std::pair<int, int> xwindow::size() const { return sizeof_ (window); }

void xwindow::resize (int width, int height)
{
    XResizeWindow (display, window, static_cast<unsigned> (width), static_cast<unsigned> (height));
    XSync (display, False);
}

std::pair<int, int> xwindow::sizeof_ (unsigned long w) const
{
    XWindowAttributes a {};
    if (XGetWindowAttributes (display, w, &a) == 0)
        return { 0, 0 };
    return { a.width, a.height };
}

bool xwindow::ismapped (unsigned long w) const
{
    XWindowAttributes a {};
    // IsViewable also requires every ancestor to be mapped; a mapped window inside an unmapped one
    // gives false.
    return XGetWindowAttributes (display, w, &a) != 0 && a.map_state == IsViewable;
}

std::vector<unsigned long> xwindow::transients() const
{
    XSync (display, False);
    std::vector<unsigned long> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned int i = 0; i < count; ++i)
    {
        Window owner = 0;
        // Top-level windows of other clients are in this list too, so the owner hint has to name
        // this very window.
        if (XGetTransientForHint (display, children[i], &owner) != 0 && owner == window && ismapped (children[i]))
            found.push_back (children[i]);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

std::string xwindow::title (unsigned long w) const
{
    // WM_NAME as set, whatever its encoding (JUCE writes UTF8_STRING).
    XTextProperty name {};
    std::string result;
    // The value is copied by its length in bytes, then the buffer Xlib allocated is freed below.
    if (XGetWMName (display, w, &name) != 0 && name.value != nullptr)
        result.assign (reinterpret_cast<const char*> (name.value), name.nitems);
    if (name.value != nullptr)
        XFree (name.value);
    return result;
}

void xwindow::askclose (unsigned long w) const
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created `w`, so it
    // reaches the plug-in's connection although it is sent from this one.
    XSendEvent (display, w, False, NoEventMask, &e);
    XSync (display, False);
}

long xwindow::pixelsnot (unsigned long w, int width, int height, uint32_t colour) const
{
    XSync (display, False);
    // The area must lie inside the window and the window must be viewable; otherwise the server
    // answers with an error, counterror records it and the result is -1, distinct from 0 for no
    // differing pixel.
    XImage* image = XGetImage (display, w, 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    long count = 0;
    // The mask drops bits above the 24 colour bits: a pixel read as 0xFFFF00FF compares as
    // 0xFF00FF and so equals that background. `colour` itself is not masked and must have no
    // higher bits set.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            count += (XGetPixel (image, x, y) & 0xFFFFFF) != colour ? 1 : 0;
    XDestroyImage (image);
    return count;
}

int xwindow::errors() { return xerrors; }
std::vector<std::string> xwindow::lasterrors() { return xerrortexts; }
} // namespace claphost
