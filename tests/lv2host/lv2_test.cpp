// The LV2 plug-in as an LV2 host sees it: the bundle is installed into a
// folder on LV2_PATH, discovered and instantiated through lilv (the library
// behind most LV2 hosts) under the plug-in's URI, and run for a few blocks.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* pluginuri = "https://orchardly.example/velloran";

// The host's URID map: every URI gets the next number.
struct uridmap
{
    std::vector<std::string> uris;
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) -> LV2_URID
                           {
                               auto& list = static_cast<uridmap*> (h)->uris;
                               for (size_t i = 0; i < list.size(); ++i)
                                   if (list[i] == uri)
                                       return static_cast<LV2_URID> (i + 1);
                               list.emplace_back (uri);
                               return static_cast<LV2_URID> (list.size());
                           } };
    LV2_URID map (const char* uri) { return feature.map (feature.handle, uri); }
};

namespace fs = std::filesystem;

// A copy of the built bundle in a fresh plug-in folder, as an installer leaves it.
fs::path installbundle()
{
    const auto folder = fs::temp_directory_path()
                        / ("velloran-lv2-" + std::to_string (std::chrono::steady_clock::now().time_since_epoch().count()));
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

// A lilv world over a freshly installed copy of the bundle.
class installedworld
{
public:
    installedworld() : folder (installbundle())
    {
        setenv ("LV2_PATH", folder.c_str(), 1);
        world = lilv_world_new();
        lilv_world_load_all (world);
        LilvNode* uri = lilv_new_uri (world, pluginuri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        // The plug-in's data (dsp.ttl, where its parameters are described) is
        // read on first use, as hosts do when they look at its ports.
        if (plugin != nullptr)
            lilv_plugin_get_num_ports (plugin);
    }
    ~installedworld()
    {
        for (auto* node : nodes)
            lilv_node_free (node);
        lilv_world_free (world);
        fs::remove_all (folder);
    }
    // A node owned by the world wrapper.
    const LilvNode* uri (const std::string& text) { return nodes.emplace_back (lilv_new_uri (world, text.c_str())); }
    // The one value of `property` on `subject` as text ("" when there is none).
    std::string text (const LilvNode* subject, const std::string& property)
    {
        LilvNode* value = lilv_world_get (world, subject, uri (property), nullptr);
        std::string result = value != nullptr ? lilv_node_as_string (value) : "";
        lilv_node_free (value);
        return result;
    }

    fs::path folder;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;

private:
    std::vector<LilvNode*> nodes;
};

const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";
const std::string rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
} // namespace

TEST (Lv2, TheGeneratedTurtleNamesThePluginByItsUri)
{
    const auto manifest = readfile (fs::path (VELLORAN_LV2_BUNDLE) / "manifest.ttl");
    EXPECT_NE (manifest.find ("<" + std::string (pluginuri) + ">"), std::string::npos);
    EXPECT_NE (manifest.find ("<" + std::string (pluginuri) + ":preset1>"), std::string::npos);
    EXPECT_EQ (manifest.find ("<Velloran>"), std::string::npos);
}

TEST (Lv2, AHostFindsInstantiatesAndRunsTheInstalledBundle)
{
    const auto folder = installbundle();
    setenv ("LV2_PATH", folder.c_str(), 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, pluginuri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    ASSERT_NE (plugin, nullptr) << "no plug-in " << pluginuri << " on " << folder;
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_get_uri (plugin)), pluginuri);

    uridmap urids;
    const int32_t maxblock = 256;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxblock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapfeature { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsfeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedfeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] = { &mapfeature, &optionsfeature, &boundedfeature, nullptr };
    LilvInstance* instance = lilv_plugin_instantiate (plugin, 48000.0, features);
    ASSERT_NE (instance, nullptr);

    // Connect every port: audio to buffers, atom ports to empty sequences,
    // control ports to their defaults.
    LilvNode* audioclass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* atomclass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputclass = lilv_new_uri (world, LV2_CORE__InputPort);
    const uint32_t portcount = lilv_plugin_get_num_ports (plugin);
    std::vector<std::vector<float>> audioin, audioout;
    std::vector<std::vector<uint64_t>> atoms;
    std::vector<float> controls (portcount, 0.0f);
    std::vector<float> defaults (portcount, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    const LV2_URID sequence = urids.map (LV2_ATOM__Sequence), chunk = urids.map (LV2_ATOM__Chunk);
    std::vector<std::pair<LV2_Atom_Sequence*, bool>> sequences;
    for (uint32_t i = 0; i < portcount; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool input = lilv_port_is_a (plugin, port, inputclass);
        if (lilv_port_is_a (plugin, port, audioclass))
        {
            auto& list = input ? audioin : audioout;
            list.emplace_back (maxblock, 0.0f);
            lilv_instance_connect_port (instance, i, list.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomclass))
        {
            atoms.emplace_back (2048, 0);
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (atoms.back().data());
            sequences.emplace_back (seq, input);
            lilv_instance_connect_port (instance, i, seq);
        }
        else
        {
            controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
    }
    ASSERT_EQ (audioin.size(), 2u);
    ASSERT_EQ (audioout.size(), 2u);

    lilv_instance_activate (instance);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    bool reverb = false;
    for (int block = 0; block < 400 && ! reverb; ++block)
    {
        for (auto& [seq, input] : sequences)
        {
            seq->atom.type = input ? sequence : chunk;
            seq->atom.size = input ? static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body))
                                   : static_cast<uint32_t> (2048 * sizeof (uint64_t) - sizeof (LV2_Atom));
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
        for (auto& channel : audioin)
            for (auto& sample : channel)
                sample = noise (random);
        lilv_instance_run (instance, static_cast<uint32_t> (maxblock));
        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < maxblock; ++i)
            {
                ASSERT_TRUE (std::isfinite (audioout[c][static_cast<size_t> (i)]));
                reverb = reverb || audioout[c][static_cast<size_t> (i)] != audioin[c][static_cast<size_t> (i)];
            }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_TRUE (reverb) << "the output never differed from the input";
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);

    for (auto* node : { uri, audioclass, atomclass, inputclass })
        lilv_node_free (node);
    lilv_world_free (world);
    fs::remove_all (folder);
}

// The stepped parameters as a host reads them from the installed bundle: every
// scale point's value is a step of the parameter's own range (the value a host
// sends when the user picks that label), labels in order, and the parameter is
// marked integer and enumeration.
TEST (Lv2, SteppedParametersAreListsWhoseValuesAndLabelsAgree)
{
    struct stepped
    {
        const char* id;
        int minimum, maximum;
        std::vector<std::string> labels;
    };
    const std::vector<std::string> curves { "None", "High-pass", "HP resonance", "Low-pass", "LP resonance", "Pan", "Density", "Shimmer" };
    std::vector<std::string> quarters { "off" }, pitches;
    for (int k = 1; k <= 16; ++k)
        quarters.push_back (std::to_string (k) + "qn");
    for (int k = -24; k <= 24; ++k)
        pitches.push_back (k == 0 ? "off" : std::to_string (k) + " semitones");
    const std::vector<stepped> table { { "curve1", 0, 7, curves }, { "curve2", 0, 7, curves }, { "curve3", 0, 7, curves },
                                       { "curve4", 0, 7, curves }, { "sync", 0, 16, quarters }, { "shimmerpitch", -24, 24, pitches } };

    installedworld w;
    ASSERT_NE (w.plugin, nullptr);
    for (const auto& e : table)
    {
        SCOPED_TRACE (e.id);
        const auto* parameter = w.uri (std::string (pluginuri) + ":" + e.id);
        EXPECT_EQ (std::stod (w.text (parameter, LV2_CORE__minimum)), e.minimum);
        EXPECT_EQ (std::stod (w.text (parameter, LV2_CORE__maximum)), e.maximum);
        EXPECT_TRUE (lilv_world_ask (w.world, parameter, w.uri (LV2_CORE__portProperty), w.uri (LV2_CORE__integer)));
        EXPECT_TRUE (lilv_world_ask (w.world, parameter, w.uri (LV2_CORE__portProperty), w.uri (LV2_CORE__enumeration)));

        std::map<double, std::string> points;
        LilvNodes* found = lilv_world_find_nodes (w.world, parameter, w.uri (LV2_CORE__scalePoint), nullptr);
        LILV_FOREACH (nodes, i, found)
        {
            const LilvNode* point = lilv_nodes_get (found, i);
            points[std::stod (w.text (point, rdf + "value"))] = w.text (point, rdfs + "label");
        }
        lilv_nodes_free (found);
        ASSERT_EQ (points.size(), e.labels.size());
        int step = e.minimum;
        for (const auto& [value, label] : points)
        {
            EXPECT_EQ (value, step) << label;
            EXPECT_EQ (label, e.labels[static_cast<size_t> (step - e.minimum)]);
            ++step;
        }
    }
    // A continuous parameter stays without steps.
    const auto* wet = w.uri (std::string (pluginuri) + ":wet");
    EXPECT_FALSE (lilv_world_ask (w.world, wet, w.uri (LV2_CORE__scalePoint), nullptr));
    EXPECT_FALSE (lilv_world_ask (w.world, wet, w.uri (LV2_CORE__portProperty), w.uri (LV2_CORE__integer)));
}

// The eighteen programs are presets of the plug-in's own bundle, found with
// the plug-in before any instance exists; each carries a description, which is
// how hosts (Ardour) tell a preset that came with the plug-in from one the
// user saved.
TEST (Lv2, ProgramsAreDescribedPresetsOfTheBundle)
{
    installedworld w;
    ASSERT_NE (w.plugin, nullptr);
    LilvNodes* presets = lilv_plugin_get_related (w.plugin, w.uri (LV2_PRESETS__Preset));
    std::vector<std::string> labels;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (w.world, preset);
        labels.push_back (w.text (preset, rdfs + "label"));
        EXPECT_EQ (w.text (preset, rdfs + "comment"), "Built-in program of Velloran") << labels.back();
        EXPECT_EQ (std::string (lilv_node_as_uri (preset)).rfind (pluginuri, 0), 0u);
    }
    lilv_nodes_free (presets);
    ASSERT_EQ (labels.size(), 18u);
    for (const char* name : { "hall", "room", "gated", "stutter", "two sevenths", "reverse reverb", "ufo", "wave",
                              "sub wub wub", "spectre", "program 1", "program 8" })
        EXPECT_NE (std::find (labels.begin(), labels.end(), name), labels.end()) << name;
}
