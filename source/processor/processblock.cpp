// The real-time path (audio thread): no allocation, no locks, no system calls,
// except at the block-level events of a channel-count change, a build start and
// an impulse hand-off.
#include "source/curves/curveparams.h"
#include "source/processor/VelloranAudioProcessor.h"

#include "source/parameters/mappings.h"
#include "source/parameters/parametertable.h"
#include "source/processor/vibratoreads.h"

#include <algorithm>
#include <cmath>
#include <limits>

void VelloranAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();
    if (channels == 0 || samples == 0)
        return;

    const bool offline = isNonRealtime();
    if (channels != channelcount)
    {
        builder.claimwaiting();
        channelcount = channels;
        reseteverything();
        builder.release();
        lastoffline = offline;
    }
    for (int c = getTotalNumInputChannels(); c < channels; ++c)
        buffer.clear (c, 0, samples);
    silencenonfinite (buffer);
    if (blocksize < 1 || samplerate < 1)
        return;
    if (offline && ! lastoffline)
        settleforoffline();
    lastoffline = offline;

    beginpiece (offline);
    // Before the wrapper sends this block's parameter changes to the host.
    retellhost();
    // Until the synthesised impulse is what the engine convolves with, the block
    // passes through untouched.
    if (! impulseinuse)
    {
        builder.advance (samples);
        return;
    }

    takeoverparametertargets();
    followtransport (samples);
    // Hosts may send blocks longer than announced: never past the buffers'
    // size. Offline the block is split where a debounced build falls due, and
    // where an impulse that waits for a slot gets one (an older one's fade
    // ends): the new impulse takes over there, whatever the host's blocks.
    for (int start = 0; start < samples;)
    {
        int length = std::min (piecesize(), samples - start);
        if (offline)
        {
            if (start > 0 && (builder.samplesuntildue() == 0 || convolution.samplesuntilfree() == 0))
                beginpiece (offline);
            for (const int64_t next : { builder.samplesuntildue(), convolution.samplesuntilfree() })
                if (next > 0 && next < length)
                    length = static_cast<int> (next);
        }
        processpiece (buffer, start, length);
        builder.advance (length);
        start += length;
    }
}

void VelloranAudioProcessor::beginpiece (bool offline)
{
    // A ready impulse is switched to before a new build may take a slot.
    impulseinuse = convolution.refresh();
    impulsebookkeeping (offline);
    // Offline the build just started is in use at once.
    if (offline)
        impulseinuse = convolution.refresh();
    playinglength.store (convolution.currentlength());
    ringingsamples.store (convolution.tailsamples());
}

// Audio thread, the first offline block after real-time ones (a bounce, an
// export, JACK's freewheeling): whatever real time left (a build under way, an
// impulse waiting, older impulses still ringing or fading, the vibrato's phase,
// the ramps, the engines' history) is settled, and the impulse the state
// describes is built now, so that the render depends on the state and the
// input only.
void VelloranAudioProcessor::settleforoffline()
{
    builder.claimwaiting();
    builder.stop();
    convolution.dropall();
    resetsignal();
    builder.request();
    builder.release();
}

// A sample that is not a finite number (from a broken source upstream) is
// replaced by silence where it stands, before anything else reads the block:
// it can poison neither the delay line and the engines' history nor, passed
// on through the dry path, every filter after this plug-in on the bus.
void VelloranAudioProcessor::silencenonfinite (juce::AudioBuffer<float>& buffer)
{
    int64_t found = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* samples = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                samples[i] = 0.0f;
                ++found;
            }
        }
    }
    nonfinite.counted (found);
}

// Targets and jumps left by other threads reach the ramps here, once per block.
void VelloranAudioProcessor::takeoverparametertargets()
{
    for (auto& pot : pots)
    {
        if (! pot.issmoothed())
            continue;
        const float target = pot.target;
        if (pot.jump.load())
        {
            pot.jump = false;
            pot.smoothed.setCurrentAndTargetValue (target);
        }
        else if (target != pot.smoothed.getTargetValue())
            pot.smoothed.setTargetValue (target);
    }
}

void VelloranAudioProcessor::processpiece (juce::AudioBuffer<float>& buffer, int start, int length)
{
    const bool assigned = shimmerenabled && findcurve (curveindex::shimmer) != -1;
    vibrato (buffer, start, length);
    shimmer (length, assigned);
    convolve (length, assigned);
    mix (buffer, start, length);
}

// The delay line's positions wrap at its length, one second. Every position
// asked for stays under twice that (the largest excursion delays by one
// second), where one subtraction wraps.
static int wrapline (int index, int length)
{
    return index < length ? index : (index < 2 * length ? index - length : index % length);
}

// The vibrato in two passes: what every channel shares (the ramps, the swept
// excursion, the cycle) per sample, then each channel's line on its own.
void VelloranAudioProcessor::vibrato (const juce::AudioBuffer<float>& input, int start, int length)
{
    sweepvibrato (length);
    for (int c = 0; c < channelcount; ++c)
        vibratochannel (input.getReadPointer (c, start), c, length);
    vibratowritepos = (vibratowritepos + length) % samplerate;
    vibratofill = std::min (vibratofill + length, samplerate);
}

void VelloranAudioProcessor::sweepvibrato (int length)
{
    auto& depthramp = pots[paramindex::depth].smoothed;
    auto& speedramp = pots[paramindex::speed].smoothed;
    float depth = -1.0f, speed = -1.0f;
    double step = 0.0, excursion = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const float nextdepth = depthramp.getNextValue();
        const float nextspeed = speedramp.getNextValue();
        if (nextdepth != depth || nextspeed != speed)
        {
            depth = nextdepth;
            speed = nextspeed;
            currentstate.values[paramindex::depth] = depth;
            currentstate.values[paramindex::speed] = speed;
            const double f = vibratoclock::frequency (speed);
            excursion = vibratoclock::excursion (depth, f);
            step = f / samplerate;
        }
        // The step is far below one cycle: the phase wraps at most once a cycle.
        vibratophase += step;
        if (vibratophase >= 1.0)
            vibratophase = std::fmod (vibratophase, 1.0);
        vibratosweeps[static_cast<size_t> (i)] = vibratodamper.settledat (excursion, 0) ? excursion : vibratodamper.nextvalue (excursion, 0);
        vibratocycles[static_cast<size_t> (i)] = vibratophase;
    }
}

// Channel c's line over the piece, from the line's position and fill at its start.
void VelloranAudioProcessor::vibratochannel (const float* in, int c, int length)
{
    float* line = delaybuffer.getWritePointer (c);
    float* wet = wetbuffer.getWritePointer (c);
    // Channels sweep a quarter cycle apart from the first to the last.
    const double offset = channelcount > 1 ? c / static_cast<float> (channelcount - 1) * 0.25 : 0.0;
    // The read positions, in runs up to the line's end: sample i writes at pos + 1 + i.
    float* reads = vibratopositions.data();
    for (int done = 0; done < length;)
    {
        const int first = wrapline (vibratowritepos + 1 + done, samplerate);
        const int run = std::min (length - done, samplerate - first);
        vibratoreads (reads + done, vibratosweeps.data() + done, vibratocycles.data() + done, offset, first, samplerate, run);
        done += run;
    }
    // Silence where nothing has been written since the last reset (the line is
    // never cleared on the audio thread).
    const auto tap = [&] (int index, int pos, int fill)
    { return fill < samplerate && (pos - index + samplerate) % samplerate >= fill ? 0.0f : line[index]; };
    int pos = vibratowritepos, fill = vibratofill;
    for (int i = 0; i < length; ++i)
    {
        pos = wrapline (pos + 1, samplerate);
        fill = std::min (fill + 1, samplerate);
        // Finite (silencenonfinite) but perhaps huge: limited, so that the
        // vibrato, the pitch shifter and the convolution stay finite.
        const float x = std::clamp (in[i], -wetinputlimit, wetinputlimit);
        line[pos] = x;
        if (vibratosweeps[static_cast<size_t> (i)] <= 1e-10)
        {
            wet[i] = x;
            continue;
        }
        // q > 0 (the delay stays under the line's length): truncation is the floor.
        const float q = reads[i];
        const int whole = static_cast<int> (q);
        const float t = q - static_cast<float> (whole);
        const int i0 = wrapline (whole, samplerate);
        const int i1 = t > 0.0f ? wrapline (whole + 1, samplerate) : i0;
        wet[i] = (1.0f - t) * tap (i0, pos, fill) + t * tap (i1, pos, fill);
    }
}

void VelloranAudioProcessor::shimmer (int length, bool assigned)
{
    // The new pitch is taken up once a tuned shifter is ready (within about 50 ms).
    if (shimmerenabled)
    {
        currentpitch = static_cast<int> (currentstate.values[paramindex::shimmerpitch]);
        pitchshifter.setpitch (currentpitch, isNonRealtime());
    }
    if (! assigned)
        return;
    if (pitchshifter.activepitch() == 0)
    {
        for (int c = 0; c < channelcount; ++c)
            shimmerbuffer.copyFrom (c, 0, wetbuffer, c, 0, length);
        return;
    }
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channelcount; ++c)
            interleaved[static_cast<size_t> (i * channelcount + c)] = wetbuffer.getSample (c, i);
    pitchshifter.process (interleaved.data(), length);
    for (int c = 0; c < channelcount; ++c)
        for (int i = 0; i < length; ++i)
            shimmerbuffer.setSample (c, i, interleaved[static_cast<size_t> (i * channelcount + c)]);
}

// The wet and the shimmer signal are convolved with their impulses and summed
// into `wetbuffer`, in place. While no slot holds the Shimmer curve the shimmer
// input is silence (an impulse taken earlier still rings out what it heard).
void VelloranAudioProcessor::convolve (int length, bool assigned)
{
    for (int c = 0; c < channelcount; ++c)
    {
        convolutioninputs[static_cast<size_t> (wetgroup * channelcount + c)] = wetbuffer.getReadPointer (c);
        if (shimmerenabled)
            convolutioninputs[static_cast<size_t> (shimmergroup * channelcount + c)] = assigned ? shimmerbuffer.getReadPointer (c) : nullptr;
        convolutionoutputs[static_cast<size_t> (c)] = wetbuffer.getWritePointer (c);
    }
    convolution.process (convolutioninputs.data(), convolutionoutputs.data(), length, isNonRealtime());
}

void VelloranAudioProcessor::mix (juce::AudioBuffer<float>& buffer, int start, int length)
{
    constexpr double largestsample = std::numeric_limits<float>::max();
    auto& dryramp = pots[paramindex::dry].smoothed;
    auto& wetramp = pots[paramindex::wet].smoothed;
    for (int i = 0; i < length; ++i)
    {
        const float dry = dryramp.getNextValue();
        const float wet = wetramp.getNextValue();
        currentstate.values[paramindex::dry] = dry;
        currentstate.values[paramindex::wet] = wet;
        const double gain = mapping::wetgain (wet);
        for (int c = 0; c < channelcount; ++c)
        {
            const float dryproduct = dry * buffer.getSample (c, start + i);
            const double wetsum = wetbuffer.getSample (c, i);
            // A dry sample near the largest float plus the wet signal may pass
            // it: the output is held there instead of becoming infinite.
            const double sum = std::clamp (dryproduct + gain * wetsum, -largestsample, largestsample);
            buffer.setSample (c, start + i, static_cast<float> (sum));
        }
    }
}
