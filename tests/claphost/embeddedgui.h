#pragma once
// An instance of the binding in this process with its editor shown by the
// test host, for the tests that look at the editor itself (scale, resizing,
// menus). The editor's timer is stopped as soon as it exists: its animation
// starts from a fixed seed and moves only with explicit `tick`s, so frames
// do not depend on the machine's speed. Needs an X display.
//
//   claphost::eventloophost host;     (tests/claphost/editorhost.h)
//   embeddedgui e (host);
//   ASSERT_TRUE (e.embed (2.0));      // set_scale, get_size, set_parent, show
//   auto frame = e.still();           // a frame without glitches
#include "source/binding/clapinstance.h"
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "tests/claphost/claphost.h"
#include "tests/claphost/xwindow.h"

#include <memory>

namespace claphost
{
class embeddedgui
{
public:
    // The stored UI scale is `uiscale` (the settings file is not written).
    explicit embeddedgui (host& h, float uiscale = 1.0f);
    ~embeddedgui();

    // create (embedded or floating); the editor's timer stops.
    bool create (bool floating = false);
    // create if needed, then set_scale, get_size, a host window of that size
    // (`hostwindow` when given), set_parent, show, and the first frame.
    bool embed (double hostscale);
    // Runs the host's loop until `done` or 20 s.
    bool until (const std::function<bool()>& done);
    // Explicit timer ticks.
    void tick (int n);
    // A frame of the panel without glitch displacement or misregistration.
    juce::Image still();
    // The current size through get_size.
    std::pair<uint32_t, uint32_t> size() const;

    host& hosted;
    velloranclap::instance binding;
    VelloranAudioProcessor* processor = nullptr;
    const clap_plugin_gui* gui = nullptr;
    VelloranAudioProcessorEditor* editor = nullptr;
    std::unique_ptr<xwindow> window;
};

// Saves `image` as <test binary's folder>/clap-output/<name>.png; the path.
juce::File saveshot (const juce::Image& image, const juce::String& name);
} // namespace claphost
