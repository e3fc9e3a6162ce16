#pragma once
// The impulse generator: synthesises the reverb and shimmer impulses from the
// curves, the knob values and the preset seed. One build at a time runs, on a
// thread of the shared background pool or inline on the audio thread when the
// host renders offline; `impulsebuilder`, which owns this object, schedules them.
//
// Ownership: the inputs are written by the holder of the builder's claim before
// a build starts and read only by `build`; the outputs belong to the build until
// it sets `impulseready`, then to whoever loads them into the engine.
#include "source/curves/curveiterator.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class createimpulse
{
public:
    // One build. Allocates its output buffers (the shimmer's only when
    // `shimmerinuse`), then nothing per sample. Returns early, without
    // publishing, as soon as `building` is cleared, or when the buffers cannot be
    // allocated (reported through `onfailure`).
    void build();

    // Filters and buffer shapes for a channel count and rate (not while a build runs).
    void configure (int samplerate, int channels);

    // `building`: a build is under way (any thread clears it to cancel);
    // `impulseready`: a finished build waits in the outputs.
    std::atomic<bool> building { false };
    std::atomic<bool> impulseready { false };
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
    // The shimmer impulse is wanted (its curve is in a slot and the layout has
    // a shimmer path); otherwise its buffers stay empty.
    bool shimmerinuse = false;

    juce::dsp::StateVariableTPTFilter<float> highpassfilter;
    juce::dsp::StateVariableTPTFilter<float> lowpassfilter;

    // Outputs: one buffer of `channels` channels when channels <= 2, else one
    // single-channel buffer per channel (the shimmer's empty when not in use).
    std::vector<juce::AudioBuffer<float>> reverbimpulse;
    std::vector<juce::AudioBuffer<float>> shimmerimpulse;
    std::vector<float*> reverbwrite;
    std::vector<float*> shimmerwrite;

private:
    void allocateoutput();
    bool synthesise (double& energy);
    bool normalise (double energy);
};
