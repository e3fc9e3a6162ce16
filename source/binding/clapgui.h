#pragma once
// The editor inside a CLAP host's window ("clap.gui", api "x11", embedded
// only). Whatever editor the processor creates sits in a frame component
// that the binding puts into the host's X window; the frame follows the
// editor's size. Main thread; JUCE's message loop must be running from the
// host's event loop (clapmessageloop.h), or nothing would ever be drawn.
#include "source/binding/clap_abi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace velloranclap
{
class clapgui
{
public:
    // Creates the processor's editor. Nothing when it has none.
    static std::unique_ptr<clapgui> create (juce::AudioProcessor& processor);
    // Dismisses open popup menus first: they belong to this editor.
    ~clapgui();

    // The host's scale (1 = 100 %; some hosts send 100 for 1). False for a
    // value that is not a usable scale.
    bool setscale (double scale);
    // Size in physical pixels.
    void size (uint32_t& width, uint32_t& height) const;
    bool setparent (clap_xwnd window);
    void setvisible (bool visible);

private:
    class frame;
    explicit clapgui (std::unique_ptr<juce::AudioProcessorEditor> editor);
    double platformscale() const;
    void applyscale();

    std::unique_ptr<frame> window;
    double hostscale = 1.0;
};
} // namespace velloranclap
