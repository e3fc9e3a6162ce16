#pragma once
// Layout of bitmap-font text, without GL: where each glyph's quad goes and which
// atlas rectangle it shows. Positions are in normalised drawing-space units
// (0..1 across the font's width and height, y downwards). The font's draw calls
// and the tests share these functions.
#include "framework/cool_font_glyphs.h"

#include <string_view>
#include <vector>

// What the layout needs to know of a font.
struct fontmetrics
{
    int width = 100, height = 100;       // drawing space in units
    int atlaswidth = 128, atlasheight = 256;
    int lineheight = 16;                 // line advance, atlas pixels
    float scale = 1.0f;                  // atlas pixels to units
    float skew = 0.0f;                   // vertical shift per unit across
    bool mono = false;
    int cellwidth = 8, cellheight = 16;  // monospace cells, atlas pixels
    // One table per atlas channel; a table ends at its count or at a record of -1.
    const glyph* const* tables = nullptr;
    const int* tablesizes = nullptr;
    int tablecount = 0;
};

// One glyph's quad: "pos" (x, y, w, h) and "texpos" (x, y, w, h, atlas fractions
// from the top-left), and the byte index of its character ("letter").
struct glyphquad
{
    float pos[4];
    float texpos[4];
    int letter;
};

// The glyph of `code` in the table of `channel`, or null.
const glyph* findglyph (const fontmetrics& font, int channel, unsigned char code);

// Lays out `text` (bytes) anchored at (x, y) with the given alignments
// (0 left/top, 0.5 centre, 1 right/bottom) and calls `emit` with each quad in
// text order. `widths` is scratch storage for the measured line widths (its
// capacity is kept between calls). Lines break at '\n' and before a glyph that
// would cross the right edge of the drawing space.
template <typename Emit>
void layoutstring (const fontmetrics& font, std::string_view text, int channel, float x, float y, float halign,
                   float valign, std::vector<float>& widths, Emit&& emit);

// Monospace: the atlas is a 16 x 16 grid addressed by the byte value.
template <typename Emit>
void layoutmono (const fontmetrics& font, std::string_view text, float x, float y, float halign, float valign,
                 std::vector<float>& widths, Emit&& emit);

#include "framework/cool_font_layout_impl.h"
