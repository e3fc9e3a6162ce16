#pragma once

#include <cstdint>

// One glyph record of a bitmap font atlas. A table may end with a record whose
// fields are all -1.
struct glyph
{
    int32_t code;     // character code
    int32_t x, y;     // top-left corner in the atlas, pixels, y down
    int32_t width, height;
    int32_t xoffset;  // from the pen position
    int32_t yoffset;  // from the top of the line
    int32_t advance;
};

// The small font (atlas tahoma8_png, 128 x 64): table 0 in the red channel is
// the regular face, table 1 in the green channel the bold face. Codes 32..127
// in each, ordered by glyph height (tallest first), then the -1 terminator.
constexpr int smallfontglyphcount = 97;
constexpr int smallfontatlaswidth = 128;
constexpr int smallfontatlasheight = 64;
constexpr int smallfontlineheight = 13;
extern const glyph smallfontglyphs[2][smallfontglyphcount];

// The framework's monospace font: a 128 x 256 one-bit PNG holding a 16 x 16
// grid of 8 x 16 cells; the cell of byte c is row c / 16, column c % 16.
constexpr int ownfontatlaswidth = 128;
constexpr int ownfontatlasheight = 256;
constexpr int ownfontcellwidth = 8;
constexpr int ownfontcellheight = 16;
extern const unsigned char ownfont_png[];
extern const int ownfont_pngSize;
