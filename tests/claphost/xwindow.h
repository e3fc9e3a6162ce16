#pragma once
// The host's own X window for the gui tests (Xlib, its own display
// connection): a parent for the plug-in's editor, whose pixels and child
// windows the tests read back.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
    // The window's size, and a new one (as a host resizes its window).
    std::pair<int, int> size() const;
    void resize (int width, int height);
    // Mapped top-level windows that name this window their owner
    // (WM_TRANSIENT_FOR): a plug-in's floating window.
    std::vector<unsigned long> transients() const;
    bool ismapped (unsigned long w) const;
    std::pair<int, int> sizeof_ (unsigned long w) const;
    std::string title (unsigned long w) const;
    // What a window manager sends when the user closes window `w`.
    void askclose (unsigned long w) const;
    // Pixels of a w x h area of window `w` that differ from `colour`.
    long pixelsnot (unsigned long w, int width, int height, uint32_t colour) const;

    // X errors this process has seen since it started (every connection:
    // Xlib's error handler is process-wide), and the last ones as text.
    static int errors();
    static std::vector<std::string> lasterrors();

private:
    Display* display = nullptr;
    unsigned long window = 0;
    uint32_t background;
};
} // namespace claphost
