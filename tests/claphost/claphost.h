#pragma once
// A small CLAP host for the tests: loads a .clap with dlopen(RTLD_NOW), offers
// the host extensions the plug-in asks for (params, state, tail, audio-ports,
// preset-load, log, thread-check, and on request the event loop, gui and
// context menu) and records what the plug-in calls, and drives instances
// through their lifecycle, their parameters (values and modulation), state
// (with its contexts) and remote-control pages.
#include "source/binding/clap_abi.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace testing
{
class AssertionResult;
}

namespace claphost
{
// The loaded module (kept loaded for the life of the test process).
struct module
{
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
};
// Loads `path` once; fails the calling test when it cannot.
const module& load (const std::string& path);

// What the host records of the plug-in's calls.
class host
{
public:
    host();
    const clap_host* get() const { return &clap; }

    int rescans = 0;
    uint32_t rescanflags = 0;
    int flushrequests = 0;
    int callbackrequests = 0;
    int tailchanges = 0;
    int dirtymarks = 0;
    bool offerextensions = true;

    int portrescans = 0;
    uint32_t portrescanflags = 0;
    // preset-load: the messages of on_error, the keys of loaded
    std::vector<std::string> preseterrors;
    std::vector<std::string> presetsloaded;
    // clap.log
    struct logline
    {
        clap_log_severity severity;
        std::string message;
    };
    std::vector<logline> logged;
    // clap.thread-check, answered as a host with its own audio thread would:
    // the thread that created the host is the main thread, and a thread is the
    // audio thread while it is inside an audio-thread call (process,
    // start/stop_processing, reset, flush while active) made through an
    // `audiocall`; the main thread is not the main thread while it makes one.
    // A call the plug-in reports on the wrong thread (host misbehaving, in
    // builds with thread checks) fails the test.
    std::thread::id mainthread = std::this_thread::get_id();
    class audiocall
    {
    public:
        explicit audiocall (host& h);
        ~audiocall();
        audiocall (const audiocall&) = delete;
        audiocall& operator= (const audiocall&) = delete;

    private:
        host& owner;
        std::thread::id before;
    };

    // clap.timer-support and clap.posix-fd-support, offered when set before
    // an instance is created.
    bool offereventloop = false;
    // With the event loop: clap.posix-fd-support too (a host with timers only otherwise).
    bool offerfds = true;
    // on_timer calls made by runeventloop.
    int timercalls = 0;
    struct timer
    {
        clap_id id;
        uint32_t period;
        std::chrono::steady_clock::time_point due;
    };
    std::vector<timer> timers;
    std::map<int, clap_posix_fd_flags> fds;
    // Runs the host's event loop on this thread for `duration`: waits on the
    // registered descriptors (level-triggered, as hosts do) and fires due
    // timers, calling back `plugin`.
    void runeventloop (const clap_plugin* plugin, std::chrono::milliseconds duration);

    // clap.gui (host side), offered when `offergui` is set before an instance
    // is created. request_resize is recorded and answered with
    // `acceptresize`; an accepted size is passed to `onresize` first (a test
    // resizes its window there, or calls the plug-in's set_size as some
    // hosts do).
    bool offergui = false;
    bool acceptresize = true;
    std::vector<std::pair<uint32_t, uint32_t>> resizerequests;
    std::function<void (uint32_t, uint32_t)> onresize;
    int closedcalls = 0;
    bool closeddestroyed = false;

    // clap.context-menu (host side), offered when `offercontextmenu` is set
    // before an instance is created: populate adds `menuitems` for every
    // target (and records the target), perform records the action.
    bool offercontextmenu = false;
    struct menuitem
    {
        clap_context_menu_item_kind kind;
        std::string label;
        clap_id action = 0;
        bool enabled = true;
        bool checked = false;
    };
    std::vector<menuitem> menuitems;
    std::vector<clap_context_menu_target> populated;
    std::vector<std::pair<clap_context_menu_target, clap_id>> performed;

private:
    clap_host clap {};
    clap_host_params params {};
    clap_host_state state {};
    clap_host_tail tail {};
    clap_host_audio_ports audioports {};
    clap_host_preset_load presetload {};
    clap_host_log log {};
    clap_host_thread_check threadcheck {};
    clap_host_timer_support timersupport {};
    clap_host_posix_fd_support fdsupport {};
    clap_host_gui gui {};
    clap_host_context_menu contextmenu {};
    clap_id nexttimer = 1;
    std::atomic<std::thread::id> audiothread {};
};

// Input event list built by the test (events must be added in time order).
class inputevents
{
public:
    inputevents();
    void add (const void* event, uint32_t size);
    void paramvalue (uint32_t time, clap_id id, double value, uint16_t space = clap_core_event_space_id);
    // A modulation offset for the whole instance (note_id, port, channel, key -1).
    void parammod (uint32_t time, clap_id id, double amount, int32_t noteid = -1);
    void transport (uint32_t time, const clap_event_transport& t);
    void clear();
    uint32_t size() const { return static_cast<uint32_t> (offsets.size()); }
    const clap_input_events* get() const { return &list; }

private:
    std::vector<std::vector<unsigned char>> storage;
    std::vector<size_t> offsets;
    clap_input_events list {};
};

// Output event list: keeps copies of every pushed event.
class outputevents
{
public:
    outputevents();
    const clap_output_events* get() const { return &list; }
    std::vector<std::vector<unsigned char>> events;
    const clap_event_header& header (size_t i) const
    {
        return *reinterpret_cast<const clap_event_header*> (events[i].data());
    }

private:
    clap_output_events list {};
};

// One plug-in instance, created and initialised; destroyed with the object.
class instance
{
public:
    instance (const module& m, host& h);
    ~instance();
    instance (const instance&) = delete;
    instance& operator= (const instance&) = delete;

    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    const clap_plugin_audio_ports* ports = nullptr;
    const clap_plugin_tail* tail = nullptr;
    const clap_plugin_latency* latency = nullptr;
    const clap_plugin_render* render = nullptr;
    const clap_plugin_audio_ports_config* portsconfig = nullptr;
    const clap_plugin_configurable_audio_ports* configurable = nullptr;
    const clap_plugin_surround* surround = nullptr;
    const clap_plugin_ambisonic* ambisonic = nullptr;
    const clap_plugin_preset_load* presetload = nullptr;
    const clap_plugin_remote_controls* remotecontrols = nullptr;
    const clap_plugin_state_context* statecontext = nullptr;

    bool activate (double rate, uint32_t minframes, uint32_t maxframes);
    // Rendering offline (as a renderer or a bounce runs), then activate.
    bool activateoffline (double rate, uint32_t minframes, uint32_t maxframes);
    void deactivate();

    // Processes one block of stereo audio. With `inplace` the output buffers
    // are the input buffers; otherwise the output starts filled with NaN.
    clap_process_status process (std::vector<float>& left, std::vector<float>& right, uint32_t frames, bool inplace,
                                 const inputevents* in = nullptr, outputevents* out = nullptr,
                                 const clap_event_transport* transport = nullptr);

    // Processes one block on the main ports with as many channels as
    // `channels` holds (in place, or out of place into `outchannels`, which
    // start filled with NaN).
    clap_process_status process (std::vector<std::vector<float>>& channels, uint32_t frames, bool inplace);
    std::vector<std::vector<float>> outchannels;

    double value (clap_id id) const;
    // Sets values through flush (main thread while inactive, audio thread while active).
    void flush (const inputevents& in, outputevents* out = nullptr);
    // The main-thread callback the plug-in asked for, if any.
    void runcallback (host& h);

    // State through streams moving at most `piece` bytes per call: through
    // clap.state, or through clap.state-context with a context.
    bool save (std::vector<unsigned char>& bytes, size_t piece);
    bool load (const std::vector<unsigned char>& bytes, size_t piece);
    bool save (std::vector<unsigned char>& bytes, size_t piece, uint32_t context);
    bool load (const std::vector<unsigned char>& bytes, size_t piece, uint32_t context);

    bool active = false;
    std::vector<float> outleft, outright; // out-of-place outputs of the last block

    // What `plugin` points at: the plug-in's own functions and data, but its
    // audio-thread functions (start/stop_processing, reset, process) run
    // inside an `audiocall`, however a test calls them.
    struct hostedplugin
    {
        clap_plugin plugin {};
        const clap_plugin* own = nullptr;
        host* owner = nullptr;
    };

private:
    hostedplugin hosted;
    host& owner;
    int64_t steadytime = 0;
};

// Passes when `extension` (what the instance got by the extension's id) is
// offered and the plug-in gives the same one for `draftid`, the name hosts
// written against the extension's draft ask for.
::testing::AssertionResult offeredunderdraft (const instance& p, const void* extension, const char* draftid);
} // namespace claphost
