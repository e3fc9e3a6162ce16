#pragma once

#include "framework/cool_font_glyphs.h"

// Glyphs of the animated length readout (atlas handmedown_png, 128 x 128).
// The same table serves the red and the green channel; it has no terminator.
constexpr int handmedownglyphcount = 15;
constexpr int handmedownatlaswidth = 128;
constexpr int handmedownatlasheight = 128;
constexpr int handmedownlineheight = 33;
extern const glyph handmedownglyphs[handmedownglyphcount];
