/*
 * Feeds a processor parameter values and audio, and takes apart text for the tests. The parameter
 * helpers convert between plain units and the 0 to 1 scale; the audio helpers make input and run
 * it through processBlock on copies, leaving the caller's buffer as it was. A global gtest
 * environment keeps JUCE initialised while the tests run.
 */
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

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

// Registered during static initialisation, before the tests start; gtest takes ownership and
// deletes the object.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new juceenvironment);
} // namespace

namespace testsupport
{
void setplain (VelloranAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts().getParameter (id);
    const auto range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (plain));
}

float plainvalue (VelloranAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

juce::AudioBuffer<float> silence (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    return b;
}

// Advances the caller's generator, so successive calls continue one sequence, while the overload
// with a seed starts afresh each time.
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

// The last block may be shorter: 1000 samples in blocks of 480 are processed as 480, 480 and 40.
// The processor's state carries over from block to block.
juce::AudioBuffer<float> processinblocks (VelloranAudioProcessor& p, const juce::AudioBuffer<float>& input, int block)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> piece (input.getNumChannels(), block);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        const int n = std::min (block, input.getNumSamples() - start);
        // Gives the piece exactly n samples, so the processor sees the true block length; the last
        // flag reuses the memory already allocated.
        piece.setSize (input.getNumChannels(), n, false, false, true);
        for (int c = 0; c < input.getNumChannels(); ++c)
            piece.copyFrom (c, 0, input, c, start, n);
        p.processBlock (piece, midi);
        for (int c = 0; c < input.getNumChannels(); ++c)
            output.copyFrom (c, start, piece, c, 0, n);
    }
    return output;
}
std::vector<std::string> split (const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    // With <=, a separator at the end still yields a last empty piece: "a," gives "a" and "", and
    // an empty text gives one empty piece.
    while (at <= text.size())
    {
        // Without a further separator find returns npos, which min turns into the text's end.
        const auto end = std::min (text.find (separator, at), text.size());
        pieces.push_back (text.substr (at, end - at));
        at = end + 1;
    }
    return pieces;
}

bool isonenumber (const std::string& field)
{
    // strtod would skip leading white space, so it is refused here.
    if (field.empty() || std::isspace (static_cast<unsigned char> (field[0])))
        return false;
    char* end = nullptr;
    const double v = std::strtod (field.c_str(), &end);
    // The whole field must be used up, which refuses "1.5x"; isfinite refuses "nan", "inf" and
    // overflows such as "1e999".
    return end == field.c_str() + field.size() && std::isfinite (v);
}
} // namespace testsupport
