#include "demosound.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr double twopi = 6.283185307179586;

// A plucked tone: a few harmonics, each decaying faster the higher it is, with
// a 3 ms attack so that it does not click.
void pluck (juce::AudioBuffer<float>& out, double start, double frequency, double seconds, float gain, float pan)
{
    const int first = static_cast<int> (start * demorate);
    const int count = std::min (static_cast<int> (seconds * demorate), out.getNumSamples() - first);
    const float left = gain * std::sqrt (1.0f - pan), right = gain * std::sqrt (pan);
    for (int i = 0; i < count; ++i)
    {
        const double t = i / demorate;
        const double attack = std::min (1.0, t / 0.003);
        double s = 0.0;
        for (int h = 1; h <= 5; ++h)
            s += std::sin (twopi * frequency * h * t) * std::exp (-t * (3.5 + 2.5 * h)) / (h * h);
        const double fade = i > count - 256 ? (count - i) / 256.0 : 1.0; // no click at the cut either
        const auto v = static_cast<float> (s * attack * fade);
        out.addSample (0, first + i, left * v);
        out.addSample (1, first + i, right * v);
    }
}

// A clap: three short bursts of noise from a fixed-seed generator.
void clap (juce::AudioBuffer<float>& out, double start, float gain)
{
    uint32_t state = 0x5eed1234u;
    auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<int32_t> (state)) / 2147483648.0f;
    };
    const int first = static_cast<int> (start * demorate);
    const int count = std::min (static_cast<int> (0.25 * demorate), out.getNumSamples() - first);
    float lowl = 0.0f, lowr = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const double t = i / demorate;
        double envelope = 0.0;
        for (double burst : { 0.0, 0.011, 0.023 })
            if (t >= burst)
                envelope = std::max (envelope, std::exp (-(t - burst) * (burst < 0.02 ? 260.0 : 28.0)));
        // A gentle one-pole low-pass takes the edge off the white noise.
        lowl += 0.45f * (noise() - lowl);
        lowr += 0.45f * (noise() - lowr);
        out.addSample (0, first + i, gain * static_cast<float> (envelope) * lowl);
        out.addSample (1, first + i, gain * static_cast<float> (envelope) * lowr);
    }
}
} // namespace

juce::AudioBuffer<float> demosound()
{
    juce::AudioBuffer<float> out (2, static_cast<int> (3.2 * demorate));
    out.clear();
    // A minor arpeggio, left to right, then a clap and a low note in the middle.
    const double notes[] = { 220.0, 261.63, 329.63, 392.0, 523.25 };
    for (int k = 0; k < 5; ++k)
        pluck (out, 0.05 + 0.32 * k, notes[k], 0.6, 0.5f, 0.2f + 0.15f * static_cast<float> (k));
    clap (out, 1.95, 0.6f);
    pluck (out, 2.35, 110.0, 0.85, 0.6f, 0.5f);
    return out;
}
