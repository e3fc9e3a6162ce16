/*
 * Turns vector drawing into float planes and edits those planes texel by texel. Drawing goes
 * through render, which leaves coverage between 0 and 1; the later operations either change a
 * plane in place or return a new one of the same size. Reads past the border through get give 0,
 * so shapes fade or vanish there instead of wrapping. The noise at the end depends only on
 * coordinates and seed, so wear repeats exactly from run to run.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

using namespace juce;

plane render (int w, int h, const std::function<void (Graphics&)>& fn)
{
    Image img (Image::SingleChannel, w, h, true, SoftwareImageType());
    {
        // The inner scope destroys the Graphics before the pixels are read back, so drawing has
        // ended by then.
        Graphics g (img);
        g.setColour (Colours::white);
        fn (g);
    }
    plane p (w, h);
    Image::BitmapData bd (img, Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
    {
        auto* line = bd.getLinePointer (y);
        for (int x = 0; x < w; ++x)
            p.at (x, y) = (float) line[x * bd.pixelStride] / 255.0f;
    }
    return p;
}

plane renderpath (int w, int h, const Path& path)
{
    return render (w, h, [&] (Graphics& g) { g.fillPath (path); });
}

plane strokepath (int w, int h, const Path& path, float thickness, bool roundcaps)
{
    return render (w, h, [&] (Graphics& g) {
        g.strokePath (path, PathStrokeType (thickness, PathStrokeType::curved,
                                            roundcaps ? PathStrokeType::rounded : PathStrokeType::butt));
    });
}

// Taking the larger value keeps overlapping shapes from adding up beyond full ink. Texels that
// land outside dst are dropped, so offsets may be negative.
void maxinto (plane& dst, const plane& src, int ox, int oy)
{
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            if (dst.inside (x + ox, y + oy))
                dst.at (x + ox, y + oy) = std::max (dst.at (x + ox, y + oy), src.at (x, y));
}

// Works by flat index, so both planes need the same width and height.
void knockout (plane& dst, const plane& src)
{
    for (size_t i = 0; i < dst.v.size(); ++i)
        dst.v[i] *= 1.0f - src.v[i];
}

void clampplane (plane& p)
{
    for (auto& f : p.v)
        f = std::clamp (f, 0.0f, 1.0f);
}

plane shifted (const plane& p, int dx, int dy)
{
    plane o (p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            o.at (x, y) = p.get (x - dx, y - dy);
    return o;
}

// Gaussian blur with radius as the standard deviation, which must be above zero. It runs along
// rows into t, then along columns into o, which equals a full 2D kernel at far less cost. A radius
// of 1.3 reaches ceil(3.25) = 4 texels each way, so 9 weights.
plane blurred (const plane& p, float radius)
{
    int r = (int) std::ceil (radius * 2.5f);
    std::vector<float> k ((size_t) (2 * r + 1));
    float sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += k[(size_t) (i + r)] = std::exp (-(float) (i * i) / (2.0f * radius * radius));
    // Weights summing to 1 keep a flat area's value unchanged away from the border.
    for (auto& f : k)
        f /= sum;
    plane t (p.w, p.h), o (p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
        {
            float a = 0;
            for (int i = -r; i <= r; ++i)
                a += k[(size_t) (i + r)] * p.get (x + i, y);
            t.at (x, y) = a;
        }
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
        {
            float a = 0;
            for (int i = -r; i <= r; ++i)
                a += k[(size_t) (i + r)] * t.get (x, y + i);
            o.at (x, y) = a;
        }
    return o;
}

// Stamps a disc of full ink around each texel at or above the threshold; radius 1 gives a plus of
// five texels. Writing to a separate plane stops new ink from growing again.
plane dilated (const plane& p, int radius, float threshold)
{
    plane o (p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
        {
            if (p.at (x, y) < threshold)
                continue;
            for (int j = -radius; j <= radius; ++j)
                for (int i = -radius; i <= radius; ++i)
                    if (i * i + j * j <= radius * radius && o.inside (x + i, y + j))
                        o.at (x + i, y + j) = 1.0f;
        }
    return o;
}

uint32_t hash32 (uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float hashunit (int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps, so negative coordinates are fine. The low 24 bits fit a float
    // exactly, keeping the result below 1.
    uint32_t h = hash32 ((uint32_t) x * 374761393U + (uint32_t) y * 668265263U + seed * 2246822519U);
    return (float) (h & 0xFFFFFF) / 16777216.0f;
}

float valuenoise (float x, float y, uint32_t seed)
{
    // floor rather than a plain cast keeps cells continuous below zero: -0.25 falls in cell -1
    // with fraction 0.75.
    float fx = std::floor (x), fy = std::floor (y);
    int ix = (int) fx, iy = (int) fy;
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = hashunit (ix, iy, seed), b = hashunit (ix + 1, iy, seed);
    float c = hashunit (ix, iy + 1, seed), d = hashunit (ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm (float x, float y, uint32_t seed, int octaves)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amp * valuenoise (x, y, seed + (uint32_t) o * 101U);
        norm += amp;
        amp *= 0.5f;
        x *= 2.03f;
        y *= 2.03f;
    }
    return sum / norm;
}

void wear (plane& p, uint32_t seed, float amount, float scale)
{
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
        {
            float& c = p.at (x, y);
            if (c <= 0.0f)
                continue;
            float n = fbm ((float) x / scale, (float) y / scale, seed, 3);
            // With amount 0.1, noise up to 0.9 leaves the ink alone, while 0.95 gives a hole of
            // 0.4 and keeps 60 % of it.
            float hole = std::clamp ((n - (1.0f - amount)) * 8.0f, 0.0f, 1.0f);
            c *= 1.0f - hole;
        }
}
