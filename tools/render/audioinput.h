#pragma once
// Where the dry audio comes from: a WAV, AIFF or FLAC file read through JUCE's
// readers, block by block, or a buffer in memory (the demo).
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The most channels an input may have: each one costs the processor about
// 15 MB (convolution engines, shimmer, buffers).
constexpr int maxinputchannels = 64;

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

// Receives a warning: one line, without the program's name.
using warningfn = std::function<void (const std::string&)>;

// Opens `path`; throws rendererror when it is not a regular file, is
// unreadable, not one of the three formats, has more than maxinputchannels
// channels, or holds no audio frames. A header that claims another length
// than the file really holds (inputlength.h) is warned about, and the input's
// length is the real one.
std::unique_ptr<audioinput> openinputfile (const std::string& path, const warningfn& warn = {});

std::unique_ptr<audioinput> bufferinput (juce::AudioBuffer<float> buffer, double rate);
