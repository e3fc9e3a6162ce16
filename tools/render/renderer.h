#pragma once
// Runs audio through the processor as an offline host does: the layout is the
// input's channel count (input = output), the rate the input's, blocks of
// `blocksize`, non-real-time mode (the impulse is built inline, so the first
// block already carries the reverb), then silence until the tail has died away.
#include "audioinput.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cstdint>
#include <functional>

struct renderresult
{
    int64_t inputsamples = 0;
    int64_t written = 0;
    int64_t nonfiniteinput = 0; // input samples that were NaN or infinite
    double tailseconds = 0.0; // the processor's reported tail
};

// Receives each processed block (`count` samples of `buffer`).
using blocksink = std::function<void (const juce::AudioBuffer<float>& buffer, int count)>;
// Called with the part done so far, 0..1.
using progressfn = std::function<void (double)>;

constexpr int renderblocksize = 512;

// Sets the layout, rate and block size and prepares the processor; throws
// rendererror when it does not accept the channel count.
void prepareprocessor (VelloranAudioProcessor& p, int channels, double rate, int blocksize = renderblocksize);

// Renders `input` (after prepareprocessor with its channel count and rate).
// With `tail`, silence follows the input for the processor's tail length plus
// the vibrato's delay, and then block by block while the output is still above
// -100 dBFS (the shimmer's pitch shifter rings on a little), at most 2 s more.
renderresult render (VelloranAudioProcessor& p, audioinput& input, bool tail, const blocksink& sink,
                     const progressfn& progress = {}, int blocksize = renderblocksize);

// Synthesises the current slot's impulses (reverb and shimmer) exactly as the
// processor does for its engines: call after render, or after prepareprocessor.
// Returns them as buffers of the processor's channel count.
struct impulsepair
{
    juce::AudioBuffer<float> reverb, shimmer;
    int contentlength = 0; // samples of the curves' span; the rest is the ring-out
};
impulsepair buildimpulse (VelloranAudioProcessor& p);
