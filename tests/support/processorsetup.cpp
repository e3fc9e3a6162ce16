/*
 * Gets a processor ready to render: prepare sets layout, rate and block size, then waitforimpulse
 * feeds it silence through the polling loop of eventually. Call them in that order, with the same
 * channel count and block size.
 */
#include "tests/support/processorsetup.h"

#include <chrono>
#include <thread>

namespace testsupport
{
void prepare (VelloranAudioProcessor& p, int channels, double rate, int block)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    // When the canonical set does not have exactly `channels` channels, discrete ones are taken,
    // so the count is right either way.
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
        // Checked only after done() said no, so a condition that already holds succeeds even with
        // a guard of 0.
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
    return eventually ([&] { return p.usingimpulse() && p.impulses().idle(); },
                       [&]
                       {
                           // processBlock writes its output into the same buffer, so it is
                           // silenced again before each block.
                           buffer.clear();
                           p.processBlock (buffer, midi);
                           std::this_thread::sleep_for (std::chrono::milliseconds (1));
                       });
}
} // namespace testsupport
