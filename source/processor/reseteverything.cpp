// Preparing and resetting buffers, engines and filters (audio stopped or audio thread
// at a channel-count change; allocates).
#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/parameters.h"

#include <cmath>

// The channel count comes from the bus layout, so that everything is allocated
// here and the first build is under way before the first block.
void VelloranAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    blocksize = samplesPerBlock;
    samplerate = std::isfinite (sampleRate) && sampleRate >= 1.0 && sampleRate <= 1.0e7 ? static_cast<int> (sampleRate) : 0;
    const int layoutchannels = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    if (layoutchannels > 0)
        channelcount = layoutchannels;
    reseteverything();
    if (channelcount > 0 && blocksize > 0 && samplerate > 0)
        builder.startifdue ([this] { return loadworkerinputs(); }, isNonRealtime());
}

void VelloranAudioProcessor::reseteverything()
{
    if (channelcount < 1 || blocksize < 1 || samplerate < 1)
        return;

    for (auto& pot : pots.pots)
    {
        if (pot.smoothtime <= 0.0f)
            continue;
        pot.smoothed.reset (static_cast<int> (samplerate * pot.smoothtime));
        pot.smoothed.setCurrentAndTargetValue (pot.target);
    }

    vibratodamper.reset (0.0, 0.2, -1.0, samplerate, channelcount);
    delaybuffer.setSize (channelcount, samplerate, false, true, false);
    delaybuffer.clear();
    wetbuffer.setSize (channelcount, piecesize(), false, true, false);
    shimmerbuffer.setSize (channelcount, piecesize(), false, true, false);
    shimmerbuffer.clear();

    // The worker must have left its build before its buffers and filters change.
    builder.stop();
    builder.configure (samplerate, channelcount);
    playinglength.store (0);
    impulseinuse = false;
    settledsamples = -1;

    prepareengines();

    shimmerenabled = channelcount <= maxshimmerchannels;
    if (shimmerenabled)
    {
        currentpitch = static_cast<int> (currentstate.values[paramindex::shimmerpitch]);
        pitchshifter.configure (std::min (samplerate, 192000), channelcount, currentpitch, piecesize());
    }
    interleaved.assign (static_cast<size_t> (channelcount) * static_cast<size_t> (piecesize()), 0.0f);

    builder.request();
}

// One engine for 1-2 channels, one per channel above; all share one loader
// thread. Engines are prepared here, so that a new impulse later reaches them
// by a lock-free move alone.
void VelloranAudioProcessor::prepareengines()
{
    if (convolutionqueue == nullptr)
        convolutionqueue = std::make_unique<juce::dsp::ConvolutionMessageQueue>();
    const auto count = static_cast<size_t> (channelcount <= 2 ? 1 : channelcount);
    const juce::dsp::ProcessSpec spec { static_cast<double> (samplerate), static_cast<juce::uint32> (piecesize()),
                                        static_cast<juce::uint32> (channelcount <= 2 ? channelcount : 1) };
    for (auto* list : { &reverbconvolvers, &shimmerconvolvers })
    {
        list->clear();
        for (size_t k = 0; k < count; ++k)
        {
            auto engine = std::make_unique<juce::dsp::Convolution> (
                juce::dsp::Convolution::NonUniform { headsize (piecesize()) }, *convolutionqueue);
            engine->reset();
            engine->prepare (spec);
            list->push_back (std::move (engine));
        }
    }
}

void VelloranAudioProcessor::reset()
{
    if (channelcount < 1 || blocksize < 1)
        return;
    delaybuffer.clear();
    shimmerbuffer.clear();
    for (auto& v : vibratodamper.values)
        v = 0.0;
    for (auto& v : vibratodamper.velocities)
        v = 0.0;
    for (auto* list : { &reverbconvolvers, &shimmerconvolvers })
        for (auto& engine : *list)
            engine->reset();
    if (shimmerenabled)
        pitchshifter.clear();
}
