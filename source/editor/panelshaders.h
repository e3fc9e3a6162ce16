#pragma once
// Sources of the eight panel programs (GLSL "#version 150 core"). Every
// program but the line's takes the unit quad as "aPos" (vec2); the panel
// programs write the channel code of the offscreen buffer (red dark ink, blue
// gray, green erase to paper white), the post program the window's colours.
struct shadersource
{
    const char* vertex;
    const char* fragment;
};

namespace panelshaders
{
extern const shadersource base;    // the whole panel artwork, glitches, shine, hidden seed squares
extern const shadersource none;    // the pattern of an empty slot
extern const shadersource label;   // one curve tab
extern const shadersource line;    // the curve band (aPos is vec3: x, y, side)
extern const shadersource circle;  // an anti-aliased disc with a ring
extern const shadersource panel;   // the slider panel's frame
extern const shadersource sprite;  // a rotated sprite, its shadow or its hover mask
extern const shadersource post;    // palette, overlay, chromatic fringe, misregistration
} // namespace panelshaders
