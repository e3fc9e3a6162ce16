// The programs in a CLAP host's preset browser (preset discovery and
// preset-load), and the host services the plug-in reports to (log).
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/claphost/presetindexer.h"
#include "tests/claphost/velloranmodule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The order of this table is what the tests rely on. Entry k is compared with preset k of the
// browser scan, with load key k in decimal and with getProgramName (k), so "room" at index 1 must
// carry the key "1".
const std::vector<std::string> programnames {
    "hall",      "room",      "gated",     "stutter",   "two sevenths", "reverse reverb",
    "ufo",       "wave",      "sub wub wub", "spectre", "program 1",    "program 2",
    "program 3", "program 4", "program 5", "program 6", "program 7",    "program 8",
};
} // namespace

TEST (ClapPresets, DiscoveryListsTheEighteenProgramsAsOneBundledLocation)
{
    REQUIRE_VELLORAN_CLAP();
    const auto& m = claphost::velloran();
    // Asking by the draft id and by the final id must give the same pointer, so both kinds of host
    // get one factory.
    EXPECT_EQ (m.entry->get_factory ("clap.preset-discovery-factory/draft-2"),
               m.entry->get_factory ("clap.preset-discovery-factory/2"));
    const auto scan = claphost::scanpresets (m);
    ASSERT_EQ (scan.locations.size(), 1u);
    EXPECT_EQ (scan.locations[0].kind, clap_preset_discovery_location_plugin);
    EXPECT_EQ (scan.locations[0].location, nullptr);
    EXPECT_EQ (scan.locations[0].flags, clap_preset_discovery_is_factory_content);
    EXPECT_TRUE (scan.errors.empty());
    // This has to be an ASSERT because the loop below indexes scan.presets up to the size of the
    // table.
    ASSERT_EQ (scan.presets.size(), programnames.size());
    for (size_t k = 0; k < programnames.size(); ++k)
    {
        const auto& preset = scan.presets[k];
        EXPECT_EQ (preset.name, programnames[k]);
        EXPECT_EQ (preset.loadkey, std::to_string (k));
        EXPECT_EQ (preset.pluginids, std::vector<std::string> { "clap:com.orchardly.Velloran" });
        EXPECT_TRUE (preset.locationnull);
    }
    // The names are those of a new instance's programs.
    VelloranAudioProcessor processor;
    for (int k = 0; k < processor.getNumPrograms(); ++k)
        EXPECT_EQ (processor.getProgramName (k).toStdString(), programnames[static_cast<size_t> (k)]);
}

// Loading "room" from the host's browser is setCurrentProgram (1): the same
// parameters, the same slot, the same named undo step.
TEST (ClapPresets, LoadingRoomEqualsSetCurrentProgram)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host hosta, hostb;
    // These instances live in the test's own process, not in the loaded module, so that
    // audioprocessor() can be reached and the two processors compared.
    velloranclap::instance a (hosta.get()), b (hostb.get());
    ASSERT_TRUE (a.init());
    ASSERT_TRUE (b.init());
    ASSERT_TRUE (a.loadpreset (clap_preset_discovery_location_plugin, nullptr, "1"));
    b.audioprocessor()->setCurrentProgram (1);
    auto& pa = *a.audioprocessor();
    auto& pb = *b.audioprocessor();
    EXPECT_EQ (pa.getCurrentProgram(), 1);
    EXPECT_EQ (pa.undomanager().getUndoDescription(), pb.undomanager().getUndoDescription());
    EXPECT_EQ (pa.undomanager().canUndo(), pb.undomanager().canUndo());
    EXPECT_EQ (pa.get_preset (1, ','), pb.get_preset (1, ','));
    // Parameters are paired by index, and the normalised values must match exactly because both
    // sides should have run the same code.
    for (auto* parameter : pa.getParameters())
        EXPECT_EQ (parameter->getValue(), pb.getParameters()[parameter->getParameterIndex()]->getValue())
            << parameter->getName (64);
    EXPECT_EQ (hosta.presetsloaded, std::vector<std::string> { "1" });
    EXPECT_TRUE (hosta.preseterrors.empty());
    // The change reaches the host like any program change made in the plug-in.
    EXPECT_GE (hosta.flushrequests, 1);
}

TEST (ClapPresets, KeysThatAreNoProgramAreRefusedThroughTheHost)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    ASSERT_TRUE (claphost::offeredunderdraft (p, p.presetload, "clap.preset-load.draft/2"));
    // The state saved before the refused loads is the reference for the byte comparison further
    // down.
    std::vector<unsigned char> before;
    ASSERT_TRUE (p.save (before, 1 << 20));

    // Valid keys run from "0" to "17", so "18" is the first one past the end. The long row of
    // digits overflows a 64-bit integer, and "01", "1x", " 1" and "+1" are spellings that a
    // lenient number parser would read as 1.
    const char* const keys[] = { "", "-1", "18", "99999999999999999999999", "01", "1x", " 1", "+1", nullptr };
    for (const char* key : keys)
        EXPECT_FALSE (p.presetload->from_location (p.plugin, clap_preset_discovery_location_plugin, nullptr, key))
            << (key != nullptr ? key : "(null)");
    // The key "1" is valid here, so the refusal has to come from the location being a file.
    EXPECT_FALSE (p.presetload->from_location (p.plugin, clap_preset_discovery_location_file, "/tmp/room.txt", "1"));
    // Each refusal reports one error to the host: nine keys and the file location make ten.
    EXPECT_EQ (host.preseterrors.size(), std::size (keys) + 1);
    EXPECT_TRUE (host.presetsloaded.empty());

    std::vector<unsigned char> after;
    ASSERT_TRUE (p.save (after, 1 << 20));
    EXPECT_EQ (after, before);
    // After the refusals the instance must still activate and render finite output.
    ASSERT_TRUE (p.activate (48000.0, 1, 256));
    std::vector<float> left (256, 0.5f), right (256, -0.5f);
    EXPECT_EQ (p.process (left, right, 256, false), clap_process_continue);
    for (float x : p.outleft)
        ASSERT_TRUE (std::isfinite (x));
}

// The diagnostic log's lines reach the host's log once each, as warnings.
TEST (ClapHostServices, LogLinesReachTheHostOnceAtWarning)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    const std::vector<unsigned char> damaged { '9', '9', '\n', 'x', '\n', 0 };
    EXPECT_FALSE (p.load (damaged, 4096));
    ASSERT_EQ (host.logged.size(), 1u);
    EXPECT_EQ (host.logged[0].severity, clap_log_warning);
    EXPECT_NE (host.logged[0].message.find ("Error loading saved data"), std::string::npos) << host.logged[0].message;
    // The main-thread callback must not deliver the same line again, so the count stays at 1. The
    // second failed load below then adds a line of its own, which shows that equal messages from
    // separate loads are not merged.
    p.plugin->on_main_thread (p.plugin);
    EXPECT_EQ (host.logged.size(), 1u);
    EXPECT_FALSE (p.load (damaged, 4096));
    EXPECT_EQ (host.logged.size(), 2u);
}
