// The VST3 plug-in as a host sees it: the built bundle loaded through JUCE's
// own VST3 hosting (a separate copy of JUCE in this executable), which reads
// the step count, the value texts and the program list the plug-in reports.
#include "tests/support/hostilevalues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
// The plug-in's settings file goes to a scratch home, not the user's.
const juce::File& scratchhome()
{
    static const juce::File home = []
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velloran-vst3-home", "");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    return home;
}

class Vst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratchhome();
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, juce::File (VELLORAN_VST3_BUNDLE).getFullPathName());
        ASSERT_EQ (found.size(), 1);
        juce::String error;
        plugin = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        for (auto* parameter : plugin->getParameters())
            byname[parameter->getName (128).toStdString()] = parameter;
    }
    void TearDown() override { plugin.reset(); }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::map<std::string, juce::AudioProcessorParameter*> byname;
};
} // namespace

// Curve slots, sync and shimmer pitch reach the host with a step count (the
// VST3 stepCount plus one) and a text for every step that is the plug-in's own
// label for that value.
TEST_F (Vst3, SteppedParametersHaveAStepCountAndATextPerStep)
{
    struct stepped
    {
        const char* name;
        std::vector<std::string> labels;
    };
    const std::vector<std::string> curves { "None", "High-pass", "HP resonance", "Low-pass", "LP resonance", "Pan", "Density", "Shimmer" };
    std::vector<std::string> quarters { "off" }, pitches;
    for (int k = 1; k <= 16; ++k)
        quarters.push_back (std::to_string (k) + "qn");
    for (int k = -24; k <= 24; ++k)
        pitches.push_back (k == 0 ? "off" : std::to_string (k) + " semitones");
    const std::vector<stepped> table { { "Curve 1", curves }, { "Curve 2", curves }, { "Curve 3", curves }, { "Curve 4", curves },
                                       { "Length (quarter note)", quarters }, { "Shimmer pitch", pitches } };
    for (const auto& e : table)
    {
        SCOPED_TRACE (e.name);
        ASSERT_EQ (byname.count (e.name), 1u);
        const auto* parameter = byname[e.name];
        EXPECT_TRUE (parameter->isDiscrete());
        const int steps = static_cast<int> (e.labels.size());
        ASSERT_EQ (parameter->getNumSteps(), steps);
        for (int k = 0; k < steps; ++k)
        {
            const float normalised = static_cast<float> (k) / static_cast<float> (steps - 1);
            EXPECT_EQ (parameter->getText (normalised, 128).toStdString(), e.labels[static_cast<size_t> (k)]);
            EXPECT_NEAR (parameter->getValueForText (e.labels[static_cast<size_t> (k)]), normalised, 1e-6);
        }
    }
    for (const char* continuous : { "Dry", "Wet", "Density", "Length", "Vibrato depth", "Vibrato speed", "High-pass",
                                     "HP resonance", "Low-pass", "LP resonance" })
    {
        ASSERT_EQ (byname.count (continuous), 1u) << continuous;
        EXPECT_FALSE (byname[continuous]->isDiscrete()) << continuous;
    }
}

// What the format offers for presets: the eighteen programs, named, through
// the plug-in's program list (they exist once an instance does).
TEST_F (Vst3, ProgramsAreListedByName)
{
    ASSERT_EQ (plugin->getNumPrograms(), 18);
    EXPECT_EQ (plugin->getProgramName (0), "hall");
    EXPECT_EQ (plugin->getProgramName (9), "spectre");
    EXPECT_EQ (plugin->getProgramName (17), "program 8");
}

namespace
{
juce::MemoryBlock savedstate (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}
} // namespace

// The table of values a broken host sends (tests/support/hostilevalues.h),
// each parameter in turn, offline and in real time: the host survives, the
// output stays finite, and the state saved afterwards loads in a new instance
// to the same state.
TEST_F (Vst3, HostileParameterValuesNeitherEndTheHostNorReachTheState)
{
    for (const bool offline : { true, false })
    {
        for (const auto& v : hostilevalues::values)
        {
            SCOPED_TRACE (std::string (v.name) + (offline ? ", offline" : ", real time"));
            SetUp();
            plugin->setNonRealtime (offline);
            plugin->prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            juce::Random random (5);
            for (const char* name : hostilevalues::names)
            {
                SCOPED_TRACE (name);
                ASSERT_EQ (byname.count (name), 1u);
                byname[name]->setValue (static_cast<float> (v.value));
                for (int k = 0; k < 8; ++k)
                {
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < 512; ++i)
                            buffer.setSample (c, i, random.nextFloat() - 0.5f);
                    plugin->processBlock (buffer, midi);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < 512; ++i)
                            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << k << ", sample " << i;
                }
            }
            plugin->releaseResources();
            const auto state = savedstate (*plugin);

            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, juce::File (VELLORAN_VST3_BUNDLE).getFullPathName());
            ASSERT_EQ (found.size(), 1);
            juce::String error;
            auto other = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
            ASSERT_NE (other, nullptr) << error;
            other->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            EXPECT_EQ (savedstate (*other), state);
            TearDown();
        }
    }
}

// What a host passes at setup: any rate (0 to beyond 768 kHz) and largest
// blocks from 0 to a million frames. The host goes on, and a block processed
// afterwards comes back finite. (JUCE's VST3 wrapper sizes its own buffers by
// the announced largest block before the plug-in hears of it, so INT32_MAX
// is not among them.)
TEST_F (Vst3, AnyRateAndBlockSizeAtSetupLeavesTheHostRunning)
{
    juce::MidiBuffer midi;
    juce::Random random (9);
    for (const double rate : { 0.0, 1.0, 7999.0, 44100.0, 768000.0, 1.0e7 })
    {
        for (const int maxblock : { 0, 1, 512, 1 << 20 })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, largest block " + std::to_string (maxblock));
            plugin->prepareToPlay (rate, maxblock);
            // A block no longer than the host announced.
            const int frames = std::min (maxblock, 64);
            juce::AudioBuffer<float> buffer (2, frames);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            plugin->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            plugin->releaseResources();
        }
    }
}
