// The CLAP plug-in as a host sees it: the built Velloran.clap is loaded with
// dlopen and driven through the C interface only (plus one in-process test of
// the binding's listener plumbing).
#include "source/binding/clap_abi.h"
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/claphost/claphost.h"
#include "tests/support/hostilevalues.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
#ifdef VELLORAN_CLAP_PATH
const claphost::module& plugin() { return claphost::load (VELLORAN_CLAP_PATH); }
// Expands to nothing here, since the module's path is known and the tests can run.
#define REQUIRE_CLAP()
#else
const claphost::module& plugin()
{
    // An empty module lets the tests compile without the target. REQUIRE_CLAP leaves each test
    // before its members are used.
    static claphost::module none;
    return none;
}
// GTEST_SKIP returns from the enclosing function, so this has to stand in the test body itself and
// come before the first use of plugin().
#define REQUIRE_CLAP() GTEST_SKIP() << "the .clap target is not part of this build"
// The entry test names this macro in code that must compile even when it is skipped.
#define VELLORAN_CLAP_PATH ""
#endif

// One row of the reference table. The tests compare the plug-in's answers with it and also draw
// their random values from minimum to maximum, rounding them where stepped is set.
struct expectedparam
{
    clap_id id;
    double minimum, maximum, defaultvalue;
    bool stepped, isenum;
};
// In table order; the ids are the ones hosts store in projects.
const expectedparam expectedparams[] = {
    { 1, 0, 1, 1.0, false, false },   { 2, 0, 1, 0.57, false, false },  { 3, 0, 1, 0.5, false, false },
    { 4, 0, 1, 0.53, false, false },  { 5, 0, 16, 0, true, false },     { 6, 0, 1, 0.55, false, false },
    { 7, 0, 1, 0.65, false, false },  { 8, 0, 7, 1, true, true },       { 9, 0, 7, 3, true, true },
    { 10, 0, 7, 5, true, true },      { 11, 0, 7, 7, true, true },      { 12, 0, 1, 0.0, false, false },
    { 13, 0, 1, 0.3, false, false },  { 14, 0, 1, 1.0, false, false },  { 15, 0, 1, 0.14, false, false },
    { 16, -24, 24, 12, true, false },
};
// Ids count from 1 while table positions count from 0, so curve2id, 9, is row 8 of the table.
constexpr clap_id dryid = 1, wetid = 2, lengthid = 4, syncid = 5, curve2id = 9, shimmerpitchid = 16;

// Fills both channels with values from -1 to 1 drawn from the caller's generator. With a fixed
// seed a test repeats the same samples, as long as the order and sizes of the calls stay the same.
void noise (std::vector<float>& left, std::vector<float>& right, uint32_t frames, std::mt19937& random)
{
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    left.resize (frames);
    right.resize (frames);
    for (uint32_t i = 0; i < frames; ++i)
    {
        left[i] = d (random);
        right[i] = d (random);
    }
}

// Finite, not subnormal, every sample written and nothing past the end.
void expectcleanoutput (const claphost::instance& p, uint32_t frames)
{
    // An ASSERT that fails in this helper leaves only the helper, and the calling test goes on to
    // its next statement.
    for (const auto* channel : { &p.outleft, &p.outright })
    {
        // The buffers hold one sample more than the block. Checking the size first keeps the read
        // at index frames below within bounds.
        ASSERT_EQ (channel->size(), frames + 1u);
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = (*channel)[i];
            ASSERT_TRUE (std::isfinite (x)) << "sample " << i << " of " << frames;
            // FLT_MIN is the smallest normal float, so a non-zero value below it is subnormal,
            // which can slow down the arithmetic that follows on many processors. Exact zero is
            // allowed.
            ASSERT_TRUE (x == 0.0f || std::abs (x) >= FLT_MIN) << "subnormal at " << i;
        }
        // The extra sample must still hold its marker, so the comparison is exact.
        ASSERT_EQ ((*channel)[frames], 12345.0f) << "written past frames_count";
    }
}

// Returns the plug-in's display text for a plain value. It checks with EXPECT because ASSERT needs
// a function returning void, and the zeroed buffer stays terminated even if the call writes
// nothing.
std::string text (const claphost::instance& p, clap_id id, double value)
{
    char buffer[256] = {};
    EXPECT_TRUE (p.params->value_to_text (p.plugin, id, value, buffer, sizeof (buffer)));
    return buffer;
}
} // namespace

TEST (Clap, EntryInitDeinitAndFactoryLookup)
{
    REQUIRE_CLAP();
    const auto& m = plugin();
    ASSERT_NE (m.entry, nullptr);
    EXPECT_GE (m.entry->version.major, 1u);
    // Three inits are balanced by three deinits, and the init after them must still succeed. The
    // deinit at the end of the test pairs with that last one.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (m.entry->init (VELLORAN_CLAP_PATH));
    for (int i = 0; i < 3; ++i)
        m.entry->deinit();
    EXPECT_TRUE (m.entry->init (VELLORAN_CLAP_PATH));

    // Factory ids must match in full: one of these has an extra ending, and another is the preset
    // discovery id without its version ending.
    EXPECT_EQ (m.entry->get_factory ("clap.plugin-factory.x"), nullptr);
    EXPECT_EQ (m.entry->get_factory ("clap.preset-discovery-factory"), nullptr);
    EXPECT_EQ (m.entry->get_factory (""), nullptr);
    const auto* factory = static_cast<const clap_plugin_factory*> (m.entry->get_factory ("clap.plugin-factory"));
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // With a count of 1 the only valid index is 0, so 1 is the first that must give null.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    claphost::host host;
    // Several of these differ from the real id by one character at the end, which catches a
    // comparison that looks only at a prefix or at a limited length.
    for (const char* wrong : { "com.orchardly.Velloran2", "com.orchardly.Velloran ", "com.orchardly.Vellora", "", "x" })
        EXPECT_EQ (factory->create_plugin (factory, host.get(), wrong), nullptr) << wrong;
    const auto* created = factory->create_plugin (factory, host.get(), "com.orchardly.Velloran");
    ASSERT_NE (created, nullptr);
    created->destroy (created); // never initialised

    // Only the entry is exported.
    EXPECT_EQ (dlsym (m.handle, "createPluginFilter"), nullptr);
    // The mangled name of a JUCE symbol. JUCE code inside the plug-in must stay hidden, or it
    // could clash with another copy of JUCE in the same host process.
    EXPECT_EQ (dlsym (m.handle, "_ZN4juce6String5emptyE"), nullptr);
    m.entry->deinit();
}

TEST (Clap, Descriptor)
{
    REQUIRE_CLAP();
    const auto* factory = static_cast<const clap_plugin_factory*> (plugin().entry->get_factory ("clap.plugin-factory"));
    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->version.major, 1u);
    EXPECT_EQ (d->version.minor, 2u);
    EXPECT_EQ (d->version.revision, 7u);
    EXPECT_STREQ (d->id, "com.orchardly.Velloran");
    EXPECT_STREQ (d->name, "Velloran");
    EXPECT_STREQ (d->vendor, "orchardly");
    EXPECT_STRNE (d->url, "");
    EXPECT_STREQ (d->manual_url, "");
    EXPECT_STREQ (d->support_url, "");
    EXPECT_STREQ (d->version_text, "1.0.0");
    EXPECT_STREQ (d->description, "Multi-curve reverb delay.");
    const std::vector<std::string> expected { "audio-effect", "reverb", "mono", "stereo", "surround", "ambisonic" };
    // The feature list ends with a null pointer and carries no count. It is measured first, and
    // the ASSERT on the length keeps the comparison loop inside both lists.
    size_t n = 0;
    while (d->features[n] != nullptr)
        ++n;
    ASSERT_EQ (n, expected.size());
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ (d->features[i], expected[i]);
}

TEST (Clap, PortsLatencyAndOfferedExtensions)
{
    REQUIRE_CLAP();
    claphost::host host;
    claphost::instance p (plugin(), host);
    ASSERT_NE (p.ports, nullptr);
    // Both directions must offer exactly one main stereo port, and the port index 1 must be
    // refused.
    for (bool input : { true, false })
    {
        ASSERT_EQ (p.ports->count (p.plugin, input), 1u);
        clap_audio_port_info info {};
        ASSERT_TRUE (p.ports->get (p.plugin, 0, input, &info));
        EXPECT_STREQ (info.name, input ? "Input" : "Output");
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, "stereo");
        EXPECT_EQ (info.flags, clap_audio_port_is_main);
        // A pair id of 0, not the invalid id, tells the host that it may use one buffer for this
        // port and its partner.
        EXPECT_EQ (info.in_place_pair, 0u);
        EXPECT_FALSE (p.ports->get (p.plugin, 1, input, &info));
    }
    ASSERT_NE (p.latency, nullptr);
    ASSERT_NE (p.render, nullptr);
    ASSERT_NE (p.state, nullptr);
    ASSERT_NE (p.tail, nullptr);
    EXPECT_EQ (p.plugin->get_extension (p.plugin, "clap.note-ports"), nullptr);
    EXPECT_EQ (p.plugin->get_extension (p.plugin, "clap.unknown"), nullptr);
    // Rates below 1 Hz (a vibrato line of no samples) and block sizes outside
    // 1..INT32_MAX are refused.
    for (double rate : { 0.0, 0.5, -48000.0, std::nan ("") })
        EXPECT_FALSE (p.activate (rate, 1, 512)) << rate;
    EXPECT_FALSE (p.activate (48000.0, 1, 0));
    // The refused activations above must leave the instance able to accept a valid one. The
    // latency is asked for only afterwards, because CLAP allows that call while the plug-in is
    // active.
    ASSERT_TRUE (p.activate (48000.0, 1, 512));
    EXPECT_EQ (p.latency->get (p.plugin), 0u);
    EXPECT_FALSE (p.render->has_hard_realtime_requirement (p.plugin));
}

// Every sample rate with maximum block sizes from 1 to 16384, random block
// sizes per call, in and out of place, reset and reactivation.
class ClapRates : public ::testing::TestWithParam<double>
{
};

TEST_P (ClapRates, LifecycleAtEveryBlockSize)
{
    REQUIRE_CLAP();
    const double rate = GetParam();
    // The seed is the rate without its fraction, for example 12345 for 12345.678, so every rate
    // has its own repeatable sequence of block sizes and samples.
    std::mt19937 random (static_cast<unsigned> (rate));
    for (uint32_t maxblock : { 1u, 64u, 1000u, 16384u })
    {
        SCOPED_TRACE ("max block " + std::to_string (maxblock));
        claphost::host host;
        claphost::instance p (plugin(), host);
        // A short tail keeps the impulse builds quick at high rates.
        claphost::inputevents shortlength;
        // Sent by flush before the first activation, so the short length is already set when the
        // first impulse is built.
        shortlength.paramvalue (0, lengthid, 0.0);
        p.flush (shortlength);
        std::vector<float> left, right;
        for (int activation = 0; activation < 2; ++activation)
        {
            // Offline first (the impulse is built inline, so the whole audio
            // path runs from the first block), then real time.
            ASSERT_TRUE (p.render->set (p.plugin, activation == 0 ? clap_render_offline : clap_render_realtime));
            ASSERT_TRUE (p.activate (rate, 1, maxblock));
            // With a maximum of 1 each block is a single sample, so more blocks are run to cover
            // at least a short stretch of audio.
            const int blocks = maxblock == 1 ? 48 : 6;
            for (int k = 0; k < blocks; ++k)
            {
                const uint32_t frames = std::uniform_int_distribution<uint32_t> (1, maxblock) (random);
                noise (left, right, frames, random);
                ASSERT_NE (p.process (left, right, frames, k % 2 == 0), clap_process_error);
                expectcleanoutput (p, frames);
                // The reset falls in the middle, at block 3 of 6 or 24 of 48, so the blocks after
                // it check that rendering goes on cleanly from the cleared state.
                if (k == blocks / 2)
                    p.plugin->reset (p.plugin);
            }
            // The next pass changes the render mode and activates again, which a CLAP host may do
            // only after deactivating.
            p.deactivate();
        }
    }
}

// Test names may hold only letters, digits and underscores, so the generator drops the fraction.
// Two rates with the same whole part would get the same name, which googletest rejects.
INSTANTIATE_TEST_SUITE_P (Rates, ClapRates, ::testing::Values (8000.0, 12345.678, 44100.0, 96000.0, 192000.0, 768000.0),
                          [] (const auto& rateinfo) { return std::to_string (static_cast<int> (rateinfo.param)); });

// Outside 8 kHz to 768 kHz activation is refused (a host may offer another
// rate) and the log says why; nothing is allocated for 10 MHz.
TEST (Clap, RatesOutsideTheRangeAreRefusedAndLogged)
{
    REQUIRE_CLAP();
    claphost::host host;
    claphost::instance p (plugin(), host);
    struct ratecase
    {
        double rate;
        const char* message;
    };
    // The rows include values just outside each end, 7999 and 768000.5. NaN needs its own row
    // because every ordered comparison with it is false, so a check that only asks whether the
    // rate is too low or too high would let it pass.
    const ratecase cases[] = {
        { 1.0, "Sample rate 1 Hz is not supported (8000 to 768000 Hz); activation refused" },
        { 1234.5678, "Sample rate 1234.5678 Hz is not supported (8000 to 768000 Hz); activation refused" },
        { 7999.0, "Sample rate 7999 Hz is not supported (8000 to 768000 Hz); activation refused" },
        { 768000.5, "Sample rate 768000.5 Hz is not supported (8000 to 768000 Hz); activation refused" },
        { 1.0e7, "Sample rate 10000000 Hz is not supported (8000 to 768000 Hz); activation refused" },
        { std::numeric_limits<double>::quiet_NaN(), "Sample rate nan Hz is not supported (8000 to 768000 Hz); activation refused" },
        { std::numeric_limits<double>::infinity(), "Sample rate inf Hz is not supported (8000 to 768000 Hz); activation refused" },
    };
    for (const auto& c : cases)
    {
        // The log is emptied for each case, so a size of 1 means one line for this refusal.
        host.logged.clear();
        EXPECT_FALSE (p.activate (c.rate, 1, 512)) << c.rate;
        ASSERT_EQ (host.logged.size(), 1u) << c.rate;
        const auto& line = host.logged[0].message;
        // The text up to the first space is a prefix that this test leaves unchecked; the rest
        // must match in full. If there were no space, npos + 1 would wrap to 0 and the whole line
        // would be compared.
        EXPECT_EQ (line.substr (line.find (' ') + 1), c.message);
    }
    std::vector<float> left (64, 0.25f), right (64, 0.25f);
    // The lower limit itself is accepted, and the refusals before it have not spoiled the
    // instance. The upper limit, 768000, is covered by the ClapRates tests.
    ASSERT_TRUE (p.activate (8000.0, 1, 512));
    EXPECT_EQ (p.process (left, right, 64, true), clap_process_continue);
}

// Offline, as the renderer runs: huge finite samples and NaN leave every
// output sample finite, and each burst of NaN reaches the host's log once.
TEST (Clap, HostileSamplesStayFiniteAndBurstsAreLoggedOnce)
{
    REQUIRE_CLAP();
    claphost::host host;
    claphost::instance p (plugin(), host);
    // Offline mode builds the impulse inline, so the extreme samples pass through the reverb and
    // not only through the dry path.
    ASSERT_TRUE (p.activateoffline (48000.0, 1, 256));
    std::mt19937 random (11);
    std::vector<float> left, right;
    for (int k = 0; k < 400; ++k)
    {
        noise (left, right, 256, random);
        // 3.0e38 is finite but close to the largest float, about 3.4e38, so adding two such
        // samples already overflows to infinity.
        if (k >= 10 && k < 12)
            std::fill (left.begin(), left.end(), 3.0e38f);
        // Blocks 20 and 21 are adjacent and form one burst; block 40 is a second one. Each of
        // these blocks holds two bad samples, one per channel.
        if (k == 20 || k == 21 || k == 40)
        {
            left[7] = std::numeric_limits<float>::quiet_NaN();
            right[9] = -std::numeric_limits<float>::infinity();
        }
        ASSERT_EQ (p.process (left, right, 256, false), clap_process_continue);
        expectcleanoutput (p, 256);
        // The host's callback runs after every block, so a line that waits for the main thread
        // arrives before the next block.
        p.runcallback (host);
    }
    std::vector<std::string> lines;
    for (const auto& l : host.logged)
        if (l.message.find ("were replaced by silence") != std::string::npos)
            lines.push_back (l.message);
    ASSERT_EQ (lines.size(), 2u);
    // The first line is written at block 20, when 2 samples have been replaced. Block 21 brings
    // the total to 4 without a new line, and block 40 brings it to 6, which the second line
    // reports.
    EXPECT_NE (lines[0].find ("(2 so far)"), std::string::npos) << lines[0];
    EXPECT_NE (lines[1].find ("(6 so far)"), std::string::npos) << lines[1];
}

TEST (Clap, ParameterInfoDefaultsAndTextRoundTrips)
{
    REQUIRE_CLAP();
    claphost::host host;
    claphost::instance p (plugin(), host);
    ASSERT_NE (p.params, nullptr);
    ASSERT_EQ (p.params->count (p.plugin), std::size (expectedparams));
    std::mt19937 random (5);
    for (uint32_t i = 0; i < std::size (expectedparams); ++i)
    {
        const auto& e = expectedparams[i];
        clap_param_info info {};
        ASSERT_TRUE (p.params->get_info (p.plugin, i, &info));
        SCOPED_TRACE (info.name);
        EXPECT_EQ (info.id, e.id);
        EXPECT_GT (std::strlen (info.name), 0u);
        EXPECT_STREQ (info.module, "");
        EXPECT_EQ (info.min_value, e.minimum);
        EXPECT_EQ (info.max_value, e.maximum);
        // The tolerance covers defaults held as float: 0.57 as a float is not exactly 0.57 as a
        // double.
        EXPECT_NEAR (info.default_value, e.defaultvalue, 1e-6);
        EXPECT_NE (info.flags & clap_param_is_automatable, 0u);
        EXPECT_EQ ((info.flags & clap_param_is_stepped) != 0, e.stepped);
        EXPECT_EQ ((info.flags & clap_param_is_enum) != 0, e.isenum);
        // A new instance must report exactly the default it announces, with no tolerance.
        EXPECT_EQ (p.value (e.id), info.default_value);

        // Both limits and the default are always tried, followed by 24 random values. Rounding a
        // stepped value cannot leave the range, because the limits of the stepped parameters are
        // whole numbers.
        std::vector<double> values { e.minimum, e.maximum, e.defaultvalue };
        for (int k = 0; k < 24; ++k)
        {
            const double v = std::uniform_real_distribution<double> (e.minimum, e.maximum) (random);
            values.push_back (e.stepped ? std::round (v) : v);
        }
        for (double v : values)
        {
            const auto first = text (p, e.id, v);
            double back = 0.0;
            ASSERT_TRUE (p.params->text_to_value (p.plugin, e.id, first.c_str(), &back)) << first;
            EXPECT_GE (back, e.minimum);
            EXPECT_LE (back, e.maximum);
            // Display text may drop digits, so the value read back can differ from v. What must
            // hold is that it produces the same text again.
            EXPECT_EQ (text (p, e.id, back), first) << "value " << v;
            if (e.stepped)
            {
                // Stepped values are whole numbers and must survive the trip through text exactly.
                EXPECT_EQ (back, v) << first;
            }
        }
    }
    clap_param_info info {};
    // get_info takes a position, and 16 is the first one past the end. get_value takes an id, for
    // which 999 is unknown.
    EXPECT_FALSE (p.params->get_info (p.plugin, 16, &info));
    double v = 0.0;
    EXPECT_FALSE (p.params->get_value (p.plugin, 999, &v));
    EXPECT_EQ (text (p, curve2id, 3), "Low-pass");
    EXPECT_EQ (text (p, syncid, 0), "off");
}

TEST (Clap, ParameterFuzzingAtRandomValuesAndBounds)
{
    REQUIRE_CLAP();
    claphost::host host;
    claphost::instance p (plugin(), host);
    // The first block builds the impulse inline, so the whole audio path runs.
    ASSERT_TRUE (p.activateoffline (44100.0, 1, 256));
    std::vector<float> left, right;
    std::mt19937 random (11);
    noise (left, right, 256, random);
    p.process (left, right, 256, true);
    // The mode changes while the instance is active, once the offline block has built an impulse,
    // so the blocks below run in real time with reverb already present.
    ASSERT_TRUE (p.render->set (p.plugin, clap_render_realtime));

    // Holds the value each parameter should end with. It starts from the defaults because a random
    // run may leave a parameter untouched.
    std::vector<double> last (std::size (expectedparams));
    for (size_t i = 0; i < last.size(); ++i)
        last[i] = expectedparams[i].defaultvalue;
    for (int block = 0; block < 40; ++block)
    {
        claphost::inputevents events;
        // Times run 0, 10, up to 250, which makes 26 events per block. They are added in rising
        // order, as CLAP requires of an event list.
        for (uint32_t t = 0; t < 256; t += 10)
        {
            const size_t i = std::uniform_int_distribution<size_t> (0, last.size() - 1) (random);
            const auto& e = expectedparams[i];
            // Kinds 0 and 1 pick the limits, while 2 and 3 both pick a random value, so about half
            // of the events sit exactly on a limit.
            const int kind = std::uniform_int_distribution<int> (0, 3) (random);
            double v = kind == 0 ? e.minimum : kind == 1 ? e.maximum
                                                         : std::uniform_real_distribution<double> (e.minimum, e.maximum) (random);
            if (e.stepped)
                v = std::round (v);
            events.paramvalue (t, e.id, v);
            // A later event for the same parameter replaces an earlier one, so only the last value
            // written counts.
            last[i] = v;
        }
        noise (left, right, 256, random);
        ASSERT_NE (p.process (left, right, 256, block % 2 == 0, &events), clap_process_error);
        expectcleanoutput (p, 256);
    }
    // The sent values are doubles, and the tolerance allows for storage as float.
    for (size_t i = 0; i < last.size(); ++i)
        EXPECT_NEAR (p.value (expectedparams[i].id), last[i], 1e-6) << i;
}

// The table of values a broken host sends (tests/support/hostilevalues.h),
// to every parameter in turn, on the audio thread (offline and in real time)
// and through flush: the output stays finite and the state saved afterwards
// loads in a new instance to the same bytes.
TEST (Clap, HostileParameterValuesNeitherCrashNorReachTheState)
{
    REQUIRE_CLAP();
    for (const bool offline : { true, false })
    {
        for (const auto& v : hostilevalues::values)
        {
            SCOPED_TRACE (std::string (v.name) + (offline ? ", offline" : ", real time"));
            // Each hostile value gets a new host and instance, so what one value leaves behind
            // cannot hide or cause a failure with the next.
            claphost::host host;
            claphost::instance p (plugin(), host);
            claphost::inputevents shortlength;
            shortlength.paramvalue (0, lengthid, 0.0);
            p.flush (shortlength);
            // The first round goes through flush while the instance is inactive. The same values
            // are sent again through process once it is active.
            for (const auto& e : expectedparams)
            {
                claphost::inputevents flushed;
                flushed.paramvalue (0, e.id, v.value);
                p.flush (flushed);
            }
            ASSERT_TRUE (p.render->set (p.plugin, offline ? clap_render_offline : clap_render_realtime));
            ASSERT_TRUE (p.activate (48000.0, 1, 512));
            std::mt19937 random (3);
            std::vector<float> left, right;
            for (const auto& e : expectedparams)
            {
                SCOPED_TRACE (e.id);
                claphost::inputevents events;
                // The event sits inside the block, at sample 100, so audio before and after the
                // change is rendered. It is sent only with the first of the eight blocks, and the
                // other seven let its effects play out.
                events.paramvalue (100, e.id, v.value);
                for (int k = 0; k < 8; ++k)
                {
                    noise (left, right, 512, random);
                    ASSERT_NE (p.process (left, right, 512, k % 2 == 0, k == 0 ? &events : nullptr), clap_process_error);
                    expectcleanoutput (p, 512);
                }
            }
            p.deactivate();
            std::vector<unsigned char> saved, again;
            ASSERT_TRUE (p.save (saved, 4096));
            const std::string text (saved.begin(), saved.end());
            // The state holds its numbers as text, so a value that is not finite would show up as
            // one of these words.
            EXPECT_EQ (text.find ("nan"), std::string::npos);
            EXPECT_EQ (text.find ("inf"), std::string::npos);
            claphost::host otherhost;
            claphost::instance other (plugin(), otherhost);
            ASSERT_TRUE (other.load (saved, 4096));
            ASSERT_TRUE (other.save (again, 4096));
            // Saving again from the second instance must give identical bytes, which shows that
            // loading neither dropped nor adjusted a value.
            EXPECT_EQ (again, saved);
        }
    }
}

// A host that breaks the contract leaves a channel of a buffer without its
// pointer (in place and out of place, input or output, offline and in real
// time): the plug-in follows no NULL pointer, and a block whose inputs are all
// there keeps the output finite. The next whole block renders as usual.
TEST (Clap, ANullChannelPointerIsNeverFollowed)
{
    REQUIRE_CLAP();
    struct row
    {
        bool inplace, offline;
        int nullinput, nulloutput; // -1: none
    };
    // Rows in place name the same channel for input and output, because there both arrays point at
    // one buffer. The last row takes the pointers of two different channels at once.
    const row rows[] = { { false, true, 0, -1 },  { false, true, 1, -1 }, { false, true, -1, 0 }, { false, true, -1, 1 },
                         { false, false, 1, -1 }, { false, false, -1, 0 }, { true, true, 0, 0 },  { true, false, 1, 1 },
                         { false, true, 0, 1 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE ("in " + std::to_string (r.nullinput) + ", out " + std::to_string (r.nulloutput)
                      + (r.inplace ? ", in place" : "") + (r.offline ? ", offline" : ", real time"));
        claphost::host host;
        claphost::instance p (plugin(), host);
        ASSERT_TRUE (p.render->set (p.plugin, r.offline ? clap_render_offline : clap_render_realtime));
        ASSERT_TRUE (p.activate (48000.0, 1, 256));
        std::mt19937 random (5);
        std::vector<float> left, right;
        noise (left, right, 256, random);
        std::vector<float> outleft (256, 0.0f), outright (256, 0.0f);
        float* ins[2] = { left.data(), right.data() };
        // The arrays are filled completely first, and then single entries are set to null. The
        // vectors themselves stay whole and are used again for the block that follows.
        float* outs[2] = { r.inplace ? left.data() : outleft.data(), r.inplace ? right.data() : outright.data() };
        if (r.nullinput >= 0)
            ins[r.nullinput] = nullptr;
        if (r.nulloutput >= 0)
            outs[r.nulloutput] = nullptr;
        // The second field, the 64-bit sample pointer, is null, so only 32-bit samples are on
        // offer, in two channels.
        clap_audio_buffer inbuffer { ins, nullptr, 2, 0, 0 };
        clap_audio_buffer outbuffer { outs, nullptr, 2, 0, 0 };
        claphost::inputevents none;
        claphost::outputevents discard;
        clap_process block {};
        block.frames_count = 256;
        block.audio_inputs = &inbuffer;
        block.audio_outputs = &outbuffer;
        block.audio_inputs_count = 1;
        block.audio_outputs_count = 1;
        block.in_events = none.get();
        block.out_events = discard.get();
        // The C function is called directly so that the prepared pointers reach the plug-in as
        // they are. Its status is not checked: the test asks only that the call returns.
        p.plugin->process (p.plugin, &block);
        // The loop reads through outs, so it runs only for rows that keep both output pointers.
        if (r.nulloutput < 0)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (outs[c][i])) << "channel " << c << ", sample " << i;

        noise (left, right, 256, random);
        ASSERT_NE (p.process (left, right, 256, false), clap_process_error);
        expectcleanoutput (p, 256);
    }
}

TEST (Clap, FlushAndProcessSetTheSameValuesAndIgnoreForeignSpaces)
{
    REQUIRE_CLAP();
    claphost::host hosta, hostb;
    // Instance a stays inactive and takes the events through flush, while b is activated and takes
    // the same list through process.
    claphost::instance a (plugin(), hosta), b (plugin(), hostb);
    ASSERT_TRUE (b.activate (48000.0, 1, 128));
    std::mt19937 random (3);
    claphost::inputevents events;
    // Stepped parameters are deliberately given fractions here, so the plug-in has to round them.
    // Both paths must agree on the result, and the loop below checks that it is whole.
    for (const auto& e : expectedparams)
        events.paramvalue (0, e.id, std::uniform_real_distribution<double> (e.minimum, e.maximum) (random));
    // Foreign event spaces carry nothing for the plug-in.
    events.paramvalue (0, dryid, 0.123, 7);
    claphost::outputevents outa, outb;
    a.flush (events, &outa); // inactive: main thread, at once
    std::vector<float> left (128, 0.0f), right (128, 0.0f);
    b.process (left, right, 128, true, &events, &outb);
    for (const auto& e : expectedparams)
    {
        EXPECT_EQ (a.value (e.id), b.value (e.id)) << e.id;
        if (e.stepped)
        {
            EXPECT_EQ (a.value (e.id), std::round (a.value (e.id)));
        }
    }
    EXPECT_NE (a.value (dryid), 0.123);

    claphost::inputevents foreign;
    // Space 1 is not the core space, which is 0, so the event must be ignored even though its type
    // and id look familiar.
    foreign.paramvalue (0, wetid, 0.5, 1);
    const double before = a.value (wetid);
    a.flush (foreign);
    EXPECT_EQ (a.value (wetid), before);

    // Changes that came from the host are not sent back.
    EXPECT_TRUE (outa.events.empty());
    EXPECT_TRUE (outb.events.empty());
    a.runcallback (hosta);
    b.runcallback (hostb);
    // Had the plug-in taken the host's own changes for edits, it would have asked for a flush in
    // order to report them.
    EXPECT_EQ (hosta.flushrequests + hostb.flushrequests, 0);
}

TEST (Clap, AutomationAppliesAtItsSamplePosition)
{
    REQUIRE_CLAP();
    claphost::host host;
    claphost::instance p (plugin(), host);
    claphost::inputevents setup;
    setup.paramvalue (0, wetid, 0.0);
    setup.paramvalue (0, dryid, 1.0);
    p.flush (setup);
    // Offline mode makes the impulse ready in the first block, so the plug-in is not merely
    // passing its input through while it waits for one.
    ASSERT_TRUE (p.activateoffline (48000.0, 1, 512));

    claphost::inputevents events;
    events.paramvalue (256, dryid, 0.0);
    std::vector<float> left (512, 1.0f), right (512, 1.0f);
    p.process (left, right, 512, false, &events);
    expectcleanoutput (p, 512);
    // Dry 1 and wet 0 pass the input exactly up to the event; from there the
    // dry gain ramps down (2 ms) to silence.
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ (p.outleft[i], 1.0f) << i;
    // At 48 kHz the 2 ms ramp is 96 samples long and runs from 256 to about 352. Sample 256 must
    // already be lower, sample 300 lies within the ramp, and sample 511 comes well after its end.
    EXPECT_LT (p.outleft[256], 1.0f);
    EXPECT_GT (p.outleft[300], 0.0f);
    EXPECT_NEAR (p.outleft[511], 0.0f, 1e-6f);
    EXPECT_EQ (p.value (dryid), 0.0);
}

TEST (Clap, StateSavedAndLoadedInPieces)
{
    REQUIRE_CLAP();
    claphost::host hosta, hostb;
    claphost::instance a (plugin(), hosta), b (plugin(), hostb);
    claphost::inputevents changes;
    changes.paramvalue (0, wetid, 0.3);
    changes.paramvalue (0, syncid, 3);
    changes.paramvalue (0, curve2id, 6);
    changes.paramvalue (0, shimmerpitchid, -7);
    a.flush (changes);

    std::vector<unsigned char> first, second;
    // A CLAP stream may move fewer bytes than it was asked to, so the plug-in has to repeat its
    // calls. The odd sizes 23 and 17 make the cuts fall at different places when saving and
    // loading.
    ASSERT_TRUE (a.save (first, 23));
    ASSERT_FALSE (first.empty());
    ASSERT_TRUE (b.load (first, 17));
    // The host hears of the new values from the main-thread callback, so that has to run before
    // the rescan is checked.
    b.runcallback (hostb);
    EXPECT_GE (hostb.rescans, 1);
    EXPECT_NE (hostb.rescanflags & clap_param_rescan_values, 0u);
    for (const auto& e : expectedparams)
        EXPECT_EQ (b.value (e.id), a.value (e.id)) << e.id;
    ASSERT_TRUE (b.save (second, 23));
    EXPECT_EQ (first, second);

    // A chunk without its final zero byte is still a whole chunk.
    auto unterminated = first;
    unterminated.pop_back();
    EXPECT_TRUE (b.load (unterminated, 4096));
}

TEST (Clap, EmptyRandomOrCutStateIsRefused)
{
    REQUIRE_CLAP();
    claphost::host host;
    claphost::instance p (plugin(), host);
    std::vector<unsigned char> good;
    // The state of a new instance serves as the source of the damaged copies and as the reference
    // at the end.
    ASSERT_TRUE (p.save (good, 1 << 20));

    EXPECT_FALSE (p.load ({}, 17));
    std::mt19937 random (17);
    for (size_t size : { 1u, 3u, 100u, 5000u, 100000u })
    {
        std::vector<unsigned char> junk (size);
        for (auto& byte : junk)
            byte = static_cast<unsigned char> (random());
        EXPECT_FALSE (p.load (junk, 17)) << size;
    }
    // Half of a valid state starts correctly, so it can be refused only by noticing that the rest
    // is absent.
    EXPECT_FALSE (p.load (std::vector<unsigned char> (good.begin(), good.begin() + static_cast<std::ptrdiff_t> (good.size() / 2)), 17));
    auto damaged = good;
    damaged[0] = 'x';
    EXPECT_FALSE (p.load (damaged, 23));
    // A refused state must not make the host reread the values, since nothing has changed.
    EXPECT_EQ (host.rescans, 0);

    // Nothing was taken over.
    for (const auto& e : expectedparams)
        EXPECT_NEAR (p.value (e.id), e.defaultvalue, 1e-6);
    std::vector<unsigned char> after;
    ASSERT_TRUE (p.save (after, 1 << 20));
    EXPECT_EQ (after, good);
}

TEST (Clap, OfflineRenderingHasReverbInTheFirstBlock)
{
    REQUIRE_CLAP();
    for (bool offline : { false, true })
    {
        claphost::host host;
        claphost::instance p (plugin(), host);
        ASSERT_TRUE (p.render->set (p.plugin, offline ? clap_render_offline : clap_render_realtime));
        ASSERT_TRUE (p.activate (48000.0, 1, 4096));
        std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
        // A single full-scale sample at the start makes everything after sample 0 the plug-in's
        // own output.
        left[0] = right[0] = 1.0f;
        const auto input = left;
        p.process (left, right, 4096, false);
        expectcleanoutput (p, 4096);
        double tailenergy = 0.0;
        // The sum starts at 1 to leave out the direct sound at sample 0, so any energy found is
        // reverb.
        for (uint32_t i = 1; i < 4096; ++i)
            tailenergy += static_cast<double> (p.outleft[i]) * p.outleft[i];
        if (offline)
        {
            EXPECT_GT (tailenergy, 1e-9);
            // The tail is counted in samples, so 48000 is one second at this rate.
            EXPECT_GT (p.tail->get (p.plugin), 48000u);
        }
        else
        {
            // Real time: the impulse is built in the background; until it is
            // handed over, the input passes untouched.
            EXPECT_EQ (tailenergy, 0.0);
            EXPECT_EQ (p.outleft[0], input[0]);
        }
    }
}

TEST (Clap, TempoFromAFuzzedTransport)
{
    REQUIRE_CLAP();
    claphost::host host;
    claphost::instance p (plugin(), host);
    claphost::inputevents sync;
    sync.paramvalue (0, syncid, 4); // four quarter notes
    p.flush (sync);
    const double rate = 48000.0;
    // 4800 samples at 48 kHz are 0.1 s, which makes the block counts below easy to read as time:
    // ten blocks to the second.
    const uint32_t block = 4800;
    ASSERT_TRUE (p.activateoffline (rate, 1, block));
    std::vector<float> left, right;
    std::mt19937 random (9);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Renders one block of new noise with the given transport, which may be null, and checks the
    // output. The tempo is judged afterwards from the tail length.
    auto run = [&] (const clap_event_transport* t, const claphost::inputevents* events = nullptr)
    {
        noise (left, right, block, random);
        ASSERT_NE (p.process (left, right, block, true, events, nullptr, t), clap_process_error);
        expectcleanoutput (p, block);
    };
    auto transport = [&] (uint32_t flags, double tempo)
    {
        clap_event_transport t {};
        t.header = { sizeof (t), 0, clap_core_event_space_id, clap_event_transport_type, 0 };
        // Junk in every field; only flagged ones may be read.
        t.song_pos_beats = static_cast<int64_t> (random()) << 20;
        t.song_pos_seconds = -static_cast<int64_t> (random());
        // Without its flag the tempo is NaN, so reading it by mistake would spoil the tail length
        // checked later.
        t.tempo = (flags & clap_transport_has_tempo) != 0 ? tempo : nan;
        t.tempo_inc = nan;
        t.bar_number = -5;
        t.tsig_num = static_cast<uint16_t> (random());
        // The denominator is 0 unless flagged, which would turn an unguarded division into an
        // error.
        t.tsig_denom = (flags & clap_transport_has_time_signature) != 0 ? 4 : 0;
        t.flags = flags;
        return t;
    };
    // Four quarter notes at the given tempo plus 0.1 s, in samples. At 90 BPM that is 4 * 60 / 90
    // * 48000 = 128000, plus 4800, which makes 132800. At 120 BPM it is 96000 + 4800 = 100800.
    auto expectedtail = [&] (int bpm)
    {
        return static_cast<uint32_t> (std::lround (4 * 60.0 / bpm * rate) + std::lround (0.1 * rate));
    };

    const auto ninety = transport (clap_transport_has_tempo | clap_transport_is_playing, 90.0);
    for (int k = 0; k < 8; ++k)
        run (&ninety);
    EXPECT_EQ (p.tail->get (p.plugin), expectedtail (90));
    EXPECT_GE (host.tailchanges, 1);

    // Unflagged tempo (NaN, junk) and missing transports leave the tempo alone.
    for (int k = 0; k < 12; ++k)
    {
        // Random flags with the tempo bit cleared, limited to the low eight bits. The 1e9 passed
        // as tempo on the next line is therefore replaced by NaN inside transport().
        const auto flags = static_cast<uint32_t> (random()) & ~clap_transport_has_tempo & 0xFFu;
        const auto t = transport (flags, 1e9);
        // Every third block has no transport at all, starting with the first.
        run (k % 3 == 0 ? nullptr : &t);
    }
    EXPECT_EQ (p.tail->get (p.plugin), expectedtail (90));

    // Flagged tempos from 40 to 480, some changing inside the block.
    for (int k = 0; k < 12; ++k)
    {
        // The mask 0xFE clears the lowest bit of the random flags, and the tempo flag is then set
        // explicitly.
        const auto t = transport (clap_transport_has_tempo | (static_cast<uint32_t> (random()) & 0xFEu),
                                  std::uniform_real_distribution<double> (40.0, 480.0) (random));
        claphost::inputevents events;
        // A second transport arrives as an event at sample 2400, so the tempo also changes in the
        // middle of a block.
        events.transport (block / 2, transport (clap_transport_has_tempo, std::uniform_real_distribution<double> (40.0, 480.0) (random)));
        run (&t, &events);
    }
    // The tail counts older impulses while they ring out (up to 6.1 s at 40 BPM).
    const auto onetwenty = transport (clap_transport_has_tempo | clap_transport_has_beats_timeline, 120.0);
    // Eighty blocks are 8 s, longer than the 6.1 s that an impulse built at 40 BPM can ring, so
    // only the 120 BPM impulse still counts.
    for (int k = 0; k < 80; ++k)
        run (&onetwenty);
    EXPECT_EQ (p.tail->get (p.plugin), expectedtail (120));
}

// In-process: the binding's listener plumbing with a processor the test can
// reach (the editor's path, which a host cannot trigger through the ABI).
namespace
{
// Counts the calls and keeps the last value. The initial -1 lies outside the 0 to 7 range of
// curve2, so it cannot be mistaken for a reported value.
class recordinglistener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    void parameterChanged (const juce::String&, float value) override
    {
        ++calls;
        last = value;
    }
    int calls = 0;
    float last = -1.0f;
};
} // namespace

TEST (Clap, PluginChangesReachTheHostAsGesturesAndHostChangesReachListenersOnce)
{
    REQUIRE_CLAP();
    claphost::host host;
    velloranclap::instance binding (host.get());
    ASSERT_TRUE (binding.init());
    auto* processor = binding.audioprocessor();
    ASSERT_NE (processor, nullptr);

    // An editor-style edit: gesture, value, gesture end.
    auto* wet = processor->apvts().getParameter ("wet");
    wet->beginChangeGesture();
    // setValueNotifyingHost takes a normalised value. The range of wet is 0 to 1, so the plain
    // value sent to the host is 0.25 as well.
    wet->setValueNotifyingHost (0.25f);
    wet->endChangeGesture();
    EXPECT_GE (host.flushrequests, 1);
    claphost::inputevents none;
    claphost::outputevents out;
    // A flush without input events collects what the plug-in has queued. The host needs the three
    // events in this order to record the edit as one gesture.
    binding.flush (none.get(), out.get());
    ASSERT_EQ (out.events.size(), 3u);
    EXPECT_EQ (out.header (0).type, clap_event_param_gesture_begin_type);
    EXPECT_EQ (out.header (1).type, clap_event_param_value_type);
    EXPECT_EQ (out.header (2).type, clap_event_param_gesture_end_type);
    // The cast works because each CLAP event struct begins with its header, and it is meaningful
    // only for the type checked just above.
    const auto& value = reinterpret_cast<const clap_event_param_value&> (out.header (1));
    EXPECT_EQ (value.param_id, wetid);
    EXPECT_NEAR (value.value, 0.25, 1e-7);
    EXPECT_EQ (reinterpret_cast<const clap_event_param_gesture&> (out.header (2)).param_id, wetid);

    // A host change in process reaches the processor at once and the other
    // listeners once, on the main thread; nothing goes back to the host.
    recordinglistener listener;
    processor->apvts().addParameterListener ("curve2", &listener);
    ASSERT_TRUE (binding.setrendermode (clap_render_offline));
    ASSERT_TRUE (binding.activate (48000.0, 1, 256));
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    float* channels[2] = { left.data(), right.data() };
    clap_audio_buffer buffer { channels, nullptr, 2, 0, 0 };
    claphost::inputevents events;
    events.paramvalue (0, curve2id, 6);
    claphost::outputevents processout;
    clap_process p {};
    p.frames_count = 256;
    p.audio_inputs = &buffer;
    // Input and output share one buffer, so this block is processed in place.
    p.audio_outputs = &buffer;
    p.audio_inputs_count = p.audio_outputs_count = 1;
    p.in_events = events.get();
    p.out_events = processout.get();
    // The edit above has already raised this count, so the block is judged against its present
    // value and not against zero.
    const int flushrequests = host.flushrequests;
    {
        const claphost::host::audiocall audio (host); // this thread is the host's audio thread for the block
        ASSERT_EQ (binding.process (p), clap_process_continue);
    }
    EXPECT_TRUE (processout.events.empty());
    EXPECT_EQ (host.flushrequests, flushrequests);
    // The value for curve2, id 9, sits at index 8 and is already in place when process returns.
    EXPECT_EQ (processor->currentprogram().values[8], 6.0f);
    EXPECT_EQ (processor->apvts().getRawParameterValue ("curve2")->load(), 6.0f);
    EXPECT_FALSE (processor->impulses().rebuildrequested.load()); // the block built the new impulse
    // The listener must not be called from the audio thread. The block only asks the host for a
    // callback, and the call itself is made in onmainthread().
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (host.callbackrequests, 1);

    binding.onmainthread();
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.last, 6.0f);
    EXPECT_FALSE (processor->impulses().rebuildrequested.load()); // the processor did not hear it twice
    binding.flush (none.get(), processout.get());
    EXPECT_TRUE (processout.events.empty());
    // The listener is declared after the binding and so is destroyed before it. Without this
    // removal the processor would keep a pointer to a dead object.
    processor->apvts().removeParameterListener ("curve2", &listener);
    binding.deactivate();
}
