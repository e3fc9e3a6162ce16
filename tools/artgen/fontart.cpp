// Bitmap font atlases: the small font (tahoma8), the animated readout font
// (handmedown) and the framework's monospace font, with their tables.

#include "art.h"

#include "framework/cool_font_glyphs.h"
#include "source/editor/handmedownglyphs.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>
#include <stdexcept>

using namespace juce;

namespace
{
// A one-bit glyph bitmap with its metrics.
struct bitglyph
{
    int code = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, advance = 0;
    std::vector<std::string> rows;   // '#' = ink
    int x = -1, y = -1;              // atlas position once placed
};

constexpr int smallbaseline = 11;    // baseline, pixels below the top of the line

bitglyph fromfreetype (const char* file, int code)
{
    monoglyph m = renderglyphmono (file, 11, (unsigned) code);
    bitglyph g;
    g.code = code;
    // trim empty rows and columns
    int x0 = m.width, x1 = -1, y0 = m.height, y1 = -1;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.ink (x, y))
            {
                x0 = std::min (x0, x); x1 = std::max (x1, x);
                y0 = std::min (y0, y); y1 = std::max (y1, y);
            }
    if (x1 < 0)
    {
        g.yoffset = smallbaseline;
        g.advance = m.advance;
        return g;
    }
    g.width = x1 - x0 + 1;
    g.height = y1 - y0 + 1;
    g.xoffset = 0;   // tight set: the ink starts at the pen ...
    g.yoffset = smallbaseline - m.top + y0;
    for (int y = y0; y <= y1; ++y)
    {
        std::string row;
        for (int x = x0; x <= x1; ++x)
            row += m.ink (x, y) ? '#' : '.';
        g.rows.push_back (row);
    }
    g.advance = g.width + 1;   // ... and one blank column follows, as in the fixed rows ("A", "0", ")")
    return g;
}

bitglyph fromrows (int code, int xoffset, int yoffset, int advance, std::vector<std::string> rows)
{
    bitglyph g;
    g.code = code;
    g.width = (int) rows[0].size();
    g.height = (int) rows.size();
    g.xoffset = xoffset;
    g.yoffset = yoffset;
    g.advance = advance;
    g.rows = std::move (rows);
    return g;
}

// Shelf-like first-fit packing into a w x h area, tallest first, with pinned glyphs.
void packglyphs (std::vector<bitglyph>& glyphs, int w, int h)
{
    std::vector<int> occ ((size_t) (w * h), 0);
    auto freeat = [&] (int x, int y, int gw, int gh) {
        for (int j = y - 1; j <= y + gh; ++j)
            for (int i = x - 1; i <= x + gw; ++i)
                if (i >= 0 && j >= 0 && i < w && j < h && occ[(size_t) (j * w + i)])
                    return false;
        return x + gw <= w && y + gh <= h;
    };
    auto mark = [&] (const bitglyph& g) {
        for (int j = g.y; j < g.y + g.height; ++j)
            for (int i = g.x; i < g.x + g.width; ++i)
                occ[(size_t) (j * w + i)] = 1;
    };
    for (auto& g : glyphs)
        if (g.x >= 0)
            mark (g);
    for (auto& g : glyphs)
    {
        if (g.x >= 0)
            continue;
        if (g.width == 0)
        {
            g.x = 9;
            g.y = 52;
            continue;
        }
        bool done = false;
        for (int y = 1; y < h && ! done; ++y)
            for (int x = 1; x < w && ! done; ++x)
                if (freeat (x, y, g.width, g.height))
                {
                    g.x = x;
                    g.y = y;
                    mark (g);
                    done = true;
                }
        if (! done)
            throw std::runtime_error ("small font atlas is full");
    }
}

std::vector<bitglyph> smallface (bool bold)
{
    const char* file = bold ? fontfile::condensedbold : fontfile::condensed;
    std::vector<bitglyph> glyphs;
    for (int c = 32; c <= 127; ++c)
    {
        bitglyph g;
        if (c == 32)
        {
            g.code = 32;
            g.yoffset = smallbaseline;
            g.advance = bold ? 4 : 5;
            if (! bold)
                g.advance = 5;
        }
        else if (c == 127)
            g = fromrows (127, 1, 3, 7, { "#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#####" });
        else if (c == 'A' && ! bold)
        {
            g = fromrows ('A', 0, 3, 7, { "..##..", "..##..", ".#..#.", ".#..#.", "#....#", "######", "#....#", "#....#" });
            g.x = 8; g.y = 34;
        }
        else if (c == 'A' && bold)
        {
            g = fromrows ('A', 0, 3, 8, { "..###..", "..###..", ".##.##.", ".##.##.", "##...##", "#######", "##...##", "##...##" });
            g.x = 1; g.y = 45;
        }
        else if (c == '0' && ! bold)
        {
            g = fromrows ('0', 0, 3, 6, { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." });
            g.x = 103; g.y = 24;
        }
        else if (c == ')' && ! bold)
        {
            g = fromrows (')', 0, 2, 4, { "#..", ".#.", ".#.", "..#", "..#", "..#", "..#", "..#", ".#.", ".#.", "#.." });
            g.x = 1; g.y = 1;
        }
        else
            g = fromfreetype (file, c);
        glyphs.push_back (g);
    }
    // stored tallest first; equal heights keep code order
    std::stable_sort (glyphs.begin(), glyphs.end(), [] (const bitglyph& a, const bitglyph& b) { return a.height > b.height; });
    if (! bold)
        for (auto& g : glyphs)
            if (g.code == 32)
            {
                g.x = 9;
                g.y = 52;
            }
    return glyphs;
}

void tablesource (std::ostringstream& src, const char* name, const std::vector<bitglyph>& glyphs)
{
    src << "    // " << name << "\n    {\n";
    for (auto& g : glyphs)
        src << "        { " << g.code << ", " << g.x << ", " << g.y << ", " << g.width << ", " << g.height << ", "
            << g.xoffset << ", " << g.yoffset << ", " << g.advance << " },\n";
    src << "        { -1, -1, -1, -1, -1, -1, -1, -1 },\n    },\n";
}

void makesmallfont (const outputs& out)
{
    auto regular = smallface (false);
    auto bold = smallface (true);
    packglyphs (regular, smallfontatlaswidth, smallfontatlasheight);
    packglyphs (bold, smallfontatlaswidth, smallfontatlasheight);
    plane r (smallfontatlaswidth, smallfontatlasheight), g (smallfontatlaswidth, smallfontatlasheight);
    auto paint = [] (plane& p, const std::vector<bitglyph>& glyphs) {
        for (auto& gl : glyphs)
            for (int y = 0; y < gl.height; ++y)
                for (int x = 0; x < gl.width; ++x)
                    if (gl.rows[(size_t) y][(size_t) x] == '#')
                        p.at (gl.x + x, gl.y + y) = 1.0f;
    };
    paint (r, regular);
    paint (g, bold);
    writefile (out.resources + "tahoma8.png", encodepalette2 (r, g));

    std::ostringstream src;
    src << "// Generated by tools/artgen together with resources/tahoma8.png; do not edit.\n\n"
           "#include \"framework/cool_font_glyphs.h\"\n\n"
           "const glyph smallfontglyphs[2][smallfontglyphcount] = {\n";
    tablesource (src, "regular face, red channel", regular);
    tablesource (src, "bold face, green channel", bold);
    src << "};\n";
    writetextfile (out.root + "framework/cool_font_glyphs.cpp", src.str());
}

void makehandmedown (const outputs& out)
{
    plane cov (handmedownatlaswidth, handmedownatlasheight);
    Font f = loadfont (fontfile::sansbold, 40.0f);
    for (auto& gl : handmedownglyphs)
    {
        if (gl.width == 0)
            continue;
        // ink box inside the six-texel soft margin
        Rectangle<float> inner ((float) gl.x + 6.0f, (float) gl.y + 6.0f, (float) gl.width - 12.0f, (float) gl.height - 12.0f);
        Path p = textpath (f, String::charToString ((juce_wchar) gl.code));
        auto b = p.getBounds();
        // height fills the ink box; narrow advances squeeze the glyph (the readout's 1 is a plain stroke)
        float sy = inner.getHeight() / b.getHeight();
        float sx = std::min (sy, (inner.getWidth() + 2.0f) / b.getWidth());
        float cy = inner.getCentreY();
        if (gl.code == 'q')
        {
            // a lower-case q: x-height as the m's, descending below the line
            float xheight = textpath (f, "m").getBounds().getHeight();
            sx = sy = 13.0f / xheight;
            cy = (float) gl.y + (float) (14 - gl.yoffset) + b.getHeight() * sy * 0.5f;
        }
        p.applyTransform (AffineTransform::translation (-b.getCentreX(), -b.getCentreY()).scaled (sx, sy).translated (inner.getCentreX(), cy));
        plane glyphplane = render (handmedownatlaswidth, handmedownatlasheight, [&] (Graphics& g) {
            g.reduceClipRegion (Rectangle<int> (gl.x, gl.y, gl.width, gl.height));
            g.fillPath (p);
        });
        plane soft = blurred (glyphplane, 1.3f);
        // keep the soft ramp inside the glyph's own rectangle
        for (int y = 0; y < soft.h; ++y)
            for (int x = 0; x < soft.w; ++x)
                if (x < gl.x || y < gl.y || x >= gl.x + gl.width || y >= gl.y + gl.height)
                    soft.at (x, y) = 0.0f;
        maxinto (cov, soft);
    }
    clampplane (cov);
    writefile (out.resources + "handmedown.png", encodepalette8 (cov, cov, plane (cov.w, cov.h), 256));
}

void makeownfont (const outputs& out)
{
    plane p (ownfontatlaswidth, ownfontatlasheight);
    for (int c = 33; c < 127; ++c)
    {
        monoglyph m = renderglyphmono (fontfile::mono, 13, (unsigned) c);
        int cx = (c % 16) * ownfontcellwidth, cy = (c / 16) * ownfontcellheight;
        int ox = std::clamp (m.left, 0, std::max (0, ownfontcellwidth - m.width));
        int oy = 12 - m.top;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
            {
                int px = ox + x, py = oy + y;
                if (m.ink (x, y) && px >= 0 && px < ownfontcellwidth && py >= 0 && py < ownfontcellheight)
                    p.at (cx + px, cy + py) = 1.0f;
            }
    }
    bytes png = encodegray1 (p);
    std::ostringstream src;
    src << "// Generated by tools/artgen: the framework font atlas as a one-bit PNG; do not edit.\n\n"
           "#include \"framework/cool_font_glyphs.h\"\n\n"
           "const unsigned char ownfont_png[] = {";
    for (size_t i = 0; i < png.size(); ++i)
        src << (i % 16 == 0 ? "\n    " : " ") << (int) png[i] << ",";
    src << " 0\n};\n\nconst int ownfont_pngSize = " << png.size() << ";\n";
    writetextfile (out.root + "framework/ownfont.cpp", src.str());
}
} // namespace

void makefonts (const outputs& out)
{
    makesmallfont (out);
    makehandmedown (out);
    makeownfont (out);
}
