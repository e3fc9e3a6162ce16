#pragma once
// Test signals of the benchmarks, without JUCE: white noise, the decaying
// noise impulse the reference engines convolve with, and a WAV file of it for
// plug-ins that load their impulse from a file.
#include <cstdint>
#include <string>
#include <vector>

namespace benchsupport
{
// Channels of samples.
using multichannel = std::vector<std::vector<float>>;

// White noise in [-gain, gain], the same for the same seed.
multichannel whitenoise (int channels, int length, float gain, int64_t seed);
// Noise of peak 0.05 decaying by 60 dB over `length` samples (a reverb's
// impulse, one independent channel each).
multichannel decayingnoise (int channels, int length);
// Writes 32-bit float WAV; false when the file could not be written.
bool writewav (const std::string& path, const multichannel& audio, int rate);
} // namespace benchsupport

namespace benchsupport
{
// A few seconds of white noise of amplitude 0.25, handed out block by block
// and cycled through: a host's input.
class noiseblocks
{
public:
    noiseblocks (int channels, int rate, int64_t seed = 7);
    // Copies the next `block` samples of each channel to `destination[c]`.
    void copynext (float* const* destination, int block);

private:
    multichannel noise;
    size_t position = 0;
};
} // namespace benchsupport
