#pragma once
// The binding's own X connection (main thread), open while JUCE is in use.
//
// JUCE names some window-manager atoms (WM_STATE, WM_PROTOCOLS,
// _NET_WM_STATE, _MOTIF_WM_HINTS, ...) only if they already exist, and then
// uses the answer, None, in its requests: on a server without a window
// manager every open and close of an editor window raised BadAtom errors,
// which end a host that keeps Xlib's default error handler. `open` creates
// those atoms before JUCE's window code looks them up (call it before JUCE
// opens its own display connection); the connection stays open so that the
// server keeps them (a server resets its atoms when its last client leaves).
//
// The connection also sets what JUCE has no call for: a floating window's
// WM_TRANSIENT_FOR.
namespace velloranclap::x11
{
// Opens the connection ($DISPLAY, as JUCE does) and creates the atoms; does
// nothing without a display. Idempotent.
void open();
void close();
// Marks `window` as belonging to `owner` (the window manager keeps it above
// its owner). False without a connection.
bool settransient (unsigned long window, unsigned long owner);
// The window exists on the display (a host may pass any number as its
// window). Opens the connection if it could not be opened before; false
// without one.
bool windowexists (unsigned long window);
} // namespace velloranclap::x11
