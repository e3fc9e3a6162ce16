// An idle instance costs the host's main thread nothing: no timer while no
// editor is open (JUCE's messages come through the host's descriptors), the
// editor's timer only while it is open, and a slow timer in hosts that offer
// timers but no descriptors. What the main thread does without the timer (the
// host's log, the values after a load) still gets done.
#include "tests/claphost/velloranmodule.h"
#include "tests/claphost/editorhost.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{
} // namespace

TEST (ClapGuiIdle, TheTimerRunsOnlyWhileAnEditorIsOpen)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::eventloophost host;
    claphost::instance p (claphost::velloran(), host);
    EXPECT_TRUE (host.timers.empty());
    EXPECT_FALSE (host.fds.empty());
    ASSERT_TRUE (p.activate (48000.0, 1, 512));
    host.runeventloop (p.plugin, 300ms);
    EXPECT_EQ (host.timercalls, 0);

    // The log still reaches the host: a refused state is reported at once.
    EXPECT_FALSE (p.load (std::vector<unsigned char> (64, 'x'), 4096));
    EXPECT_FALSE (host.logged.empty());

    const claphost::xwindow probe (8, 8);
    SKIP_WITHOUT_X_DISPLAY (probe);
    const auto* gui = claphost::guiof (p);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (gui->create (p.plugin, "x11", false));
        ASSERT_EQ (host.timers.size(), 1u);
        EXPECT_LE (host.timers[0].period, 33u) << "the editor draws 30 frames a second";
        host.runeventloop (p.plugin, 100ms);
        EXPECT_GT (host.timercalls, 0);
        gui->destroy (p.plugin);
        EXPECT_TRUE (host.timers.empty());
        host.timercalls = 0;
        host.runeventloop (p.plugin, 100ms);
        EXPECT_EQ (host.timercalls, 0);
    }
}

// A host with timers and no descriptors: JUCE's messages have only the timer,
// which runs at most four times a second while no editor is open.
TEST (ClapGuiIdle, AHostWithoutDescriptorsGetsASlowTimer)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::eventloophost host;
    host.offerfds = false;
    claphost::instance p (claphost::velloran(), host);
    EXPECT_TRUE (host.fds.empty());
    ASSERT_EQ (host.timers.size(), 1u);
    EXPECT_GE (host.timers[0].period, 250u);

    const claphost::xwindow probe (8, 8);
    SKIP_WITHOUT_X_DISPLAY (probe);
    const auto* gui = claphost::guiof (p);
    ASSERT_TRUE (gui->create (p.plugin, "x11", false));
    ASSERT_EQ (host.timers.size(), 1u);
    EXPECT_LE (host.timers[0].period, 33u);
    gui->destroy (p.plugin);
    ASSERT_EQ (host.timers.size(), 1u);
    EXPECT_GE (host.timers[0].period, 250u);
}
