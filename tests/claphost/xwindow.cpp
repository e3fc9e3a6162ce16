#include "tests/claphost/xwindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace claphost
{
namespace
{
// Hosts install their own X error handler (JUCE installs none inside a
// plug-in); Xlib's default one ends the process. JUCE names atoms that only
// exist under a window manager, which a bare Xvfb has not.
int xerrors = 0;
int counterror (Display*, XErrorEvent*)
{
    ++xerrors;
    return 0;
}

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
    XSetErrorHandler (counterror);
    const int screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, static_cast<unsigned> (width),
                                  static_cast<unsigned> (height), 0, 0, background);
    XMapWindow (display, window);
    XSync (display, False);
}

xwindow::~xwindow()
{
    if (display == nullptr)
        return;
    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

long xwindow::drawnpixels (int width, int height) const
{
    XSync (display, False);
    XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height),
                               AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    long drawn = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            drawn += (XGetPixel (image, x, y) & 0xFFFFFF) != background ? 1 : 0;
    XDestroyImage (image);
    return drawn;
}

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
} // namespace claphost
