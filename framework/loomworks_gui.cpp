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
    shaders.push_back (program);
    return program;
}

void loomworks_gui::add_texture (juce::OpenGLTexture& texture, const void* data, int size, int minfilter, int magfilter,
                                 int wraps, int wrapt)
{
    texture.loadImage (juce::ImageCache::getFromMemory (data, size));
    texture.bind();
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minfilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magfilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wraps);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapt);
    textures.push_back (&texture);
}

void loomworks_gui::remove_texture (juce::OpenGLTexture& texture)
{
    textures.erase (std::remove (textures.begin(), textures.end(), &texture), textures.end());
    // Deletes the GL texture only when it belongs to the context current here.
    texture.release();
}

void loomworks_gui::add_font (cool_font& font)
{
    if (font.designsize)
        font.draw_init (context, 368, 334, renderscale);
    else
        font.draw_init (context, component != nullptr ? component->getWidth() : 100,
                        component != nullptr ? component->getHeight() : 100, 0.0f);
    fonts.push_back (&font);
}

void loomworks_gui::add_frame_buffer (juce::OpenGLFrameBuffer& buffer, int w, int h, bool scalewidth, bool scaleheight,
                                      int minfilter, int magfilter, int wraps, int wrapt)
{
    framebuffers.push_back ({ &buffer, w, h, scalewidth, scaleheight, minfilter, magfilter, wraps, wrapt });
}

void loomworks_gui::draw_begin()
{
    updatescale();
    if (! framebuffersready || dpi != prevdpi)
        createframebuffers();
    glEnable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_LINE_SMOOTH);
}

// Render thread: the rendering scale of the context decides the scale list;
// `dpi` follows the chosen entry.
void loomworks_gui::updatescale()
{
    const auto current = static_cast<float> (context.getRenderingScale());
    if (renderscale != current)
    {
        renderscale = current;
        if (usescalelist)
        {
            const auto area = userarea();
            const float stored = processor != nullptr ? static_cast<float> (processor->uiscale) : defaultscale;
            auto choice = computescalelist (static_cast<float> (area.getWidth()), static_cast<float> (area.getHeight()),
                                            renderscale, stored, width, height, scalestep);
            scalelist = std::move (choice.scales);
            scaleindex = choice.index;
        }
        rescalepending = true;
    }
    dpi = renderscale * currentscale();
}

void loomworks_gui::createframebuffers()
{
    for (auto& record : framebuffers)
    {
        if (framebuffersready && ! record.scalewidth && ! record.scaleheight)
            continue;
        if (framebuffersready)
            record.buffer->release();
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
    arraybuffer = 0;
    framebuffersready = false;
}

float loomworks_gui::currentscale() const
{
    if (scalelist.empty())
        return dpi > 0.0f && renderscale > 0.0f ? dpi / renderscale : defaultscale;
    return scalelist[static_cast<size_t> (std::clamp<juce::int64> (scaleindex, 0, static_cast<juce::int64> (scalelist.size()) - 1))];
}

void loomworks_gui::applyrescale()
{
    if (! rescalepending || component == nullptr)
        return;
    rescalepending = false;
    const float s = currentscale();
    component->setSize (static_cast<int> (static_cast<float> (width) * s), static_cast<int> (std::floor (static_cast<float> (height) * s)));
    for (auto* font : fonts)
    {
        if (font->designsize)
        {
            font->dpi = renderscale * s;
            font->width = static_cast<int> (static_cast<float> (component->getWidth()) / s);
            font->height = static_cast<int> (static_cast<float> (component->getHeight()) / s);
        }
        else
        {
            font->width = component->getWidth();
            font->height = component->getHeight();
        }
    }
    if (lookandfeel != nullptr)
        lookandfeel->scale = s;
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
            const auto* p = &rgba[(static_cast<size_t> (h - 1 - y) * static_cast<size_t> (w) + static_cast<size_t> (x)) * 4];
            pixels.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    return image;
}

void loomworks_gui::drawunitquad (juce::OpenGLShaderProgram& program)
{
    const GLint position = glGetAttribLocation (program.getProgramID(), "aPos");
    if (position < 0)
        return;
    glEnableVertexAttribArray (static_cast<GLuint> (position));
    glVertexAttribPointer (static_cast<GLuint> (position), 2, GL_FLOAT, GL_FALSE, 2 * sizeof (float), nullptr);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray (static_cast<GLuint> (position));
}
