#pragma once

// Float coverage planes and the few image operations the artwork needs.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

struct plane
{
    int w = 0, h = 0;
    std::vector<float> v;

    plane() = default;
    plane (int width, int height, float fill = 0.0f) : w (width), h (height), v ((size_t) width * (size_t) height, fill) {}

    bool inside (int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    float& at (int x, int y) { return v[(size_t) y * (size_t) w + (size_t) x]; }
    float at (int x, int y) const { return v[(size_t) y * (size_t) w + (size_t) x]; }
    float get (int x, int y) const { return inside (x, y) ? at (x, y) : 0.0f; }
};

// The three channels of a channel-packed sprite image.
struct rgbplanes
{
    plane r, g, b;
    rgbplanes (int w, int h) : r (w, h), g (w, h), b (w, h) {}
};

// Coverage of whatever fn fills (any colour counts as full ink).
plane render (int w, int h, const std::function<void (juce::Graphics&)>& fn);
plane renderpath (int w, int h, const juce::Path& p);
plane strokepath (int w, int h, const juce::Path& p, float thickness, bool roundcaps = true);

void maxinto (plane& dst, const plane& src, int ox = 0, int oy = 0);
void knockout (plane& dst, const plane& src);   // dst *= 1 - src
void clampplane (plane& p);
plane shifted (const plane& p, int dx, int dy);
plane blurred (const plane& p, float radius);
plane dilated (const plane& p, int radius, float threshold);

// Deterministic hash noise.
uint32_t hash32 (uint32_t x);
float hashunit (int x, int y, uint32_t seed);               // 0..1
float valuenoise (float x, float y, uint32_t seed);         // smooth, 0..1
float fbm (float x, float y, uint32_t seed, int octaves);   // 0..1

// Slight wear of a printed layer: small holes and thinned edges.
void wear (plane& p, uint32_t seed, float amount, float scale = 3.0f);

// A deterministic random source (xorshift), independent of the clock.
struct rng
{
    uint64_t s;
    explicit rng (uint64_t seed) : s (seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    uint64_t next() { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return s; }
    float unit() { return (float) ((next() >> 40) & 0xFFFFFF) / 16777216.0f; }
    float range (float a, float b) { return a + (b - a) * unit(); }
};
