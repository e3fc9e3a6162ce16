/*
 * Defines the small font's two tables, with every field zero.
 */
#include "framework/cool_font_glyphs.h"
const glyph smallfontglyphs[2][smallfontglyphcount] = {};
