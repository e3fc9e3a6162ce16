// What a hostile or broken VST3 host passes, through JUCE's VST3 hosting: a
// state of any size and content, and setups and blocks at the edges. The host
// goes on, and the plug-in keeps what it had unless what it was given loads.
#include "tests/vst3host/vst3instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The component's own state inside what the host saves: the plug-in's chunk.
std::string componentstate (juce::AudioPluginInstance& plugin)
{
    const auto saved = savedstate (plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

// Hands `bytes` to the component as its state (IComponent::setState), the way
// JUCE's host passes a stored state on.
void loadcomponentstate (juce::AudioPluginInstance& plugin, const std::string& bytes)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());
    juce::MemoryBlock binary;
    juce::AudioProcessor::copyXmlToBinary (state, binary);
    plugin.setStateInformation (binary.getData(), static_cast<int> (binary.getSize()));
}

// A block of noise through the instance comes back finite.
bool processesfinite (juce::AudioPluginInstance& plugin, int frames)
{
    juce::AudioBuffer<float> buffer (2, frames);
    juce::MidiBuffer midi;
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    plugin.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

std::string randombytes (size_t size, int seed)
{
    juce::Random random (seed);
    std::string bytes (size, '\0');
    for (auto& b : bytes)
        b = static_cast<char> (random.nextInt (256));
    return bytes;
}

class Vst3Hostile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadplugin();
        ASSERT_NE (plugin, nullptr);
        // A state of its own, unlike a fresh instance's: a load that takes
        // part of another state shows.
        fresh = componentstate (*plugin);
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (128) == "Wet" || parameter->getName (128) == "Length")
                parameter->setValueNotifyingHost (0.91f);
        ASSERT_TRUE (processesfinite (*plugin, 512));
        own = componentstate (*plugin);
        ASSERT_NE (own, fresh);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::string fresh, own;
};

// States of every size and kind: empty, one byte, random bytes small and
// large, beyond the 100 MB where JUCE's wrapper reads the stream piecewise,
// and whole states with and without their final zero byte. Damage is
// refused with the state left as it was; a whole state loads, and saves
// back to the same bytes. What follows a whole state (padding a host added,
// lines a later version writes) is not read.
TEST_F (Vst3Hostile, AStateOfAnySizeIsRefusedOrLoadsWhole)
{
    const std::string text = fresh.substr (0, fresh.find ('\0'));
    std::string padded = text;
    while (padded.size() < text.size() + (1u << 20))
        padded += "0.5\n";
    struct row
    {
        const char* name;
        std::string bytes;
        bool loads;
    };
    const std::vector<row> rows {
        { "empty", {}, false },
        { "one zero byte", std::string (1, '\0'), false },
        { "one digit", "1", false },
        { "64 random bytes", randombytes (64, 1), false },
        { "1 MB of random bytes", randombytes (1u << 20, 2), false },
        { "a whole state followed by 1 MB of value lines", padded, true },
        { "101 MB of random bytes", randombytes (101u << 20, 3), false },
        { "a state without its final zero byte", text, true },
        { "a whole state", fresh, true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        loadcomponentstate (*plugin, r.bytes);
        EXPECT_TRUE (processesfinite (*plugin, 512));
        const auto now = componentstate (*plugin);
        EXPECT_EQ (now == own, ! r.loads);
        if (r.loads)
        {
            EXPECT_EQ (now, fresh);
            loadcomponentstate (*plugin, own);
            ASSERT_EQ (componentstate (*plugin), own);
        }
    }
}

// A state cut anywhere, at the end of any line or inside it, is refused: the
// programs, the current program and the values stay as they were.
TEST_F (Vst3Hostile, AStateCutAtAnyLineIsRefused)
{
    const std::string text = fresh.substr (0, fresh.find ('\0'));
    int cuts = 0;
    for (size_t end = text.find ('\n'); end != std::string::npos && end + 1 < text.size(); end = text.find ('\n', end + 1))
        for (const size_t length : { end, end + 1 })
        {
            SCOPED_TRACE ("cut to " + std::to_string (length) + " of " + std::to_string (text.size()) + " bytes");
            loadcomponentstate (*plugin, text.substr (0, length));
            ASSERT_EQ (componentstate (*plugin), own);
            ++cuts;
        }
    EXPECT_GT (cuts, 500);
    EXPECT_TRUE (processesfinite (*plugin, 512));
}

// How a setup of `rate` and largest block `maxblock`, then a block of at most
// 64 frames, ends in a child process (the test's own process is the host that
// would end): "exit 0" when the block came back finite.
std::string setupinchild (double rate, int maxblock)
{
    const pid_t child = fork();
    if (child == 0)
    {
        int code = 3;
        try
        {
            const juce::ScopedJuceInitialiser_GUI juce;
            juce::String error;
            if (auto p = createvst3 (error))
            {
                p->prepareToPlay (rate, maxblock);
                code = processesfinite (*p, std::clamp (maxblock, 0, 64)) ? 0 : 4;
            }
        }
        catch (const std::exception& e)
        {
            std::cerr << "exception: " << e.what() << std::endl;
            code = 5;
        }
        _exit (code);
    }
    int status = 0;
    waitpid (child, &status, 0);
    if (WIFSIGNALED (status))
        return "signal " + std::to_string (WTERMSIG (status));
    return "exit " + std::to_string (WEXITSTATUS (status));
}
} // namespace

// Setups no host should send: negative, infinite and not-a-number rates, and
// largest blocks that are negative or far beyond any real one. Each in a
// child, as the host: it goes on, and a block comes back finite.
//
// Not among them: a largest block of INT32_MAX (or INT32_MIN). JUCE's VST3
// wrapper sizes its float and double scratch buffers by it in
// setupProcessing, before the plug-in hears of the setup (24 bytes per frame:
// 48 GiB), and the std::bad_alloc it throws crosses the plug-in's interface
// into the host.
TEST (Vst3HostileSetups, RatesAndLargestBlocksAtTheEdgesLeaveTheHostRunning)
{
    struct row
    {
        double rate;
        int maxblock;
    };
    const row rows[] = {
        { -48000.0, 512 },
        { std::numeric_limits<double>::quiet_NaN(), 512 },
        { std::numeric_limits<double>::infinity(), 512 },
        { 1e300, 512 },
        { 48000.0, -1 },
        { 48000.0, 1 << 24 },
        { 768000.0, 1 << 24 },
        { 0.0, 0 },
    };
    for (const auto& r : rows)
        EXPECT_EQ (setupinchild (r.rate, r.maxblock), "exit 0") << r.rate << " Hz, largest block " << r.maxblock;
}
