// A floating editor window for hosts that cannot embed: its own top-level
// window, kept above the host's window (set_transient), titled by the host,
// shown and hidden, and closed by the user with the host told. Same
// lifecycle as the embedded editor. The built .clap loaded with dlopen;
// skipped without an X display.
#include "tests/claphost/velloranmodule.h"
#include "tests/claphost/editorhost.h"
#include "tests/support/scopedhome.h"

#include <gtest/gtest.h>

namespace
{
using namespace std::chrono_literals;

// Runs the host's loop until `done` or 20 s.
bool until (claphost::host& host, const claphost::instance& p, const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && ! done(); ++i)
        host.runeventloop (p.plugin, 50ms);
    return done();
}
} // namespace

TEST (ClapGuiFloating, OpensAboveTheHostShowsHidesAndClosesThreeTimes)
{
    REQUIRE_VELLORAN_CLAP();
    const int errorsbefore = claphost::xwindow::errors();
    const scopedhome home;
    home.writesettings (scopedhome::xml ("<VALUE name=\"UIScale\" val=\"1\"/>"));
    {
        claphost::editorhost setup (400, 300, 0x202020); // the host's main window
        SKIP_WITHOUT_X_DISPLAY (setup.window);
        auto& host = setup.host;
        const auto& owner = setup.window;
        host.offergui = true;
        claphost::instance p (claphost::velloran(), host);
        const auto* gui = claphost::guiof (p);
        ASSERT_TRUE (gui->is_api_supported (p.plugin, "x11", true));
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE (round);
            // The order the standard gives for a floating window.
            ASSERT_TRUE (gui->create (p.plugin, round == 1 ? nullptr : "x11", true));
            clap_window transient {};
            transient.api = "x11";
            transient.x11 = owner.id();
            EXPECT_TRUE (gui->set_transient (p.plugin, &transient));
            gui->suggest_title (p.plugin, "Velloran - Track 1");
            EXPECT_TRUE (gui->set_scale (p.plugin, 1.25));
            uint32_t w = 0, h = 0;
            ASSERT_TRUE (gui->get_size (p.plugin, &w, &h));
            EXPECT_EQ (w, 460u);
            EXPECT_EQ (h, 417u);
            // What only an embedded window does.
            EXPECT_FALSE (gui->can_resize (p.plugin));
            uint32_t aw = 1000, ah = 1000;
            EXPECT_FALSE (gui->adjust_size (p.plugin, &aw, &ah));
            EXPECT_FALSE (gui->set_size (p.plugin, w, h));
            EXPECT_FALSE (gui->set_parent (p.plugin, &transient));
            EXPECT_TRUE (owner.transients().empty()) << "nothing shows before show()";

            ASSERT_TRUE (gui->show (p.plugin));
            ASSERT_TRUE (until (host, p, [&] { return owner.transients().size() == 1; })) << "a window above the host's";
            const auto window = owner.transients().front();
            EXPECT_EQ (owner.title (window), "Velloran - Track 1");
            EXPECT_EQ (owner.sizeof_ (window), std::make_pair (static_cast<int> (w), static_cast<int> (h)));
            // The panel is drawn (its paper is far from the window's black).
            EXPECT_TRUE (until (host, p, [&] { return owner.pixelsnot (window, static_cast<int> (w), static_cast<int> (h), 0x000000) > static_cast<long> (w * h) / 2; }));

            EXPECT_TRUE (gui->hide (p.plugin));
            EXPECT_TRUE (until (host, p, [&] { return ! owner.ismapped (window); }));
            EXPECT_TRUE (gui->show (p.plugin));
            EXPECT_TRUE (until (host, p, [&] { return owner.ismapped (window); }));

            // The user closes the window: hidden, the host told, nothing destroyed.
            const int closed = host.closedcalls;
            owner.askclose (window);
            EXPECT_TRUE (until (host, p, [&] { return host.closedcalls == closed + 1; }));
            EXPECT_FALSE (host.closeddestroyed);
            EXPECT_FALSE (owner.ismapped (window));
            ASSERT_TRUE (gui->get_size (p.plugin, &w, &h)) << "the gui still exists";
            gui->destroy (p.plugin);
            host.runeventloop (p.plugin, 50ms);
            EXPECT_TRUE (owner.transients().empty());
        }
    }
    EXPECT_EQ (claphost::xwindow::errors(), errorsbefore) << ::testing::PrintToString (claphost::xwindow::lasterrors());
}
