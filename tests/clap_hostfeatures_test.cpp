// What CLAP-first hosts use beyond parameters and state, driven through the
// project's CLAP test host: parameter modulation and remote-control pages.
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
constexpr clap_id wetid = 2, lengthid = 4, curve2id = 9, lowpassid = 14;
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
            EXPECT_TRUE (p->render->set (p->plugin, clap_render_offline));
            EXPECT_TRUE (p->activate (48000.0, 1, frames));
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

    // At the start of the block: an event inside it would split it, and the
    // pitch shifter's output depends on how its input is cut.
    claphost::inputevents start;
    start.parammod (0, wetid, -0.4);
    EXPECT_GT (t.block (&start), 1e-3f);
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

    claphost::inputevents end;
    end.parammod (0, wetid, 0.0);
    t.block (&end);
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

    claphost::inputevents start;
    start.parammod (0, lengthid, 0.3);
    t.block (&start);
    // 0.5 s is 46.9 blocks of 512 samples: not yet after 40 blocks, then soon.
    for (int i = 0; i < 40; ++i)
        t.block();
    EXPECT_EQ (t.a.tail->get (t.a.plugin), before);
    for (int i = 0; i < 10; ++i)
        t.block();
    EXPECT_NEAR (t.a.tail->get (t.a.plugin), seconds (0.83), 2.0);
    EXPECT_EQ (t.b.tail->get (t.b.plugin), before);
    EXPECT_GT (t.block(), 1e-3f);
    EXPECT_FLOAT_EQ (static_cast<float> (t.a.value (lengthid)), 0.53f);
    EXPECT_EQ (t.state (t.a), saved);

    claphost::inputevents end;
    end.parammod (0, lengthid, 0.0);
    t.block (&end);
    for (int i = 0; i < 50; ++i)
        t.block();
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
        claphost::inputevents moving;
        moving.parammod (0, lengthid, 0.001 * (i + 1));
        t.block (&moving);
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
    for (const auto& pot : processor.pots.pots)
        panel.modulationchanged (pot.id, pot.modulation.load());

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
    for (const auto& pot : processor.pots.pots)
        panel.modulationchanged (pot.id, pot.modulation.load());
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
    ASSERT_NE (p.remotecontrols, nullptr);
    EXPECT_EQ (p.plugin->get_extension (p.plugin, "clap.remote-controls.draft/2"), p.remotecontrols);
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
