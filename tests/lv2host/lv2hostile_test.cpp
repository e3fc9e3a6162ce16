// What an LV2 host may pass that no plug-in should trust: block lengths,
// values on the control ports, and block sizes beyond the announced one; and
// what an idle instance costs the process.
#include "tests/lv2host/lv2support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

using namespace lv2test;

// Absurd block lengths refuse the instance (nothing is allocated for them);
// sensible ones, and none at all, are taken.
TEST (Lv2Hostile, AbsurdMaximumBlockLengthsRefuseTheInstance)
{
    installedworld w;
    ASSERT_NE (w.plugin, nullptr);
    const auto peak = peakresidentkb();
    for (const int32_t refused : { -1, 0, INT32_MIN, INT32_MAX, (1 << 20) + 1 })
    {
        hostedplugin p (w, refused, 16);
        EXPECT_EQ (p.instance, nullptr) << refused;
    }
    EXPECT_LT (peakresidentkb() - peak, 256 * 1024);
    for (const std::optional<int32_t> taken : { std::optional<int32_t> (1), std::optional<int32_t> (64), std::optional<int32_t> (8192),
                                                std::optional<int32_t> (1 << 20), std::optional<int32_t>() })
    {
        hostedplugin p (w, taken, 4096);
        ASSERT_NE (p.instance, nullptr) << taken.value_or (-1);
        p.run (taken.value_or (4096) < 4096 ? taken.value_or (4096) : 4096);
        for (const auto& channel : p.outputs)
            EXPECT_TRUE (std::isfinite (channel[0]));
    }
}

// Values that are not numbers are ignored, values beyond a port's range are
// limited to it: the output stays finite and the saved values in range.
TEST (Lv2Hostile, ControlValuesThatAreNotFiniteOrOutOfRangeNeverReachTheSound)
{
    installedworld w;
    hostedplugin p (w);
    ASSERT_NE (p.instance, nullptr);
    p.run (256);
    p.setcontrol ("dry", std::nanf (""));
    p.setcontrol ("wet", INFINITY);
    p.setcontrol ("length", -INFINITY);
    p.setcontrol ("depth", 1.0e30f);
    p.setcontrol ("curve1", 1.0e30f);
    p.setcontrol ("shimmerpitch", -1.0e30f);
    p.setcontrol ("sync", 3.7f);
    for (int block = 0; block < 400; ++block)
    {
        p.run (256);
        for (const auto& channel : p.outputs)
            for (size_t i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (channel[i])) << "block " << block;
    }
    const auto chunk = p.chunk();
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = chunk.find ('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back (chunk.substr (start, end - start));
    ASSERT_GT (lines.size(), 21u);
    EXPECT_EQ (lines[5], "1");   // dry: NaN ignored
    EXPECT_EQ (lines[6], "0.57"); // wet: infinity ignored
    EXPECT_EQ (lines[8], "0.53"); // length: minus infinity ignored
    EXPECT_EQ (lines[10], "1");  // depth limited
    EXPECT_EQ (lines[9], "4");   // sync rounded
    EXPECT_EQ (lines[12], "7");  // curve1 limited
    EXPECT_EQ (lines[20], "-24"); // shimmer pitch limited
}

// Offline (the freewheel port set, as hosts bounce), the output depends on the
// state and the input alone: blocks of 64 frames and blocks larger than the
// plug-in's chunk, beyond what the host announced, give the same samples (to
// the convolution's rounding, whose partitions follow the blocks that
// arrive). The vibrato and the shimmer are off: their own dependence on the
// block size is not the binding's.
TEST (Lv2Hostile, OfflineOutputDoesNotDependOnTheBlockSize)
{
    installedworld w;
    std::string state;
    {
        hostedplugin first (w);
        ASSERT_NE (first.instance, nullptr);
        first.setcontrol ("depth", 0.0f);
        first.setcontrol ("length", 0.2f);
        first.setcontrol ("curve4", 0.0f);
        first.run (64);
        state = first.chunk(); // one sound and one seed for both renders
    }
    const auto render = [&w, &state] (int block)
    {
        hostedplugin p (w, 512, 10000);
        std::vector<float> out;
        if (p.instance == nullptr || p.restore (std::string (pluginuri) + "#state", "http://lv2plug.in/ns/ext/atom#String", state) != LV2_STATE_SUCCESS)
            return out;
        p.setcontrol ("freeWheeling", 1.0f);
        constexpr int total = 60000;
        for (int at = 0; at < total; at += block)
        {
            const int n = std::min (block, total - at);
            for (auto& channel : p.inputs)
                std::fill (channel.begin(), channel.end(), 0.0f);
            if (at == 0)
                p.inputs[0][0] = p.inputs[1][0] = 1.0f;
            p.run (n, hostedplugin::asis);
            out.insert (out.end(), p.outputs[0].begin(), p.outputs[0].begin() + n);
        }
        return out;
    };
    const auto small = render (64);
    const auto large = render (9000);
    ASSERT_EQ (small.size(), 60000u);
    ASSERT_EQ (large.size(), 60000u);
    double energy = 0.0;
    for (size_t i = 0; i < small.size(); ++i)
    {
        ASSERT_NEAR (small[i], large[i], 1.0e-6f) << "sample " << i; // -120 dB
        energy += static_cast<double> (small[i]) * small[i];
    }
    EXPECT_GT (energy, 0.0);
}

// The host's tempo (time:Position on the event input) reaches the processor:
// a length synced to one quarter note is 1 s at 60 bpm and 0.25 s at 240
// bpm, as the end of an offline render's tail shows.
TEST (Lv2Hostile, TheHostsTempoSetsASyncedLength)
{
    installedworld w;
    const auto tailend = [&w] (double bpm)
    {
        hostedplugin p (w, 512, 4096);
        if (p.instance == nullptr)
            return -1;
        p.setcontrol ("sync", 1.0f);
        p.setcontrol ("curve4", 0.0f);
        p.setcontrol ("depth", 0.0f);
        p.sendtempo (bpm);
        for (int block = 0; block < 8; ++block)
            p.run (512, hostedplugin::silence);
        p.setcontrol ("freeWheeling", 1.0f);
        int last = -1;
        for (int at = 0; at < 3 * 48000; at += 512)
        {
            for (auto& channel : p.inputs)
                std::fill (channel.begin(), channel.end(), 0.0f);
            if (at == 0)
                p.inputs[0][0] = p.inputs[1][0] = 1.0f;
            p.run (512, hostedplugin::asis);
            for (int i = 0; i < 512; ++i)
                if (std::abs (p.outputs[0][static_cast<size_t> (i)]) > 1.0e-5f || std::abs (p.outputs[1][static_cast<size_t> (i)]) > 1.0e-5f)
                    last = at + i;
        }
        return last;
    };
    const int slow = tailend (60.0), fast = tailend (240.0);
    EXPECT_GT (slow, 48000 / 2);
    EXPECT_LE (slow, 48000 + 1024);
    EXPECT_GT (fast, 0);
    EXPECT_LE (fast, 48000 / 4 + 1024);
}

// An instance that is not processing (no UI open) lets the process sleep:
// fewer than 20 wake-ups a second over every thread.
TEST (Lv2Hostile, AnIdleInstanceBarelyWakesTheProcess)
{
    installedworld w;
    hostedplugin p (w);
    ASSERT_NE (p.instance, nullptr);
    ASSERT_TRUE (p.playuntilreverb (256));
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    const double perSecond = wakeupspersecond (2.0);
    RecordProperty ("wakeups_per_s", std::to_string (perSecond));
    EXPECT_LT (perSecond, 20.0);
}
