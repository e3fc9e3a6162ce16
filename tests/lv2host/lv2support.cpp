#include "tests/lv2host/lv2support.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/time/time.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace lv2test
{
fs::path installbundle()
{
    static int count = 0;
    const auto folder = fs::temp_directory_path()
                        / ("velloran-lv2-" + std::to_string (std::chrono::steady_clock::now().time_since_epoch().count()) + "-"
                           + std::to_string (++count));
    fs::create_directories (folder);
    fs::copy (VELLORAN_LV2_BUNDLE, folder / "Velloran.lv2", fs::copy_options::recursive);
    return folder;
}

std::string readfile (const fs::path& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

installedworld::installedworld() : folder (installbundle())
{
    setenv ("LV2_PATH", (folder.string() + ":/usr/lib/lv2").c_str(), 1);
    world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* u = lilv_new_uri (world, pluginuri);
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), u);
    lilv_node_free (u);
    // The plug-in's data (dsp.ttl) is read on first use, as hosts do.
    if (plugin != nullptr)
        lilv_plugin_get_num_ports (plugin);
}

installedworld::~installedworld()
{
    for (auto* node : nodes)
        lilv_node_free (node);
    lilv_world_free (world);
    fs::remove_all (folder);
}

const LilvNode* installedworld::uri (const std::string& t) { return nodes.emplace_back (lilv_new_uri (world, t.c_str())); }
const LilvNode* installedworld::string (const std::string& t) { return nodes.emplace_back (lilv_new_string (world, t.c_str())); }

std::string installedworld::text (const LilvNode* subject, const std::string& property)
{
    LilvNode* value = lilv_world_get (world, subject, uri (property), nullptr);
    std::string result = value != nullptr ? lilv_node_as_string (value) : "";
    lilv_node_free (value);
    return result;
}

const LilvPort* installedworld::port (const std::string& symbol)
{
    return plugin == nullptr ? nullptr : lilv_plugin_get_port_by_symbol (plugin, string (symbol));
}

hostedplugin::hostedplugin (installedworld& w, std::optional<int32_t> maxblock, int buffer, double rate) : world (w)
{
    if (w.plugin == nullptr)
        return;
    announced = maxblock.value_or (0);
    // Mapped now: run maps nothing (a realtime test counts its heap calls).
    uri = { urids.map (LV2_ATOM__Sequence), urids.map (LV2_ATOM__Chunk), urids.map (LV2_TIME__Position), urids.map (LV2_TIME__beatsPerMinute),
            urids.map (LV2_TIME__speed), urids.map (LV2_TIME__beatsPerBar), urids.map (LV2_TIME__beatUnit) };
    lv2_atom_forge_init (&forge, &urids.mapfeature);
    if (maxblock.has_value())
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &announced });
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    const LV2_Feature mapfeature { LV2_URID__map, &urids.mapfeature };
    const LV2_Feature unmapfeature { LV2_URID__unmap, &urids.unmapfeature };
    const LV2_Feature optionsfeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature boundedfeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] = { &mapfeature, &unmapfeature, &optionsfeature, &boundedfeature, nullptr };
    instance = lilv_plugin_instantiate (w.plugin, rate, features);
    if (instance == nullptr)
        return;

    const uint32_t count = lilv_plugin_get_num_ports (w.plugin);
    controls.assign (count, 0.0f);
    lilv_plugin_get_port_ranges_float (w.plugin, nullptr, nullptr, controls.data());
    events.assign (512, 0);
    notifications.assign (512, 0);
    const auto* audioclass = w.uri (LV2_CORE__AudioPort);
    const auto* atomclass = w.uri (LV2_ATOM__AtomPort);
    const auto* inputclass = w.uri (LV2_CORE__InputPort);
    inputs.reserve (count);
    outputs.reserve (count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const LilvPort* p = lilv_plugin_get_port_by_index (w.plugin, i);
        if (lilv_port_is_a (w.plugin, p, audioclass))
        {
            auto& list = lilv_port_is_a (w.plugin, p, inputclass) ? inputs : outputs;
            list.emplace_back (static_cast<size_t> (buffer), 0.0f);
            lilv_instance_connect_port (instance, i, list.back().data());
        }
        else if (lilv_port_is_a (w.plugin, p, atomclass))
            lilv_instance_connect_port (instance, i, lilv_port_is_a (w.plugin, p, inputclass) ? events.data() : notifications.data());
        else
        {
            if (std::isnan (controls[i]))
                controls[i] = 0.0f;
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
    }
}

hostedplugin::~hostedplugin()
{
    if (instance == nullptr)
        return;
    if (active)
        lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

bool hostedplugin::setcontrol (const std::string& symbol, float value)
{
    const LilvPort* p = world.port (symbol);
    if (p == nullptr)
        return false;
    controls[lilv_port_get_index (world.plugin, p)] = value;
    return true;
}

float hostedplugin::control (const std::string& symbol) const
{
    const LilvPort* p = world.port (symbol);
    return p == nullptr ? std::nanf ("") : controls[lilv_port_get_index (world.plugin, p)];
}

void hostedplugin::activate()
{
    if (! active)
        lilv_instance_activate (instance);
    active = true;
}

void hostedplugin::sendtempo (double bpm) { tempo = bpm; }

bool hostedplugin::playuntilreverb (int block)
{
    const auto last = static_cast<size_t> (block - 1);
    for (int k = 0; k < 4000; ++k)
    {
        run (block);
        if (outputs[0][last] != inputs[0][last])
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}

void hostedplugin::run (int frames, input fill)
{
    activate();
    // The output sequence's capacity, as hosts give it.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (notifications.data());
    out->atom.type = uri.chunk;
    out->atom.size = static_cast<uint32_t> (notifications.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (events.data());
    if (tempo > 0.0)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (events.data()), events.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, uri.position);
        lv2_atom_forge_key (&forge, uri.bpm);
        lv2_atom_forge_float (&forge, static_cast<float> (tempo));
        lv2_atom_forge_key (&forge, uri.speed);
        lv2_atom_forge_float (&forge, 0.0f);
        lv2_atom_forge_key (&forge, uri.beatsperbar);
        lv2_atom_forge_float (&forge, 4.0f);
        lv2_atom_forge_key (&forge, uri.beatunit);
        lv2_atom_forge_int (&forge, 4);
        lv2_atom_forge_pop (&forge, &object);
        lv2_atom_forge_pop (&forge, &sequence);
        tempo = 0.0;
    }
    else
    {
        seq->atom.type = uri.sequence;
        seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
    }
    std::mt19937 random (seed++);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    if (fill != asis)
        for (auto& channel : inputs)
            for (int i = 0; i < frames; ++i)
                channel[static_cast<size_t> (i)] = fill == noise ? dist (random) : 0.0f;
    lilv_instance_run (instance, static_cast<uint32_t> (frames));
    for (const auto& channel : outputs)
        for (int i = 0; i < frames; ++i)
            nonfiniteoutputs += std::isfinite (channel[static_cast<size_t> (i)]) ? 0 : 1;
}

std::vector<storedproperty> hostedplugin::save()
{
    std::vector<storedproperty> stored;
    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (iface == nullptr)
        return stored;
    struct context
    {
        hostedplugin* self;
        std::vector<storedproperty>* list;
    } c { this, &stored };
    iface->save (
        lilv_instance_get_handle (instance),
        [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
        {
            auto* ctx = static_cast<context*> (h);
            ctx->list->push_back ({ ctx->self->urids.unmap (key), ctx->self->urids.unmap (type), std::string (static_cast<const char*> (value), size) });
            return LV2_STATE_SUCCESS;
        },
        &c, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    return stored;
}

LV2_State_Status hostedplugin::restore (const std::string& key, const std::string& type, const std::string& value)
{
    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (iface == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    struct context
    {
        LV2_URID key, type;
        const std::string* value;
    } c { urids.map (key), urids.map (type), &value };
    return iface->restore (
        lilv_instance_get_handle (instance),
        [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
        {
            auto* ctx = static_cast<context*> (h);
            if (key != ctx->key)
                return nullptr;
            *size = ctx->value->size();
            *type = ctx->type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return ctx->value->data();
        },
        &c, 0, nullptr);
}

std::string hostedplugin::chunk()
{
    for (const auto& p : save())
        if (p.key == std::string (pluginuri) + "#state")
            return p.value;
    return {};
}

namespace
{
int64_t statusfield (const fs::path& status, const std::string& field)
{
    std::ifstream in (status);
    std::string line;
    while (std::getline (in, line))
        if (line.rfind (field, 0) == 0)
            return std::atoll (line.c_str() + field.size());
    return 0;
}
} // namespace

int64_t processwakeups()
{
    int64_t sum = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator ("/proc/self/task", error))
        sum += statusfield (task.path() / "status", "voluntary_ctxt_switches:");
    return sum;
}

double wakeupspersecond (double seconds)
{
    const auto before = processwakeups();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const double slept = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    // This thread's own wake-up at the end of its sleep is not the plug-in's.
    return static_cast<double> (processwakeups() - before - 1) / slept;
}

int64_t peakresidentkb() { return statusfield ("/proc/self/status", "VmHWM:"); }
} // namespace lv2test
