// Preparing and resetting buffers, engines and filters (audio stopped or audio thread
// at a channel-count change; allocates).
#include "source/processor/VelloranAudioProcessor.h"
#include "source/parameters/parametertable.h"

#include <cmath>

// The channel count comes from the bus layout, so that everything is allocated
// here and the first build is under way before the first block.
void VelloranAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    builder.claimwaiting();
    // An allocation that fails (std::bad_alloc reaches the caller) must not
    // leave the claim taken.
    struct releaser
    {
        impulsebuilder& b;
        ~releaser() { b.release(); }
    } const claim { builder };
    blocksize = std::max (0, samplesPerBlock);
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
    lastoffline = isNonRealtime();
    startifprepared (lastoffline, true);
}

// Callers hold the builder's claim.
void VelloranAudioProcessor::reseteverything()
{
    if (channelcount < 1 || blocksize < 1 || samplerate < 1)
        return;

    for (auto& pot : pots)
    {
        if (! pot.issmoothed())
            continue;
        pot.smoothed.reset (static_cast<int> (samplerate * pot.entry->smoothseconds));
        pot.smoothed.setCurrentAndTargetValue (pot.target);
    }

    vibratodamper.reset (0.0, 0.2, -1.0, samplerate, 1);
    vibratosweeps.assign (static_cast<size_t> (piecesize()), 0.0);
    vibratocycles.assign (static_cast<size_t> (piecesize()), 0.0);
    vibratopositions.assign (static_cast<size_t> (piecesize()), 0.0f);
    vibratotime.forget();
    delaybuffer.setSize (channelcount, samplerate, false, true, false);
    delaybuffer.clear();
    vibratofill = 0;
    wetbuffer.setSize (channelcount, piecesize(), false, true, false);
    shimmerbuffer.setSize (channelcount, piecesize(), false, true, false);
    shimmerbuffer.clear();

    // The generator must have left its build before its buffers and filters change.
    builder.stop();
    shimmerenabled = channelcount <= maxshimmerchannels;
    prepareengines();
    builder.configure (samplerate, channelcount, convolution);
    playinglength.store (0);
    ringingsamples.store (0);
    impulseinuse = false;

    if (shimmerenabled)
    {
        currentpitch = static_cast<int> (currentstate.values[paramindex::shimmerpitch]);
        pitchshifter.configure (std::min (samplerate, 192000), channelcount, currentpitch, piecesize());
    }
    interleaved.assign (static_cast<size_t> (channelcount) * static_cast<size_t> (piecesize()), 0.0f);

    builder.request();
}

// One engine for every channel of the wet signal and, where the layout has a
// shimmer path, of the pitch-shifted one.
void VelloranAudioProcessor::prepareengines()
{
    const int groups = shimmerenabled ? 2 : 1;
    convolution.prepare (samplerate, piecesize(), channelcount, groups);
    convolutioninputs.assign (static_cast<size_t> (groups * channelcount), nullptr);
    convolutionoutputs.assign (static_cast<size_t> (channelcount), nullptr);
}

// Hosts call this at every locate. Constant work, or work in proportion to a
// block: the impulse in use stays and hears only what comes next; the delay
// line is not cleared but read as silent where nothing new was written.
// Offline, an impulse still to come (an edit made between two renders) is
// settled instead, so that the next render starts with the impulse the state
// describes, as a fresh instance's render would.
void VelloranAudioProcessor::reset()
{
    if (channelcount < 1 || blocksize < 1)
        return;
    if (isNonRealtime() && (! builder.idle() || convolution.pending()))
        settleforoffline();
    else
        resetsignal();
}

// Audio thread or audio stopped: everything that carries sound from one block
// to the next starts again, as after a prepare: the delay line and the
// vibrato's phase, the engines' history and tails, the pitch shifter's buffer,
// and the ramps, which jump to their targets. A render after this does not
// depend on what was played before.
void VelloranAudioProcessor::resetsignal()
{
    vibratofill = 0;
    vibratowritepos = 0;
    vibratophase = 0.0;
    vibratotime.forget();
    for (auto& v : vibratodamper.values)
        v = 0.0;
    for (auto& v : vibratodamper.velocities)
        v = 0.0;
    for (auto& pot : pots)
        if (pot.issmoothed())
            pot.smoothed.setCurrentAndTargetValue (pot.target);
    shimmerbuffer.clear();
    convolution.reset (isNonRealtime());
    if (shimmerenabled)
        pitchshifter.clear();
}
