#pragma once
// What a parameter's plain value means in its physical unit: one function per
// mapping, used by the sound, the parameter texts and the editor's labels alike.
// The texts work in single precision and the sound in double; a mapping whose
// text and sound have always differed in a constant's precision keeps both
// (states, renders and texts must stay as they are), side by side here.
#include <cmath>

namespace mapping
{
// Wet gain: (2·wet)², so that 0.5 is unity.
inline double wetgain (double wet) { return (2.0 * wet) * (2.0 * wet); }

// Density: the per-sample probability of a tap, density⁴.
inline double tapprobability (double density) { return density * density * density * density; }

// Length: 0.1 s to 6 s as length² · 5.9 + 0.1.
template <typename T>
T lengthseconds (T length)
{
    return length * length * T (5.9) + T (0.1);
}
// The length value of a time in milliseconds (not a number below 100 ms).
inline double lengthofmilliseconds (double ms) { return std::sqrt ((ms - 100.0) / 5900.0); }

// Vibrato speed: 0.04 Hz to 4.84 Hz as (2·speed + 0.2)², the sum taken in T
// and squared in double.
template <typename T>
double vibratohz (float speed)
{
    const T sum = static_cast<T> (2.0f * speed) + static_cast<T> (0.2);
    return static_cast<double> (sum) * static_cast<double> (sum);
}
inline double speedofhz (double hz) { return (std::sqrt (hz) - 0.2) * 0.5; }

// The texts read and write cut-offs and resonances with log10(20) and
// log10(400) written to 6 and 8 digits; the sound takes them exact. In single
// precision log10(20) is the same either way.
constexpr double log10of20 = 1.3010299956639813, textlog10of20 = 1.30103;
constexpr double log10of400 = 2.6020599913279625, textlog10of400 = 2.6020598;

// Cut-off: 20 Hz to 20 kHz as 20 · 1000^v.
template <typename T>
T cutoffhz (T v)
{
    return std::pow (T (10), T (3) * v + T (log10of20));
}
inline double cutoffofhz (double hz) { return (std::log10 (hz) - textlog10of20) / 3.0; }

// Resonance: 0.1 to 40 as 400^v / 10 (the sound, in double), and as the
// texts and labels compute it (single precision, the text's constant).
inline double resonanceq (double v) { return std::pow (10.0, log10of400 * v - 1.0); }
inline float resonanceq (float v) { return std::pow (10.0f, static_cast<float> (textlog10of400) * v - 1.0f); }
inline double resonanceofq (double q) { return (std::log10 (q) + 1.0) / textlog10of400; }
} // namespace mapping
