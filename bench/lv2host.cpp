// A plain LV2 host on lilv (see lv2host.h).
#include "bench/lv2host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace benchsupport
{
// ---- the world -----------------------------------------------------------------
lv2world::lv2world (const std::string& lv2path)
{
    // The world owns all that lilv loads: plug-in pointers from find and the instances built on it
    // stay usable only while this object lives.
    world = lilv_world_new();
    LilvNode* path = lilv_new_string (world, lv2path.c_str());
    // The option has to be set before lilv_world_load_all, which reads the search path when it
    // scans for bundles.
    lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free (path);
    lilv_world_load_all (world);
}

lv2world::~lv2world() { lilv_world_free (world); }

const LilvPlugin* lv2world::find (const std::string& uri) const
{
    // The node serves only as a search key and is freed here. The plug-in returned belongs to the
    // world, so callers must not free it.
    LilvNode* node = lilv_new_uri (world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    lilv_node_free (node);
    return plugin;
}

// ---- the worker -----------------------------------------------------------------
// Requests scheduled by the plug-in (any thread) are worked on the worker
// thread; responses wait for the end of the next run.
struct lv2instance::worker
{
    // Guards requests, responses and exiting. The fields interface and handle need no lock, since
    // they are written before start() and only read afterwards.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::vector<uint8_t>> requests, responses;
    bool exiting = false;
    const LV2_Worker_Interface* interface = nullptr;
    LV2_Handle handle = nullptr;
    LV2_Worker_Schedule schedule {};
    std::thread thread;

    worker()
    {
        // The plug-in gets this address as its schedule handle, so a worker must stay where it was
        // built; the instance holds it by unique_ptr.
        schedule.handle = this;
        // A lambda without captures converts to the C function pointer LV2 expects, so the object
        // comes in through the handle instead.
        schedule.schedule_work = [] (LV2_Worker_Schedule_Handle h, uint32_t size, const void* data)
        {
            auto* self = static_cast<worker*> (h);
            const auto* bytes = static_cast<const uint8_t*> (data);
            {
                const std::lock_guard<std::mutex> held (self->lock);
                // The bytes are copied, because the plug-in may reuse its memory as soon as this
                // call returns.
                self->requests.emplace_back (bytes, bytes + size);
            }
            self->wake.notify_one();
            return LV2_WORKER_SUCCESS;
        };
    }

    // Kept apart from construction: the schedule feature must exist before the plug-in is
    // instantiated, but its handle and interface are known only afterwards. Requests made during
    // instantiation wait in the queue, and the first check of the wait condition finds them.
    void start()
    {
        thread = std::thread ([this]
        {
            pthread_setname_np (pthread_self(), "lv2hostworker");
            std::unique_lock<std::mutex> held (lock);
            for (;;)
            {
                // Exit is tested before the queue, so requests still waiting at shutdown are
                // dropped rather than worked.
                wake.wait (held, [this] { return exiting || ! requests.empty(); });
                if (exiting)
                    return;
                auto request = std::move (requests.front());
                requests.pop_front();
                // The lock is released while the plug-in works. respond() takes the same
                // non-recursive mutex from inside work() and would deadlock otherwise, and
                // schedule_work would block for the length of the job.
                held.unlock();
                if (interface != nullptr)
                    interface->work (handle, respond, this, static_cast<uint32_t> (request.size()), request.data());
                held.lock();
            }
        });
    }

    // Handed to the plug-in's work() along with this worker as the handle. It runs on the worker
    // thread and only stores a copy of the response for deliver() to pass on.
    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle h, uint32_t size, const void* data)
    {
        auto* self = static_cast<worker*> (h);
        const auto* bytes = static_cast<const uint8_t*> (data);
        const std::lock_guard<std::mutex> held (self->lock);
        self->responses.emplace_back (bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    // Audio thread, after run: never waits for the worker thread.
    void deliver()
    {
        if (interface == nullptr)
            return;
        // If the other side holds the lock at this moment, the responses stay queued, in order,
        // for the deliver() of a later run.
        if (std::unique_lock<std::mutex> held (lock, std::try_to_lock); held.owns_lock())
            while (! responses.empty())
            {
                auto response = std::move (responses.front());
                responses.pop_front();
                interface->work_response (handle, static_cast<uint32_t> (response.size()), response.data());
            }
        // end_run is optional in the interface. When present it is called after each run, even if
        // no response was delivered.
        if (interface->end_run != nullptr)
            interface->end_run (handle);
    }

    ~worker()
    {
        {
            // Setting the flag under the lock keeps the worker thread from missing it between
            // testing its condition and going to sleep, which would leave join() waiting forever.
            const std::lock_guard<std::mutex> held (lock);
            exiting = true;
        }
        wake.notify_one();
        // Not joinable when instantiation failed and start() was never reached.
        if (thread.joinable())
            thread.join();
    }
};

// ---- the instance ---------------------------------------------------------------
lv2instance::lv2instance (lv2world& w, const LilvPlugin* p, double samplerate, int block)
    : plugin (p), world (w.world), maxblock (block), rate (static_cast<float> (samplerate))
{
    // Failures are reported through error with instance left null, a state in which activate,
    // deactivate and the destructor do nothing to the plug-in.
    if (plugin == nullptr)
    {
        error = "no such plug-in";
        return;
    }
    const auto intatom = urids.map (LV2_ATOM__Int);
    sequenceurid = urids.map (LV2_ATOM__Sequence);
    chunkurid = urids.map (LV2_ATOM__Chunk);
    // Each option holds a pointer to its value, so the values are members that live as long as the
    // instance. The entry with key 0 ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intatom, &maxblock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intatom, &minblock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intatom, &maxblock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), urids.map (LV2_ATOM__Float), &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapfeature { LV2_URID__map, &urids.mapfeature };
    const LV2_Feature unmapfeature { LV2_URID__unmap, &urids.unmapfeature };
    const LV2_Feature optionsfeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature boundedfeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // Paths as they are: this host keeps no state folder of its own.
    static LV2_State_Map_Path mappath { nullptr, [] (LV2_State_Map_Path_Handle, const char* path) { return strdup (path); },
                                        [] (LV2_State_Map_Path_Handle, const char* path) { return strdup (path); } };
    // This pairs with the strdup calls above: paths allocated with malloc have to go back through
    // free. Both structs are static, so a pointer the plug-in keeps outlives this constructor.
    static LV2_State_Free_Path freepath { nullptr, [] (LV2_State_Free_Path_Handle, char* path) { std::free (path); } };
    const LV2_Feature mappathfeature { LV2_STATE__mapPath, &mappath };
    const LV2_Feature freepathfeature { LV2_STATE__freePath, &freepath };
    std::vector<const LV2_Feature*> features { &mapfeature, &unmapfeature, &optionsfeature, &boundedfeature, &mappathfeature, &freepathfeature };
    // A worker thread only for a plug-in that may schedule work.
    LilvNode* schedule = lilv_new_uri (world, LV2_WORKER__schedule);
    // True whether the plug-in lists the feature as required or as optional.
    const bool wantsworker = lilv_plugin_has_feature (plugin, schedule);
    lilv_node_free (schedule);
    // Declared outside the branch because the feature list keeps its address until instantiation.
    LV2_Feature workerfeature { LV2_WORKER__schedule, nullptr };
    if (wantsworker)
    {
        work = std::make_unique<worker>();
        workerfeature.data = &work->schedule;
        features.push_back (&workerfeature);
    }
    // LV2 finds the end of the feature array by its null entry, so this must be pushed last.
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, samplerate, features.data());
    if (instance == nullptr)
    {
        error = "instantiation failed";
        return;
    }
    if (work != nullptr)
    {
        work->handle = lilv_instance_get_handle (instance);
        // Null when the plug-in exposes no worker interface; the thread then discards requests and
        // deliver() returns at once.
        work->interface = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
        work->start();
    }

    const uint32_t count = lilv_plugin_get_num_ports (plugin);
    // Sized once for all ports, indexed by port number. Control ports are connected to the
    // addresses of these elements, so the vector must not be resized later.
    controls.assign (count, 0.0f);
    // Writes each port's default value, or NaN where the plug-in declares none; connect() turns
    // the NaN of a control port into 0.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, controls.data());
    audio.reserve (count);
    atoms.reserve (count);
    for (uint32_t i = 0; i < count; ++i)
        connect (i, lilv_plugin_get_port_by_index (plugin, i));
}

void lv2instance::connect (uint32_t index, const LilvPort* lilvport)
{
    // Tests the port against one class URI, with a temporary node for the query.
    auto is = [&] (const char* uri)
    {
        LilvNode* node = lilv_new_uri (world, uri);
        const bool result = lilv_port_is_a (plugin, lilvport, node);
        lilv_node_free (node);
        return result;
    };
    const bool input = is (LV2_CORE__InputPort);
    if (is (LV2_CORE__ControlPort))
    {
        if (std::isnan (controls[index]))
            controls[index] = 0.0f;
        lilv_instance_connect_port (instance, index, &controls[index]);
    }
    else if (is (LV2_ATOM__AtomPort))
    {
        LilvNode* minimum = lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize);
        LilvNodes* sizes = lilv_port_get_value (plugin, lilvport, minimum);
        // At least 64 KiB, or more if the port asks for it.
        const int bytes = std::max (65536, sizes != nullptr && lilv_nodes_size (sizes) > 0 ? lilv_node_as_int (lilv_nodes_get_first (sizes)) : 0);
        lilv_nodes_free (sizes);
        lilv_node_free (minimum);
        // Elements of 64 bits give the 8-byte alignment atoms need, and the extra one covers the
        // rounding down and the atom header. For 65536 bytes that makes 8193 elements, 65544
        // bytes, of which 65536 remain after the header.
        atoms.emplace_back (std::vector<uint64_t> (static_cast<size_t> (bytes) / 8 + 1, 0), input);
        // The first atom input in port order becomes the control input, the only one that receives
        // queued messages.
        if (input && controlinput == nullptr)
            controlinput = atoms.back().first.data();
        lilv_instance_connect_port (instance, index, atoms.back().first.data());
    }
    else
    {
        // Audio (and CV, were there any): a buffer of the host's.
        audio.emplace_back (static_cast<size_t> (maxblock), 0.0f);
        // Only audio ports are listed for the caller. Another kind of port still gets a buffer, so
        // that the plug-in has valid memory to use.
        if (is (LV2_CORE__AudioPort))
            (input ? inputs : outputs).push_back (audio.back().data());
        lilv_instance_connect_port (instance, index, audio.back().data());
    }
}

lv2instance::~lv2instance()
{
    if (instance == nullptr)
        return;
    // LV2 wants an activated plug-in deactivated before its clean-up; this does nothing if it is
    // not active.
    deactivate();
    work.reset(); // the worker thread ends before the plug-in goes
    lilv_instance_free (instance);
}

std::string lv2instance::writable (const std::string& suffix) const
{
    std::string found;
    LilvNode* predicate = lilv_new_uri (world, LV2_PATCH__writable);
    LilvNodes* values = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), predicate, nullptr);
    LILV_FOREACH (nodes, i, values)
    {
        const std::string uri = lilv_node_as_uri (lilv_nodes_get (values, i));
        // The length test comes first because the subtraction is unsigned and would wrap for a URI
        // shorter than the suffix. If several URIs match, the last one found is returned.
        if (uri.size() >= suffix.size() && uri.compare (uri.size() - suffix.size(), suffix.size(), suffix) == 0)
            found = uri;
    }
    lilv_nodes_free (values);
    lilv_node_free (predicate);
    return found;
}

std::string lv2instance::property (const std::string& suffix)
{
    const auto mapped = urids.endingwith (suffix);
    return mapped.empty() ? writable (suffix) : mapped;
}

namespace
{
const LilvPort* portbysymbol (LilvWorld* world, const LilvPlugin* plugin, const std::string& symbol)
{
    LilvNode* node = lilv_new_string (world, symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, node);
    lilv_node_free (node);
    return port;
}
} // namespace

bool lv2instance::setcontrol (const std::string& symbol, float value)
{
    const LilvPort* port = portbysymbol (world, plugin, symbol);
    if (port == nullptr)
        return false;
    // The port is connected to this very float, so the plug-in sees the value at its next run
    // without any message.
    controls[lilv_port_get_index (plugin, port)] = value;
    return true;
}

float lv2instance::control (const std::string& symbol) const
{
    const LilvPort* port = portbysymbol (world, plugin, symbol);
    // Reads the connected float, so for an output control port this is what the plug-in last
    // wrote.
    return port == nullptr ? std::nanf ("") : controls[lilv_port_get_index (plugin, port)];
}

namespace
{
// A patch:Set of `property` to the value `forgevalue` writes, as an atom.
template <typename Value>
std::vector<uint8_t> patchset (lv2urids& urids, const std::string& property, size_t valuebytes, Value&& forgevalue)
{
    // The 256 bytes leave room for headers, keys and padding around the value. A float message
    // takes 64: 8 for the atom header, 8 for the object's id and type, and 24 for each of the two
    // properties.
    std::vector<uint8_t> buffer (256 + valuebytes);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urids.mapfeature);
    lv2_atom_forge_set_buffer (&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object (&forge, &frame, 0, urids.map (LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, urids.map (property));
    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
    forgevalue (forge);
    // Closes the object. The forge has been adding to the size in its header with every write
    // since the frame was opened.
    lv2_atom_forge_pop (&forge, &frame);
    // Cuts the buffer to the finished atom. The size field leaves out the header itself, so a
    // float message has 56 there and 64 bytes in all.
    buffer.resize (sizeof (LV2_Atom) + reinterpret_cast<const LV2_Atom*> (buffer.data())->size);
    return buffer;
}
} // namespace

void lv2instance::setfloat (const std::string& property, float value)
{
    queue (patchset (urids, property, sizeof (float), [&] (LV2_Atom_Forge& forge) { lv2_atom_forge_float (&forge, value); }));
}

void lv2instance::setpath (const std::string& property, const std::string& path)
{
    // The extra byte is for the terminating null, which the forge writes after the path although
    // the length passed to it excludes it.
    queue (patchset (urids, property, path.size() + 1,
                     [&] (LV2_Atom_Forge& forge) { lv2_atom_forge_path (&forge, path.c_str(), static_cast<uint32_t> (path.size())); }));
}

void lv2instance::queue (std::vector<uint8_t> atom) { pending.push_back (std::move (atom)); }

void lv2instance::activate()
{
    // The flag makes repeated calls harmless: the plug-in sees activate and deactivate strictly in
    // turn.
    if (instance != nullptr && ! active)
        lilv_instance_activate (instance);
    active = instance != nullptr;
}

void lv2instance::deactivate()
{
    if (active)
        lilv_instance_deactivate (instance);
    active = false;
}

// Input sequences empty but for the queued messages (on the control input);
// output sequences as large as their buffers (the LV2 convention: a Chunk).
void lv2instance::writecontrolinput()
{
    for (auto& [buffer, input] : atoms)
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (buffer.data());
        // The atom size does not count the atom's own header, so the header is taken off the
        // buffer's length.
        const auto capacity = static_cast<uint32_t> (buffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        seq->atom.type = input ? sequenceurid : chunkurid;
        // An empty sequence still has its body header of unit and pad, 8 bytes. The sizes are set
        // afresh before each run because the plug-in overwrites the output header and the last
        // run's events must not be seen again.
        seq->atom.size = input ? static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body)) : capacity;
        seq->body.unit = 0;
        seq->body.pad = 0;
        if (buffer.data() != controlinput)
            continue;
        for (const auto& message : pending)
        {
            // An event is an 8-byte time stamp followed by the message atom, padded to a multiple
            // of 8. A 64-byte float message takes 72, and the sequence size goes from 8 to 80.
            const auto bytes = lv2_atom_pad_size (static_cast<uint32_t> (sizeof (LV2_Atom_Event) - sizeof (LV2_Atom) + message.size()));
            if (seq->atom.size + bytes > capacity)
                break;
            // The size counts from the start of the body, so it is also the offset of the next
            // free event position.
            auto* event = reinterpret_cast<LV2_Atom_Event*> (reinterpret_cast<uint8_t*> (&seq->body) + seq->atom.size);
            // All messages apply from the first frame of the block and keep the order in which
            // they were queued.
            event->time.frames = 0;
            std::memcpy (&event->body, message.data(), message.size());
            seq->atom.size += bytes;
        }
    }
    // Emptied after each pass, so that no message is sent twice.
    pending.clear();
}

void lv2instance::run (int frames)
{
    // Needed even without messages if there are atom ports, as their headers must be reset for
    // every run.
    if (! pending.empty() || ! atoms.empty())
        writecontrolinput();
    lilv_instance_run (instance, static_cast<uint32_t> (frames));
    if (work != nullptr)
        work->deliver();
}
} // namespace benchsupport
