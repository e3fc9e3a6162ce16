/*
 * Produces text in two independent ways: scalable outlines through JUCE, and one-bit bitmaps
 * through FreeType. Both keep opened fonts in static maps keyed by file path, so a font file is
 * loaded once and stays loaded until the program ends. The maps have no lock, so calls must come
 * from one thread at a time. A font that can't be read throws.
 */
#include "lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <stdexcept>

using namespace juce;

namespace
{
std::map<std::string, Typeface::Ptr>& typefaces()
{
    static std::map<std::string, Typeface::Ptr> cache;
    return cache;
}
} // namespace

Font loadfont (const char* file, float height)
{
    auto& cache = typefaces();
    auto it = cache.find (file);
    if (it == cache.end())
    {
        MemoryBlock data;
        if (! File (file).loadFileAsData (data))
            throw std::runtime_error (std::string ("missing font ") + file);
        it = cache.emplace (file, Typeface::createSystemTypefaceFor (data.getData(), data.getSize())).first;
    }
    // Height is applied per call, so one cached typeface serves every size.
    return Font (it->second).withHeight (height);
}

Path textpath (const Font& font, const String& text)
{
    GlyphArrangement ga;
    ga.addLineOfText (font, text, 0.0f, 0.0f);
    Path p;
    ga.createPath (p);
    return p;
}

// Each path keeps its glyph's position in the line, and a blank glyph still adds an empty path, so
// indices follow the arrangement.
std::vector<Path> glyphpaths (const Font& font, const String& text)
{
    GlyphArrangement ga;
    ga.addLineOfText (font, text, 0.0f, 0.0f);
    std::vector<Path> out;
    for (int i = 0; i < ga.getNumGlyphs(); ++i)
    {
        Path p;
        ga.getGlyph (i).createPath (p);
        out.push_back (p);
    }
    return out;
}

Path centredtext (const Font& font, const String& text, float cx, float cy)
{
    return alignedtext (font, text, cx, cy, 0.5f);
}

Path alignedtext (const Font& font, const String& text, float x, float cy, float align)
{
    Path p = textpath (font, text);
    auto b = p.getBounds();
    // Subtracting the ink's own left edge removes the side bearing. With x = 100, align 1 and ink
    // from 2 to 32, the shift is 100 - 2 - 30 = 68, so the ink ends at 100.
    p.applyTransform (AffineTransform::translation (x - b.getX() - align * b.getWidth(), cy - b.getCentreY()));
    return p;
}

monoglyph renderglyphmono (const char* file, int pixelsize, unsigned int code)
{
    static FT_Library lib = nullptr;
    static std::map<std::string, FT_Face> faces;
    if (lib == nullptr && FT_Init_FreeType (&lib) != 0)
        throw std::runtime_error ("freetype init failed");
    FT_Face face;
    auto it = faces.find (file);
    if (it == faces.end())
    {
        if (FT_New_Face (lib, file, 0, &face) != 0)
            throw std::runtime_error (std::string ("missing font ") + file);
        faces.emplace (file, face);
    }
    else
        face = it->second;

    // Set on every call because the cached face keeps the size of its last use.
    FT_Set_Pixel_Sizes (face, 0, (FT_UInt) pixelsize);
    if (FT_Load_Char (face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        throw std::runtime_error ("glyph render failed");
    auto* slot = face->glyph;
    monoglyph g;
    g.width = (int) slot->bitmap.width;
    g.height = (int) slot->bitmap.rows;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // The advance is in 1/64 pixels; adding 32 rounds to nearest, so 420 becomes 452 >> 6 = 7.
    g.advance = (int) ((slot->advance.x + 32) >> 6);
    g.bits.resize ((size_t) (g.width * g.height));
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
        {
            // Rows are pitch bytes apart, which can exceed the width, and the leftmost pixel is
            // the high bit: x = 10 reads byte 1 with mask 0x20.
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            g.bits[(size_t) (y * g.width + x)] = (row[x / 8] & (0x80 >> (x % 8))) ? 1 : 0;
        }
    return g;
}
