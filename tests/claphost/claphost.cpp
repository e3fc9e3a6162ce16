/*
 * Drives a CLAP plug-in in-process for tests: it loads the shared library, offers it a host that
 * records its requests, and feeds it parameters, events, audio and state. Calls from the plug-in
 * land in counters and lists on the host, which a test reads afterwards. The host and instance
 * share the host's audio thread id: the instance sets it around audio-thread calls, and the thread
 * check answers from it, so one thread can play both roles. An instance is built from a loaded
 * module and a host, both of which must outlive it, then activated, processed and deactivated.
 */
#include "tests/claphost/claphost.h"

#include "tests/claphost/processblock.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace claphost
{
// The module is a function-local static, so the first path that yields an entry wins and later
// calls return that module whatever path they pass. After a failed load the entry is still null
// and the next call tries again.
const module& load (const std::string& path)
{
    static module loaded;
    if (loaded.entry == nullptr)
    {
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test, and
        // RTLD_LOCAL keeps the plug-in's symbols from resolving references in libraries loaded
        // later.
        loaded.handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE (loaded.handle, nullptr) << dlerror();
        if (loaded.handle != nullptr)
            loaded.entry = static_cast<const clap_plugin_entry*> (dlsym (loaded.handle, "clap_entry"));
        EXPECT_NE (loaded.entry, nullptr);
    }
    return loaded;
}

// ---- host -------------------------------------------------------------------

namespace
{
// The callbacks are captureless lambdas, since CLAP takes plain function pointers, so this cast of
// host_data is their only way back to the object.
host& self (const clap_host* h) { return *static_cast<host*> (h->host_data); }
} // namespace

host::host()
{
    clap.version = clap_version_current;
    // The plug-in gets this address back through host_data, so a host has to stay where it was
    // built for as long as a plug-in uses it.
    clap.host_data = this;
    clap.name = "velloran test host";
    clap.vendor = "orchardly";
    clap.url = "";
    clap.version_text = "1";
    params.rescan = [] (const clap_host* h, uint32_t flags)
    {
        // Calls are counted while the flags are merged with OR: two rescans with flags 1 and 4
        // leave a count one of 2 and flags of 5, so the order and the flags of a single call are
        // not kept.
        ++self (h).rescans;
        self (h).rescanflags |= flags;
    };
    params.clear = [] (const clap_host*, clap_id, uint32_t) {};
    params.request_flush = [] (const clap_host* h) { ++self (h).flushrequests; };
    state.mark_dirty = [] (const clap_host* h) { ++self (h).dirtymarks; };
    tail.changed = [] (const clap_host* h) { ++self (h).tailchanges; };
    audioports.is_rescan_flag_supported = [] (const clap_host*, uint32_t) { return true; };
    audioports.rescan = [] (const clap_host* h, uint32_t flags)
    {
        ++self (h).portrescans;
        self (h).portrescanflags |= flags;
    };
    presetload.on_error = [] (const clap_host* h, uint32_t, const char*, const char*, int32_t, const char* message)
    { self (h).preseterrors.emplace_back (message != nullptr ? message : ""); };
    presetload.loaded = [] (const clap_host* h, uint32_t, const char*, const char* key)
    { self (h).presetsloaded.emplace_back (key != nullptr ? key : ""); };
    log.log = [] (const clap_host* h, clap_log_severity severity, const char* message)
    {
        const std::string text = message != nullptr ? message : "";
        // A misbehaviour report fails the running test at once, but the message still joins the
        // log below, where a test can look at it like any other severity.
        if (severity == clap_log_host_misbehaving)
            ADD_FAILURE() << "the plug-in says the host misbehaved: " << text;
        self (h).logged.push_back ({ severity, text });
    };
    // Inside an audiocall the same OS thread answers false here and true to is_audio_thread, so
    // the two roles exclude each other even when a test runs on a single thread.
    threadcheck.is_main_thread = [] (const clap_host* h)
    {
        const auto me = std::this_thread::get_id();
        return me == self (h).mainthread && me != self (h).audiothread.load();
    };
    threadcheck.is_audio_thread = [] (const clap_host* h) { return std::this_thread::get_id() == self (h).audiothread.load(); };
    timersupport.register_timer = [] (const clap_host* h, uint32_t period, clap_id* id)
    {
        auto& me = self (h);
        *id = me.nexttimer++;
        // A period of 0 is raised to 1 ms. The due time is the moment of registration, so a new
        // timer fires on the next pass of the event loop rather than one period later.
        me.timers.push_back ({ *id, std::max (period, 1u), std::chrono::steady_clock::now() });
        return true;
    };
    timersupport.unregister_timer = [] (const clap_host* h, clap_id id)
    {
        auto& t = self (h).timers;
        const auto found = std::find_if (t.begin(), t.end(), [id] (const timer& x) { return x.id == id; });
        if (found == t.end())
            return false;
        t.erase (found);
        return true;
    };
    // Registering a descriptor twice returns false and leaves the first flags in place, because
    // emplace does not overwrite; modify_fd is the way to change them.
    fdsupport.register_fd = [] (const clap_host* h, int fd, clap_posix_fd_flags flags)
    { return self (h).fds.emplace (fd, flags).second; };
    fdsupport.modify_fd = [] (const clap_host* h, int fd, clap_posix_fd_flags flags)
    {
        auto found = self (h).fds.find (fd);
        if (found == self (h).fds.end())
            return false;
        found->second = flags;
        return true;
    };
    fdsupport.unregister_fd = [] (const clap_host* h, int fd) { return self (h).fds.erase (fd) == 1; };
    gui.resize_hints_changed = [] (const clap_host*) {};
    gui.request_resize = [] (const clap_host* h, uint32_t width, uint32_t height)
    {
        auto& me = self (h);
        // The size is recorded even when the request is refused. If it is accepted, onresize runs
        // before this returns, so the plug-in may be called back while still inside its own
        // request.
        me.resizerequests.emplace_back (width, height);
        if (me.acceptresize && me.onresize)
            me.onresize (width, height);
        return me.acceptresize;
    };
    gui.request_show = [] (const clap_host*) { return false; };
    gui.request_hide = [] (const clap_host*) { return false; };
    gui.closed = [] (const clap_host* h, bool destroyed)
    {
        ++self (h).closedcalls;
        self (h).closeddestroyed = destroyed;
    };
    contextmenu.populate = [] (const clap_host* h, const clap_context_menu_target* target, const clap_context_menu_builder* builder)
    {
        auto& me = self (h);
        // A null target is stored as the global one, so a test sees one entry per populate call
        // whether or not the plug-in named a target.
        me.populated.push_back (target != nullptr ? *target : clap_context_menu_target { clap_context_menu_target_kind_global, 0 });
        for (const auto& item : me.menuitems)
        {
            // All four shapes are built and the kind picks one. They live only for this turn of
            // the loop, so the builder has to take what it needs during add_item. Kinds that carry
            // no data, such as a separator, fall to the default and pass null.
            const clap_context_menu_entry entry { item.label.c_str(), item.enabled, item.action };
            const clap_context_menu_check_entry check { item.label.c_str(), item.enabled, item.checked, item.action };
            const clap_context_menu_submenu submenu { item.label.c_str(), item.enabled };
            const clap_context_menu_item_title title { item.label.c_str(), item.enabled };
            const void* data = nullptr;
            switch (item.kind)
            {
                case clap_context_menu_kind_entry: data = &entry; break;
                case clap_context_menu_kind_check_entry: data = &check; break;
                case clap_context_menu_kind_begin_submenu: data = &submenu; break;
                case clap_context_menu_kind_title: data = &title; break;
                default: break;
            }
            // The first item the builder refuses ends the menu, and the plug-in is told that
            // populating failed.
            if (! builder->add_item (builder, item.kind, data))
                return false;
        }
        return true;
    };
    contextmenu.perform = [] (const clap_host* h, const clap_context_menu_target* target, clap_id action)
    {
        self (h).performed.emplace_back (target != nullptr ? *target : clap_context_menu_target { clap_context_menu_target_kind_global, 0 }, action);
        return true;
    };
    contextmenu.can_popup = [] (const clap_host*) { return false; };
    contextmenu.popup = [] (const clap_host*, const clap_context_menu_target*, int32_t, int32_t, int32_t) { return false; };
    clap.get_extension = [] (const clap_host* h, const char* id) -> const void*
    {
        auto& me = self (h);
        if (! me.offerextensions || id == nullptr)
            return nullptr;
        // The core set always, the event loop, gui and context menu on request.
        const struct
        {
            bool offered;
            const char* name;
            const void* extension;
        } extensions[] = {
            { true, clapids::params, &me.params },
            { true, clapids::state, &me.state },
            { true, clapids::tail, &me.tail },
            { true, clapids::audioports, &me.audioports },
            { true, clapids::presetload, &me.presetload },
            { true, clapids::log, &me.log },
            { true, clapids::threadcheck, &me.threadcheck },
            { me.offereventloop, clapids::timersupport, &me.timersupport },
            { me.offereventloop && me.offerfds, clapids::posixfdsupport, &me.fdsupport },
            { me.offergui, clapids::gui, &me.gui },
            { me.offercontextmenu, clapids::contextmenu, &me.contextmenu },
        };
        for (const auto& e : extensions)
            if (e.offered && std::strcmp (id, e.name) == 0)
                return e.extension;
        return nullptr;
    };
    clap.request_restart = [] (const clap_host*) {};
    clap.request_process = [] (const clap_host*) {};
    // The request is only counted. Nothing reaches the plug-in until a test calls
    // instance::runcallback.
    clap.request_callback = [] (const clap_host* h) { ++self (h).callbackrequests; };
}

// Marks the current thread as the audio thread and keeps the previous id. Because the destructor
// puts that id back instead of clearing it, calls can nest: leaving an inner one still leaves the
// outer one marked.
host::audiocall::audiocall (host& h) : owner (h), before (h.audiothread.exchange (std::this_thread::get_id())) {}

host::audiocall::~audiocall() { owner.audiothread.store (before); }

// Stands in for a GUI event loop on the calling thread. The duration is checked only between
// passes, so a slow callback or the last poll can make it run somewhat longer.
void host::runeventloop (const clap_plugin* plugin, std::chrono::milliseconds duration)
{
    using clock = std::chrono::steady_clock;
    const auto* timercallback = static_cast<const clap_plugin_timer_support*> (plugin->get_extension (plugin, clapids::timersupport));
    const auto* fdcallback = static_cast<const clap_plugin_posix_fd_support*> (plugin->get_extension (plugin, clapids::posixfdsupport));
    const auto end = clock::now() + duration;
    while (clock::now() < end)
    {
        // The poll list is a snapshot taken on each pass, because on_fd may register or unregister
        // descriptors while the results are being walked.
        std::vector<pollfd> waiting;
        for (const auto& [fd, flags] : fds)
            waiting.push_back ({ fd, static_cast<short> (((flags & clap_posix_fd_read) != 0 ? POLLIN : 0)
                                                         | ((flags & clap_posix_fd_write) != 0 ? POLLOUT : 0)),
                                 0 });
        ::poll (waiting.data(), waiting.size(), 5);
        for (const auto& w : waiting)
        {
            clap_posix_fd_flags ready = 0;
            ready |= (w.revents & POLLIN) != 0 ? clap_posix_fd_read : 0;
            ready |= (w.revents & POLLOUT) != 0 ? clap_posix_fd_write : 0;
            // poll reports errors and hang-ups even when they were not asked for, so a descriptor
            // registered for reading alone can still get the error flag.
            ready |= (w.revents & (POLLERR | POLLHUP)) != 0 ? clap_posix_fd_error : 0;
            // An earlier callback in this pass may have unregistered this descriptor, so
            // membership is checked again before it is delivered.
            if (ready != 0 && fds.count (w.fd) != 0 && fdcallback != nullptr)
                fdcallback->on_fd (plugin, w.fd, ready);
        }
        const auto now = clock::now();
        // Walked by index because on_timer may add or remove timers, which would invalidate
        // iterators. If timer A at index 0 removes itself, B slides into its slot and index 1 now
        // holds C, so B waits for the next pass.
        for (size_t i = 0; i < timers.size(); ++i)
        {
            if (timers[i].due > now)
                continue;
            // The next due time counts from now, not from the old due time, so late timers do not
            // fire in bursts: a 1 ms timer after a 5 ms poll gets one call, not five. It is set
            // before the callback, which may erase this element.
            timers[i].due = now + std::chrono::milliseconds (timers[i].period);
            ++timercalls;
            if (timercallback != nullptr)
                timercallback->on_timer (plugin, timers[i].id);
        }
    }
}

// ---- events -----------------------------------------------------------------

inputevents::inputevents()
{
    // The C struct points back at this object, so the list has to stay at its address while a
    // plug-in may read from it.
    list.ctx = this;
    list.size = [] (const clap_input_events* l) { return static_cast<const inputevents*> (l->ctx)->size(); };
    list.get = [] (const clap_input_events* l, uint32_t index) -> const clap_event_header*
    {
        const auto* me = static_cast<const inputevents*> (l->ctx);
        if (index >= me->size())
            return nullptr;
        return reinterpret_cast<const clap_event_header*> (me->storage[index].data());
    };
}

// Copies the raw bytes into a buffer of their own, so events of different sizes can share a list
// and the caller's struct may go away. Nothing is sorted here: CLAP expects events in time order,
// so they must be added that way.
void inputevents::add (const void* event, uint32_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (event);
    storage.emplace_back (bytes, bytes + size);
    offsets.push_back (storage.size() - 1);
}

void inputevents::paramvalue (uint32_t time, clap_id id, double value, uint16_t space)
{
    clap_event_param_value e {};
    e.header = { sizeof (e), time, space, clap_event_param_value_type, 0 };
    e.param_id = id;
    // In CLAP, -1 is the wildcard for note, port, channel and key, so the value applies to the
    // whole parameter and not to one voice. The space argument lets a test send the same event
    // under a different event space.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    add (&e, sizeof (e));
}

void inputevents::parammod (uint32_t time, clap_id id, double amount, int32_t noteid)
{
    clap_event_param_mod e {};
    e.header = { sizeof (e), time, clap_core_event_space_id, clap_event_param_mod_type, 0 };
    e.param_id = id;
    // With a note id of -1 the modulation reaches all voices; any other id narrows it to that
    // note.
    e.note_id = noteid;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.amount = amount;
    add (&e, sizeof (e));
}

void inputevents::transport (uint32_t time, const clap_event_transport& t)
{
    // The header is overwritten on a copy, so the caller fills in only the transport fields and
    // can reuse one struct at several times.
    auto copy = t;
    copy.header = { sizeof (copy), time, clap_core_event_space_id, clap_event_transport_type, 0 };
    add (&copy, sizeof (copy));
}

void inputevents::clear()
{
    storage.clear();
    offsets.clear();
}

outputevents::outputevents()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* l, const clap_event_header* e)
    {
        auto* me = static_cast<outputevents*> (l->ctx);
        const auto* bytes = reinterpret_cast<const unsigned char*> (e);
        // The size comes from the event's own header, so the bytes that follow the header are kept
        // too, and the copy outlasts the plug-in's struct.
        me->events.emplace_back (bytes, bytes + e->size);
        return true;
    };
}

// ---- instance ---------------------------------------------------------------

namespace
{
// The plug-in's audio-thread functions, called inside an audiocall.
const instance::hostedplugin& hostedof (const clap_plugin* p) { return *reinterpret_cast<const instance::hostedplugin*> (p); }

// Replaces four entries in the copied function table with wrappers that hold an audiocall for the
// length of the call and then forward to the plug-in's own pointer. Entries left alone run without
// the audio mark and receive the copy's address, so they reach the plug-in's data through the
// copied plugin_data.
void hostaudiothreadcalls (clap_plugin& plugin)
{
    plugin.start_processing = [] (const clap_plugin* p)
    {
        const auto& me = hostedof (p);
        const host::audiocall audio (*me.owner);
        return me.own->start_processing (me.own);
    };
    plugin.stop_processing = [] (const clap_plugin* p)
    {
        const auto& me = hostedof (p);
        const host::audiocall audio (*me.owner);
        me.own->stop_processing (me.own);
    };
    plugin.reset = [] (const clap_plugin* p)
    {
        const auto& me = hostedof (p);
        const host::audiocall audio (*me.owner);
        me.own->reset (me.own);
    };
    plugin.process = [] (const clap_plugin* p, const clap_process* block)
    {
        const auto& me = hostedof (p);
        const host::audiocall audio (*me.owner);
        return me.own->process (me.own, block);
    };
}
} // namespace

// On failure this reports and returns early with the extension pointers unfetched, so a test has
// to check plugin and the extensions it needs. Host offer flags the plug-in looks at during init
// must be set before this runs.
instance::instance (const module& m, host& h) : owner (h)
{
    const auto* factory = static_cast<const clap_plugin_factory*> (m.entry->get_factory (clapids::pluginfactory));
    if (factory == nullptr)
    {
        ADD_FAILURE() << "no plug-in factory";
        return;
    }
    const auto* own = factory->create_plugin (factory, h.get(), "com.orchardly.Velloran");
    if (own == nullptr || ! own->init (own))
    {
        ADD_FAILURE() << "plug-in creation failed";
        // A plug-in that was created but failed init is kept so that the destructor still destroys
        // it; if creation itself failed this is null and the destructor does nothing.
        plugin = own;
        return;
    }
    // The copy is made after init, so it picks up whatever init wrote into the struct. The plugin
    // pointer then refers to a member of this object, which ties the instance to its address.
    hosted = { *own, own, &h };
    hostaudiothreadcalls (hosted.plugin);
    plugin = &hosted.plugin;
    params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, clapids::params));
    state = static_cast<const clap_plugin_state*> (plugin->get_extension (plugin, clapids::state));
    ports = static_cast<const clap_plugin_audio_ports*> (plugin->get_extension (plugin, clapids::audioports));
    tail = static_cast<const clap_plugin_tail*> (plugin->get_extension (plugin, clapids::tail));
    latency = static_cast<const clap_plugin_latency*> (plugin->get_extension (plugin, clapids::latency));
    render = static_cast<const clap_plugin_render*> (plugin->get_extension (plugin, clapids::render));
    portsconfig = static_cast<const clap_plugin_audio_ports_config*> (plugin->get_extension (plugin, clapids::audioportsconfig));
    configurable = static_cast<const clap_plugin_configurable_audio_ports*> (
        plugin->get_extension (plugin, clapids::configurableaudioports));
    surround = static_cast<const clap_plugin_surround*> (plugin->get_extension (plugin, clapids::surround));
    ambisonic = static_cast<const clap_plugin_ambisonic*> (plugin->get_extension (plugin, clapids::ambisonic));
    presetload = static_cast<const clap_plugin_preset_load*> (plugin->get_extension (plugin, clapids::presetload));
    remotecontrols = static_cast<const clap_plugin_remote_controls*> (plugin->get_extension (plugin, clapids::remotecontrols));
    statecontext = static_cast<const clap_plugin_state_context*> (plugin->get_extension (plugin, clapids::statecontext));
}

::testing::AssertionResult offeredunderdraft (const instance& p, const void* extension, const char* draftid)
{
    if (extension == nullptr)
        return ::testing::AssertionFailure() << "the extension is not offered";
    const void* draft = p.plugin->get_extension (p.plugin, draftid);
    if (draft != extension)
        return ::testing::AssertionFailure() << draftid << " gives " << draft << ", not " << extension;
    return ::testing::AssertionSuccess();
}

instance::~instance()
{
    if (plugin == nullptr)
        return;
    // CLAP allows destroy only on a deactivated plug-in, so a test that ends while active is wound
    // down here.
    if (active)
        deactivate();
    plugin->destroy (plugin);
}

bool instance::activate (double rate, uint32_t minframes, uint32_t maxframes)
{
    active = plugin->activate (plugin, rate, minframes, maxframes);
    if (active)
    {
        // A refused start_processing fails the test but leaves active set, because the plug-in was
        // activated and still has to be deactivated.
        EXPECT_TRUE (plugin->start_processing (plugin));
    }
    return active;
}

bool instance::activateoffline (double rate, uint32_t minframes, uint32_t maxframes)
{
    // The render mode is set before activation, so the plug-in can size itself for it. Each step
    // runs only if the one before succeeded, and the mode stays offline for later activations.
    return render != nullptr && render->set (plugin, clap_render_offline) && activate (rate, minframes, maxframes);
}

void instance::deactivate()
{
    // Undoes activate in reverse order: processing has to stop before the plug-in may be
    // deactivated.
    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    active = false;
}

clap_process_status instance::process (std::vector<float>& left, std::vector<float>& right, uint32_t frames, bool inplace,
                                       const inputevents* in, outputevents* out, const clap_event_transport* transport)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Outputs start as NaN so that a sample the plug-in forgets to write shows up. The extra slot
    // is a guard: with 64 frames, samples 0 to 63 are output and index 64 keeps 12345 unless the
    // plug-in writes past the end.
    outleft.assign (frames + 1, nan);
    outright.assign (frames + 1, nan);
    outleft[frames] = outright[frames] = 12345.0f; // must stay untouched

    float* inputs[2] = { left.data(), right.data() };
    // In place, input and output are the same memory, so left and right are overwritten and must
    // hold at least the given number of frames.
    float* outputs[2] = { inplace ? left.data() : outleft.data(), inplace ? right.data() : outright.data() };
    processblock block (inputs, outputs, 2, frames);
    block.events (in, out);
    auto& p = block.process;
    p.steady_time = steadytime;
    p.transport = transport;
    // The block already holds the old time, so two calls of 256 frames starting at 0 send 0 and
    // then 256. Both process overloads advance the same counter.
    steadytime += frames;
    const auto status = plugin->process (plugin, &p);
    if (inplace)
    {
        // Brings the in-place result to where the other mode leaves it, so tests read outleft and
        // outright either way. The plug-in did not see those buffers, so the guard value tells
        // nothing in this mode.
        std::copy (left.begin(), left.begin() + frames, outleft.begin());
        std::copy (right.begin(), right.begin() + frames, outright.begin());
    }
    return status;
}

clap_process_status instance::process (std::vector<std::vector<float>>& channels, uint32_t frames, bool inplace)
{
    const auto count = static_cast<uint32_t> (channels.size());
    // The channel count follows from the argument, and unlike the stereo overload there is no
    // guard slot and no events or transport are passed.
    outchannels.assign (count, std::vector<float> (frames, std::numeric_limits<float>::quiet_NaN()));
    std::vector<float*> inputs, outputs;
    for (uint32_t c = 0; c < count; ++c)
    {
        inputs.push_back (channels[c].data());
        outputs.push_back (inplace ? channels[c].data() : outchannels[c].data());
    }
    processblock block (inputs.data(), outputs.data(), count, frames);
    auto& p = block.process;
    p.steady_time = steadytime;
    steadytime += frames;
    const auto status = plugin->process (plugin, &p);
    if (inplace)
        outchannels = channels;
    return status;
}

double instance::value (clap_id id) const
{
    // Starts as NaN so that a failed lookup which writes nothing returns a number equal to
    // nothing, and a later comparison in the test fails too.
    double v = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (params->get_value (plugin, id, &v));
    return v;
}

void instance::flush (const inputevents& in, outputevents* out)
{
    outputevents discard;
    // CLAP wants flush on the audio thread while the plug-in is active and on the main thread
    // otherwise. The optional holds the audio mark only in the first case, and keeps it until the
    // function returns.
    std::optional<host::audiocall> audio;
    if (active)
        audio.emplace (owner);
    params->flush (plugin, in.get(), (out != nullptr ? out : &discard)->get());
}

void instance::runcallback (host& h)
{
    if (h.callbackrequests > 0)
    {
        // Cleared before the call so that a request made from within on_main_thread survives for
        // the next run. Several pending requests collapse into one call, as CLAP permits.
        h.callbackrequests = 0;
        plugin->on_main_thread (plugin);
    }
}

namespace
{
// Shared by both stream directions: saving uses out, loading uses in and position. The piece size
// caps the bytes moved per call and has to be at least 1 for a stream to make progress.
struct streamdata
{
    std::vector<unsigned char>* out = nullptr;
    const std::vector<unsigned char>* in = nullptr;
    size_t position = 0;
    size_t piece = 1;
};
} // namespace

bool instance::save (std::vector<unsigned char>& bytes, size_t piece) { return save (bytes, piece, 0); }

bool instance::load (const std::vector<unsigned char>& bytes, size_t piece) { return load (bytes, piece, 0); }

// Context 0: through clap.state.
bool instance::save (std::vector<unsigned char>& bytes, size_t piece, uint32_t context)
{
    bytes.clear();
    streamdata data;
    data.out = &bytes;
    data.piece = piece;
    clap_ostream stream { &data, [] (const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t
                          {
                              auto* d = static_cast<streamdata*> (s->ctx);
                              // A short write is deliberate, to make the plug-in loop over the
                              // rest: 10 bytes with a piece of 4 go out as 4, 4 and 2.
                              const auto n = std::min<uint64_t> (size, d->piece);
                              const auto* b = static_cast<const unsigned char*> (buffer);
                              d->out->insert (d->out->end(), b, b + n);
                              return static_cast<int64_t> (n);
                          } };
    // A context other than 0 goes through the state-context extension, which must then have been
    // found; load chooses in the same way.
    return context == 0 ? state->save (plugin, &stream) : statecontext->save (plugin, &stream, context);
}

bool instance::load (const std::vector<unsigned char>& bytes, size_t piece, uint32_t context)
{
    streamdata data;
    data.in = &bytes;
    data.piece = piece;
    clap_istream stream { &data, [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
                          {
                              auto* d = static_cast<streamdata*> (s->ctx);
                              // The bytes left are part of the minimum, so position cannot pass
                              // the end and the subtraction cannot wrap. Reading 10 bytes with a
                              // piece of 4 gives 4, 4, 2 and then 0, which CLAP defines as the end
                              // of the stream.
                              const auto n = std::min<uint64_t> ({ size, d->piece, d->in->size() - d->position });
                              if (n > 0)
                                  std::memcpy (buffer, d->in->data() + d->position, n);
                              d->position += n;
                              return static_cast<int64_t> (n);
                          } };
    return context == 0 ? state->load (plugin, &stream) : statecontext->load (plugin, &stream, context);
}
} // namespace claphost
