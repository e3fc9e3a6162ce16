// Parameter values a broken host sends, as the JUCE-based formats (LV2, VST3)
// hand them over: the wrapper sets the host parameter to the normalised value
// it got and tells the listeners, whatever the value is. None may crash the
// audio path, make its output non-finite or reach the saved state. The CLAP
// and VST3 hosts' tests run the same table through their formats.
#include "tests/support/hostilevalues.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

std::string statetext (VelloranAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk.toString().toStdString();
}

// The first line where two states differ ("" when they do not), to keep
// failure messages short.
std::string firstdifference (const std::string& a, const std::string& b)
{
    size_t at = 0;
    for (int line = 1;; ++line)
    {
        const auto ea = std::min (a.find ('\n', at), a.size()), eb = std::min (b.find ('\n', at), b.size());
        const auto la = a.substr (at, ea - at), lb = b.substr (at, eb - at);
        if (la != lb)
            return "line " + std::to_string (line) + ": \"" + la + "\" / \"" + lb + "\"";
        if (ea >= a.size() || eb >= b.size())
            return a.size() == b.size() ? "" : "lengths differ";
        at = ea + 1;
    }
}

// Noise through `p` for `seconds`; returns the number of samples that were not finite.
int64_t nonfiniteoutput (VelloranAudioProcessor& p, double seconds)
{
    juce::Random random (7);
    int64_t found = 0;
    for (int done = 0; done < static_cast<int> (seconds * rate); done += block)
    {
        auto out = testsupport::process (p, testsupport::noise (2, block, random));
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                found += std::isfinite (out.getSample (c, i)) ? 0 : 1;
    }
    return found;
}
} // namespace

// One parameter at a time, offline (the impulse is built inline) and in real
// time: a value that is not a number is ignored (or, for a stepped parameter,
// is the bottom of its range), an infinite one is the end of the range; the output stays finite and the state saved afterwards loads in
// a new instance to the same bytes.
TEST (HostileParameterValues, NeverReachTheAudioPathOrTheSavedState)
{
    for (const bool offline : { true, false })
    {
        for (size_t j = 0; j < hostilevalues::count; ++j)
        {
            for (const auto& v : hostilevalues::values)
            {
                SCOPED_TRACE (std::string (hostilevalues::ids[j]) + " = " + v.name + (offline ? ", offline" : ", real time"));
                VelloranAudioProcessor p;
                p.setNonRealtime (offline);
                testsupport::setplain (p, "length", 0.0f);
                testsupport::prepare (p, 2, rate, block);
                const auto before = statetext (p);

                auto* parameter = p.apvts().getParameter (hostilevalues::ids[j]);
                ASSERT_NE (parameter, nullptr);
                parameter->setValueNotifyingHost (static_cast<float> (v.value));
                ASSERT_EQ (nonfiniteoutput (p, 0.25), 0);

                const auto after = statetext (p);
                EXPECT_EQ (after.find ("nan"), std::string::npos);
                EXPECT_EQ (after.find ("inf"), std::string::npos);
                // A stepped parameter (a curve slot, sync, shimmer pitch) turns
                // the value into a whole number itself before anyone hears of
                // it, a NaN into the bottom of its range; a continuous one passes
                // it on, and the processor ignores it.
                const bool continuous = ! parameterat (static_cast<int> (j)).isstepped();
                if (std::isnan (v.value) && continuous)
                    EXPECT_EQ (firstdifference (after, before), "");
                VelloranAudioProcessor q;
                ASSERT_TRUE (q.loadstate (after.data(), static_cast<int> (after.size())));
                EXPECT_EQ (firstdifference (statetext (q), after), "");
            }
        }
    }
}
