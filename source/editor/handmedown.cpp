/*
 * Sets up a font whose letters appear one after another. The constructor gives cool_font the
 * atlas, the glyph table and two shader sources, and setextrauniforms passes the reveal window
 * that both shaders read.
 */
#include "source/editor/handmedown.h"

#include "source/editor/handmedownglyphs.h"

#include <BinaryData.h>

namespace
{
// The fourth power makes the offset fade quickly: a letter equal to time.x has front 1.5 and sits
// about 0.0015 clip units low, while one 1.5 behind it is in place.
const char* const vertex = R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform vec4 texpos;
uniform float letter;
uniform vec2 time;
out vec2 uv;
void main()
{
    vec2 p = pos.xy + aPos * pos.zw;
    float front = max (0.0, letter - time.x + 1.5);
    gl_Position = vec4 (2.0 * p.x - 1.0, -(2.0 * p.y - 1.0) - 0.0003 * front * front * front * front, 0.0, 1.0);
    vec2 t = texpos.xy + aPos * texpos.zw;
    uv = vec2 (t.x, 1.0 - t.y);
}
)";

// Above dpi 1 the edge is steepened around 0.5: at dpi 2, coverage 0.6 becomes 0.7.
const char* const fragment = R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
uniform float channel;
uniform float dpi;
uniform float letter;
uniform vec2 time;
uniform vec4 fg;
out vec4 fragColor;
void main()
{
    if (letter > time.x || letter < time.y)
    {
        fragColor = vec4 (0.0);
        return;
    }
    vec4 s = texture (tex, uv);
    float coverage = channel > 1.5 ? s.b : (channel > 0.5 ? s.g : s.r);
    if (dpi > 1.0)
        coverage = (coverage - 0.5) * dpi + 0.5;
    fragColor = vec4 (fg.rgb, clamp (coverage, 0.0, 1.0));
}
)";
} // namespace

handmedown::handmedown()
    : cool_font (BinaryData::handmedown_png, BinaryData::handmedown_pngSize, handmedownatlaswidth, handmedownatlasheight)
{
    lineheight = handmedownlineheight;
    smooth = true;
    scale = 0.5f;
    skew = -0.3f;
    settables ({ handmedownglyphs, handmedownglyphs }, { handmedownglyphcount, handmedownglyphcount });
    vertexshader = vertex;
    fragmentshader = fragment;
}

void handmedown::setextrauniforms()
{
    program->setUniform ("time", time[0], time[1]);
}
