// What a hostile or broken VST3 host passes, through JUCE's VST3 hosting (and
// straight to the component's IAudioProcessor): a state of any size and
// content, and setups and blocks at the edges. The host goes on, and the
// plug-in keeps what it had unless what it was given loads.
#include "tests/vst3host/failingallocations.h"
#include "tests/vst3host/vst3instance.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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

// The component JUCE's host holds for the instance.
Steinberg::Vst::IComponent* componentof (juce::AudioPluginInstance& plugin)
{
    struct visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } found;
    plugin.getExtensions (found);
    return found.component;
}

// One block of `frames` frames of noise straight through the component's
// IAudioProcessor, its outputs filled with 1 beforehand: the result and the
// two output channels.
struct blockresult
{
    Steinberg::tresult result;
    std::vector<float> left, right;
};
blockresult processdirectly (Steinberg::Vst::IAudioProcessor& processor, int frames)
{
    juce::Random random (7);
    std::vector<float> inleft (static_cast<size_t> (frames)), inright (inleft.size());
    for (auto* channel : { &inleft, &inright })
        for (auto& sample : *channel)
            sample = random.nextFloat() - 0.5f;
    blockresult block { Steinberg::kResultFalse, std::vector<float> (inleft.size(), 1.0f), std::vector<float> (inleft.size(), 1.0f) };
    float* inputs[] = { inleft.data(), inright.data() };
    float* outputs[] = { block.left.data(), block.right.data() };
    Steinberg::Vst::AudioBusBuffers in, out;
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = inputs;
    out.channelBuffers32 = outputs;
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    block.result = processor.process (data);
    return block;
}

constexpr int32_t int32max = std::numeric_limits<int32_t>::max(), int32min = std::numeric_limits<int32_t>::min();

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

// How `run` (given a new instance, not yet prepared; returns an exit code)
// ends in a child process, the test's own process being the host that would
// end: "exit" with its code (3: the bundle did not load; 5: an exception
// reached the host), or "signal" with the signal that ended it.
std::string inchild (const std::function<int (juce::AudioPluginInstance&)>& run)
{
    // The children (which end without destructors) share the parent's scratch home.
    scratchhome();
    const pid_t child = fork();
    if (child == 0)
    {
        int code = 3;
        try
        {
            const juce::ScopedJuceInitialiser_GUI juce;
            juce::String error;
            if (auto p = createvst3 (error))
                code = run (*p);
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

// A setup of `rate` and largest block `maxblock`, then a block of at most 64
// frames, in a child: "exit 0" when the block came back finite.
std::string setupinchild (double rate, int maxblock)
{
    return inchild ([&] (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (rate, maxblock);
        return processesfinite (plugin, std::clamp (maxblock, 0, 64)) ? 0 : 4;
    });
}

// The instance's component and its IAudioProcessor, prepared at 48 kHz and
// 512 frames, then deactivated as a host leaves them before a new setup.
struct directcomponent
{
    Steinberg::Vst::IComponent* component;
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor;
};
directcomponent deactivated (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (48000.0, 512);
    auto* component = componentof (plugin);
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor (component);
    if (processor)
    {
        processor->setProcessing (false);
        component->setActive (false);
    }
    return { component, processor };
}

bool issilent (const blockresult& block)
{
    const auto zero = [] (float s) { return s == 0.0f; };
    return std::all_of (block.left.begin(), block.left.end(), zero) && std::all_of (block.right.begin(), block.right.end(), zero);
}

} // namespace

// Setups no host should send: negative, zero, infinite and not-a-number
// rates and rates beyond 768 kHz, and largest blocks that are negative, zero
// or far beyond any real one, up to INT32_MAX and down to INT32_MIN (JUCE's
// wrapper alone would size its scratch buffers by them: 48 GiB, and a
// std::bad_alloc into the host). Each in a child, as the host: it goes on,
// and a block comes back finite, whether the setup was taken or refused.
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
        { 0.0, 512 },
        { 768000.0, 512 },
        { 768001.0, 512 },
        { 48000.0, -1 },
        { 48000.0, (1 << 20) + 1 },
        { 48000.0, 1 << 24 },
        { 768000.0, 1 << 24 },
        { 48000.0, int32max },
        { 768000.0, int32max },
        { 48000.0, int32min },
        { 0.0, 0 },
    };
    for (const auto& r : rows)
        EXPECT_EQ (setupinchild (r.rate, r.maxblock), "exit 0") << r.rate << " Hz, largest block " << r.maxblock;
}

// The setups the component refuses, straight through its IAudioProcessor: a
// largest block outside 1 to 2^20 frames (what the LV2 plug-in takes too) or
// a rate outside 8 to 768 kHz. A refused setup changes nothing: the last one
// taken (48 kHz, 512 frames) holds, and a longer block than it allows comes
// back as silence, not processed past the end of the wrapper's buffers.
TEST (Vst3HostileSetups, SetupsBeyondTheLimitsAreRefusedAndTheLastAcceptedOneHolds)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    auto plugin = createvst3 (error);
    ASSERT_NE (plugin, nullptr) << error;
    auto [component, processor] = deactivated (*plugin);
    ASSERT_TRUE (processor);

    struct row
    {
        double rate;
        int32_t maxblock;
        bool accepted;
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    const row rows[] = {
        { 768000.0, 1 << 20, true },
        { 8000.0, 1, true },
        { 48000.0, 512, true },
        { 48000.0, 0, false },
        { 48000.0, -1, false },
        { 48000.0, (1 << 20) + 1, false },
        { 48000.0, int32max, false },
        { 48000.0, int32min, false },
        { 0.0, 512, false },
        { 7999.0, 512, false },
        { 768001.0, 512, false },
        { -48000.0, 512, false },
        { nan, 512, false },
        { infinity, 512, false },
    };
    for (const auto& r : rows)
    {
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, r.maxblock, r.rate };
        EXPECT_EQ (processor->setupProcessing (setup), r.accepted ? Steinberg::kResultTrue : Steinberg::kResultFalse)
            << r.rate << " Hz, largest block " << r.maxblock;
    }

    component->setActive (true);
    processor->setProcessing (true);
    const auto taken = processdirectly (*processor, 512);
    EXPECT_EQ (taken.result, Steinberg::kResultTrue);
    for (const auto* channel : { &taken.left, &taken.right })
    {
        EXPECT_TRUE (std::all_of (channel->begin(), channel->end(), [] (float s) { return std::isfinite (s); }));
        EXPECT_TRUE (std::any_of (channel->begin(), channel->end(), [] (float s) { return s != 0.0f; }));
    }
    const auto beyond = processdirectly (*processor, 513);
    EXPECT_EQ (beyond.result, Steinberg::kResultFalse);
    EXPECT_TRUE (issilent (beyond));
    processor->setProcessing (false);
}

// An allocation that fails in a setup (every request of 4 MiB or more, and a
// largest block of 2^20 frames, for which JUCE's wrapper asks 8 and 16 MiB)
// is an error the host hears, not an exception that ends it; blocks are
// silent until a setup succeeds.
TEST (Vst3HostileSetups, AnAllocationThatFailsInASetupIsAnErrorNotTheHostsEnd)
{
    const auto ended = inchild ([] (juce::AudioPluginInstance& plugin)
    {
        auto [component, processor] = deactivated (plugin);
        if (! processor)
            return 3;
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 1 << 20, 48000.0 };
        failallocationsfrom (size_t (4) << 20);
        const auto result = processor->setupProcessing (setup);
        failallocationsfrom (0);
        if (result != Steinberg::kInternalError)
            return 6;
        component->setActive (true);
        const auto block = processdirectly (*processor, 256);
        return block.result == Steinberg::kResultFalse && issilent (block) ? 0 : 7;
    });
    EXPECT_EQ (ended, "exit 0");
}
