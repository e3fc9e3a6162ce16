/*
 * Keeps a registry of the editor's GL objects and takes them through the life of a context. The
 * add_ methods fill the lists: shaders, textures and fonts are set up at once, while frame buffers
 * are only recorded. draw_begin creates the buffers in a context's first frame and later replaces
 * the scaled ones when dpi differs from prevdpi; draw_close releases what the lists hold. The flag
 * framebuffersready links the two: draw_close clears it, so the next draw_begin builds each
 * recorded buffer again.
 */
#include "framework/loomworks_gui.h"

#include "framework/glwarning.h"
#include "framework/loomworks_dsp.h"
#include "framework/loomworks_look_n_feel.h"

#include <algorithm>

using namespace juce::gl;

loomworks_gui::loomworks_gui()
    : ownfont (ownfont_png, ownfont_pngSize, ownfontatlaswidth, ownfontatlasheight)
{
    ownfont.setmono (ownfontcellwidth, ownfontcellheight);
    ownfont.lineheight = ownfontcellheight;
    // With designsize off, add_font sizes this font by fontarea instead of the fixed panel size.
    ownfont.designsize = false;
    userarea = []
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int> (1920, 1080);
    };
}

loomworks_gui::~loomworks_gui()
{
    shaders.clear();
    // These lists hold plain pointers and are emptied without following them: members of a derived
    // class are already destroyed when this destructor runs.
    textures.clear();
    fonts.clear();
    framebuffers.clear();
    if (context.isAttached())
        context.detach();
}

std::shared_ptr<juce::OpenGLShaderProgram> loomworks_gui::add_shader (const juce::String& vertex, const juce::String& fragment)
{
    auto program = std::make_shared<juce::OpenGLShaderProgram> (context);
    compileprogram (*program, vertex, fragment);
    // The registry shares ownership, so draw_close can still release the program after the caller
    // drops its pointer.
    shaders.push_back (program);
    return program;
}

void loomworks_gui::add_texture (juce::OpenGLTexture& texture, const void* data, int size, int minfilter, int magfilter,
                                 int wraps, int wrapt)
{
    texture.loadImage (juce::ImageCache::getFromMemory (data, size));
    texture.bind();
    // loadImage sets filters and wrapping of its own when it creates the texture, so these calls
    // must follow it, with the texture bound.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minfilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magfilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wraps);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapt);
    textures.push_back (&texture);
}

void loomworks_gui::remove_texture (juce::OpenGLTexture& texture)
{
    // Drops the pointer first, so that draw_close can't reach a texture whose owner has since
    // destroyed it.
    textures.erase (std::remove (textures.begin(), textures.end(), &texture), textures.end());
    // Deletes the GL texture only when it belongs to the context current here.
    texture.release();
}

void loomworks_gui::add_font (cool_font& font)
{
    if (font.designsize)
        font.draw_init (context, 368, 334, renderscale);
    else
    {
        // The last frame's platform scale (none yet: 1); the first frame of
        // every context applies the scale to the fonts again (draw_begin).
        const auto area = fontarea (platformscale > 0.0f ? platformscale : 1.0f);
        font.draw_init (context, area.x, area.y, 0.0f);
    }
    fonts.push_back (&font);
}

void loomworks_gui::add_frame_buffer (juce::OpenGLFrameBuffer& buffer, int w, int h, bool scalewidth, bool scaleheight,
                                      int minfilter, int magfilter, int wraps, int wrapt)
{
    // No GL work happens here. Register buffers before the context's first draw_begin: once
    // framebuffersready is set, a new scaled record waits for a dpi change and a fixed one for the
    // next context.
    framebuffers.push_back ({ &buffer, w, h, scalewidth, scaleheight, minfilter, magfilter, wraps, wrapt });
}

void loomworks_gui::draw_begin()
{
    updatescale();
    // A new context initialised the fonts before its first frame: the timer
    // gives them the current scale again.
    if (! framebuffersready)
        rescalepending = true;
    if (! framebuffersready || dpi != prevdpi)
        createframebuffers();
    glEnable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_LINE_SMOOTH);
}

void loomworks_gui::createframebuffers()
{
    for (auto& record : framebuffers)
    {
        // A dpi change leaves fixed-size buffers and their contents alone; only the first pass of
        // a context creates them.
        if (framebuffersready && ! record.scalewidth && ! record.scaleheight)
            continue;
        if (framebuffersready)
            record.buffer->release();
        // The cast truncates: 101 units at a dpi of 1.5 give 151 pixels. A result below 1 is
        // raised to 1 when the buffer is initialised.
        const int w = static_cast<int> (static_cast<float> (record.width) * (record.scalewidth ? dpi : 1.0f));
        const int h = static_cast<int> (static_cast<float> (record.height) * (record.scaleheight ? dpi : 1.0f));
        record.buffer->initialise (context, std::max (1, w), std::max (1, h));
        glBindTexture (GL_TEXTURE_2D, record.buffer->getTextureID());
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, record.minfilter);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, record.magfilter);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, record.wraps);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, record.wrapt);
        record.buffer->clear (juce::Colours::black);
    }
    framebuffersready = true;
    prevdpi = dpi;
}

void loomworks_gui::draw_close()
{
    for (auto* texture : textures)
        texture->release();
    for (auto& program : shaders)
        program->release();
    for (auto* font : fonts)
        font->release();
    for (auto& record : framebuffers)
        record.buffer->release();
    if (arraybuffer != 0)
        glDeleteBuffers (1, &arraybuffer);
    // Zero marks the buffer as gone, so a second draw_close doesn't delete the same name again.
    arraybuffer = 0;
    framebuffersready = false;
}

void loomworks_gui::requestframe()
{
    // triggerRepaint also asks for component painting, so JUCE renders the
    // frame while it holds the message-thread lock.
    context.triggerRepaint();
}

void loomworks_gui::listentoparameters (juce::AudioProcessorValueTreeState& state, const juce::StringArray& ids)
{
    for (const auto& id : ids)
    {
        state.addParameterListener (id, this);
        listenedparameters.push_back (id);
    }
}

void loomworks_gui::stoplistening (juce::AudioProcessorValueTreeState& state)
{
    // Uses the recorded ids, so `state` must be the one given to listentoparameters; a repeated
    // call finds an empty list and does nothing.
    for (const auto& id : listenedparameters)
        state.removeParameterListener (id, this);
    listenedparameters.clear();
}

juce::Image loomworks_gui::readframe (int w, int h)
{
    std::vector<unsigned char> rgba (static_cast<size_t> (w) * static_cast<size_t> (h) * 4);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    juce::Image image (juce::Image::ARGB, w, h, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // GL returns the bottom row first, so rows are flipped: with h = 100, image row 0
            // reads GL row 99.
            const auto* p = &rgba[(static_cast<size_t> (h - 1 - y) * static_cast<size_t> (w) + static_cast<size_t> (x)) * 4];
            pixels.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    return image;
}

void loomworks_gui::drawunitquad (juce::OpenGLShaderProgram& program)
{
    // The location is -1 when the linked program has no active "aPos"; nothing is drawn then.
    const GLint position = glGetAttribLocation (program.getProgramID(), "aPos");
    if (position < 0)
        return;
    glEnableVertexAttribArray (static_cast<GLuint> (position));
    // Two floats per vertex, starting at offset 0 of the bound array buffer; the four corners form
    // a strip of two triangles.
    glVertexAttribPointer (static_cast<GLuint> (position), 2, GL_FLOAT, GL_FALSE, 2 * sizeof (float), nullptr);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray (static_cast<GLuint> (position));
}
