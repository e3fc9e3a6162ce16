#pragma once

// The curve chooser note folding shut (frames 1..16 of the chooser sprites): the
// open sheet of frame 0 as four quarters in 3-D, folded top over bottom and then
// left over right, seen in perspective and drawn by casting rays through every
// texel of the frame's sprite rectangle.

#include "canvas.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The open note as frame 0 prints it, in texels of the 640 x 640 sprite box.
struct notesheet
{
    juce::Rectangle<float> body;   // the sheet's rectangle, dog-ear corner included
    float ear = 0;                 // the dog-ear cuts this much off the top-right corner
    plane print;                   // ink printed on the front (no outline of the sheet)
    plane unlit;                   // marks on the front that stay gray (crease marks, the ear)
};

// Fold progress of frame 1..16 in degrees: 0..180 the top half turns over the
// bottom half, 180..360 the left half over the right half.
float foldprogress (bool japanese, int frame);

// One frame: the folded sheet (red outlines and printing, green light, blue body)
// and its drop shadow (green outside the body), fitted into the sprite rectangle
// of entry e (sx, sy, w, h, dx, dy). Nothing is drawn outside that rectangle.
rgbplanes foldedframe (const notesheet& sheet, float progress, const int* e, uint32_t seed);
