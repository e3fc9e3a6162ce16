#include "source/binding/clapgui.h"

#include "framework/loomworks_gui.h"
#include "source/binding/clapcontextmenu.h"
#include "source/binding/clapx11.h"

#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velloranclap
{
// The component the host's window (or the floating window) holds: the editor
// is its only child, and the frame takes the editor's bounds whenever they
// change.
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
    std::function<void()> onresized;

private:
    void follow()
    {
        editor->setTopLeftPosition (0, 0);
        const auto area = editor->getBoundsInParent();
        setSize (std::max (1, area.getRight()), std::max (1, area.getBottom()));
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasresized) override
    {
        if (! wasresized)
            return;
        follow();
        if (onresized)
            onresized();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A window of the plug-in's own for hosts that cannot embed: the native title
// bar, the frame as its content (the window follows the frame's size), and
// the close button hides it and tells the host.
class clapgui::floatingwindow final : public juce::DocumentWindow
{
public:
    floatingwindow (frame& content, std::function<void()> closed)
        : juce::DocumentWindow ("Velloran", juce::Colours::black, juce::DocumentWindow::closeButton, false), onclose (std::move (closed))
    {
        setUsingNativeTitleBar (true);
        setResizable (false, false);
        setContentNonOwned (&content, true);
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            setCentrePosition (display->userArea.getCentre());
        addToDesktop();
    }

    ~floatingwindow() override { clearContentComponent(); }

    void closeButtonPressed() override { onclose(); }

private:
    std::function<void()> onclose;
};

std::unique_ptr<clapgui> clapgui::create (juce::AudioProcessor& processor, bool floating, const guihost& host)
{
    // An editor that is already active belongs to someone else.
    if (! processor.hasEditor() || processor.getActiveEditor() != nullptr)
        return nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;
    return std::unique_ptr<clapgui> (new clapgui (std::move (editor), floating, host));
}

clapgui::clapgui (std::unique_ptr<juce::AudioProcessorEditor> editor, bool floating, const guihost& hostin)
    : host (hostin), window (std::make_unique<frame> (std::move (editor)))
{
    scaled = dynamic_cast<loomworks_gui*> (&window->content());
    if (scaled != nullptr)
        scaled->askresize = [this] (juce::Point<int> wanted) { return askhost (wanted); };
    attachhostmenu (window->content(), host);
    window->onresized = [this] { editorresized(); };
    if (floating)
        toplevel = std::make_unique<floatingwindow> (*window, [this] { userclosed(); });
    agreed = physicalsize();
}

clapgui::~clapgui()
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (scaled != nullptr)
        scaled->askresize = nullptr;
    toplevel.reset();
    window.reset();
    // The artwork JUCE's image cache would keep decoded for a few seconds
    // more goes with the editor (images another open editor holds stay).
    juce::ImageCache::releaseUnusedImages();
    // The GL context's render thread and the driver's threads freed their
    // buffers into malloc's per-thread arenas, which keep the pages: each
    // open and close left a few megabytes resident until every arena had
    // grown to the driver's peak. They go back to the system here.
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}

juce::Point<int> clapgui::physicalsize() const
{
    // JUCE's component pixels times the platform's scale, as JUCE sizes the window.
    const float platform = scaled != nullptr ? scaled->platformscalenow() : 1.0f;
    return { juce::roundToInt (static_cast<float> (window->getWidth()) * platform),
             juce::roundToInt (static_cast<float> (window->getHeight()) * platform) };
}

bool clapgui::setscale (double scale)
{
    if (scale > 50.0)
        scale /= 100.0; // a percentage
    if (scaled == nullptr || ! std::isfinite (scale) || scale < 0.25 || scale > 8.0)
        return false;
    // The host asks for the size next; nothing is requested from it here.
    const juce::ScopedValueSetter<bool> inside (hostresizing, true);
    scaled->sethostscale (static_cast<float> (scale));
    return true;
}

void clapgui::size (uint32_t& width, uint32_t& height)
{
    agreed = physicalsize();
    width = static_cast<uint32_t> (agreed.x);
    height = static_cast<uint32_t> (agreed.y);
}

bool clapgui::adjustsize (uint32_t& width, uint32_t& height) const
{
    if (isfloating() || scaled == nullptr)
        return false;
    const auto clampint = [] (uint32_t v) { return static_cast<int> (std::min<uint32_t> (v, 1u << 20)); };
    const auto fitting = scaled->fittingsize ({ clampint (width), clampint (height) });
    width = static_cast<uint32_t> (fitting.x);
    height = static_cast<uint32_t> (fitting.y);
    return true;
}

bool clapgui::setsize (uint32_t width, uint32_t height)
{
    if (isfloating() || width > (1u << 20) || height > (1u << 20))
        return false;
    const juce::Point<int> wanted (static_cast<int> (width), static_cast<int> (height));
    if (wanted != physicalsize())
    {
        const juce::ScopedValueSetter<bool> inside (hostresizing, true);
        if (scaled == nullptr || ! scaled->takesize (wanted))
            return false;
    }
    agreed = wanted;
    return true;
}

bool clapgui::setparent (clap_xwnd parent)
{
    // JUCE would create its window inside any number it is given: one that
    // names no window raises an X error, which ends a host under Xlib's
    // default error handler.
    if (isfloating() || parent == 0 || ! x11::windowexists (parent))
        return false;
    window->addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (parent)));
    return window->getPeer() != nullptr;
}

void* clapgui::nativewindow() const
{
    auto* peer = window->getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

bool clapgui::settransient (clap_xwnd owner)
{
    if (! isfloating() || toplevel->getPeer() == nullptr)
        return false;
    const auto handle = reinterpret_cast<juce::pointer_sized_uint> (toplevel->getPeer()->getNativeHandle());
    return x11::settransient (static_cast<unsigned long> (handle), owner);
}

void clapgui::suggesttitle (const char* title)
{
    if (isfloating() && title != nullptr && *title != '\0')
        toplevel->setName (juce::String::fromUTF8 (title));
}

void clapgui::setvisible (bool visible)
{
    if (isfloating())
    {
        toplevel->setVisible (visible);
        if (visible)
            toplevel->toFront (false);
    }
    else
        window->setVisible (visible);
}

// The editor changed its size on its own (not through the menu, which asks
// first): an embedding host is told.
void clapgui::editorresized()
{
    if (isfloating() || hostresizing || requesting)
        return;
    const auto now = physicalsize();
    if (now != agreed && askhost (now))
        agreed = now;
}

// Whether the host takes `wanted`. A floating window is the plug-in's own; a
// host without the gui extension cannot be asked and keeps its window.
bool clapgui::askhost (juce::Point<int> wanted)
{
    if (isfloating() || host.gui == nullptr || host.gui->request_resize == nullptr || wanted == agreed)
        return true;
    const auto before = agreed;
    agreed = wanted; // a host may call set_size with it before it answers
    const juce::ScopedValueSetter<bool> inside (requesting, true);
    const bool taken = host.gui->request_resize (host.host, static_cast<uint32_t> (wanted.x), static_cast<uint32_t> (wanted.y));
    if (! taken)
        agreed = before;
    return taken;
}

// The floating window's close button: hidden, not destroyed; the host is told.
void clapgui::userclosed()
{
    toplevel->setVisible (false);
    if (host.gui != nullptr && host.gui->closed != nullptr)
        host.gui->closed (host.host, false);
}
} // namespace velloranclap
