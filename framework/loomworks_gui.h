#pragma once
// In-house base of the editor for everything GL that is not specific to one
// plug-in: the OpenGL context, a registry of every GL object the editor makes
// (so that all of them are released in one place while the context is still
// current), the UI scale list and `dpi`, offscreen frame buffers that follow
// `dpi`, and the parameter listening.
//
// Threads. Construction, destruction, the timer and the scale menu run on the
// message thread; everything that touches GL (add_*, draw_begin, draw_close)
// on the context's render thread. Frames are requested with triggerRepaint,
// which asks for component painting, so JUCE holds the message-thread lock
// while it renders: the members written by both sides are never accessed at
// the same time. No GL
// call is made from the message thread, and the destructor makes none.
#include "framework/cool_font.h"
#include "framework/scalelist.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

class loomworks_dsp;
class loomworks_look_n_feel;

// One registered offscreen buffer; created (and re-created when `dpi` changes,
// for scaled dimensions) by draw_begin.
struct framebufferrecord
{
    juce::OpenGLFrameBuffer* buffer = nullptr;
    int width = 0, height = 0;          // panel units
    bool scalewidth = false, scaleheight = false;
    int minfilter = 0, magfilter = 0, wraps = 0, wrapt = 0;
};

class loomworks_gui : public juce::OpenGLRenderer,
                      public juce::AudioProcessorValueTreeState::Listener,
                      public juce::Timer
{
public:
    loomworks_gui();
    ~loomworks_gui() override;

    // Render thread (context creation).
    std::shared_ptr<juce::OpenGLShaderProgram> add_shader (const juce::String& vertex, const juce::String& fragment);
    void add_texture (juce::OpenGLTexture& texture, const void* data, int size, int minfilter, int magfilter, int wraps,
                      int wrapt);
    void remove_texture (juce::OpenGLTexture& texture);
    void add_font (cool_font& font);
    void add_frame_buffer (juce::OpenGLFrameBuffer& buffer, int width, int height, bool scalewidth, bool scaleheight,
                           int minfilter, int magfilter, int wraps, int wrapt);
    // Render thread: first thing of every frame.
    void draw_begin();
    // Render thread: when the context is about to go away.
    void draw_close();

    // Message thread: listens to every parameter of the processor's table.
    void listentoparameters (juce::AudioProcessorValueTreeState& state, const juce::StringArray& ids);
    void stoplistening (juce::AudioProcessorValueTreeState& state);
    // Message thread, timer tick: applies a pending rescale to the component,
    // the fonts and the look-and-feel.
    void applyrescale();
    // Message thread: asks for the next frame (see the class comment).
    void requestframe();
    // The scale entry in use.
    float currentscale() const;
    // Render thread: the bound frame buffer's pixels as an image, top row first.
    static juce::Image readframe (int width, int height);
    // Render thread: draws the unit quad held by the bound array buffer with
    // `program` (already in use), through its attribute "aPos".
    static void drawunitquad (juce::OpenGLShaderProgram& program);

    int width = 256;
    int height = 256;
    bool usescalelist = true;
    cool_font ownfont;
    juce::OpenGLContext context;
    GLuint arraybuffer = 0;
    float square[8] { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
    float renderscale = -10.0f;
    juce::int64 scaleindex = 0;
    float prevdpi = -10.0f;
    float dpi = -10.0f;
    float defaultscale = 1.5f;
    std::vector<float> scalelist;
    float scalestep = 0.25f;
    bool rescalepending = false;
    bool framebuffersready = false;
    loomworks_look_n_feel* lookandfeel = nullptr;
    std::vector<juce::String> listenedparameters;
    std::vector<juce::OpenGLTexture*> textures;
    std::vector<framebufferrecord> framebuffers;
    std::vector<std::shared_ptr<juce::OpenGLShaderProgram>> shaders;
    std::vector<cool_font*> fonts;
    loomworks_dsp* processor = nullptr;
    juce::Component* component = nullptr;

    // The display the scale list is computed for (logical pixels); the primary
    // display's user area unless a test sets it.
    std::function<juce::Rectangle<int>()> userarea;

private:
    void updatescale();
    void createframebuffers();
};
