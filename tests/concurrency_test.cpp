// The audio thread, the shared pools' threads and a message thread working at once.
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Runs `audio` blocks on one thread while `other` runs on this one.
template <typename Other>
void withaudiothread (VelloranAudioProcessor& p, int channels, Other&& other)
{
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (channels, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop.load())
        {
            buffer.clear();
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, 0, random.nextFloat());
            p.processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
    });
    other();
    stop = true;
    audio.join();
}
} // namespace

TEST (Concurrency, PresetLoadsAndParameterStormsDuringBuilds)
{
    VelloranAudioProcessor p;
    testsupport::prepare (p, 2, 48000.0, 256);
    withaudiothread (p, 2, [&]
    {
        juce::Random random (8);
        for (int i = 0; i < 60; ++i)
        {
            p.set_preset (p.get_preset (random.nextInt (10), ','), 0, ',', false);
            p.setCurrentProgram (random.nextInt (18));
            for (const char* id : { "density", "length", "lowpass", "curve2", "dry" })
                testsupport::setplain (p, id, random.nextFloat() * (juce::String (id).startsWith ("curve") ? 7.0f : 1.0f));
            juce::MemoryBlock state;
            p.getStateInformation (state);
            p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });
    for (int k = 0; k < VelloranAudioProcessor::slotcount; ++k)
        for (const auto& c : p.program (k).curves)
            EXPECT_TRUE (curve::isvalid (c.points));
}

TEST (Concurrency, ChannelCountChangesAndDestructionDuringBuilds)
{
    for (int round = 0; round < 6; ++round)
    {
        VelloranAudioProcessor p;
        testsupport::setplain (p, "length", 1.0f);
        testsupport::prepare (p, 2, 48000.0, 256);
        juce::MidiBuffer midi;
        for (int channels : { 2, 1, 6, 2 })
        {
            juce::AudioBuffer<float> buffer (channels, 256);
            buffer.clear();
            p.processBlock (buffer, midi); // resets and starts a build
            std::this_thread::sleep_for (std::chrono::milliseconds (round));
        }
        // destroyed here while the last build may still run
    }
}

// Host automation applied on the audio thread (as the CLAP binding applies a
// block's parameter events) writes the current program's values while the
// host saves and loads the state on its main thread: every value read is one
// that was written, and the saved states always load.
TEST (Concurrency, AutomationOnTheAudioThreadDuringStateSaves)
{
    VelloranAudioProcessor p;
    testsupport::prepare (p, 2, 48000.0, 256);
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (4);
        while (! stop.load())
        {
            for (const char* id : { "dry", "wet", "density", "lowpass", "depth" })
                p.apvts().getParameter (id)->setValueNotifyingHost (random.nextFloat());
            buffer.clear();
            p.processBlock (buffer, midi);
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        EXPECT_TRUE (p.loadstate (state.getData(), static_cast<int> (state.getSize())));
    }
    stop = true;
    audio.join();
}

// A paste that fails half-way never shows a reader (here: one that copies the
// curves under the guard as a build start does) an emptied or partial curve.
TEST (Concurrency, FailedPastesNeverShowAnEmptyCurve)
{
    VelloranAudioProcessor p;
    testsupport::prepare (p, 2, 48000.0, 256);
    // The first two curves read, then the third's count of 1 fails.
    const auto text = p.get_preset (0, ',');
    const juce::String firsttwo = p.program (0).curves[0].tostring (',') + p.program (0).curves[1].tostring (',');
    const auto failing = text.substring (0, text.indexOf (firsttwo)) + firsttwo + "1,0,0,0.5,";
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 }, looks { 0 };
    std::thread reader ([&]
    {
        while (! stop.load())
        {
            p.readprogram (0, [&] (const pluginpreset& slot)
            {
                for (const auto& c : slot.curves)
                    if (! curve::isvalid (c.points))
                        ++bad;
            });
            ++looks;
            // The writers wait for the guard by yielding: a reader that takes
            // it again at once would starve them on a busy machine.
            std::this_thread::yield();
        }
    });
    // Bounded by work: 300 pastes, and as many looks by the reader as pastes
    // (each look between two pastes or inside one).
    withaudiothread (p, 2, [&]
    {
        for (int i = 0; i < 300 || looks.load() < 300; ++i)
            p.set_preset (failing, 0, ',', false);
    });
    stop = true;
    reader.join();
    EXPECT_EQ (bad.load(), 0);
}

// Loaders on two threads may log at once.
TEST (Concurrency, LogFromTwoThreads)
{
    VelloranAudioProcessor p;
    std::thread other ([&]
    {
        for (int i = 0; i < 200; ++i)
            p.debug ("build " + juce::String (i));
    });
    for (int i = 0; i < 200; ++i)
        p.debug ("host " + juce::String (i));
    other.join();
    juce::StringArray lines;
    lines.addLines (p.getdebugtext());
    EXPECT_EQ (lines.size(), 20);
    for (const auto& line : lines)
        EXPECT_TRUE (line.contains ("build ") || line.contains ("host ")) << line;
}

// Resets at every few blocks meet partition jobs on the shared threads, while
// other instances come and go (their jobs attach to and leave the shared pool).
// (A job's due time was written while a pool thread compared it, and a job's
// generation tag was read by the audio thread without ordering.)
TEST (Concurrency, ResetsAndInstancesComingAndGoingDuringPartitionJobs)
{
    const auto play = [] (VelloranAudioProcessor& p, int seed, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        juce::Random random (seed);
        for (int block = 0; block < blocks; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            p.processBlock (buffer, midi);
            if (block % 37 == 11)
                p.reset();
        }
    };
    VelloranAudioProcessor steady;
    testsupport::setplain (steady, "length", 0.6f);
    testsupport::prepare (steady, 2, 48000.0, 64);
    ASSERT_TRUE (testsupport::waitforimpulse (steady, 2, 64));
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        for (int seed = 0; ! stop.load(); ++seed)
            play (steady, seed, 50);
    });
    for (int round = 0; round < 4; ++round)
    {
        auto visitor = std::make_unique<VelloranAudioProcessor>();
        testsupport::setplain (*visitor, "length", 0.3f + 0.1f * static_cast<float> (round));
        testsupport::prepare (*visitor, 2, 48000.0, 64);
        std::thread other ([&] { play (*visitor, 100 + round, 800); });
        other.join();
        visitor.reset();
    }
    stop = true;
    audio.join();
}
