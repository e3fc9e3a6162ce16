// The plug-in's port layouts as a CLAP host sees them: the listed
// configurations, counts asked for directly, channel maps, and the refusals.
#include "tests/claphost/velloranmodule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Parameter ids that setparams addresses its events to; they have to match the ids the plug-in
// publishes, since an event carries only the number.
constexpr clap_id dryid = 1, wetid = 2, lengthid = 4;

// One row of the expected list: the id a host selects by, the channel count shared by input and
// output, and the port type, compared as text rather than by pointer.
struct expectedconfig
{
    clap_id id;
    uint32_t channels;
    const char* type;
};
// Row order matters: row i is compared with what the plug-in returns for index i. The ambisonic
// counts are squares, (order + 1) * (order + 1), so 4, 9 and 16 are orders 1 to 3. Other tests
// select ids 1, 3 and 4 as literals, so renumbering a row affects them too.
const expectedconfig expectedconfigs[] = {
    { 1, 1, "mono" },       { 2, 2, "stereo" },     { 3, 6, "surround" },   { 4, 8, "surround" },
    { 5, 4, "ambisonic" },  { 6, 9, "ambisonic" },  { 7, 16, "ambisonic" },
};

// Sends all three values in one flush, without processing audio. The callers do this before
// activating, so rendering starts with these levels.
void setparams (claphost::instance& p, double dry, double wet)
{
    claphost::inputevents e;
    e.paramvalue (0, dryid, dry);
    e.paramvalue (0, wetid, wet);
    e.paramvalue (0, lengthid, 0.0); // short impulses keep the builds quick
    p.flush (e);
}

// A unit impulse followed by silence on every channel.
std::vector<std::vector<float>> impulses (uint32_t channels, uint32_t frames)
{
    std::vector<std::vector<float>> audio (channels, std::vector<float> (frames, 0.0f));
    // Writes frame 0 without a check, so `frames` must be at least 1. Every channel gets the same
    // signal, so a difference between output channels cannot come from the input.
    for (auto& c : audio)
        c[0] = 1.0f;
    return audio;
}

// Checks port 0 in both directions, because input and output must always share one layout. A
// failed ASSERT leaves only this helper; the calling test carries on.
void expectports (const claphost::instance& p, uint32_t channels, const char* type)
{
    for (bool input : { true, false })
    {
        clap_audio_port_info info {};
        ASSERT_TRUE (p.ports->get (p.plugin, 0, input, &info));
        EXPECT_EQ (info.channel_count, channels);
        // A null `type` means the port must report a null pointer, not an empty string, as for 3
        // or 17 untyped channels.
        if (type == nullptr)
            EXPECT_EQ (info.port_type, nullptr);
        else
            EXPECT_STREQ (info.port_type, type);
    }
}

// Looks at the output of the latest process call and stops at the first NaN or infinity. With no
// output channels it passes, so it does not prove that anything was rendered.
void expectfinite (const claphost::instance& p)
{
    for (const auto& c : p.outchannels)
        for (float x : c)
            ASSERT_TRUE (std::isfinite (x));
}

// Builds a request for port 0. `details` is read according to `type`: a speaker map with one byte
// per channel for surround, a clap_ambisonic_config for ambisonic. Only the pointer is stored, so
// the object behind it must outlive the request.
clap_audio_port_configuration_request request (bool input, uint32_t channels, const char* type = nullptr,
                                               const void* details = nullptr)
{
    return { input, 0, channels, type, details };
}
} // namespace

TEST (ClapLayouts, EveryConfigurationIsListedAndProcessesWithInputEqualOutput)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    ASSERT_NE (p.portsconfig, nullptr);
    ASSERT_NE (p.surround, nullptr);
    ASSERT_NE (p.ambisonic, nullptr);
    // The exact count lets the loop below cover the whole list; a configuration added to the
    // plug-in fails here until the table has its row.
    ASSERT_EQ (p.portsconfig->count (p.plugin), std::size (expectedconfigs));
    std::set<std::string> names;
    for (uint32_t i = 0; i < std::size (expectedconfigs); ++i)
    {
        const auto& e = expectedconfigs[i];
        clap_audio_ports_config c {};
        ASSERT_TRUE (p.portsconfig->get (p.plugin, i, &c));
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.id, e.id);
        EXPECT_TRUE (names.insert (c.name).second) << "names are told apart";
        EXPECT_GT (std::strlen (c.name), 0u);
        EXPECT_EQ (c.input_port_count, 1u);
        EXPECT_EQ (c.output_port_count, 1u);
        EXPECT_TRUE (c.has_main_input && c.has_main_output);
        EXPECT_EQ (c.main_input_channel_count, e.channels);
        EXPECT_EQ (c.main_output_channel_count, e.channels);
        EXPECT_STREQ (c.main_input_port_type, e.type);
        EXPECT_STREQ (c.main_output_port_type, e.type);

        // Each round runs select, activate, process, deactivate in that order. The final
        // deactivate is needed because the next select would be refused on an active instance.
        ASSERT_TRUE (p.portsconfig->select (p.plugin, e.id));
        expectports (p, e.channels, e.type);
        uint8_t map[64] = {};
        const uint32_t mapped = p.surround->get_channel_map (p.plugin, false, 0, map, 64);
        // The return value is the number of map entries: 6 for the 5.1 row, but 0 for the
        // 9-channel ambisonic row, which has no speaker map.
        EXPECT_EQ (mapped, std::strcmp (e.type, "surround") == 0 ? e.channels : 0u);
        clap_ambisonic_config a {};
        EXPECT_EQ (p.ambisonic->get_config (p.plugin, true, 0, &a), std::strcmp (e.type, "ambisonic") == 0);

        ASSERT_TRUE (p.activateoffline (48000.0, 1, 256));
        auto audio = impulses (e.channels, 256);
        ASSERT_EQ (p.process (audio, 256, false), clap_process_continue);
        ASSERT_EQ (p.outchannels.size(), e.channels);
        expectfinite (p);
        p.deactivate();
    }
    // Seven entries use indices 0 to 6, so 7 is the first one past the end. It must be refused
    // with a null destination and with a usable one.
    EXPECT_FALSE (p.portsconfig->get (p.plugin, 7, nullptr));
    clap_audio_ports_config none {};
    EXPECT_FALSE (p.portsconfig->get (p.plugin, 7, &none));
    // The selects above moved through different channel counts, such as 1 to 2, so the host must
    // have been told to read the port information again.
    EXPECT_GE (host.portrescans, 1);
    EXPECT_NE (host.portrescanflags & clap_audio_ports_rescan_channel_count, 0u);

    const clap_ambisonic_config acnsn3d { clap_ambisonic_ordering_acn, clap_ambisonic_normalization_sn3d };
    const clap_ambisonic_config fuma { clap_ambisonic_ordering_fuma, clap_ambisonic_normalization_maxn };
    EXPECT_TRUE (p.ambisonic->is_config_supported (p.plugin, &acnsn3d));
    EXPECT_FALSE (p.ambisonic->is_config_supported (p.plugin, &fuma));
}

TEST (ClapLayouts, SurroundMapsNameTheSpeakers)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    // Position is the channel index and the value is the CLAP speaker id. The 7.1 map jumps from 5
    // to 9 because ids 6 to 8 name other speakers: the two front-of-centre ones and back centre.
    const std::vector<uint8_t> fivepointone { 0, 1, 2, 3, 4, 5 };        // FL FR FC LFE BL BR
    const std::vector<uint8_t> sevenpointone { 0, 1, 2, 3, 4, 5, 9, 10 }; // ... SL SR
    for (const auto& [id, expected] : { std::pair { 3u, fivepointone }, std::pair { 4u, sevenpointone } })
    {
        ASSERT_TRUE (p.portsconfig->select (p.plugin, id));
        std::vector<uint8_t> map (64, 255);
        for (bool input : { true, false })
        {
            ASSERT_EQ (p.surround->get_channel_map (p.plugin, input, 0, map.data(), 64), expected.size());
            EXPECT_EQ (std::vector<uint8_t> (map.begin(), map.begin() + static_cast<long> (expected.size())), expected);
        }
        // Room for 2 entries when 6 or 8 are needed must give 0, not a map cut to 2.
        EXPECT_EQ (p.surround->get_channel_map (p.plugin, false, 0, map.data(), 2), 0u) << "too little room";
        EXPECT_EQ (p.surround->get_channel_map (p.plugin, false, 1, map.data(), 64), 0u) << "no second port";
    }
    // 0x3F sets bits 0 to 5, one for each speaker of the 5.1 map; a mask of 0 names no speaker.
    EXPECT_TRUE (p.surround->is_channel_mask_supported (p.plugin, 0x3F));
    EXPECT_FALSE (p.surround->is_channel_mask_supported (p.plugin, 0));
}

// Mono at dry 1 and wet 0 passes the input unchanged; 5.1 at dry 0 gives six
// different reverb channels for the same input on every channel.
TEST (ClapLayouts, MonoPassesDryAudioAndSurroundReverbsEachChannel)
{
    REQUIRE_VELLORAN_CLAP();
    {
        claphost::host host;
        claphost::instance p (claphost::velloran(), host);
        setparams (p, 1.0, 0.0);
        ASSERT_TRUE (p.portsconfig->select (p.plugin, 1));
        ASSERT_TRUE (p.activateoffline (48000.0, 1, 512));
        std::vector<std::vector<float>> audio (1, std::vector<float> (512));
        for (uint32_t i = 0; i < 512; ++i)
            audio[0][i] = std::sin (0.05f * static_cast<float> (i));
        // Kept as the reference for an exact comparison. Block 0 must match too, so the dry path
        // may add no delay, and no fade from the default levels may reach into the audio.
        const auto input = audio;
        for (int block = 0; block < 4; ++block)
        {
            ASSERT_EQ (p.process (audio, 512, false), clap_process_continue);
            EXPECT_EQ (p.outchannels, input) << "block " << block;
        }
    }
    {
        claphost::host host;
        claphost::instance p (claphost::velloran(), host);
        setparams (p, 0.0, 1.0);
        ASSERT_TRUE (p.portsconfig->select (p.plugin, 3));
        ASSERT_TRUE (p.activateoffline (48000.0, 1, 4096));
        auto audio = impulses (6, 4096);
        ASSERT_EQ (p.process (audio, 4096, false), clap_process_continue);
        expectfinite (p);
        for (size_t a = 0; a < 6; ++a)
        {
            // Sum of squares: a silent channel gives 0, while one sample of 0.01 gives 1e-4 and
            // already clears the 1e-6 limit.
            double energy = 0.0;
            for (float x : p.outchannels[a])
                energy += static_cast<double> (x) * x;
            EXPECT_GT (energy, 1e-6) << "channel " << a << " has reverb";
            // Starting at a + 1 compares each of the 15 channel pairs once and never a channel
            // with itself.
            for (size_t b = a + 1; b < 6; ++b)
                EXPECT_NE (p.outchannels[a], p.outchannels[b]) << "channels " << a << " and " << b;
        }
    }
}

TEST (ClapLayouts, LayoutsChangeOnlyWhileInactive)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    ASSERT_TRUE (p.activate (48000.0, 1, 128));
    const auto six = request (true, 6, "surround");
    // The same select succeeds after deactivate below, so the refusal here comes from the active
    // state and not from the id.
    EXPECT_FALSE (p.portsconfig->select (p.plugin, 1));
    EXPECT_FALSE (p.configurable->can_apply_configuration (p.plugin, &six, 1));
    EXPECT_FALSE (p.configurable->apply_configuration (p.plugin, &six, 1));
    expectports (p, 2, "stereo");
    std::vector<float> left (128, 0.5f), right (128, 0.5f);
    EXPECT_EQ (p.process (left, right, 128, true), clap_process_continue);
    p.deactivate();
    EXPECT_TRUE (p.portsconfig->select (p.plugin, 1));
    expectports (p, 1, "mono");
}

// Counts from 1 to 64 with input = output are taken; everything else is
// refused and leaves the instance as it was, still processing.
TEST (ClapLayouts, ConfigurableCountsAndRefusedRequests)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    ASSERT_TRUE (claphost::offeredunderdraft (p, p.configurable, "clap.configurable-audio-ports.draft1"));

    const clap_ambisonic_config acnsn3d { clap_ambisonic_ordering_acn, clap_ambisonic_normalization_sn3d };
    // Both ends of the range plus two counts that no listed configuration has. A single untyped
    // channel is still reported as "mono"; the others stay without a type.
    for (uint32_t n : { 1u, 3u, 17u, 64u })
    {
        SCOPED_TRACE (n);
        const clap_audio_port_configuration_request both[] = { request (true, n), request (false, n) };
        ASSERT_TRUE (p.configurable->can_apply_configuration (p.plugin, both, 2));
        ASSERT_TRUE (p.configurable->apply_configuration (p.plugin, both, 2));
        expectports (p, n, n == 1 ? "mono" : nullptr);
        ASSERT_TRUE (p.activate (48000.0, 1, 64));
        std::vector<std::vector<float>> audio (n, std::vector<float> (64, 0.25f));
        ASSERT_EQ (p.process (audio, 64, false), clap_process_continue);
        expectfinite (p);
        p.deactivate();
    }
    // One request for the input alone is enough: expectports finds 25 channels on the output as
    // well. 25 is 5 * 5, order 4, which goes beyond the listed configurations.
    const auto ambisonic = request (true, 25, "ambisonic", &acnsn3d);
    ASSERT_TRUE (p.configurable->apply_configuration (p.plugin, &ambisonic, 1));
    expectports (p, 25, "ambisonic");

    // Back to a known state, then each bad request.
    ASSERT_TRUE (p.portsconfig->select (p.plugin, 3));
    // The right length for six channels, but speaker 4 is given to both channel 4 and channel 5.
    const uint8_t twice[] = { 0, 1, 2, 3, 4, 4 };
    const uint8_t unknownspeaker[] = { 0, 1, 2, 3, 4, 200 };
    const clap_ambisonic_config fuma { clap_ambisonic_ordering_fuma, clap_ambisonic_normalization_maxn };
    struct badcase
    {
        const char* what;
        std::vector<clap_audio_port_configuration_request> requests;
    };
    // Each row breaks one rule, often just past its limit: 65 channels against 64, or 5 where
    // ambisonic needs a square. The second-port row is written out in full because request() fixes
    // the port at 0. The rows point at the arrays above, which live until the test ends.
    const std::vector<badcase> bad {
        { "inputs differ from outputs", { request (true, 2), request (false, 6) } },
        { "types differ", { request (true, 4, "ambisonic"), request (false, 4, nullptr) } },
        { "zero channels", { request (true, 0), request (false, 0) } },
        { "more than 64", { request (true, 65), request (false, 65) } },
        { "no requests", {} },
        { "a second port", { { true, 1, 2, nullptr, nullptr } } },
        { "mono with two channels", { request (true, 2, "mono") } },
        { "stereo with one", { request (true, 1, "stereo") } },
        { "ambisonic not a square", { request (true, 5, "ambisonic") } },
        { "ambisonic in FuMa", { request (true, 4, "ambisonic", &fuma) } },
        { "surround speaker twice", { request (true, 6, "surround", twice) } },
        { "surround unknown speaker", { request (true, 6, "surround", unknownspeaker) } },
        { "surround of 5 without map", { request (true, 5, "surround") } },
        { "unknown port type", { request (true, 2, "9.1.6 cinema") } },
    };
    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.what);
        const auto count = static_cast<uint32_t> (b.requests.size());
        // The query and the real call must agree, and the ports are checked after every case, so a
        // request applied halfway would show at once.
        EXPECT_FALSE (p.configurable->can_apply_configuration (p.plugin, b.requests.data(), count));
        EXPECT_FALSE (p.configurable->apply_configuration (p.plugin, b.requests.data(), count));
        expectports (p, 6, "surround");
    }
    // Valid ids run from 1 to 7, so 0 and 8 are the nearest ones outside.
    for (clap_id unknown : { 0u, 8u, 99u, clap_invalid_id })
        EXPECT_FALSE (p.portsconfig->select (p.plugin, unknown)) << unknown;
    expectports (p, 6, "surround");
    ASSERT_TRUE (p.activate (48000.0, 1, 64));
    auto audio = impulses (6, 64);
    EXPECT_EQ (p.process (audio, 64, false), clap_process_continue);
    expectfinite (p);
}
