#pragma once

// PNG encoding with an explicit colour type, no time stamp and fixed settings,
// so the same pixels always give the same file.

#include "canvas.h"

#include <string>
#include <vector>

using bytes = std::vector<unsigned char>;

bytes encodergb (const plane& r, const plane& g, const plane& b);
bytes encodegray8 (const plane& v);
bytes encodegray1 (const plane& v);
// Palette images: each channel is quantised to `levels` steps and the palette
// lists every used colour in first-seen order (at most 256).
bytes encodepalette8 (const plane& r, const plane& g, const plane& b, int levels);
// Two-bit palette of black, red, green and yellow from thresholded r and g.
bytes encodepalette2 (const plane& r, const plane& g);

void writefile (const std::string& path, const bytes& data);
void writetextfile (const std::string& path, const std::string& text);
unsigned char tobyte (float f);
