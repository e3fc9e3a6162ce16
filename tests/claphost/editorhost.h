#pragma once
// What the CLAP editor tests set up alike: the host's own X window, open for
// the whole test, and a host that offers its event loop (the editor is made
// only with one). The window also tells whether there is a display: a probe
// opened and closed again would leave the X server without clients for a
// moment, and a server that resets then refuses the next connection.
//
//   claphost::editorhost setup (1600, 1200);
//   SKIP_WITHOUT_X_DISPLAY (setup.window);
//   claphost::instance p (claphost::velloran(), setup.host);
//   ASSERT_TRUE (claphost::guiof (p)->create (p.plugin, "x11", false));
//   claphost::setparent (p, setup.window.id());
#include "tests/claphost/claphost.h"
#include "tests/claphost/xwindow.h"

#include <gtest/gtest.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VELLORAN_MALLINFO_USABLE 0 // the sanitizer's allocator is not malloc's
#else
#define VELLORAN_MALLINFO_USABLE 1
#endif

// Ends the calling test as skipped when `window` (an xwindow) could not open.
#define SKIP_WITHOUT_X_DISPLAY(window)                                                                                  \
    if (! (window).isopen())                                                                                            \
    GTEST_SKIP() << "no X display (set DISPLAY, e.g. Xvfb :95)"

namespace claphost
{
// A host that offers its event loop (timers and descriptors).
class eventloophost : public host
{
public:
    eventloophost() { offereventloop = true; }
};

struct editorhost
{
    // The host's window: `width` x `height`, filled with `background`.
    explicit editorhost (int width = 8, int height = 8, uint32_t background = 0xFF00FF);

    xwindow window;
    eventloophost host;
};

// The plug-in's gui extension (null if it has none).
const clap_plugin_gui* guiof (const instance& p);
// set_parent with the X window `window`.
bool setparent (const instance& p, unsigned long window);
} // namespace claphost
