#pragma once
// The editor in a CLAP host ("clap.gui", api "x11"): embedded in the host's
// window, or floating in a window of its own for hosts that cannot embed.
// Whatever editor the processor creates sits in a frame component that
// follows the editor's size; embedded, the frame goes into the host's X
// window, floating, into a top-level window that follows the frame.
//
// Sizes are physical pixels. The host's scale is folded into the editor's
// own size (loomworks_gui::sethostscale), so the panel is drawn whole at any
// scale. The size the host knows (answered by get_size, set by set_size or
// accepted by request_resize) is kept: when the editor changes its size on
// its own (its scale menu, a new screen scale) the embedding host is asked
// with request_resize first, and a refused size is not taken. A host's
// set_size is taken when it is the size of one of the editor's scales, and
// refused otherwise.
//
// Main thread; JUCE's message loop must be running from the host's event
// loop (clapmessageloop.h), or nothing would ever be drawn.
#include "source/binding/clap_abi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class loomworks_gui;

namespace velloranclap
{
// The host's side of the gui, as the instance found it (each may be null).
struct guihost
{
    const clap_host* host = nullptr;
    const clap_host_gui* gui = nullptr;
    const clap_host_context_menu* menu = nullptr;
};

class clapgui
{
public:
    // Creates the processor's editor. Nothing when it has none.
    static std::unique_ptr<clapgui> create (juce::AudioProcessor& processor, bool floating, const guihost& host);
    // Dismisses open popup menus first: they belong to this editor.
    ~clapgui();

    bool isfloating() const { return toplevel != nullptr; }
    // The host's scale (1 = 100 %; some hosts send 100 for 1). False for a
    // value that is not a usable scale.
    bool setscale (double scale);
    // The current size; the host knows it from now on.
    void size (uint32_t& width, uint32_t& height);
    // Embedded only: the largest size the panel takes inside the given one.
    bool adjustsize (uint32_t& width, uint32_t& height) const;
    // Embedded only: true when the panel takes exactly this size.
    bool setsize (uint32_t width, uint32_t height);
    bool setparent (clap_xwnd window);
    // Floating only.
    bool settransient (clap_xwnd window);
    void suggesttitle (const char* title);
    void setvisible (bool visible);
    // The X window of the embedded editor (after setparent), for hosts that
    // ask for it (LV2's X11 UI).
    void* nativewindow() const;

private:
    class frame;
    class floatingwindow;
    clapgui (std::unique_ptr<juce::AudioProcessorEditor> editor, bool floating, const guihost& host);
    juce::Point<int> physicalsize() const;
    void editorresized();
    bool askhost (juce::Point<int> size);
    void userclosed();

    guihost host;
    std::unique_ptr<frame> window;
    std::unique_ptr<floatingwindow> toplevel;
    loomworks_gui* scaled = nullptr; // the editor's scale handling, when it has one
    juce::Point<int> agreed;         // the size the host knows
    bool hostresizing = false;       // inside a host's call that changes the size
    bool requesting = false;         // inside request_resize
};
} // namespace velloranclap
