#pragma once
// The embedded demo: a short dry phrase made here, sample by sample, so that the
// tool can show the reverb without any input file. Stereo, 48 kHz, about 3 s:
// five plucked notes with gaps for the reverb to be heard, then a hand-clap and
// a last low note. Always the same samples.
#include <juce_audio_basics/juce_audio_basics.h>

constexpr double demorate = 48000.0;

juce::AudioBuffer<float> demosound();
