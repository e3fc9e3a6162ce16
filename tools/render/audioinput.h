#pragma once
// Where the dry audio comes from: a WAV, AIFF or FLAC file read through JUCE's
// readers, block by block, or a buffer in memory (the demo).
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <string>

class audioinput
{
public:
    virtual ~audioinput() = default;
    virtual int channels() const = 0;
    virtual double rate() const = 0;
    virtual int64_t length() const = 0;
    // Fills channels 0..channels()-1 of `buffer` with `count` samples from `start`.
    virtual void read (juce::AudioBuffer<float>& buffer, int64_t start, int count) = 0;
};

// Opens `path`; throws rendererror when the file is missing, unreadable, not
// one of the three formats, or holds no audio.
std::unique_ptr<audioinput> openinputfile (const std::string& path);

std::unique_ptr<audioinput> bufferinput (juce::AudioBuffer<float> buffer, double rate);
