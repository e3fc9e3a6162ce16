// Many openings and closings of the editor in a host, as a user does during a
// session: no X error on a server without a window manager (a host that
// keeps Xlib's default error handler would end), and memory that does not
// grow. The built .clap loaded with dlopen; skipped without an X display.
#include "tests/claphost/velloranmodule.h"
#include "tests/claphost/editorhost.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <fstream>
#include <optional>

namespace
{
using namespace std::chrono_literals;

// Every live allocation of the process (all of malloc's arenas, and the
// blocks it maps on its own): what the editor, JUCE and the GL driver hold.
size_t heapinuse()
{
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

long residentkb()
{
    std::ifstream in ("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf (_SC_PAGESIZE) / 1024);
}

// One cycle: create, scale, embed, show until the editor covers its area,
// hide, destroy. False when it did not draw.
bool cycle (claphost::host& host, const claphost::instance& p, const claphost::xwindow& window)
{
    const auto* gui = claphost::guiof (p);
    if (! gui->create (p.plugin, "x11", false))
        return false;
    gui->set_scale (p.plugin, 1.0);
    uint32_t w = 0, h = 0;
    gui->get_size (p.plugin, &w, &h);
    claphost::setparent (p, window.id());
    gui->show (p.plugin);
    bool drawn = false;
    for (int wait = 0; wait < 400 && ! drawn; ++wait)
    {
        host.runeventloop (p.plugin, 50ms);
        drawn = window.drawnpixels (static_cast<int> (w), static_cast<int> (h)) == static_cast<long> (w) * static_cast<long> (h);
    }
    gui->hide (p.plugin);
    host.runeventloop (p.plugin, 20ms);
    gui->destroy (p.plugin);
    host.runeventloop (p.plugin, 20ms);
    return drawn;
}

// The heap once what the editor's close left to JUCE's message loop has
// run: the host's loop runs until the heap stops falling. (The decoded
// artwork JUCE's image cache would keep for a few seconds goes when the
// editor closes.)
size_t settledheap (claphost::host& host, const claphost::instance& p)
{
    size_t last = heapinuse();
    for (int i = 0; i < 60; ++i)
    {
        host.runeventloop (p.plugin, 500ms);
        const size_t now = heapinuse();
        if (i >= 2 && now >= last)
            return now;
        last = now;
    }
    return last;
}
} // namespace

// An instance in a host with its own window, its editor opened and closed
// twice (the first time brings up JUCE's and the driver's shared state) and
// the heap settled after that. Once the instance and the host are gone, not
// one X error: JUCE closes its display with the last instance, so every
// error its requests caused has been reported by then.
class ClapGuiCycles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        errorsbefore = claphost::xwindow::errors();
        REQUIRE_VELLORAN_CLAP();
        setup.emplace (1600, 1200);
        SKIP_WITHOUT_X_DISPLAY (setup->window);
        p.emplace (claphost::velloran(), setup->host);
        ASSERT_TRUE (cycle (host(), *p, window()));
        ASSERT_TRUE (cycle (host(), *p, window()));
        warmheap = settledheap (host(), *p);
    }

    void TearDown() override
    {
        p.reset();
        setup.reset();
        EXPECT_EQ (claphost::xwindow::errors(), errorsbefore) << ::testing::PrintToString (claphost::xwindow::lasterrors());
    }

    claphost::host& host() { return setup->host; }
    const claphost::xwindow& window() const { return setup->window; }

    std::optional<claphost::editorhost> setup;
    std::optional<claphost::instance> p;
    size_t warmheap = 0;

private:
    int errorsbefore = 0;
};

// Fifty cycles, counted from the second (the first brings up JUCE's and the
// driver's shared state): the heap holds what it held, give or take what the
// X and GL libraries keep per window they saw (about 2 kB a cycle, released
// when JUCE closes its display), and not one X error. Resident memory is
// printed and recorded, not judged: it also holds what malloc keeps of the
// driver's freed buffers in its per-thread arenas, which levels off after a
// few cycles at a figure that depends on how threads meet arenas.
TEST_F (ClapGuiCycles, FiftyOpenCloseCyclesRaiseNoXErrorAndKeepTheHeap)
{
    const size_t heap2 = warmheap;
    const long rss2 = residentkb();
    long rss10 = 0;
    for (int n = 3; n <= 50; ++n)
    {
        ASSERT_TRUE (cycle (host(), *p, window())) << "cycle " << n << " did not draw";
        if (n == 10)
            rss10 = residentkb();
    }
    const size_t heap50 = settledheap (host(), *p);
    const long rss50 = residentkb();
    EXPECT_EQ (window().children(), 0);
    const long growth = static_cast<long> (heap50) - static_cast<long> (heap2);
    RecordProperty ("heapgrowthbytes", std::to_string (growth));
    RecordProperty ("residentkb", std::to_string (rss2) + " " + std::to_string (rss10) + " " + std::to_string (rss50));
    std::printf ("heap in use after cycle 2: %zu bytes, after 50: %zu (%+ld)\n", heap2, heap50, growth);
    std::printf ("resident after cycle 2: %ld kB, 10: %ld kB, 50: %ld kB\n", rss2, rss10, rss50);
#if VELLORAN_MALLINFO_USABLE
    EXPECT_LT (growth, 512 * 1024) << "the heap grew by " << growth << " bytes over cycles 2 to 50";
#endif
}

// A host that closes the editor again at once (a double click on its button):
// closings that fall at every moment of the editor's start, the GL context's
// creation and its first frame included, cost neither memory nor an X error.
TEST_F (ClapGuiCycles, EditorsClosedWhileTheyStartLeaveNothingBehind)
{
    const size_t before = warmheap;
    const auto* gui = claphost::guiof (*p);
    for (int round = 0; round < 30; ++round)
    {
        ASSERT_TRUE (gui->create (p->plugin, "x11", false));
        gui->set_scale (p->plugin, 1.0);
        claphost::setparent (*p, window().id());
        gui->show (p->plugin);
        host().runeventloop (p->plugin, std::chrono::milliseconds (10 * round));
        gui->hide (p->plugin);
        gui->destroy (p->plugin);
        host().runeventloop (p->plugin, 20ms);
    }
    const size_t after = settledheap (host(), *p);
    EXPECT_EQ (window().children(), 0);
    const long growth = static_cast<long> (after) - static_cast<long> (before);
    std::printf ("heap in use before the quick closings: %zu bytes, after: %zu (%+ld)\n", before, after, growth);
#if VELLORAN_MALLINFO_USABLE
    EXPECT_LT (growth, 512 * 1024) << "the heap grew by " << growth << " bytes over 30 quick closings";
#endif
}
