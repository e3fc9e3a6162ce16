// The VST3 plug-in as a host sees it: the built bundle loaded through JUCE's
// own VST3 hosting (a separate copy of JUCE in this executable), which reads
// the step count, the value texts and the program list the plug-in reports.
#include "tests/steppedlabels.h"
#include "tests/support/hostilevalues.h"
#include "tests/vst3host/vst3instance.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
class Vst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = createvst3 (error);
        ASSERT_NE (plugin, nullptr) << error;
        for (auto* parameter : plugin->getParameters())
            byname[parameter->getName (128).toStdString()] = parameter;
    }
    void TearDown() override { plugin.reset(); }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::map<std::string, juce::AudioProcessorParameter*> byname;
};

juce::AudioProcessorParameter* parameternamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (128) == name)
            return parameter;
    return nullptr;
}

// What a host's running engine does between its calls: blocks (which carry
// the host's changes in and the plug-in's changes out) and its message loop.
void runhost (juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < blocks; ++k)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}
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
    const auto curves = steppedlabels::curves(), quarters = steppedlabels::quarters(), pitches = steppedlabels::pitches();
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

// A program picked, then changes made and saved: reopened (the state loaded
// alone, followed by the saved program picked again, or after it as Ardour
// reopens a session), the host reads back the changes, not the program's
// factory values, and saved again they stay.
TEST (Vst3Reopen, ChangesAfterAProgramSurviveAReopen)
{
    scratchhome();
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MemoryBlock saved;
    {
        auto first = loadplugin();
        ASSERT_NE (first, nullptr);
        first->setCurrentProgram (1);
        runhost (*first, 4);
        ASSERT_EQ (first->getCurrentProgram(), 1);
        parameternamed (*first, "Wet")->setValueNotifyingHost (0.8f);
        parameternamed (*first, "Length")->setValueNotifyingHost (0.7f);
        runhost (*first, 4);
        first->getStateInformation (saved);
    }
    enum class order { stateonly, statethenprogram, programthenstate };
    for (const auto o : { order::stateonly, order::statethenprogram, order::programthenstate })
    {
        SCOPED_TRACE (static_cast<int> (o));
        auto reopened = loadplugin();
        ASSERT_NE (reopened, nullptr);
        runhost (*reopened, 2);
        if (o == order::programthenstate)
            reopened->setCurrentProgram (1);
        reopened->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        if (o == order::statethenprogram)
            reopened->setCurrentProgram (1);
        runhost (*reopened, 8);
        EXPECT_NEAR (parameternamed (*reopened, "Wet")->getValue(), 0.8f, 1e-4f);
        EXPECT_NEAR (parameternamed (*reopened, "Length")->getValue(), 0.7f, 1e-4f);
        EXPECT_EQ (reopened->getCurrentProgram(), 1);

        // Saved again and reopened again: still the changes.
        juce::MemoryBlock again;
        reopened->getStateInformation (again);
        auto third = loadplugin();
        ASSERT_NE (third, nullptr);
        third->setStateInformation (again.getData(), static_cast<int> (again.getSize()));
        runhost (*third, 8);
        EXPECT_NEAR (parameternamed (*third, "Wet")->getValue(), 0.8f, 1e-4f);
        EXPECT_NEAR (parameternamed (*third, "Length")->getValue(), 0.7f, 1e-4f);
    }
}

// The programs as preset files, listed by hosts before the plug-in is loaded:
// one per program, each read by the VST3 SDK's own preset loader (which
// checks the file's class id against the plug-in's) and loaded into the
// plug-in's current program, name, seed, values and curves.
TEST (Vst3Presets, EveryProgramHasAPresetFileThatLoads)
{
    scratchhome();
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (VELLORAN_VST3_PRESETS);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset").size(), 18);
    auto reference = loadplugin();
    ASSERT_NE (reference, nullptr);
    for (int k = 0; k < 18; ++k)
    {
        const auto name = reference->getProgramName (k);
        SCOPED_TRACE (name.toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile (name + ".vstpreset").loadFileAsData (bytes));
        ASSERT_GT (bytes.getSize(), 48u);
        // The program's lines, as the file holds them (after "program").
        const std::string file (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const auto slotstart = file.find ("program\n") + 8;
        const auto slotend = file.find ('\0', slotstart);
        ASSERT_NE (slotend, std::string::npos);
        const auto slot = file.substr (slotstart, slotend - slotstart);
        EXPECT_EQ (slot.rfind (name.toStdString() + "\n", 0), 0u);

        auto loaded = loadplugin();
        ASSERT_NE (loaded, nullptr);
        struct presetsetter : juce::ExtensionsVisitor
        {
            const juce::MemoryBlock* preset = nullptr;
            bool done = false;
            void visitVST3Client (const VST3Client& client) override { done = client.setPreset (*preset); }
        } setter;
        setter.preset = &bytes;
        loaded->getExtensions (setter);
        ASSERT_TRUE (setter.done);
        runhost (*loaded, 4);
        // The plug-in's own state now holds the program as its current one.
        juce::MemoryBlock state;
        loaded->getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_NE (xml, nullptr);
        const auto* component = xml->getChildByName ("IComponent");
        ASSERT_NE (component, nullptr);
        juce::MemoryBlock chunk;
        ASSERT_TRUE (chunk.fromBase64Encoding (component->getAllSubText()));
        const std::string text (static_cast<const char*> (chunk.getData()), chunk.getSize());
        EXPECT_EQ (text.rfind ("0\n0\n", 0), 0u) << "current program 0";
        EXPECT_NE (text.find ("\n" + slot), std::string::npos);
    }
}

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

            juce::String error;
            auto other = createvst3 (error);
            ASSERT_NE (other, nullptr) << error;
            other->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            EXPECT_EQ (savedstate (*other), state);
            TearDown();
        }
    }
}

// What a host passes at setup: any rate (0 to beyond 768 kHz) and largest
// blocks from 0 to a million frames. The host goes on, and a block processed
// afterwards comes back finite. (The sizes at the ends of int32 and the
// setups the plug-in refuses: vst3hostile_test.cpp.)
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
