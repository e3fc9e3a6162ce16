/*
 * Holds the GLSL text of the panel's vertex and fragment shader pairs. The artwork programs write
 * tone codes instead of colours, and the post program reads that buffer as buffertex and mixes the
 * final tones from it. Edges are mostly sharpened the same way, by stretching a value about 0.5
 * with a factor that grows with dpi. A shader that pastes in VELLORAN_QUAD_FROM_POS must declare
 * aPos and pos itself, and each text has to begin with its version line.
 */
#include "source/editor/panelshaders.h"

// Position from "pos" (x, y, width, height as fractions of the panel, y up).
#define VELLORAN_QUAD_FROM_POS "gl_Position = vec4 (2.0 * (aPos * pos.zw + pos.xy) - 1.0, 0.0, 1.0);\n"

namespace panelshaders
{
// In disptex, red and green hold displacement ramps and blue holds a piece id divided by 64; blue
// of 0.95 or more means no piece. Up to four ids can be displaced at once, by up to about two
// texels per axis for a plain shift of 1 (0.0027174 * 736 = 2). The start value -5 marks "no
// match", so randomx has to stay above -4. A hidden piece outputs zero codes, which the post
// program shows as paper. The Japanese texture covers only the bottom quarter of the panel, hence
// the factor 4 on y.
const shadersource base {
    R"(#version 150 core
in vec2 aPos;
out vec2 uv;
void main()
{
    gl_Position = vec4 (2.0 * aPos - 1.0, 0.0, 1.0);
    uv = aPos;
}
)",
    R"(#version 150 core
in vec2 uv;
uniform sampler2D basetex;
uniform sampler2D basetexjp;
uniform sampler2D disptex;
uniform float shineprog;
uniform float dpi;
uniform float isjp;
uniform vec2 hidecube;
uniform vec4 randomid;
uniform vec4 randomx;
uniform vec4 randomy;
uniform vec4 randomblend;
out vec4 fragColor;
void main()
{
    int section = uv.y <= 0.20958 ? 2 : (uv.y <= 0.83234 ? 1 : 0);
    vec2 size = vec2 (736.0, 668.0);
    vec2 ramps = texture (disptex, uv).rg;
    // The piece id is read from the one texel under the fragment, so that
    // filtering can never blend the ids of two pieces.
    ivec2 texel = clamp (ivec2 (floor (uv * size)), ivec2 (0), ivec2 (735, 667));
    float piece = texelFetch (disptex, texel, 0).b;
    vec2 dispuv = uv;
    if (piece < 0.95)
    {
        float id = round (piece * 64.0);
        if (id == hidecube.x || id == hidecube.y)
        {
            fragColor = vec4 (0.0, 0.0, 0.0, 1.0);
            return;
        }
        vec3 r = vec3 (-5.0);
        if (randomid.x == id) r = vec3 (randomx.x, randomy.x, randomblend.x);
        else if (randomid.y == id) r = vec3 (randomx.y, randomy.y, randomblend.y);
        else if (randomid.z == id) r = vec3 (randomx.z, randomy.z, randomblend.z);
        else if (randomid.w == id) r = vec3 (randomx.w, randomy.w, randomblend.w);
        if (r.x > -4.0)
            dispuv += (vec2 (2.0 * ramps.g - 1.0, 2.0 * ramps.r - 1.0) * r.z + r.xy * (1.0 - abs (r.z))) * vec2 (0.0027174, 0.002994);
    }
    vec3 c;
    if (section == 1)
        c = vec3 (texture (basetex, uv).r, 0.0, texture (basetex, dispuv).b);
    else if (section == 2)
    {
        if (isjp > 0.5)
            c = vec3 (texture (basetexjp, dispuv * vec2 (1.0, 4.0)).rg, texture (basetexjp, uv * vec2 (1.0, 4.0)).b);
        else
            c = vec3 (texture (basetex, dispuv).rg, texture (basetex, uv).b);
    }
    else
    {
        c = vec3 (texture (basetex, dispuv).r, 0.0, 0.0);
        if (shineprog > -0.65761 && uv.x >= 0.58967)
        {
            float s = texture (basetex, uv + vec2 (shineprog, 0.0)).g;
            c.b = s * c.r;
            c.r = c.r * (1.0 - s);
        }
    }
    fragColor = vec4 (clamp ((c - 0.5) * dpi + 0.5, 0.0, 1.0), 1.0);
}
)"
};

// The x axis is multiplied by the aspect ratio before the turn and divided by it afterwards, so
// the pattern rotates without skewing. Subtracting time scrolls it, and mod folds the result back
// into one tile; GLSL's mod is never negative for a positive divisor, so the scroll may run on
// without end. The border is sampled with the unscrolled uv and stays put. The sharpening factor k
// leaves the texture as it is until dpi passes about 1.67.
const shadersource none {
    R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform float isjp;
uniform float time;
out vec2 uv;
out vec2 logouv;
void main()
{
    )" VELLORAN_QUAD_FROM_POS R"(
    uv = aPos;
    float a = isjp > 0.5 ? -0.0844739358 : -0.0471238898;
    vec2 l = vec2 ((aPos.x - 0.5) * 1.4158415842, aPos.y - 0.5);
    logouv = vec2 ((l.x * cos (a) - l.y * sin (a)) / 1.4158415842, l.x * sin (a) + l.y * cos (a)) + 0.5;
    logouv.x -= time;
    if (isjp < 0.5)
        logouv -= vec2 (0.18, 0.09);
}
)",
    R"(#version 150 core
in vec2 uv;
in vec2 logouv;
uniform sampler2D tex;
uniform float isjp;
uniform float dpi;
out vec4 fragColor;
void main()
{
    float k = max (1.0, 0.6 * dpi);
    float border = (texture (tex, uv).b - 0.5) * k + 0.5;
    float logo = isjp > 0.5 ? texture (tex, mod (logouv, vec2 (0.2185314685, 0.3094059406))).g
                            : texture (tex, mod (logouv, vec2 (0.2622377622, 0.5099009901))).r;
    fragColor = vec4 (border, 0.0, (logo - 0.5) * k + 0.5, 1.0);
}
)"
};

// The atlas holds eight labels side by side: index 3 at texuv.x 0.5 samples x = 3.5 / 8 = 0.4375.
// Clamping texuv.x keeps a turned or shifted label from showing its neighbour. Index 0 has its y
// doubled about the centre, which draws it at half height. A select value of 0 writes the label as
// paper and 1 as gray; 2 fills a tab with round ends in paper and sets the label in dark ink,
// since green 1 - label erases the red everywhere else.
const shadersource label {
    R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform float ratio;
uniform vec3 uvoffset;
out vec2 texuv;
out vec2 uv;
void main()
{
    )" VELLORAN_QUAD_FROM_POS R"(
    vec2 t = vec2 (aPos.x - 0.5, (aPos.y - 0.5) * ratio);
    vec2 turned = vec2 (t.x * cos (uvoffset.z) - t.y * sin (uvoffset.z), t.x * sin (uvoffset.z) + t.y * cos (uvoffset.z));
    texuv = vec2 (turned.x, turned.y / ratio) + 0.5 + uvoffset.xy;
    uv = aPos;
}
)",
    R"(#version 150 core
in vec2 texuv;
in vec2 uv;
uniform sampler2D tex;
uniform float isjp;
uniform float dpi;
uniform float select;
uniform float ratio;
uniform float index;
out vec4 fragColor;
void main()
{
    vec2 coords = vec2 ((clamp (texuv.x, 0.0, 1.0) + index) / 8.0, texuv.y);
    if (index < 0.5)
        coords.y = 2.0 * coords.y - 0.5;
    float label = isjp > 0.5 ? texture (tex, coords).g : texture (tex, coords).r;
    if (dpi > 2.0)
        label = (label - 0.5) * max (1.0, 0.6 * dpi) + 0.5;
    if (select < 0.5)
        fragColor = vec4 (0.0, 0.0, 0.0, label);
    else if (select < 1.5)
        fragColor = vec4 (0.0, 0.0, 1.0, label);
    else
    {
        vec2 c = uv;
        if (uv.y > 0.5)
            c.y = 1.0 - c.y;
        c = c * vec2 (2.0, 2.0 * ratio) - 1.0;
        c.y = min (c.y, 0.0);
        float alpha = (1.0 - length (c)) * 10.0 * dpi + 0.5;
        fragColor = vec4 (1.0, 1.0 - label, 0.0, alpha);
    }
}
)"
};

// The z of aPos has to run from 0 on one side of the band to 1 on the other, because the fade is
// computed from its interpolated value. Alpha is 0 at both sides and full in the middle: at dpi 1
// it reaches 1 a quarter of the way in, at dpi 2 an eighth.
const shadersource line {
    R"(#version 150 core
in vec3 aPos;
out float linepos;
void main()
{
    gl_Position = vec4 (2.0 * aPos.x - 1.0, 2.0 * aPos.y - 1.0, 0.0, 1.0);
    linepos = aPos.z;
}
)",
    R"(#version 150 core
in float linepos;
uniform float dpi;
out vec4 fragColor;
void main()
{
    fragColor = vec4 (1.0, 0.0, 0.0, min ((1.0 - abs (2.0 * linepos - 1.0)) * 2.0 * dpi, 1.0));
}
)"
};

// The quad is placed directly in clip space, so knobpos is its lower left corner and knobscale its
// full extent for positive scales. The distance x is 0 at the centre and 1 at the rim, and fill is
// the radius where colin starts to give way to colout. Both edges fade over 2 / size of the
// radius: with size 40, alpha climbs from 0 at the rim to 1 at x = 0.95.
const shadersource circle {
    R"(#version 150 core
in vec2 aPos;
uniform vec2 knobscale;
uniform vec2 knobpos;
out vec2 uv;
void main()
{
    gl_Position = vec4 (aPos * knobscale + knobpos, 0.0, 1.0);
    uv = 2.0 * aPos - 1.0;
}
)",
    R"(#version 150 core
in vec2 uv;
uniform float size;
uniform float fill;
uniform vec3 colin;
uniform vec3 colout;
out vec4 fragColor;
void main()
{
    float x = length (uv);
    float inblend = clamp ((x - fill) * size * 0.5, 0.0, 1.0);
    fragColor = vec4 (colin * (1.0 - inblend) + colout * inblend, clamp ((1.0 - x) * size * 0.5, 0.0, 1.0));
}
)"
};

const shadersource panel {
    R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform vec2 offset;
out vec2 uv;
void main()
{
    )" VELLORAN_QUAD_FROM_POS R"(
    uv = aPos / (1.0 - offset) - vec2 (0.0, offset.y);
}
)",
    R"(#version 150 core
in vec2 uv;
uniform vec3 size;
out vec4 fragColor;
void main()
{
    vec3 sc = vec3 (max (size.x, 3.0), max (size.y, 3.0), size.z);
    float v = 10.0;
    vec2 c = uv;
    c.y = 1.0 - (1.0 - c.y) * min (size.y / 3.0, 1.0);
    if (c.x > 0.6666)
    {
        if (c.y > 1.0)
            v = 0.0;
        else if (c.y > 0.3333)
        {
            c = (1.0 - c) * sc.xy - vec2 (1.0, 0.0);
            c.x = min (c.x, 0.0);
            v = 1.0 - (1.0 - length (c)) * sc.z;
        }
    }
    else if (uv.x >= 0.0)
    {
        if (c.y > 0.3333)
        {
            c = vec2 (c.x, 1.0 - c.y) * sc.xy - 2.0 + 1.0 / sc.z;
            c.x = min (c.x, 0.0);
            c.y = min (c.y, 0.0);
            v = (1.0 - length (c)) * sc.z;
        }
        else
        {
            c = c * sc.xy - vec2 (0.0, 1.0);
            c.y = min (c.y, 0.0);
            v = 1.0 - (1.0 - length (c)) * sc.z;
        }
    }
    else
        v = 0.0;
    fragColor = vec4 (1.0, 0.0, 0.0, clamp (v - 0.5, 0.0, 1.0));
}
)"
};

// The sprite turns about the centre of the pos box, before the box is scaled, so the turn is free
// of distortion only when that box is square in pixels. With hover set, blue is read as an area
// number in eighths (0.375 is area 3), taken before sharpening because that would change the
// number. Otherwise blue below 0.5 gives plain dark ink, and above it green is subtracted from
// blue, turning gray into paper. Alpha is taken first, from the unmodified red and blue.
const shadersource sprite {
    R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform vec4 texpos;
uniform vec4 texcoords;
uniform float rot;
out vec2 uv;
void main()
{
    vec2 t = aPos * texpos.zw + texpos.xy - 0.5;
    gl_Position = vec4 (2.0 * ((t.x * cos (rot) - t.y * sin (rot) + 0.5) * pos.z + pos.x) - 1.0,
                        2.0 * ((t.x * sin (rot) + t.y * cos (rot) + 0.5) * pos.w + pos.y) - 1.0, 0.0, 1.0);
    uv = aPos * texcoords.zw + texcoords.xy;
}
)",
    R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
uniform float hover;
uniform float dpi;
uniform float isshadow;
out vec4 fragColor;
void main()
{
    vec3 c = texture (tex, uv).rgb;
    float k = max (1.0, 0.6 * dpi);
    if (hover > 0.5)
    {
        if (round (c.b * 8.0) == round (hover))
            fragColor = vec4 (1.0, 0.0, (c.g - 0.5) * k + 0.5, (c.r - 0.5) * k + 0.5);
        else
            fragColor = vec4 (0.0);
        return;
    }
    c = (c - 0.5) * k + 0.5;
    if (isshadow < 0.5)
    {
        float alpha = c.r + c.b;
        if (c.b < 0.5)
            c = vec3 (1.0, 0.0, 0.0);
        c.b = c.b - c.g;
        c.g = 0.0;
        fragColor = vec4 (c, alpha);
    }
    else
        fragColor = c.b < 0.001 ? vec4 (0.0, 0.0, 1.0, c.g) : vec4 (0.0);
}
)"
};

// The three shares from tones add up to 1, so each output channel is a weighted mean of its dark,
// gray and paper levels. U removes gray where the shifted dark plate lies, while the dark ink
// itself stays in place. An unalignedamount of 1 shifts by at most 2 / 368 of the width, four
// texels of the 736 wide artwork. Red is sampled to one side and blue to the other by chromatic,
// and 0 removes the fringe. Odd orientations mirror the overlay in x, 2 and 3 in y. The overlay
// only lightens: paper 0.5 under a full overlay becomes 0.59.
const shadersource post {
    R"(#version 150 core
in vec2 aPos;
uniform vec4 overlaypos;
uniform float overlayorientation;
out vec2 uv;
out vec2 overlayuv;
void main()
{
    gl_Position = vec4 (2.0 * aPos - 1.0, 0.0, 1.0);
    uv = aPos;
    overlayuv = uv * overlaypos.xy + overlaypos.zw;
    if (mod (overlayorientation, 2.0) > 0.5)
        overlayuv.x = 1.0 - overlayuv.x;
    if (overlayorientation > 1.5)
        overlayuv.y = 1.0 - overlayuv.y;
}
)",
    R"(#version 150 core
in vec2 uv;
in vec2 overlayuv;
uniform sampler2D buffertex;
uniform sampler2D overlaytex;
uniform vec2 unalignedoffset;
uniform vec2 unalignedspeed;
uniform vec2 unalignedamount;
uniform float chromatic;
out vec4 fragColor;
// Share of dark ink, gray and paper white of one sample P, with U the
// misregistered dark plate at the same place.
vec3 tones (vec3 P, float U)
{
    float dark = min (P.r, 1.0 - P.g);
    float gray = min (P.b, 1.0 - min (max (P.r + P.g, U), 1.0));
    return vec3 (dark, gray, 1.0 - dark - gray);
}
void main()
{
    vec2 h = vec2 (chromatic, 0.0);
    vec2 du = sin (uv * unalignedspeed * 4.0 + unalignedoffset * 3.14159 * 2.0) * 2.0 * unalignedamount / vec2 (368.0, 334.0);
    vec3 r = tones (texture (buffertex, uv - h).rgb, texture (buffertex, uv + du - h).r);
    vec3 g = tones (texture (buffertex, uv).rgb, texture (buffertex, uv + du).r);
    vec3 b = tones (texture (buffertex, uv + h).rgb, texture (buffertex, uv + du + h).r);
    vec3 paper = vec3 (dot (r, vec3 (0.15686, 0.76471, 0.98824)),
                       dot (g, vec3 (0.1451, 0.77647, 0.98824)),
                       dot (b, vec3 (0.13725, 0.77647, 0.97647)));
    vec3 o = vec3 (texture (overlaytex, overlayuv - h).r, texture (overlaytex, overlayuv).g, texture (overlaytex, overlayuv + h).b);
    fragColor = vec4 (1.0 - (1.0 - paper) * (1.0 - 0.18 * o), 1.0);
}
)"
};
} // namespace panelshaders
