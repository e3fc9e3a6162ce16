#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
// JUCE's message manager must exist for parameters and timers.
class juceenvironment : public ::testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new juceenvironment);
} // namespace

namespace testsupport
{
void setplain (VelloranAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts->getParameter (id);
    const auto range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (plain));
}

float plainvalue (VelloranAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts->getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void prepare (VelloranAudioProcessor& p, int channels, double rate, int block)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    layout.inputBuses.add (set.size() == channels ? set : juce::AudioChannelSet::discreteChannels (channels));
    layout.outputBuses.add (layout.inputBuses[0]);
    p.setBusesLayout (layout);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
}

bool eventually (const std::function<bool()>& done, const std::function<void()>& step, int guardseconds)
{
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds (guardseconds);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > guard)
            return false;
        if (step)
            step();
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

bool waitforimpulse (VelloranAudioProcessor& p, int channels, int block)
{
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    return eventually ([&] { return p.impulseinuse && p.builder.idle(); },
                       [&]
                       {
                           buffer.clear();
                           p.processBlock (buffer, midi);
                           std::this_thread::sleep_for (std::chrono::milliseconds (1));
                       });
}

juce::AudioBuffer<float> silence (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    return b;
}

juce::AudioBuffer<float> noise (int channels, int samples, juce::Random& random)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return b;
}

juce::AudioBuffer<float> noise (int channels, int samples, int seed)
{
    juce::Random random (seed);
    return noise (channels, samples, random);
}

juce::AudioBuffer<float> process (VelloranAudioProcessor& p, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> buffer (input);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return buffer;
}
std::vector<std::string> split (const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at <= text.size())
    {
        const auto end = std::min (text.find (separator, at), text.size());
        pieces.push_back (text.substr (at, end - at));
        at = end + 1;
    }
    return pieces;
}

bool isonenumber (const std::string& field)
{
    if (field.empty() || std::isspace (static_cast<unsigned char> (field[0])))
        return false;
    char* end = nullptr;
    const double v = std::strtod (field.c_str(), &end);
    return end == field.c_str() + field.size() && std::isfinite (v);
}
} // namespace testsupport
