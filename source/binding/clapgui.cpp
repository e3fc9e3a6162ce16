#include "source/binding/clapgui.h"

#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace velloranclap
{
// The component the host's window holds: the editor is its only child, and
// the frame takes the editor's (scaled) bounds whenever they change.
class clapgui::frame final : public juce::Component, private juce::ComponentListener
{
public:
    explicit frame (std::unique_ptr<juce::AudioProcessorEditor> e) : editor (std::move (e))
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        editor->addComponentListener (this);
        follow();
    }

    ~frame() override
    {
        editor->removeComponentListener (this);
        removeChildComponent (editor.get());
        editor.reset(); // tells the processor its editor is gone
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    juce::AudioProcessorEditor& content() { return *editor; }

    // The editor at the top left; the frame as large as its scaled bounds.
    void follow()
    {
        editor->setTopLeftPosition (0, 0);
        const auto area = editor->getBoundsInParent();
        setSize (std::max (1, area.getRight()), std::max (1, area.getBottom()));
    }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasresized) override
    {
        if (wasresized)
            follow();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

std::unique_ptr<clapgui> clapgui::create (juce::AudioProcessor& processor)
{
    // An editor that is already active belongs to someone else.
    if (! processor.hasEditor() || processor.getActiveEditor() != nullptr)
        return nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;
    return std::unique_ptr<clapgui> (new clapgui (std::move (editor)));
}

clapgui::clapgui (std::unique_ptr<juce::AudioProcessorEditor> editor) : window (std::make_unique<frame> (std::move (editor))) {}

clapgui::~clapgui()
{
    juce::PopupMenu::dismissAllActiveMenus();
    window.reset();
}

// Scale of the screen as JUCE sees it (JUCE draws in logical pixels and
// multiplies by this); the host's scale is absolute, so the editor is scaled
// by what is left.
double clapgui::platformscale() const
{
    if (auto* peer = window->getPeer())
        return peer->getPlatformScaleFactor();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale > 0.0 ? display->scale : 1.0;
    return 1.0;
}

void clapgui::applyscale()
{
    window->content().setScaleFactor (static_cast<float> (hostscale / platformscale()));
    window->follow();
}

bool clapgui::setscale (double scale)
{
    if (scale > 50.0)
        scale /= 100.0; // a percentage
    if (! std::isfinite (scale) || scale < 0.25 || scale > 8.0)
        return false;
    hostscale = scale;
    applyscale();
    return true;
}

void clapgui::size (uint32_t& width, uint32_t& height) const
{
    const double scale = platformscale();
    width = static_cast<uint32_t> (std::lround (window->getWidth() * scale));
    height = static_cast<uint32_t> (std::lround (window->getHeight() * scale));
}

bool clapgui::setparent (clap_xwnd parent)
{
    if (parent == 0)
        return false;
    window->addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (parent)));
    if (window->getPeer() == nullptr)
        return false;
    applyscale(); // the platform's scale is known now
    return true;
}

void clapgui::setvisible (bool visible) { window->setVisible (visible); }

// ---- the extension ------------------------------------------------------------

namespace
{
bool guiapisupported (const clap_plugin*, const char* api, bool floating)
{
    return ! floating && api != nullptr && std::strcmp (api, clapids::windowx11) == 0;
}
bool guipreferredapi (const clap_plugin*, const char** api, bool* floating)
{
    if (api == nullptr || floating == nullptr)
        return false;
    *api = clapids::windowx11;
    *floating = false;
    return true;
}
bool guicreate (const clap_plugin* p, const char* api, bool floating)
{
    return guiapisupported (p, api, floating) && instance::from (p)->guicreate();
}
void guidestroy (const clap_plugin* p) { instance::from (p)->guidestroy(); }
bool guisetscale (const clap_plugin* p, double scale) { return instance::from (p)->guisetscale (scale); }
bool guigetsize (const clap_plugin* p, uint32_t* width, uint32_t* height)
{
    return width != nullptr && height != nullptr && instance::from (p)->guisize (*width, *height);
}
bool guicanresize (const clap_plugin*) { return false; }
// The panel keeps its size (the scale is chosen in its own menu); hosts that
// ask are told so rather than left guessing.
bool guiresizehints (const clap_plugin*, clap_gui_resize_hints* hints)
{
    if (hints == nullptr)
        return false;
    hints->can_resize_horizontally = false;
    hints->can_resize_vertically = false;
    hints->preserve_aspect_ratio = true;
    hints->aspect_ratio_width = 368;
    hints->aspect_ratio_height = 334;
    return true;
}
bool guiadjustsize (const clap_plugin*, uint32_t*, uint32_t*) { return false; }
// The size is fixed: only the current size is accepted.
bool guisetsize (const clap_plugin* p, uint32_t width, uint32_t height)
{
    uint32_t w = 0, h = 0;
    return instance::from (p)->guisize (w, h) && w == width && h == height;
}
bool guisetparent (const clap_plugin* p, const clap_window* window)
{
    return window != nullptr && window->api != nullptr && std::strcmp (window->api, clapids::windowx11) == 0
           && instance::from (p)->guisetparent (window->x11);
}
bool guisettransient (const clap_plugin*, const clap_window*) { return false; }
void guisuggesttitle (const clap_plugin*, const char*) {}
bool guishow (const clap_plugin* p) { return instance::from (p)->guisetvisible (true); }
bool guihide (const clap_plugin* p) { return instance::from (p)->guisetvisible (false); }

void timerfired (const clap_plugin* p, clap_id id) { instance::from (p)->ontimer (id); }
void fdready (const clap_plugin* p, int fd, clap_posix_fd_flags flags) { instance::from (p)->onfd (fd, flags); }
} // namespace

const clap_plugin_gui guiextension {
    guiapisupported, guipreferredapi, guicreate,       guidestroy,      guisetscale,
    guigetsize,      guicanresize,    guiresizehints,  guiadjustsize,   guisetsize,
    guisetparent,    guisettransient, guisuggesttitle, guishow,         guihide,
};
const clap_plugin_timer_support timerextension { timerfired };
const clap_plugin_posix_fd_support fdextension { fdready };

bool instance::guicreate()
{
    assertmainthread();
    if (gui != nullptr || processor == nullptr || loop == nullptr)
        return false;
    gui = clapgui::create (*processor);
    return gui != nullptr;
}

void instance::guidestroy()
{
    assertmainthread();
    gui.reset();
}

bool instance::guisetscale (double scale) { return gui != nullptr && gui->setscale (scale); }

bool instance::guisize (uint32_t& width, uint32_t& height) const
{
    if (gui == nullptr)
        return false;
    gui->size (width, height);
    return true;
}

bool instance::guisetparent (clap_xwnd window) { return gui != nullptr && gui->setparent (window); }

bool instance::guisetvisible (bool visible)
{
    if (gui == nullptr)
        return false;
    gui->setvisible (visible);
    return true;
}

void instance::ontimer (clap_id id)
{
    assertmainthread();
    // The diagnostic log is looked at about four times a second.
    if (loop != nullptr && loop->ontimer (id) && loop->ticks() % 16 == 0)
    {
        if (processor != nullptr)
            processor->reportnonfiniteinput();
        forwardlog();
    }
}

void instance::onfd (int fd, clap_posix_fd_flags)
{
    assertmainthread();
    if (loop != nullptr)
        loop->onfd (fd);
}
} // namespace velloranclap
