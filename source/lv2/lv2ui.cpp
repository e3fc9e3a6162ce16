/*
 * Connects the plug-in's editor to an LV2 host. instantiate checks the host's features, builds an
 * lv2ui and opens its editor; the host then drives it through idle until cleanup deletes it. A
 * parameter change reaches the listener callback, passes the filter in fromeditor, and is either
 * written to the host at once or, off the message thread, left as a bit in `pending` for the next
 * idle call. Changes that came from the host's ports are announced inside idle, where the same
 * filter stops them from going back.
 */
#include "source/lv2/lv2ui.h"

#include "source/binding/clapgui.h"
#include "source/lv2/lv2instance.h"
#include "source/lv2/lv2features.h"
#include "source/lv2/lv2juce.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <lv2/instance-access/instance-access.h>

#include <atomic>
#include <cstring>

namespace velloranlv2
{
namespace
{
// Its address is handed out as host_data and as a listener, so an object must stay where it was
// built; instantiate keeps it on the heap.
class lv2ui final : private juce::AudioProcessorListener
{
public:
    lv2ui (lv2instance& i, LV2UI_Write_Function w, LV2UI_Controller c, const LV2UI_Resize* r, const LV2UI_Touch* t)
        : instance (i), write (w), controller (c), resize (r), touch (t)
    {
        acquirejuce();
        auto* manager = juce::MessageManager::getInstance();
        if (! manager->isThisTheMessageThread())
            manager->setCurrentThreadAsMessageThread();
        // JUCE's timer thread starts on the first dispatch of the message
        // loop, which begins now.
        juce::Timer::callPendingTimersSynchronously();
        fakehost.host_data = this;
        // A lambda without captures converts to the C function pointer that CLAP expects; the
        // object is found again through host_data, which must therefore be set.
        fakehostgui.request_resize = [] (const clap_host* h, uint32_t width, uint32_t height)
        { return static_cast<lv2ui*> (h->host_data)->askresize (width, height); };
    }

    ~lv2ui() override
    {
        // Comes first so that no parameter callback arrives while the editor is taken down. It
        // also runs when open failed before addListener, where JUCE finds nothing to remove.
        instance.audioprocessor().removeListener (this);
        if (gui != nullptr)
        {
            gui.reset();
            // Undoes the start in open, which happens as soon as an editor exists, so this also
            // holds when setparent failed.
            runparametertreetimer (instance.audioprocessor().apvts(), false);
        }
        // Runs the callbacks that already have work, such as messages posted during the teardown,
        // before JUCE is released.
        dispatch();
        releasejuce();
    }

    // False when there is no editor to show.
    bool open (uintptr_t parent, LV2UI_Widget* widget)
    {
        gui = velloranclap::clapgui::create (instance.audioprocessor(), false, { &fakehost, &fakehostgui, nullptr });
        if (gui == nullptr)
            return false;
        runparametertreetimer (instance.audioprocessor().apvts(), true);
        // The editor stays in `gui` on this failure; the destructor, run by instantiate's
        // unique_ptr, removes it and stops the timer.
        if (! gui->setparent (parent))
            return false;
        gui->setvisible (true);
        uint32_t width = 0, height = 0;
        gui->size (width, height);
        askresize (width, height);
        *widget = reinterpret_cast<LV2UI_Widget> (gui->nativewindow());
        instance.audioprocessor().addListener (this);
        // The host's controls show what plays from now on, also where the
        // host had no value of its own to restore (sessions of the earlier build).
        for (uint32_t k = 0; k < parametercount; ++k)
            sendvalue (static_cast<int> (firstparameter + k));
        return true;
    }

    int idle()
    {
        // Sets the thread's `telling` mark while the listeners are called, so this object's own
        // callback ignores these changes and only the others, such as the editor, act on them.
        instance.tellotherlisteners();
        sendpending();
        dispatch();
        instance.audioprocessor().reportnonfiniteinput();
        // Zero tells the host to go on calling; by the LV2 UI rules any other value means that the
        // UI was closed.
        return 0;
    }

private:
    bool askresize (uint32_t width, uint32_t height)
    {
        // ui_resize returns 0 on success, so true means the host accepted the size. Without the
        // optional resize feature the answer is false.
        return resize != nullptr && resize->ui_resize != nullptr && resize->ui_resize (resize->handle, static_cast<int> (width), static_cast<int> (height)) == 0;
    }

    // Every JUCE callback that has work (non-blocking): its message queue
    // and, once a window exists, the X connection.
    static void dispatch()
    {
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }

    void sendvalue (int port)
    {
        const float value = instance.plainvalue (port - static_cast<int> (firstparameter));
        // Protocol 0 means one plain float for a control port, in the parameter's own range and
        // not normalized.
        write (controller, static_cast<uint32_t> (port), sizeof (float), 0, &value);
    }

    // Changes made off the UI thread (a state load on another host thread)
    // wait for the next idle call.
    void sendpending()
    {
        // Takes all bits in one step, so a change arriving meanwhile is kept for the next call.
        // Bit 3, for example, sends port firstparameter + 3. The value is read only now, so
        // several changes of one parameter become one write of the latest.
        uint32_t bits = pending.exchange (0);
        for (int k = 0; bits != 0; ++k, bits >>= 1)
            if ((bits & 1u) != 0)
                sendvalue (static_cast<int> (firstparameter) + k);
    }

    // Also true for a state load: only parameters without a port and changes told from
    // tellotherlisteners are left out. That mark is per thread, so a load on another thread during
    // idle still counts.
    bool fromeditor (int juceindex, int& port) const
    {
        port = instance.portofparameter (juceindex);
        return port >= 0 && ! lv2instance::tellingfromhost();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int juceindex, float) override
    {
        int port = 0;
        if (! fromeditor (juceindex, port))
            return;
        // The host's write function belongs to the UI thread, so any other thread only sets a bit.
        // The float argument is unused because sendvalue reads the plain value itself.
        if (juce::MessageManager::existsAndIsCurrentThread())
            sendvalue (port);
        else
            pending.fetch_or (1u << (static_cast<uint32_t> (port) - firstparameter));
    }

    void gesture (int juceindex, bool grabbed)
    {
        int port = 0;
        // Gestures off the message thread are dropped, not queued as values are.
        if (fromeditor (juceindex, port) && touch != nullptr && touch->touch != nullptr && juce::MessageManager::existsAndIsCurrentThread())
            touch->touch (touch->handle, static_cast<uint32_t> (port), grabbed);
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int juceindex) override { gesture (juceindex, true); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int juceindex) override { gesture (juceindex, false); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    lv2instance& instance;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* resize;
    const LV2UI_Touch* touch;
    clap_host fakehost {};
    clap_host_gui fakehostgui {};
    std::unique_ptr<velloranclap::clapgui> gui;
    // Bit k stands for port firstparameter + k, which limits this to 32 parameters.
    std::atomic<uint32_t> pending { 0 };
};

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginuri, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    // The pointer arrives untyped, so the cast relies on the plug-in URI compared below. Instance
    // access and a parent window are required; resize and touch may be null.
    auto* instance = static_cast<lv2instance*> (const_cast<void*> (featuredata (features, LV2_INSTANCE_ACCESS_URI)));
    const auto parent = reinterpret_cast<uintptr_t> (featuredata (features, LV2_UI__parent));
    if (instance == nullptr || parent == 0 || write == nullptr || widget == nullptr || pluginuri == nullptr
        || std::strcmp (pluginuri, VELLORAN_LV2_URI) != 0)
        return nullptr;
    try
    {
        auto ui = std::make_unique<lv2ui> (*instance, write, controller, static_cast<const LV2UI_Resize*> (featuredata (features, LV2_UI__resize)),
                                           static_cast<const LV2UI_Touch*> (featuredata (features, LV2_UI__touch)));
        if (! ui->open (parent, widget))
            return nullptr;
        // From here the host owns the object, until it passes the handle to cleanup.
        return ui.release();
    }
    catch (...)
    {
        // No exception may pass into the host through the C interface.
        return nullptr;
    }
}

void cleanup (LV2UI_Handle h) { delete static_cast<lv2ui*> (h); }
// The instance reads its ports itself; the host's copies are not needed.
void portevent (LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {}
int idle (LV2UI_Handle h) { return static_cast<lv2ui*> (h)->idle(); }
const LV2UI_Idle_Interface idleinterface { idle };
const void* extensiondata (const char* uri)
{
    return uri != nullptr && std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleinterface : nullptr;
}

// Must stay above `descriptor`, which keeps a pointer into this string; objects in one source file
// are initialized in the order they are written.
const std::string uiuri = std::string (VELLORAN_LV2_URI) + uisuffix;
const LV2UI_Descriptor descriptor { uiuri.c_str(), instantiate, cleanup, portevent, extensiondata };
} // namespace

const LV2UI_Descriptor& uidescriptor() { return descriptor; }
} // namespace velloranlv2
