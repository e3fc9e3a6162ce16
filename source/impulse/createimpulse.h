#pragma once
// The impulse worker: synthesises the reverb and shimmer impulses from the
// curves, the knob values and the preset seed. One build at a time runs either
// on the worker thread "createimpulsethread", which sleeps between builds until
// it is woken, or inline on the audio thread when the host renders offline.
// Builds are scheduled by `impulsebuilder`, which owns this object.
//
// Ownership: the inputs are written by the audio thread before a build starts
// and read only by `build`; the outputs belong to the worker until it sets
// `impulseready`, then to the audio thread until the hand-off moves them out.
#include "source/curves/curveiterator.h"
#include "source/impulse/wakeup.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class createimpulse : public juce::Thread
{
public:
    createimpulse();
    ~createimpulse() override;

    // The worker thread: sleeps until woken, runs one build, clears `busy`,
    // and sleeps again until it is asked to exit.
    void run() override;
    // One build. Allocates its two output buffers, then nothing per sample.
    // Returns early, without publishing, as soon as `building` is cleared, or
    // when the buffers cannot be allocated (reported through `onfailure`).
    void build();
    // Worker thread: wakes it for one build (`busy` must be set first); never blocks.
    void wake() { wakeups.post(); }
    // Message thread or audio thread at a reconfiguration: ends the thread.
    void stopworker();

    // Filters and buffer shapes for a channel count and rate (not while a build runs).
    void configure (int samplerate, int channels);

    // Hands-off flags (see the processor's impulse bookkeeping).
    std::atomic<bool> building { false };
    std::atomic<bool> impulseready { false };
    std::atomic<bool> hasimpulse { false };
    // A build was handed to the worker thread and has not finished yet.
    std::atomic<bool> busy { false };
    // Called on the building thread when a build fails (out of memory).
    std::function<void (const juce::String&)> onfailure;

    // Inputs.
    int samplerate = 44100;
    int channels = 0;
    int contentlength = 0;
    int impulselength = 0;
    curveiterator volumeiterator;
    std::array<curveiterator, 4> slotiterators;
    std::array<double, 8> curvevalues {};
    std::array<bool, 8> curveinuse {};
    std::array<int, 4> slotcurves {};
    int64_t seed = 0;

    juce::dsp::StateVariableTPTFilter<float> highpassfilter;
    juce::dsp::StateVariableTPTFilter<float> lowpassfilter;

    // Outputs: one buffer of `channels` channels when channels <= 2, else one
    // single-channel buffer per channel.
    std::vector<juce::AudioBuffer<float>> reverbimpulse;
    std::vector<juce::AudioBuffer<float>> shimmerimpulse;
    std::vector<float*> reverbwrite;
    std::vector<float*> shimmerwrite;

private:
    wakeup wakeups;
    void allocateoutput();
    bool synthesise (double& energy);
    bool normalise (double energy);
};
