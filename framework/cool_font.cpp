/*
 * Turns strings into GL draws: draw_init builds the program and texture, then each string goes
 * through begindraw, a layout template that hands every quad to drawquad, and enddraw. The layout
 * sees the font only through the snapshot from metrics. Shader sources must be set before
 * draw_init, which compiles them, while size, scale and smoothing are read anew for each string.
 * The scratch `widths` is shared by all draws, so they must not overlap.
 */
#include "framework/cool_font.h"

#include "framework/glwarning.h"

#include <cmath>

using namespace juce::gl;

// Scales the unit quad to `pos` and flips y, because drawing space counts down from the top and
// clip space counts up: y 0 becomes 1, y 1 becomes -1. The texture's v is flipped for the same
// reason.
const char* const cool_font::defaultvertexshader = R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform vec4 texpos;
out vec2 uv;
void main()
{
    vec2 p = pos.xy + aPos * pos.zw;
    gl_Position = vec4 (2.0 * p.x - 1.0, -(2.0 * p.y - 1.0), 0.0, 1.0);
    vec2 t = texpos.xy + aPos * texpos.zw;
    uv = vec2 (t.x, 1.0 - t.y);
}
)";

// `snap` pulls a coordinate to its texel's centre except in a narrow band at the edges, so linear
// filtering blends only there. At dpi 1.5 a fraction of 0.3 becomes 0.5, while 0.1 becomes 0.3. In
// smooth mode coverage is steepened about 0.5 instead: at dpi 2, 0.6 becomes 0.7. A dpi of 0 skips
// both.
const char* const cool_font::defaultfragmentshader = R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
uniform float channel;
uniform float dpi;
uniform float smoot;
uniform vec4 fg;
uniform vec4 bg;
uniform vec2 res;
out vec4 fragColor;
float snap (float t)
{
    float f = fract (t);
    return f > 0.5 ? floor (t) + 1.0 - min ((1.0 - f) * dpi * 2.0, 0.5) : floor (t) + min (f * dpi * 2.0, 0.5);
}
void main()
{
    vec2 c = uv;
    if (dpi > 1.0 && smoot < 0.5)
        c = vec2 (snap (uv.x * res.x), snap (uv.y * res.y)) / res;
    vec4 s = texture (tex, c);
    float coverage = channel > 1.5 ? s.b : (channel > 0.5 ? s.g : s.r);
    if (dpi > 1.0 && smoot > 0.5)
        coverage = (coverage - 0.5) * dpi + 0.5;
    coverage = clamp (coverage, 0.0, 1.0);
    fragColor = coverage * fg + (1.0 - coverage) * bg;
}
)";

// The PNG bytes are needed only during construction.
cool_font::cool_font (const void* png, int pngsize, int aw, int ah)
    : atlas (juce::ImageFileFormat::loadFrom (png, static_cast<size_t> (pngsize))),
      atlaswidth (aw),
      atlasheight (ah),
      vertexshader (defaultvertexshader),
      fragmentshader (defaultfragmentshader)
{
}

cool_font::~cool_font() = default;

void cool_font::setmono (int cellw, int cellh)
{
    mono = true;
    cellwidth = cellw;
    cellheight = cellh;
}

// Entry i of both vectors describes atlas channel i, so they must be equally long. The glyph
// arrays are not copied and must outlive the font.
void cool_font::settables (std::vector<const glyph*> tables, std::vector<int> sizes)
{
    glyphtables = std::move (tables);
    glyphtablesizes = std::move (sizes);
}

// The table pointers are borrowed from this font's vectors, so the result is valid only until the
// next settables.
fontmetrics cool_font::metrics() const
{
    fontmetrics m;
    m.width = width;
    m.height = height;
    m.atlaswidth = atlaswidth;
    m.atlasheight = atlasheight;
    m.lineheight = lineheight;
    m.scale = scale;
    m.skew = skew;
    m.mono = mono;
    m.cellwidth = cellwidth;
    m.cellheight = cellheight;
    m.tables = glyphtables.data();
    m.tablesizes = glyphtablesizes.data();
    m.tablecount = static_cast<int> (glyphtables.size());
    return m;
}

void cool_font::draw_init (juce::OpenGLContext& c, int w, int h, float d)
{
    context = &c;
    width = w;
    height = h;
    dpi = d;
    program = std::make_unique<juce::OpenGLShaderProgram> (c);
    compileprogram (*program, vertexshader, fragmentshader);
    // The linker chooses the location. It is -1 when the shader has no active aPos, and begindraw
    // then refuses to draw.
    positionattribute = glGetAttribLocation (program->getProgramID(), "aPos");
    atlastexture.loadImage (atlas);
    // glTexParameteri acts on the bound texture, so the bind comes first.
    atlastexture.bind();
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Frees the GL objects but keeps the decoded atlas, from which draw_init can load the texture
// again.
void cool_font::release()
{
    if (program != nullptr)
        program->release();
    atlastexture.release();
}

cool_font::filtering cool_font::currentfiltering() const
{
    // The margins absorb rounding, so 1.999999 still counts as integral. A dpi of 1.5 at scale 1
    // gives linear and 1.5; 2.0 gives nearest and 0 unless smooth.
    const float fraction = dpi - std::floor (dpi);
    if ((fraction > 0.00001f && fraction < 0.99999f) || smooth)
        return { true, dpi * scale };
    return { false, 0.0f };
}

// On false the caller draws nothing and skips enddraw, as the vertex attribute has not been
// enabled.
bool cool_font::begindraw (const float* fg, const float* bg, int channel)
{
    if (program == nullptr || program->getProgramID() == 0)
        return false;
    // Uniforms go to the program in use, so this precedes all of them, the derived font's
    // included.
    program->use();
    glActiveTexture (GL_TEXTURE0);
    atlastexture.bind();
    // Filtering is set for each string because dpi and `smooth` are public and may change between
    // strings.
    const auto f = currentfiltering();
    const GLint filter = f.linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    program->setUniform ("dpi", f.dpiuniform);
    program->setUniform ("tex", 0);
    program->setUniform ("channel", static_cast<GLfloat> (channel));
    program->setUniform ("fg", fg[0], fg[1], fg[2], fg[3]);
    program->setUniform ("bg", bg[0], bg[1], bg[2], bg[3]);
    program->setUniform ("res", static_cast<GLfloat> (atlaswidth), static_cast<GLfloat> (atlasheight));
    program->setUniform ("smoot", smooth ? 1.0f : 0.0f);
    setextrauniforms();
    if (positionattribute < 0)
        return false;
    glEnableVertexAttribArray (static_cast<GLuint> (positionattribute));
    // The null pointer is an offset into the bound array buffer, which must hold four x, y pairs
    // in strip order.
    glVertexAttribPointer (static_cast<GLuint> (positionattribute), 2, GL_FLOAT, GL_FALSE, 2 * sizeof (float), nullptr);
    return true;
}

// The default shaders have no "letter"; OpenGL ignores a uniform it cannot locate, so only shaders
// that declare it are affected.
void cool_font::drawquad (const glyphquad& q)
{
    program->setUniform ("pos", q.pos[0], q.pos[1], q.pos[2], q.pos[3]);
    program->setUniform ("texpos", q.texpos[0], q.texpos[1], q.texpos[2], q.texpos[3]);
    program->setUniform ("letter", static_cast<GLfloat> (q.letter));
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
}

void cool_font::enddraw()
{
    if (positionattribute >= 0)
        glDisableVertexAttribArray (static_cast<GLuint> (positionattribute));
}

void cool_font::draw_string (const float* fg, const float* bg, const juce::String& text, int channel, float x, float y,
                             float halign, float valign)
{
    if (mono)
    {
        draw_string_mono (fg, bg, text, channel, x, y, halign, valign);
        return;
    }
    if (text.isEmpty() || ! begindraw (fg, bg, channel))
        return;
    // The layout takes a view of these bytes, so they stay in a local until the last quad is
    // drawn.
    const auto bytes = text.toStdString();
    layoutstring (metrics(), bytes, channel, x, y, halign, valign, widths, [this] (const glyphquad& q) { drawquad (q); });
    enddraw();
}

void cool_font::draw_string_mono (const float* fg, const float* bg, const juce::String& text, int channel, float x,
                                  float y, float halign, float valign)
{
    if (text.isEmpty() || ! begindraw (fg, bg, channel))
        return;
    const auto bytes = text.toStdString();
    layoutmono (metrics(), bytes, x, y, halign, valign, widths, [this] (const glyphquad& q) { drawquad (q); });
    enddraw();
}
