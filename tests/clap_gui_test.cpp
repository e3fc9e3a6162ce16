// The editor inside a CLAP host's X window, with JUCE's message loop driven
// by the host's timers and descriptors. Needs an X display (Xvfb); skipped
// without one.
#include "source/binding/clapx11.h"
#include "tests/claphost/embeddedgui.h"
#include "tests/claphost/velloranmodule.h"
#include "tests/claphost/editorhost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
using namespace std::chrono_literals;

// Bytes the process has allocated with malloc (the plug-in runs in it).
size_t heapinuse() { return mallinfo2().uordblks; }

// Create, size, embed, show, run the host's loop for `run`; the size in *w, *h.
void opengui (claphost::editorhost& setup, const claphost::instance& p, std::chrono::milliseconds run, uint32_t* w, uint32_t* h)
{
    const auto* gui = claphost::guiof (p);
    ASSERT_TRUE (gui->create (p.plugin, "x11", false));
    EXPECT_TRUE (gui->set_scale (p.plugin, 1.0));
    EXPECT_TRUE (gui->can_resize (p.plugin));
    ASSERT_TRUE (gui->get_size (p.plugin, w, h));
    ASSERT_TRUE (claphost::setparent (p, setup.window.id()));
    ASSERT_TRUE (gui->show (p.plugin));
    setup.host.runeventloop (p.plugin, run);
}
} // namespace

TEST (ClapGui, CreatedOnlyWithTheHostsEventLoopAndOnlyX11)
{
    REQUIRE_VELLORAN_CLAP();
    // A host without timers or descriptors (a scanner) still learns that
    // there is an editor, but cannot open it.
    claphost::host without;
    claphost::instance plain (claphost::velloran(), without);
    ASSERT_NE (claphost::guiof (plain), nullptr);
    EXPECT_TRUE (claphost::guiof (plain)->is_api_supported (plain.plugin, "x11", false));
    EXPECT_FALSE (claphost::guiof (plain)->create (plain.plugin, "x11", false));

    claphost::eventloophost host;
    claphost::instance p (claphost::velloran(), host);
    const auto* gui = claphost::guiof (p);
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (host.timers.empty()) << "no timer while no editor is open";
    EXPECT_FALSE (host.fds.empty()); // JUCE's message queue
    for (const auto& [fd, flags] : host.fds)
        EXPECT_EQ (flags, clap_posix_fd_read) << fd;
    EXPECT_TRUE (gui->is_api_supported (p.plugin, "x11", false));
    EXPECT_TRUE (gui->is_api_supported (p.plugin, "x11", true)) << "a floating window for hosts that cannot embed";
    EXPECT_TRUE (gui->is_api_supported (p.plugin, nullptr, true)) << "a floating window may come without an api";
    EXPECT_FALSE (gui->is_api_supported (p.plugin, nullptr, false));
    EXPECT_FALSE (gui->is_api_supported (p.plugin, "wayland", false));
    EXPECT_FALSE (gui->is_api_supported (p.plugin, "wayland", true));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (p.plugin, &api, &floating));
    EXPECT_STREQ (api, "x11");
    EXPECT_FALSE (floating);
    EXPECT_FALSE (gui->create (p.plugin, "wayland", true));
    EXPECT_FALSE (gui->create (p.plugin, "cocoa", false));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE (gui->get_size (p.plugin, &w, &h)) << "no gui created";
    clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui->get_resize_hints (p.plugin, &hints));
    // Embedded, the panel takes the sizes of its scale entries (adjust_size).
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    EXPECT_EQ (hints.aspect_ratio_width, 368u);
    EXPECT_EQ (hints.aspect_ratio_height, 334u);
}

namespace
{
int hosthandlercalls = 0;
int hosterrorhandler (Display*, XErrorEvent*)
{
    ++hosthandlercalls;
    return 0;
}
} // namespace

// A host may pass any number as its window: one that names no window on the
// display is refused (asking the X server about it raises an error, which
// ends a host under Xlib's default handler, so the check takes that error
// itself and then puts back the host's handler). A real window still embeds.
TEST (ClapGui, AParentWindowThatDoesNotExistIsRefused)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::editorhost setup (400, 400);
    SKIP_WITHOUT_X_DISPLAY (setup.window);
    claphost::instance p (claphost::velloran(), setup.host);
    const auto* gui = claphost::guiof (p);
    ASSERT_TRUE (gui->create (p.plugin, "x11", false));
    const auto before = XSetErrorHandler (hosterrorhandler);
    hosthandlercalls = 0;
    for (const unsigned long bogus : { 0x7ffffff0ul, 0x7fe00001ul })
    {
        EXPECT_FALSE (claphost::setparent (p, bogus)) << bogus;
        EXPECT_EQ (XSetErrorHandler (hosterrorhandler), hosterrorhandler) << "the host's handler is back";
    }
    EXPECT_EQ (hosthandlercalls, 0);
    EXPECT_TRUE (claphost::setparent (p, setup.window.id()));
    XSetErrorHandler (before);
    gui->destroy (p.plugin);
}

// The plug-in's own X connection fails to open while the server resets (its
// last client has just left, as tests coming and going leave it): a real
// window is not refused for that; the connection is asked for again.
TEST (ClapGui, ARealWindowEmbedsAfterThePluginsConnectionFailedToOpen)
{
    claphost::editorhost setup;
    SKIP_WITHOUT_X_DISPLAY (setup.window);
    claphost::embeddedgui e (setup.host);
    ASSERT_TRUE (e.create());
    velloranclap::x11::close(); // as XOpenDisplay returns during a reset
    EXPECT_TRUE (e.embed (1.0));
}

TEST (ClapGui, ScaleIsAbsoluteAndHostPercentagesAreRead)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::editorhost setup;
    SKIP_WITHOUT_X_DISPLAY (setup.window);
    claphost::instance p (claphost::velloran(), setup.host);
    const auto* gui = claphost::guiof (p);
    ASSERT_TRUE (gui->create (p.plugin, "x11", false));
    uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0, wp = 0, hp = 0;
    ASSERT_TRUE (gui->set_scale (p.plugin, 1.0));
    ASSERT_TRUE (gui->get_size (p.plugin, &w1, &h1));
    ASSERT_TRUE (gui->set_scale (p.plugin, 2.0));
    ASSERT_TRUE (gui->get_size (p.plugin, &w2, &h2));
    ASSERT_TRUE (gui->set_scale (p.plugin, 200.0));
    ASSERT_TRUE (gui->get_size (p.plugin, &wp, &hp));
    EXPECT_GT (w1, 0u);
    EXPECT_NEAR (w2, 2.0 * w1, 2.0);
    EXPECT_NEAR (h2, 2.0 * h1, 2.0);
    EXPECT_EQ (wp, w2);
    EXPECT_EQ (hp, h2);
    for (double bad : { 0.0, -1.0, std::nan (""), 1e9 })
        EXPECT_FALSE (gui->set_scale (p.plugin, bad)) << bad;
    EXPECT_TRUE (gui->set_size (p.plugin, w2, h2));
    EXPECT_FALSE (gui->set_size (p.plugin, w2 + 10, h2));
    gui->destroy (p.plugin);
}

// Twenty rounds of create, embed, one second of the host's loop, read back
// the pixels, destroy: the editor draws every time, and neither windows nor
// the heap grow (measured after five warm-up rounds, with mallinfo2).
TEST (ClapGui, EmbedsDrawsAndClosesTwentyTimesWithoutGrowth)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::editorhost setup (1600, 1200);
    SKIP_WITHOUT_X_DISPLAY (setup.window);
    claphost::instance p (claphost::velloran(), setup.host);
    ASSERT_NE (claphost::guiof (p), nullptr);
    const size_t queuefds = setup.host.fds.size();

    int windowsafterwarmup = 0;
    [[maybe_unused]] size_t heapafterwarmup = 0;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        uint32_t w = 0, h = 0;
        opengui (setup, p, 0ms, &w, &h);
        if (round == 0)
        {
            // Nothing is drawn until the host's loop dispatches JUCE's messages.
            EXPECT_LT (setup.window.drawnpixels (static_cast<int> (w), static_cast<int> (h)), static_cast<long> (w * h) / 10);
        }
        // Until the editor covers its area (the first context takes a while
        // on a loaded machine), or 20 s.
        for (int wait = 0; wait < 200 && setup.window.drawnpixels (static_cast<int> (w), static_cast<int> (h)) <= static_cast<long> (w * h) * 9 / 10; ++wait)
            setup.host.runeventloop (p.plugin, 100ms);
        ASSERT_GT (w, 0u);
        ASSERT_GT (h, 0u);
        EXPECT_GT (setup.host.fds.size(), queuefds) << "the X connection is registered too";
        EXPECT_GE (setup.window.children(), 1);
        const long drawn = setup.window.drawnpixels (static_cast<int> (w), static_cast<int> (h));
        EXPECT_GT (drawn, static_cast<long> (w * h) * 9 / 10) << "the editor covers its area";
        claphost::guiof (p)->hide (p.plugin);
        claphost::guiof (p)->destroy (p.plugin);
        setup.host.runeventloop (p.plugin, 50ms);
        EXPECT_EQ (setup.window.children(), 0);
        if (round == 4)
        {
            windowsafterwarmup = setup.window.allwindows();
            heapafterwarmup = heapinuse();
        }
    }
    EXPECT_LE (setup.window.allwindows(), windowsafterwarmup);
#if VELLORAN_MALLINFO_USABLE
    const auto growth = static_cast<long> (heapinuse()) - static_cast<long> (heapafterwarmup);
    RecordProperty ("heapgrowthbytes", std::to_string (growth));
    std::printf ("heap after 5 rounds %zu bytes, after 20 %zu (%+ld); windows %d\n", heapafterwarmup, heapinuse(), growth,
                 setup.window.allwindows());
    EXPECT_LT (growth, 256 * 1024) << "heap grew by " << growth << " bytes over 15 rounds";
#endif
}

// Manual check (60 s): one active instance with its gui open, the host's loop
// running; the heap is sampled every 10 s. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*GuiOpenForAMinute*'.
TEST (ClapGui, DISABLED_GuiOpenForAMinuteKeepsTheHeapFlat)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::editorhost setup (1600, 1200);
    SKIP_WITHOUT_X_DISPLAY (setup.window);
    claphost::instance p (claphost::velloran(), setup.host);
    ASSERT_TRUE (p.activate (48000.0, 1, 512));
    uint32_t w = 0, h = 0;
    opengui (setup, p, 2000ms, &w, &h);
    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    size_t first = 0;
    for (int s = 0; s <= 60; ++s)
    {
        for (int b = 0; b < 10; ++b)
            p.process (left, right, 512, true);
        setup.host.runeventloop (p.plugin, 1000ms);
        if (s % 10 == 0)
        {
            const size_t now = heapinuse();
            if (s == 0)
                first = now;
            std::printf ("t=%2d s heap in use %zu bytes (%+ld)\n", s, now, static_cast<long> (now) - static_cast<long> (first));
        }
    }
    claphost::guiof (p)->destroy (p.plugin);
}
