#pragma once
// A bitmap font: an atlas image, glyph tables (or a fixed 16 x 16 character grid
// for monospace fonts), a shader pair and the layout of cool_font_layout.h. One
// textured quad per character, with uniform updates only.
//
// Construction and destruction on the message thread; `draw_init` and the draw
// calls on the GL render thread with the font's context current. The GL
// objects are released by the GUI framework's close step (loomworks_gui), so
// the destructor makes no GL call.
#include "framework/cool_font_layout.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

class cool_font
{
public:
    // Decodes the atlas PNG now; the GL objects come with `draw_init`.
    cool_font (const void* png, int pngsize, int atlaswidth, int atlasheight);
    virtual ~cool_font();

    // Monospace grid font of `cellwidth` x `cellheight` cells.
    void setmono (int cellw, int cellh);
    // Proportional font with one glyph table per atlas channel.
    void settables (std::vector<const glyph*> tables, std::vector<int> sizes);

    // Render thread: compiles the program (a failing stage shows the shader
    // warning box), uploads the atlas with repeat wrapping.
    void draw_init (juce::OpenGLContext& context, int width, int height, float dpi);
    // Render thread: draws `text` (UTF-8, laid out byte by byte) anchored at
    // (x, y) in 0..1 drawing-space units (origin top-left). fg and bg are RGBA.
    void draw_string (const float* fg, const float* bg, const juce::String& text, int channel, float x, float y,
                      float halign, float valign);
    void draw_string_mono (const float* fg, const float* bg, const juce::String& text, int channel, float x, float y,
                           float halign, float valign);
    // Render thread, context current: deletes the program and the atlas texture.
    void release();

    // Filtering of the atlas and the shader's "dpi" for this font's dpi: nearest
    // and 0 at integral scales (crisp), linear and dpi x scale otherwise or when
    // `smooth`.
    struct filtering
    {
        bool linear;
        float dpiuniform;
    };
    filtering currentfiltering() const;

    juce::OpenGLContext* context = nullptr;
    int width = 100;
    int height = 100;
    float dpi = 0.0f;
    juce::OpenGLTexture atlastexture;
    juce::Image atlas;
    bool smooth = false;
    int atlaswidth = 128;
    int atlasheight = 256;
    std::vector<const glyph*> glyphtables;
    std::vector<int> glyphtablesizes;
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    juce::String vertexshader;
    juce::String fragmentshader;
    int lineheight = 16;
    bool mono = false;
    int cellwidth = 8;
    int cellheight = 16;
    float scale = 1.0f;
    float skew = 0.0f;
    bool designsize = true;

    fontmetrics metrics() const;

    // The framework's unit-quad array buffer, bound by the caller (the GUI
    // framework) before drawing.
    static const char* const defaultvertexshader;
    static const char* const defaultfragmentshader;

protected:
    // Extra uniforms of a derived font's program, set before each string.
    virtual void setextrauniforms() {}

private:
    bool begindraw (const float* fg, const float* bg, int channel);
    void drawquad (const glyphquad& q);
    void enddraw();
    std::vector<float> widths;
    GLint positionattribute = -1;
};
