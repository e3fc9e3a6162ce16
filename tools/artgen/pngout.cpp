/*
 * Turns float planes into PNG images in memory and writes byte buffers to disk. The public
 * encoders pack their planes into rows for one colour type and bit depth, then hand them to
 * encode, which drives libpng and returns the bytes. The image size comes from the first plane, so
 * any further planes must cover the same area. Palette overflow and a file that cannot be opened
 * end in std::runtime_error.
 */
#include "pngout.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace
{
struct pngsink
{
    bytes out;
};

void writecb (png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<pngsink*> (png_get_io_ptr (png));
    sink->out.insert (sink->out.end(), data, data + length);
}

// Memory needs no flushing, but with a null flush callback libpng would use its default, which
// treats the io pointer as a FILE*.
void flushcb (png_structp) {}

// Rows must already be packed for bitdepth and colourtype: png_write_row takes its length from the
// header, not from the vector.
bytes encode (int w, int h, int bitdepth, int colourtype, const std::vector<bytes>& rows,
              const std::vector<png_color>* palette)
{
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        throw std::runtime_error ("png encoding failed");
    }
    pngsink sink;
    png_set_write_fn (png, &sink, writecb, flushcb);
    png_set_compression_level (png, 9);
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, bitdepth, colourtype, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes it ahead of the pixel data.
    if (palette != nullptr)
        png_set_PLTE (png, info, palette->data(), (int) palette->size());
    png_write_info (png, info);
    for (auto& row : rows)
        png_write_row (png, row.data());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return sink.out;
}
} // namespace

unsigned char tobyte (float f)
{
    // Clamping first keeps the cast in range; 0.5 gives 127.5 and rounds to 128.
    return (unsigned char) std::lround (std::clamp (f, 0.0f, 1.0f) * 255.0f);
}

bytes encodergb (const plane& r, const plane& g, const plane& b)
{
    std::vector<bytes> rows ((size_t) r.h, bytes ((size_t) r.w * 3));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
        {
            auto* p = &rows[(size_t) y][(size_t) x * 3];
            p[0] = tobyte (r.at (x, y));
            p[1] = tobyte (g.at (x, y));
            p[2] = tobyte (b.at (x, y));
        }
    return encode (r.w, r.h, 8, PNG_COLOR_TYPE_RGB, rows, nullptr);
}

bytes encodegray8 (const plane& v)
{
    std::vector<bytes> rows ((size_t) v.h, bytes ((size_t) v.w));
    for (int y = 0; y < v.h; ++y)
        for (int x = 0; x < v.w; ++x)
            rows[(size_t) y][(size_t) x] = tobyte (v.at (x, y));
    return encode (v.w, v.h, 8, PNG_COLOR_TYPE_GRAY, rows, nullptr);
}

bytes encodegray1 (const plane& v)
{
    // Eight pixels share a byte, the leftmost in the highest bit. A width of 10 takes 17 / 8 = 2
    // bytes, and x = 10 sets 0x20 in byte 1.
    std::vector<bytes> rows ((size_t) v.h, bytes ((size_t) (v.w + 7) / 8));
    for (int y = 0; y < v.h; ++y)
        for (int x = 0; x < v.w; ++x)
            if (v.at (x, y) >= 0.5f)
                rows[(size_t) y][(size_t) x / 8] |= (unsigned char) (0x80 >> (x % 8));
    return encode (v.w, v.h, 1, PNG_COLOR_TYPE_GRAY, rows, nullptr);
}

bytes encodepalette8 (const plane& r, const plane& g, const plane& b, int levels)
{
    // Snaps to the nearest step, then spreads the steps over 0..255: with 5 levels, 0.3 becomes
    // step 1 and then 64. levels must be at least 2 because of the division.
    auto q = [levels] (float f) {
        int step = (int) std::lround (std::clamp (f, 0.0f, 1.0f) * (float) (levels - 1));
        return (unsigned char) std::lround ((float) step * 255.0f / (float) (levels - 1));
    };
    std::map<uint32_t, int> index;
    std::vector<png_color> palette;
    std::vector<bytes> rows ((size_t) r.h, bytes ((size_t) r.w));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
        {
            png_color c { q (r.at (x, y)), q (g.at (x, y)), q (b.at (x, y)) };
            uint32_t key = ((uint32_t) c.red << 16) | ((uint32_t) c.green << 8) | c.blue;
            auto it = index.find (key);
            if (it == index.end())
            {
                // Rows store the index in one byte, so a 257th colour cannot be represented.
                if (palette.size() >= 256)
                    throw std::runtime_error ("palette overflow");
                it = index.emplace (key, (int) palette.size()).first;
                palette.push_back (c);
            }
            rows[(size_t) y][(size_t) x] = (unsigned char) it->second;
        }
    return encode (r.w, r.h, 8, PNG_COLOR_TYPE_PALETTE, rows, &palette);
}

bytes encodepalette2 (const plane& r, const plane& g)
{
    // The order must match the index built below: bit 0 stands for red, bit 1 for green.
    std::vector<png_color> palette { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 } };
    std::vector<bytes> rows ((size_t) r.h, bytes ((size_t) (r.w + 3) / 4));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
        {
            // Four pixels share a byte, the leftmost in the top two bits. Green alone at x = 5
            // gives i = 2, shifted by 4 into byte 1 as 0x20.
            int i = (r.at (x, y) >= 0.5f ? 1 : 0) + (g.at (x, y) >= 0.5f ? 2 : 0);
            rows[(size_t) y][(size_t) x / 4] |= (unsigned char) (i << (6 - 2 * (x % 4)));
        }
    return encode (r.w, r.h, 2, PNG_COLOR_TYPE_PALETTE, rows, &palette);
}

void writefile (const std::string& path, const bytes& data)
{
    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error ("cannot write " + path);
    std::fwrite (data.data(), 1, data.size(), f);
    std::fclose (f);
}

void writetextfile (const std::string& path, const std::string& text)
{
    // Going through the binary writer keeps line endings the same on every platform.
    writefile (path, bytes (text.begin(), text.end()));
}
