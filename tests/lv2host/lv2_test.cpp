// The LV2 plug-in as an LV2 host sees it: the bundle is installed into a
// folder on LV2_PATH, discovered and instantiated through lilv under the
// plug-in's URI, its ports read as hosts read them, and run for a few blocks.
#include "tests/lv2host/lv2support.h"
#include "tests/steppedlabels.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

using namespace lv2test;

namespace
{
const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";
const std::string rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// The parameters in table order, as control input ports.
struct expectedport
{
    const char* symbol;
    const char* name;
    float minimum, maximum, defaultvalue;
};
const expectedport parameterports[] = {
    { "dry", "Dry", 0, 1, 1.0f },
    { "wet", "Wet", 0, 1, 0.57f },
    { "density", "Density", 0, 1, 0.5f },
    { "length", "Length", 0, 1, 0.53f },
    { "sync", "Length (quarter note)", 0, 16, 0 },
    { "depth", "Vibrato depth", 0, 1, 0.55f },
    { "speed", "Vibrato speed", 0, 1, 0.65f },
    { "curve1", "Curve 1", 0, 7, 1 },
    { "curve2", "Curve 2", 0, 7, 3 },
    { "curve3", "Curve 3", 0, 7, 5 },
    { "curve4", "Curve 4", 0, 7, 7 },
    { "highpass", "High-pass", 0, 1, 0.0f },
    { "highpassres", "HP resonance", 0, 1, 0.3f },
    { "lowpass", "Low-pass", 0, 1, 1.0f },
    { "lowpassres", "LP resonance", 0, 1, 0.14f },
    { "shimmerpitch", "Shimmer pitch", -24, 24, 12 },
};
constexpr uint32_t firstparameterport = 9;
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
    installedworld w;
    ASSERT_NE (w.plugin, nullptr) << "no plug-in " << pluginuri << " on " << w.folder;
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_get_uri (w.plugin)), pluginuri);
    hostedplugin p (w, 256);
    ASSERT_NE (p.instance, nullptr);
    ASSERT_EQ (p.inputs.size(), 2u);
    ASSERT_EQ (p.outputs.size(), 2u);

    EXPECT_TRUE (p.playuntilreverb (256)) << "the output never differed from the input";
    EXPECT_EQ (p.nonfiniteoutputs, 0);
    EXPECT_EQ (p.control ("latency"), 0.0f);

    // The host's bypass (the enabled port at 0): the input as it is.
    p.setcontrol ("enabled", 0.0f);
    p.run (256);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 256; ++i)
            ASSERT_EQ (p.outputs[c][i], p.inputs[c][i]);
}

// Every parameter is a control input port, in the parameter table's order,
// under its parameter id, with its name, range and default; the audio ports
// and the system ports keep the symbols sessions of the earlier build know.
TEST (Lv2, EveryParameterIsAControlPortWithItsRangeAndDefault)
{
    installedworld w;
    ASSERT_NE (w.plugin, nullptr);
    EXPECT_EQ (lilv_plugin_get_num_ports (w.plugin), firstparameterport + 16);
    const auto* control = w.uri (LV2_CORE__ControlPort);
    const auto* input = w.uri (LV2_CORE__InputPort);
    for (size_t k = 0; k < std::size (parameterports); ++k)
    {
        const auto& e = parameterports[k];
        SCOPED_TRACE (e.symbol);
        const LilvPort* port = w.port (e.symbol);
        ASSERT_NE (port, nullptr);
        EXPECT_EQ (lilv_port_get_index (w.plugin, port), firstparameterport + k);
        EXPECT_TRUE (lilv_port_is_a (w.plugin, port, control));
        EXPECT_TRUE (lilv_port_is_a (w.plugin, port, input));
        LilvNode* name = lilv_port_get_name (w.plugin, port);
        EXPECT_STREQ (lilv_node_as_string (name), e.name);
        lilv_node_free (name);
        LilvNode *d = nullptr, *lo = nullptr, *hi = nullptr;
        lilv_port_get_range (w.plugin, port, &d, &lo, &hi);
        ASSERT_TRUE (d != nullptr && lo != nullptr && hi != nullptr);
        EXPECT_FLOAT_EQ (lilv_node_as_float (d), e.defaultvalue);
        EXPECT_FLOAT_EQ (lilv_node_as_float (lo), e.minimum);
        EXPECT_FLOAT_EQ (lilv_node_as_float (hi), e.maximum);
        for (auto* n : { d, lo, hi })
            lilv_node_free (n);
    }
    const auto* audio = w.uri (LV2_CORE__AudioPort);
    const char* audiosymbols[] = { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" };
    for (uint32_t i = 0; i < 4; ++i)
    {
        const LilvPort* port = w.port (audiosymbols[i]);
        ASSERT_NE (port, nullptr) << audiosymbols[i];
        EXPECT_EQ (lilv_port_get_index (w.plugin, port), i);
        EXPECT_TRUE (lilv_port_is_a (w.plugin, port, audio));
        EXPECT_EQ (lilv_port_is_a (w.plugin, port, input), i < 2);
    }
    // Ardour restores its controls of a session by index: the system ports
    // sit where the JUCE-wrapped build had them.
    const char* systemsymbols[] = { "in", "out", "latency", "freeWheeling", "enabled" };
    for (uint32_t i = 0; i < 5; ++i)
    {
        const LilvPort* port = w.port (systemsymbols[i]);
        ASSERT_NE (port, nullptr) << systemsymbols[i];
        EXPECT_EQ (lilv_port_get_index (w.plugin, port), 4 + i) << systemsymbols[i];
    }
    const LilvPort* latency = lilv_plugin_get_port_by_designation (w.plugin, w.uri (LV2_CORE__OutputPort), w.uri (LV2_CORE__latency));
    ASSERT_NE (latency, nullptr);
    EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (w.plugin, latency)), "latency");
    const LilvPort* freewheel = lilv_plugin_get_port_by_designation (w.plugin, input, w.uri (LV2_CORE__freeWheeling));
    ASSERT_NE (freewheel, nullptr);
    EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (w.plugin, freewheel)), "freeWheeling");
    const LilvPort* enabled = lilv_plugin_get_port_by_designation (w.plugin, input, w.uri (LV2_CORE_PREFIX "enabled"));
    ASSERT_NE (enabled, nullptr);
    EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (w.plugin, enabled)), "enabled");
}

// The stepped parameters as a host reads them: every scale point's value is a
// step of the port's own range (the value a host sends when the user picks
// that label), labels in order, and the port is marked integer and
// enumeration.
TEST (Lv2, SteppedParametersAreListsWhoseValuesAndLabelsAgree)
{
    struct stepped
    {
        const char* id;
        int minimum, maximum;
        std::vector<std::string> labels;
    };
    const auto curves = steppedlabels::curves(), quarters = steppedlabels::quarters(), pitches = steppedlabels::pitches();
    const std::vector<stepped> table { { "curve1", 0, 7, curves }, { "curve2", 0, 7, curves }, { "curve3", 0, 7, curves },
                                       { "curve4", 0, 7, curves }, { "sync", 0, 16, quarters }, { "shimmerpitch", -24, 24, pitches } };

    installedworld w;
    ASSERT_NE (w.plugin, nullptr);
    for (const auto& e : table)
    {
        SCOPED_TRACE (e.id);
        const LilvPort* port = w.port (e.id);
        ASSERT_NE (port, nullptr);
        LilvNode *lo = nullptr, *hi = nullptr;
        lilv_port_get_range (w.plugin, port, nullptr, &lo, &hi);
        EXPECT_EQ (lilv_node_as_float (lo), e.minimum);
        EXPECT_EQ (lilv_node_as_float (hi), e.maximum);
        lilv_node_free (lo);
        lilv_node_free (hi);
        EXPECT_TRUE (lilv_port_has_property (w.plugin, port, w.uri (LV2_CORE__integer)));
        EXPECT_TRUE (lilv_port_has_property (w.plugin, port, w.uri (LV2_CORE__enumeration)));

        std::map<double, std::string> points;
        LilvScalePoints* found = lilv_port_get_scale_points (w.plugin, port);
        LILV_FOREACH (scale_points, i, found)
        {
            const LilvScalePoint* point = lilv_scale_points_get (found, i);
            points[lilv_node_as_float (lilv_scale_point_get_value (point))] = lilv_node_as_string (lilv_scale_point_get_label (point));
        }
        lilv_scale_points_free (found);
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
    const LilvPort* wet = w.port ("wet");
    ASSERT_NE (wet, nullptr);
    LilvScalePoints* none = lilv_port_get_scale_points (w.plugin, wet);
    EXPECT_TRUE (none == nullptr || lilv_scale_points_size (none) == 0);
    lilv_scale_points_free (none);
    EXPECT_FALSE (lilv_port_has_property (w.plugin, wet, w.uri (LV2_CORE__integer)));
    // The shimmer pitch is in semitones.
    const LilvPort* pitch = w.port ("shimmerpitch");
    LilvNodes* units = lilv_port_get_value (w.plugin, pitch, w.uri (LV2_UNITS__unit));
    ASSERT_NE (units, nullptr);
    EXPECT_STREQ (lilv_node_as_uri (lilv_nodes_get_first (units)), LV2_UNITS__semitone12TET);
    lilv_nodes_free (units);
}

// The eighteen programs are presets of the plug-in's own bundle, found with
// the plug-in before any instance exists; each carries a description, which is
// how hosts (Ardour) tell a preset that came with the plug-in from one the
// user saved, and the program's values on the parameter ports.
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
        LilvNodes* ports = lilv_world_find_nodes (w.world, preset, w.uri (LV2_CORE__port), nullptr);
        EXPECT_EQ (lilv_nodes_size (ports), 16u) << labels.back();
        lilv_nodes_free (ports);
    }
    lilv_nodes_free (presets);
    ASSERT_EQ (labels.size(), 18u);
    for (const char* name : { "hall", "room", "gated", "stutter", "two sevenths", "reverse reverb", "ufo", "wave",
                              "sub wub wub", "spectre", "program 1", "program 8" })
        EXPECT_NE (std::find (labels.begin(), labels.end(), name), labels.end()) << name;
}

// Loading a bundled preset as a host does (lilv_state_restore with the
// preset's port values) switches to its program, and the values the host
// shows are the ones the plug-in plays.
TEST (Lv2, ABundledPresetSwitchesTheProgramAndItsPortValues)
{
    installedworld w;
    hostedplugin p (w);
    ASSERT_NE (p.instance, nullptr);
    p.run (256);
    LilvNode* room = lilv_new_uri (w.world, (std::string (pluginuri) + ":preset2").c_str());
    lilv_world_load_resource (w.world, room);
    LilvState* state = lilv_state_new_from_world (w.world, &p.urids.mapfeature, room);
    lilv_node_free (room);
    ASSERT_NE (state, nullptr);
    EXPECT_STREQ (lilv_state_get_label (state), "room");
    lilv_state_restore (
        state, p.instance,
        [] (const char* symbol, void* data, const void* value, uint32_t size, uint32_t)
        {
            if (size == sizeof (float))
                static_cast<hostedplugin*> (data)->setcontrol (symbol, *static_cast<const float*> (value));
        },
        &p, 0, nullptr);
    lilv_state_free (state);
    p.run (256);
    const auto chunk = p.chunk();
    ASSERT_FALSE (chunk.empty());
    // Version, current program (1: room), selected slot.
    EXPECT_EQ (chunk.substr (0, chunk.find ('\n', 2) + 1), "0\n1\n");
    EXPECT_NE (p.control ("wet"), 0.57f) << "the host still shows hall's Wet";
}

// The editor: an X11 UI of the same binary, embedded and driven by the
// host's idle calls, reaching the instance through instance-access.
TEST (Lv2, TheEditorIsAnX11UiDrivenByTheHostsIdleCalls)
{
    installedworld w;
    ASSERT_NE (w.plugin, nullptr);
    LilvUIs* uis = lilv_plugin_get_uis (w.plugin);
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const LilvUI* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    EXPECT_TRUE (lilv_ui_is_a (ui, w.uri (LV2_UI__X11UI)));
    EXPECT_STREQ (lilv_node_as_uri (lilv_ui_get_uri (ui)), (std::string (pluginuri) + ":UI").c_str());
    EXPECT_EQ (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), std::string (lilv_node_as_uri (lilv_plugin_get_library_uri (w.plugin))));
    for (const char* feature : { LV2_UI__idleInterface, "http://lv2plug.in/ns/ext/instance-access", LV2_UI__parent })
        EXPECT_TRUE (lilv_world_ask (w.world, lilv_ui_get_uri (ui), w.uri (LV2_CORE__requiredFeature), w.uri (feature))) << feature;
    EXPECT_TRUE (lilv_world_ask (w.world, lilv_ui_get_uri (ui), w.uri (LV2_CORE__extensionData), w.uri (LV2_UI__idleInterface)));
    lilv_uis_free (uis);
}
