// What CLAP-first hosts use beyond parameters and state, driven through the
// project's CLAP test host: parameter modulation, remote-control pages and the
// state contexts (preset, duplicate, project).
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/claphost/velloranmodule.h"
#include "tests/support/editorpanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr clap_id wetid = 2, lengthid = 4, syncid = 5, curve2id = 9, lowpassid = 14;
constexpr size_t wholestream = 1 << 20;

std::vector<float> noiseblock (std::mt19937& random, uint32_t frames)
{
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> block (frames);
    for (auto& x : block)
        x = d (random);
    return block;
}

// Two instances with the same sound (the second took the first's state: new
// instances differ in their seed), rendering offline so that their output
// depends only on state and input.
class twins
{
public:
    twins()
    {
        std::vector<unsigned char> state;
        EXPECT_TRUE (a.save (state, wholestream));
        EXPECT_TRUE (b.load (state, wholestream));
        for (auto* p : { &a, &b })
        {
            EXPECT_TRUE (p->activateoffline (48000.0, 1, frames));
        }
    }

    // One block of the same noise through both; `events` go to `a` only.
    // Returns the largest difference between the two outputs.
    float block (const claphost::inputevents* events = nullptr)
    {
        auto left = noiseblock (random, frames), right = noiseblock (random, frames);
        auto left2 = left, right2 = right;
        a.process (left, right, frames, false, events);
        b.process (left2, right2, frames, false);
        float most = 0.0f;
        for (uint32_t i = 0; i < frames; ++i)
            most = std::max ({ most, std::abs (a.outleft[i] - b.outleft[i]), std::abs (a.outright[i] - b.outright[i]) });
        return most;
    }

    // One block that starts with `a`'s modulation offset on `id` set to
    // `amount`; returns as `block` does. (At the start: an event inside the
    // block would split it, and the pitch shifter's output depends on how
    // its input is cut.)
    float modulated (clap_id id, double amount)
    {
        claphost::inputevents offset;
        offset.parammod (0, id, amount);
        return block (&offset);
    }

    // `count` blocks with no events.
    void blocks (int count)
    {
        for (int i = 0; i < count; ++i)
            block();
    }

    std::vector<unsigned char> state (claphost::instance& p)
    {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE (p.save (bytes, wholestream));
        return bytes;
    }

    static constexpr uint32_t frames = 512;
    claphost::host hosta, hostb;
    claphost::instance a { claphost::velloran(), hosta }, b { claphost::velloran(), hostb };
    std::mt19937 random { 11 };
};

// The lines of a state chunk: the header lines (3 for a full chunk, 1 for a
// program chunk) and each slot's lines joined, read the way the chunk is laid
// out (name, seed, 16 values, 8 curves of a count and 3 lines per point).
struct chunklayout
{
    std::vector<std::string> header;
    std::vector<std::string> slots;
    bool endsafterslots = false;
};

chunklayout readchunk (const std::vector<unsigned char>& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    for (; i < bytes.size() && bytes[i] != 0; ++i)
    {
        if (bytes[i] == '\n')
            lines.push_back (std::exchange (line, {}));
        else
            line += static_cast<char> (bytes[i]);
    }
    chunklayout chunk;
    size_t at = 0;
    const size_t headerlines = ! lines.empty() && lines[0] == "program" ? 1 : 3;
    for (; at < headerlines && at < lines.size(); ++at)
        chunk.header.push_back (lines[at]);
    while (at < lines.size())
    {
        std::string slot;
        for (int k = 0; k < 18 && at < lines.size(); ++k)
            slot += lines[at++] + "\n";
        for (int c = 0; c < 8 && at < lines.size(); ++c)
        {
            const int points = std::stoi (lines[at]);
            for (int k = 0; k < 1 + 3 * points && at < lines.size(); ++k)
                slot += lines[at++] + "\n";
        }
        chunk.slots.push_back (slot);
    }
    chunk.endsafterslots = line.empty() && i + 1 == bytes.size();
    return chunk;
}

std::vector<double> values (const claphost::instance& p)
{
    std::vector<double> result;
    for (const auto& entry : parametertable)
        result.push_back (p.value (entry.clapid));
    return result;
}
} // namespace

// ---- modulation -----------------------------------------------------------------

TEST (ClapModulation, EveryContinuousParameterIsModulatable)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    for (uint32_t i = 0; i < p.params->count (p.plugin); ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (p.params->get_info (p.plugin, i, &info));
        SCOPED_TRACE (info.name);
        const bool stepped = (info.flags & clap_param_is_stepped) != 0;
        EXPECT_EQ ((info.flags & clap_param_is_modulatable) != 0, ! stepped);
        // Whole-instance modulation only.
        EXPECT_EQ (info.flags & (0xFu << 11), 0u);
    }
}

// A modulation offset on the wet level changes the output while it lasts and
// nothing else: the parameter's value and the saved state stay, and once the
// host sends 0 the output is again the twin's, sample for sample.
TEST (ClapModulation, AnOffsetChangesTheSoundAndNotTheSavedState)
{
    REQUIRE_VELLORAN_CLAP();
    twins t;
    const auto saved = t.state (t.a);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ (t.block(), 0.0f) << "block " << i;

    EXPECT_GT (t.modulated (wetid, -0.4), 1e-3f);
    for (int i = 0; i < 5; ++i)
        EXPECT_GT (t.block(), 1e-3f);
    EXPECT_FLOAT_EQ (static_cast<float> (t.a.value (wetid)), 0.57f);
    EXPECT_EQ (t.state (t.a), saved);

    // Offsets that do not apply: one aimed at a note (the parameters declare
    // whole-instance modulation only) and one on a stepped parameter.
    claphost::inputevents ignored;
    ignored.parammod (0, wetid, 0.3, 7);
    ignored.parammod (0, curve2id, 2.0);
    t.block (&ignored);
    EXPECT_EQ (t.a.value (curve2id), 3.0);

    t.modulated (wetid, 0.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (t.block(), 0.0f) << "block " << i << " after the offset ended";
    EXPECT_EQ (t.state (t.a), saved);
}

// Length is impulse-shaping: the offset reaches the impulse after the same
// 0.5 s of audio as a knob turn (the reported tail follows the new length),
// and back after it ends; the parameter and the state never move.
TEST (ClapModulation, ALengthOffsetRebuildsTheImpulseAfterTheDebounce)
{
    REQUIRE_VELLORAN_CLAP();
    twins t;
    t.block(); // the first impulse
    const auto saved = t.state (t.a);
    const uint32_t before = t.a.tail->get (t.a.plugin);
    const auto seconds = [] (double length) { return (length * length * 5.9 + 0.1 + 0.1) * 48000.0; };
    EXPECT_NEAR (before, seconds (0.53), 2.0);

    t.modulated (lengthid, 0.3);
    // 0.5 s is 46.9 blocks of 512 samples: not yet after 40 blocks, then soon.
    t.blocks (40);
    EXPECT_EQ (t.a.tail->get (t.a.plugin), before);
    t.blocks (10);
    EXPECT_NEAR (t.a.tail->get (t.a.plugin), seconds (0.83), 2.0);
    EXPECT_EQ (t.b.tail->get (t.b.plugin), before);
    EXPECT_GT (t.block(), 1e-3f);
    EXPECT_FLOAT_EQ (static_cast<float> (t.a.value (lengthid)), 0.53f);
    EXPECT_EQ (t.state (t.a), saved);

    t.modulated (lengthid, 0.0);
    // The tail counts the longer impulse while it rings out (4.2 s).
    t.blocks (450);
    EXPECT_EQ (t.a.tail->get (t.a.plugin), before);
}

// A modulator that keeps moving does not hold the impulse back for as long as
// it moves: the impulse follows it at most 0.5 s late.
TEST (ClapModulation, AMovingLengthOffsetIsFollowedInSteps)
{
    REQUIRE_VELLORAN_CLAP();
    twins t;
    t.block(); // the first impulse
    const uint32_t before = t.a.tail->get (t.a.plugin);
    std::set<uint32_t> tails;
    for (int i = 0; i < 200; ++i) // 2.1 s, a new offset every block
    {
        t.modulated (lengthid, 0.001 * (i + 1));
        tails.insert (t.a.tail->get (t.a.plugin));
    }
    tails.erase (before);
    EXPECT_GE (tails.size(), 3u);
}

// The panel shows the modulated value on the knob, in the slider list and in
// the length readout; gestures keep starting from the parameter's value.
TEST (ClapModulation, ThePanelShowsTheModulatedValue)
{
    claphost::host host;
    velloranclap::instance binding (host.get());
    ASSERT_TRUE (binding.init());
    claphost::inputevents events;
    events.paramvalue (0, curve2id, 0.0); // curve2: None, so the low-pass row shows
    events.parammod (0, wetid, -0.25);
    events.parammod (0, lengthid, 0.2);
    events.parammod (0, lowpassid, -0.5);
    claphost::outputevents out;
    binding.flush (events.get(), out.get());

    auto& processor = *binding.audioprocessor();
    controls panel;
    testsupport::setuppanel (panel, processor);
    const auto readout = panel.lengthlabel;
    const auto rows = panel.slidervalues;
    for (const auto& pot : processor.potentiometers())
        panel.modulationchanged (pot.entry->id, pot.modulation.load());

    EXPECT_FLOAT_EQ (panel.knobs[1].value, 0.57f);
    EXPECT_FLOAT_EQ (panel.knobs[1].shown(), 0.32f);
    EXPECT_FLOAT_EQ (panel.knobs[3].shown(), 0.73f);
    EXPECT_EQ (panel.lengthlabel, lengthtext (0.73f, 0));
    EXPECT_NE (panel.lengthlabel, readout);
    const int lowpassrow = static_cast<int> (std::find (panel.visiblesliders.begin(), panel.visiblesliders.end(), 2)
                                             - panel.visiblesliders.begin());
    ASSERT_LT (lowpassrow, panel.slidervalues.size());
    EXPECT_EQ (panel.slidervalues[lowpassrow], "632hz");
    EXPECT_NE (panel.slidervalues, rows);
    double wet = 0.0;
    ASSERT_TRUE (binding.paramvalue (wetid, wet));
    EXPECT_FLOAT_EQ (static_cast<float> (wet), 0.57f);

    claphost::inputevents end;
    end.parammod (0, wetid, 0.0);
    end.parammod (0, lengthid, 0.0);
    end.parammod (0, lowpassid, 0.0);
    binding.flush (end.get(), out.get());
    for (const auto& pot : processor.potentiometers())
        panel.modulationchanged (pot.entry->id, pot.modulation.load());
    EXPECT_FLOAT_EQ (panel.knobs[1].shown(), 0.57f);
    EXPECT_EQ (panel.lengthlabel, readout);
    EXPECT_EQ (panel.slidervalues, rows);
}

// ---- remote controls --------------------------------------------------------------

TEST (ClapRemoteControls, TwoPagesOfEightNamedAsThePanel)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    ASSERT_TRUE (claphost::offeredunderdraft (p, p.remotecontrols, "clap.remote-controls.draft/2"));
    ASSERT_EQ (p.remotecontrols->count (p.plugin), 2u);

    struct expectedpage
    {
        const char* section;
        clap_id id;
        const char* name;
        std::vector<std::string> controls;
    };
    const expectedpage pages[] = {
        { "Main", 1, "Knobs",
          { "Dry", "Wet", "Density", "Length", "Vibrato depth", "Vibrato speed", "Length (quarter note)", "Shimmer pitch" } },
        { "Curves", 2, "Curves and filters",
          { "Curve 1", "Curve 2", "Curve 3", "Curve 4", "High-pass", "HP resonance", "Low-pass", "LP resonance" } },
    };
    std::map<clap_id, std::string> names;
    for (uint32_t i = 0; i < p.params->count (p.plugin); ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (p.params->get_info (p.plugin, i, &info));
        names[info.id] = info.name;
    }
    std::set<clap_id> covered;
    for (uint32_t k = 0; k < 2; ++k)
    {
        clap_remote_controls_page page;
        std::memset (&page, 0x5A, sizeof (page));
        ASSERT_TRUE (p.remotecontrols->get (p.plugin, k, &page));
        EXPECT_STREQ (page.section_name, pages[k].section);
        EXPECT_EQ (page.page_id, pages[k].id);
        EXPECT_STREQ (page.page_name, pages[k].name);
        EXPECT_FALSE (page.is_for_preset);
        for (uint32_t c = 0; c < clap_remote_controls_count; ++c)
        {
            ASSERT_EQ (names.count (page.param_ids[c]), 1u) << "page " << k << " control " << c;
            EXPECT_EQ (names[page.param_ids[c]], pages[k].controls[c]);
            covered.insert (page.param_ids[c]);
        }
    }
    // Every parameter on exactly one control.
    EXPECT_EQ (covered.size(), 16u);
    clap_remote_controls_page page {};
    EXPECT_FALSE (p.remotecontrols->get (p.plugin, 2, &page));
    EXPECT_FALSE (p.remotecontrols->get (p.plugin, 0, nullptr));
}

// ---- state contexts -------------------------------------------------------------

// A preset save holds the current program alone; loaded back (through
// clap.state, or through the context) it replaces the current program of the
// receiving instance and leaves its other programs as they were.
TEST (ClapStateContext, APresetSaveHoldsOneProgram)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host hosta;
    claphost::instance a (claphost::velloran(), hosta);
    ASSERT_NE (a.statecontext, nullptr);
    ASSERT_TRUE (a.presetload->from_location (a.plugin, clap_preset_discovery_location_plugin, nullptr, "1"));
    claphost::inputevents edit;
    edit.paramvalue (0, wetid, 0.33);
    edit.paramvalue (0, syncid, 4);
    a.flush (edit);

    std::vector<unsigned char> preset, full;
    ASSERT_TRUE (a.save (preset, 23, clap_state_context_for_preset));
    ASSERT_TRUE (a.save (full, 23, clap_state_context_for_project));
    const auto presetchunk = readchunk (preset), fullchunk = readchunk (full);
    EXPECT_EQ (presetchunk.header, std::vector<std::string> { "program" });
    ASSERT_EQ (presetchunk.slots.size(), 1u);
    EXPECT_TRUE (presetchunk.endsafterslots);
    ASSERT_EQ (fullchunk.slots.size(), 18u);
    EXPECT_EQ (fullchunk.header[1], "1");
    EXPECT_EQ (presetchunk.slots[0], fullchunk.slots[1]);
    EXPECT_EQ (presetchunk.slots[0].substr (0, 5), "room\n");

    // The three ways the standard calls equivalent.
    enum way { presetthroughstate, fullaspreset, presetaspreset };
    for (const way w : { presetthroughstate, fullaspreset, presetaspreset })
    {
        SCOPED_TRACE (static_cast<int> (w));
        claphost::host hostb;
        claphost::instance b (claphost::velloran(), hostb);
        ASSERT_TRUE (b.presetload->from_location (b.plugin, clap_preset_discovery_location_plugin, nullptr, "5"));
        std::vector<unsigned char> before, after;
        ASSERT_TRUE (b.save (before, wholestream));
        const bool loaded = w == presetthroughstate ? b.load (preset, 17)
                            : w == fullaspreset     ? b.load (full, 17, clap_state_context_for_preset)
                                                    : b.load (preset, 17, clap_state_context_for_preset);
        ASSERT_TRUE (loaded);
        EXPECT_EQ (values (b), values (a));
        b.runcallback (hostb);
        EXPECT_GE (hostb.rescans, 1);
        ASSERT_TRUE (b.save (after, wholestream));
        const auto was = readchunk (before), is = readchunk (after);
        ASSERT_EQ (is.slots.size(), 18u);
        EXPECT_EQ (is.header, was.header); // still program 5, same selected slot
        for (size_t k = 0; k < 18; ++k)
            EXPECT_EQ (is.slots[k], k == 5 ? presetchunk.slots[0] : was.slots[k]) << "program " << k;
    }

    // A cut preset is refused and changes nothing.
    claphost::host hostc;
    claphost::instance c (claphost::velloran(), hostc);
    std::vector<unsigned char> before, after;
    ASSERT_TRUE (c.save (before, wholestream));
    const std::vector<unsigned char> cut (preset.begin(), preset.begin() + static_cast<long> (preset.size() / 2));
    EXPECT_FALSE (c.load (cut, 17, clap_state_context_for_preset));
    ASSERT_TRUE (c.save (after, wholestream));
    EXPECT_EQ (after, before);
}

// A duplicate keeps everything: all programs, the current one, the selected
// curve slot and the seeds, so the copy sounds and saves as the original. A
// project save is what clap.state saves, byte for byte (the layout stored
// projects hold).
TEST (ClapStateContext, ADuplicateKeepsEverything)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host hosta, hostb;
    claphost::instance a (claphost::velloran(), hosta), b (claphost::velloran(), hostb);
    ASSERT_TRUE (a.presetload->from_location (a.plugin, clap_preset_discovery_location_plugin, nullptr, "6"));
    claphost::inputevents edit;
    edit.paramvalue (0, lengthid, 0.25);
    edit.paramvalue (0, curve2id, 6);
    a.flush (edit);
    ASSERT_TRUE (a.presetload->from_location (a.plugin, clap_preset_discovery_location_plugin, nullptr, "3"));

    std::vector<unsigned char> duplicate, project, plain, copy, copyproject;
    ASSERT_TRUE (a.save (duplicate, 23, clap_state_context_for_duplicate));
    ASSERT_TRUE (a.save (project, 23, clap_state_context_for_project));
    ASSERT_TRUE (a.save (plain, 23));
    EXPECT_EQ (project, plain);
    EXPECT_EQ (duplicate, plain);
    EXPECT_EQ (readchunk (duplicate).slots.size(), 18u);

    ASSERT_TRUE (b.load (duplicate, 17, clap_state_context_for_duplicate));
    EXPECT_EQ (values (b), values (a));
    ASSERT_TRUE (b.save (copy, 23, clap_state_context_for_duplicate));
    EXPECT_EQ (copy, duplicate);
    ASSERT_TRUE (b.save (copyproject, 23));
    EXPECT_EQ (copyproject, plain);

    // The copy renders what the original renders.
    for (auto* p : { &a, &b })
    {
        ASSERT_TRUE (p->activateoffline (48000.0, 1, 1024));
    }
    std::mt19937 random (3);
    for (int i = 0; i < 8; ++i)
    {
        auto left = noiseblock (random, 1024), right = noiseblock (random, 1024);
        auto left2 = left, right2 = right;
        a.process (left, right, 1024, false);
        b.process (left2, right2, 1024, false);
        ASSERT_EQ (a.outleft, b.outleft) << "block " << i;
        ASSERT_EQ (a.outright, b.outright) << "block " << i;
    }
}

