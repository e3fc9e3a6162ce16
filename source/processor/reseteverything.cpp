// Preparing and resetting buffers, engines and filters (audio stopped or audio thread
// at a channel-count change; allocates).
#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/parameters.h"

#include <cmath>

// The channel count comes from the bus layout, so that everything is allocated
// here and the first build is under way before the first block.
void VelloranAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    builder.claimwaiting();
    blocksize = samplesPerBlock;
    // A rate the engines and the impulse builder are not made for (a host's
    // mistake: 1 Hz, 10 MHz) leaves the processor unprepared: its blocks
    // pass through untouched, and the log says why.
    samplerate = israteaccepted (sampleRate) ? static_cast<int> (sampleRate) : 0;
    if (samplerate == 0)
        debug (unsupportedratetext (sampleRate) + "; the audio passes through unprocessed");
    const int layoutchannels = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    if (layoutchannels > 0)
        channelcount = layoutchannels;
    reseteverything();
    startifprepared (isNonRealtime());
    builder.release();
}

// Callers hold the builder's claim.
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

// One engine for every channel of the wet and the shimmer signal, covering the
// longest impulse a build can make (a synced length held at its maximum).
void VelloranAudioProcessor::prepareengines()
{
    const auto longest = static_cast<int64_t> (std::ceil ((maxsyncedseconds + 0.1) * samplerate)) + 1;
    convolution.prepare (samplerate, piecesize(), channelcount, 2, longest);
    convolutioninputs.assign (static_cast<size_t> (2 * channelcount), nullptr);
    convolutionoutputs.assign (static_cast<size_t> (channelcount), nullptr);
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
    convolution.reset();
    if (shimmerenabled)
        pitchshifter.clear();
}
