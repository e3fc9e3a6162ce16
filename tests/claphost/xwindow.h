#pragma once
// The host's own X window for the gui tests (Xlib, its own display
// connection): a parent for the plug-in's editor, whose pixels and child
// windows the tests read back.
#include <cstdint>

using Display = struct _XDisplay;

namespace claphost
{
class xwindow
{
public:
    // Opens $DISPLAY and maps a window filled with `background` (0xRRGGBB).
    xwindow (int width, int height, uint32_t background = 0xFF00FF);
    ~xwindow();
    xwindow (const xwindow&) = delete;
    xwindow& operator= (const xwindow&) = delete;

    // False when no display could be opened.
    bool isopen() const { return display != nullptr; }
    unsigned long id() const { return window; }
    // Pixels of the top-left width x height area that differ from the background.
    long drawnpixels (int width, int height) const;
    // Child windows of this window, and every window on the screen.
    int children() const;
    int allwindows() const;

private:
    Display* display = nullptr;
    unsigned long window = 0;
    uint32_t background;
};
} // namespace claphost
