// The editor's size and the host's window agree: a scale chosen in the
// editor's menu reaches the host as request_resize before the panel takes
// it, a refused size is not taken, and a host's own resizing (adjust_size,
// set_size) gets only the sizes of the panel's scales. In-process binding in
// the test host's X window; skipped without a display.
#include "tests/claphost/editorhost.h"
#include "tests/claphost/embeddedgui.h"
#include "tests/support/scopedhome.h"

#include "source/processor/VelloranAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using size2 = std::pair<uint32_t, uint32_t>;

// The host resizes its window to every size it accepts.
struct resizinghost
{
    resizinghost()
    {
        host.offergui = true;
        host.onresize = [this] (uint32_t w, uint32_t h)
        {
            if (gui != nullptr && gui->window != nullptr)
                gui->window->resize (static_cast<int> (w), static_cast<int> (h));
        };
        gui = std::make_unique<claphost::embeddedgui> (host, 1.5f);
    }

    // Host window, get_size and the frame the editor draws, all equal to `wanted`.
    void expectagreement (size2 wanted)
    {
        const auto [ww, wh] = gui->window->size();
        EXPECT_EQ (size2 (static_cast<uint32_t> (ww), static_cast<uint32_t> (wh)), wanted) << "the host's window";
        EXPECT_EQ (gui->size(), wanted) << "get_size";
        const auto frame = gui->still();
        EXPECT_EQ (size2 (static_cast<uint32_t> (frame.getWidth()), static_cast<uint32_t> (frame.getHeight())), wanted) << "the panel drawn";
    }

    const scopedhome home; // the menu stores the scale in the user's settings
    claphost::eventloophost host;
    std::unique_ptr<claphost::embeddedgui> gui;
};

int entryof (const VelloranAudioProcessorEditor& e, float scale)
{
    for (size_t k = 0; k < e.scalelist.size(); ++k)
        if (std::abs (e.scalelist[k] - scale) < 1e-5f)
            return static_cast<int> (k);
    return -1;
}
} // namespace

TEST (ClapGuiResize, AScaleChosenInTheMenuReachesTheHost)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    resizinghost h;
    ASSERT_TRUE (h.gui->embed (1.0));
    auto& editor = *h.gui->editor;
    ASSERT_EQ (h.gui->size(), size2 (552, 501));
    EXPECT_TRUE (h.host.resizerequests.empty()) << "opening asks for nothing: the host asked for the size";

    // Scale > 100 %: the host is asked, resizes its window, and the panel follows at once.
    editor.menuresult (21 + entryof (editor, 1.0f));
    ASSERT_EQ (h.host.resizerequests.size(), 1u);
    EXPECT_EQ (h.host.resizerequests.back(), size2 (368, 334));
    EXPECT_EQ (h.gui->processor->uiscale(), 1.0);
    h.expectagreement ({ 368, 334 });

    // Enlarging: the same, and the panel is not cut.
    editor.menuresult (21 + entryof (editor, 2.0f));
    ASSERT_EQ (h.host.resizerequests.size(), 2u);
    EXPECT_EQ (h.host.resizerequests.back(), size2 (736, 668));
    h.expectagreement ({ 736, 668 });
    EXPECT_TRUE (h.gui->until ([&] { return h.gui->window->drawnpixels (736, 668) == 736L * 668L; })) << "the editor fills the host's window";

    // The tick of the chosen entry, and the scale kept for the next opening.
    EXPECT_FLOAT_EQ (editor.currentscale(), 2.0f);
    EXPECT_EQ (h.gui->processor->uiscale(), 2.0);
}

TEST (ClapGuiResize, ARefusedSizeIsNotTaken)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    resizinghost h;
    h.host.acceptresize = false;
    ASSERT_TRUE (h.gui->embed (1.0));
    auto& editor = *h.gui->editor;
    editor.menuresult (21 + entryof (editor, 1.0f));
    ASSERT_EQ (h.host.resizerequests.size(), 1u);
    EXPECT_FLOAT_EQ (editor.currentscale(), 1.5f) << "the menu's tick stays";
    EXPECT_EQ (h.gui->processor->uiscale(), 1.5) << "nothing stored";
    h.expectagreement ({ 552, 501 });
    h.gui->tick (2);
    EXPECT_EQ (h.gui->size(), size2 (552, 501)) << "and nothing later either";
}

// Some hosts answer a request by calling set_size with the new size first.
TEST (ClapGuiResize, AHostThatSetsTheSizeWhileItAnswers)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    resizinghost h;
    ASSERT_TRUE (h.gui->embed (1.0));
    std::vector<bool> answers;
    h.host.onresize = [&] (uint32_t w, uint32_t hh)
    {
        h.gui->window->resize (static_cast<int> (w), static_cast<int> (hh));
        answers.push_back (h.gui->gui->set_size (h.gui->binding.plugin(), w, hh));
    };
    auto& editor = *h.gui->editor;
    editor.menuresult (21 + entryof (editor, 1.25f));
    ASSERT_EQ (h.host.resizerequests.size(), 1u) << "no request again from inside the answer";
    EXPECT_EQ (answers, std::vector<bool> { true });
    h.expectagreement ({ 460, 417 });
}

// A host that resizes by dragging: adjust_size gives the largest entry that
// fits, set_size takes exactly the entries' sizes and refuses the rest.
TEST (ClapGuiResize, TheHostsOwnResizingGetsThePanelsSizes)
{
    const claphost::xwindow display (8, 8);
    SKIP_WITHOUT_X_DISPLAY (display);
    resizinghost h;
    ASSERT_TRUE (h.gui->embed (1.0));
    const auto* gui = h.gui->gui;
    const auto* plugin = h.gui->binding.plugin();
    EXPECT_TRUE (gui->can_resize (plugin));
    struct row
    {
        size2 given, adjusted;
    };
    const row rows[] = {
        { { 1000, 1000 }, { 920, 835 } }, { { 920, 835 }, { 920, 835 } }, { { 919, 835 }, { 736, 668 } },
        { { 5000, 400 }, { 368, 334 } },  { { 100, 100 }, { 368, 334 } }, { { 0, 0 }, { 368, 334 } },
        { { 0xFFFFFFFFu, 0xFFFFFFFFu }, { 1104, 1002 } },
    };
    for (const auto& r : rows)
    {
        uint32_t w = r.given.first, hh = r.given.second;
        ASSERT_TRUE (gui->adjust_size (plugin, &w, &hh));
        EXPECT_EQ (size2 (w, hh), r.adjusted) << r.given.first << " x " << r.given.second;
    }
    EXPECT_FALSE (gui->set_size (plugin, 900, 800));
    EXPECT_FALSE (gui->set_size (plugin, 0xFFFFFFFFu, 334));
    EXPECT_EQ (h.gui->size(), size2 (552, 501)) << "a refused size changes nothing";
    h.gui->window->resize (920, 835);
    EXPECT_TRUE (gui->set_size (plugin, 920, 835));
    h.expectagreement ({ 920, 835 });
    EXPECT_EQ (h.gui->processor->uiscale(), 2.5) << "the user's new size is kept";
    EXPECT_TRUE (h.host.resizerequests.empty()) << "the host's own size is not asked for again";
}
