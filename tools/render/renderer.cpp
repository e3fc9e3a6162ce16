/*
 * Drives the processor block by block and hands the results to the caller. prepareprocessor has to
 * come first, since render takes its channel count and rate from the input and does not set up the
 * processor itself. render then feeds the input through one reused buffer, passes each processed
 * block to the sink, and goes on with silence if a tail is wanted. buildimpulse is separate: it
 * has the processor build its impulses and copies them into plain per-channel buffers.
 */
#include "renderer.h"

#include "rendererror.h"

#include <algorithm>
#include <cmath>

namespace
{
int64_t countnonfinite (const juce::AudioBuffer<float>& buffer, int count)
{
    int64_t found = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* samples = buffer.getReadPointer (c);
        for (int i = 0; i < count; ++i)
            found += std::isfinite (samples[i]) ? 0 : 1;
    }
    return found;
}
} // namespace

void prepareprocessor (VelloranAudioProcessor& p, int channels, double rate, int blocksize)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto canonical = juce::AudioChannelSet::canonicalChannelSet (channels);
    // The canonical set is used only when it has exactly the requested number of channels;
    // otherwise unnamed discrete channels stand in.
    const auto set = canonical.size() == channels ? canonical : juce::AudioChannelSet::discreteChannels (channels);
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! p.checkBusesLayoutSupported (layout) || ! p.setBusesLayout (layout))
        throw rendererror ("the processor does not accept " + std::to_string (channels) + " channels ("
                           + set.getDescription().toStdString() + ")");
    p.setNonRealtime (true);
    p.setRateAndBufferSizeDetails (rate, blocksize);
    p.prepareToPlay (rate, blocksize);
    // Checks the counts actually in force after preparation, because render sizes its buffer by
    // the input's channels.
    if (p.getTotalNumInputChannels() != channels || p.getTotalNumOutputChannels() != channels)
        throw rendererror ("the processor does not accept " + std::to_string (channels) + " channels");
}

renderresult render (VelloranAudioProcessor& p, audioinput& input, bool tail, const blocksink& sink,
                     const progressfn& progress, int blocksize)
{
    const int channels = input.channels();
    const double rate = input.rate();
    juce::AudioBuffer<float> buffer (channels, blocksize);
    juce::MidiBuffer midi;

    renderresult result;
    result.inputsamples = input.length();
    int64_t tailsamples = 0;
    int64_t extralimit = 0;
    int64_t total = result.inputsamples;

    auto processblock = [&] (int count)
    {
        // The processor treats the buffer's length as the block's.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, count);
        // The view refers to the memory of `buffer`, so processing happens in place and the sink
        // finds the output in `buffer`. Only the first `count` samples are valid there.
        p.processBlock (view, midi);
        sink (buffer, count);
        result.written += count;
    };

    for (int64_t position = 0; position < result.inputsamples; position += blocksize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give 512 and 488.
        const int count = static_cast<int> (std::min<int64_t> (blocksize, result.inputsamples - position));
        buffer.clear();
        input.read (buffer, position, count);
        // Has to be counted before processing, which overwrites the input in the same buffer.
        result.nonfiniteinput += countnonfinite (buffer, count);
        processblock (count);
        if (position == 0)
        {
            // The tail length is known once the first block has built the impulse.
            result.tailseconds = p.getTailLengthSeconds();
            if (tail)
            {
                const double vibratodelay = 0.04;
                // With a reported tail of 2 s at 48000 Hz this is about 97920 samples.
                tailsamples = static_cast<int64_t> (std::ceil ((result.tailseconds + vibratodelay) * rate));
                extralimit = static_cast<int64_t> (2.0 * rate);
                total += tailsamples;
            }
        }
        if (progress)
            progress (static_cast<double> (result.written) / static_cast<double> (std::max<int64_t> (1, total)));
    }

    if (! tail)
        return result;

    // Empty input never enters the loop above, so both lengths are still 0 and no tail is written.
    const int64_t nominalend = result.written + tailsamples;
    const int64_t hardend = nominalend + extralimit;
    while (result.written < hardend)
    {
        const int count = static_cast<int> (std::min<int64_t> (blocksize, hardend - result.written));
        buffer.clear();
        processblock (count);
        // `total` leaves out the extra two seconds, so the ratio can pass 1 there and is capped.
        if (progress)
            progress (std::min (1.0, static_cast<double> (result.written) / static_cast<double> (std::max<int64_t> (1, total))));
        // The block has already gone to the sink, so the quiet one is part of the output. Blocks
        // are not aligned to the nominal end: with 1000 input samples and a tail of 97920, the end
        // is 98920, but the earliest stop is at 99304.
        if (result.written >= nominalend && buffer.getMagnitude (0, count) < 1.0e-5f)
            break;
    }
    return result;
}

impulsepair buildimpulse (VelloranAudioProcessor& p)
{
    if (! p.buildimpulsenow())
        throw rendererror ("the impulse could not be built");
    const auto& generator = p.impulses().impulsegen;

    const int channels = p.channels();
    const int length = generator.impulselength;
    impulsepair out;
    out.contentlength = generator.contentlength;
    out.reverb.setSize (channels, length);
    out.shimmer.setSize (channels, length);
    // setSize does not promise zeroed samples, and channels without a shimmer impulse must come
    // out silent.
    out.shimmer.clear();
    for (int c = 0; c < channels; ++c)
    {
        // Mono and stereo share generator buffer 0, one channel each; wider layouts have one
        // buffer per channel, read at its channel 0. So stereo channel 1 is buffer 0, channel 1,
        // while channel 4 of six is buffer 4, channel 0.
        const auto k = static_cast<size_t> (channels <= 2 ? 0 : c);
        const int source = channels <= 2 ? c : 0;
        out.reverb.copyFrom (c, 0, generator.reverbimpulse[k], source, 0, length);
        // The shimmer impulse is only built while a slot holds its curve.
        if (generator.shimmerimpulse[k].getNumSamples() >= length)
            out.shimmer.copyFrom (c, 0, generator.shimmerimpulse[k], source, 0, length);
    }
    return out;
}
