// Test signals (see signals.h).
#include "bench/signals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

namespace benchsupport
{
// One generator runs through the channels in turn, so each channel gets its own stretch of a
// single sequence and adding channels leaves the earlier ones unchanged.
multichannel whitenoise (int channels, int length, float gain, int64_t seed)
{
    // minstd_rand turns a seed of 0 into 1, so without the + 1 seeds 0 and 1 would give the same
    // noise.
    std::minstd_rand random (static_cast<unsigned> (seed + 1));
    std::uniform_real_distribution<float> uniform (-gain, gain);
    multichannel audio (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length)));
    for (auto& channel : audio)
        for (auto& sample : channel)
            sample = uniform (random);
    return audio;
}

// The seed is fixed, so the impulse is the same on each run. The envelope ends near exp (-6.9) =
// 0.001, which is the 60 dB; halfway through it is at about 0.05 x 0.032 = 0.0016.
multichannel decayingnoise (int channels, int length)
{
    auto audio = whitenoise (channels, length, 1.0f, 3);
    for (auto& channel : audio)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] *= 0.05f * std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (length));
    return audio;
}

namespace
{
// Callers name the type explicitly because it sets the field's width in the file: a plain 3 would
// go out as four bytes.
template <typename Value>
void put (std::ofstream& out, Value value)
{
    char bytes[sizeof (Value)];
    std::memcpy (bytes, &value, sizeof (Value)); // little-endian machines only, as the benchmarks' hosts
    out.write (bytes, sizeof (Value));
}
} // namespace

// The frame count comes from channel 0, so the other channels must be at least as long.
bool writewav (const std::string& path, const multichannel& audio, int rate)
{
    if (audio.empty())
        return false;
    const auto channels = static_cast<uint16_t> (audio.size());
    const auto frames = static_cast<uint32_t> (audio[0].size());
    const uint32_t databytes = frames * channels * 4u;
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write ("RIFF", 4);
    // The RIFF size counts what follows this field: "WAVE", the fmt chunk and the data chunk with
    // their 8-byte headers. Two channels of 48000 frames give 384000 data bytes and 384036 here.
    put<uint32_t> (out, 4u + (8u + 16u) + (8u + databytes));
    out.write ("WAVEfmt ", 8);
    put<uint32_t> (out, 16);
    put<uint16_t> (out, 3); // IEEE float
    put<uint16_t> (out, channels);
    put<uint32_t> (out, static_cast<uint32_t> (rate));
    // Bytes per second, then bytes per frame: 384000 and 8 for stereo at 48000.
    put<uint32_t> (out, static_cast<uint32_t> (rate) * channels * 4u);
    put<uint16_t> (out, static_cast<uint16_t> (channels * 4u));
    put<uint16_t> (out, 32);
    out.write ("data", 4);
    put<uint32_t> (out, databytes);
    // WAV data is interleaved, so the frame loop is the outer one.
    for (uint32_t i = 0; i < frames; ++i)
        for (const auto& channel : audio)
            put<float> (out, channel[i]);
    // A failed open leaves the stream in its failed state and the writes do nothing, so this one
    // test covers it too.
    return out.good();
}
} // namespace benchsupport

namespace benchsupport
{
// Two seconds of noise are made up front, so copynext only copies.
noiseblocks::noiseblocks (int channels, int rate, int64_t seed) : noise (whitenoise (channels, 2 * rate, 0.25f, seed)) {}

// Needs at least one channel and a block no longer than the two seconds held.
void noiseblocks::copynext (float* const* destination, int block)
{
    const auto n = static_cast<size_t> (block);
    // A tail shorter than a block is skipped, not joined to the start: with 96000 samples and
    // blocks of 512, call 188 starts again at 0 and the last 256 samples go unused.
    if (position + n > noise[0].size())
        position = 0;
    for (size_t c = 0; c < noise.size(); ++c)
        std::copy_n (noise[c].data() + position, n, destination[c]);
    position += n;
}
} // namespace benchsupport
