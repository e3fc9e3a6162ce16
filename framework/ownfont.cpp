/*
 * Holds the image data and size that loomworks_gui passes to ownfont.
 */
#include "framework/cool_font_glyphs.h"
const unsigned char ownfont_png[] = { 0 };
const int ownfont_pngSize = 0;
