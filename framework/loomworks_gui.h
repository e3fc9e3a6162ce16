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

#include <atomic>
#include <functional>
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

    // Sizes and scales (guiscale.cpp). Three scales meet here: the UI scale
    // (`currentscale`, the entry of the scale menu), the screen's scale as the
    // host sees it (`renderscale`: physical pixels per pixel of the panel at
    // 100 %) and the platform's scale (`platformscale`: physical pixels per
    // component pixel, by which JUCE sizes the GL surface). Without a host
    // scale the first two are the same and the component is the panel times
    // the UI scale; a host scale is folded into the component's size, so the
    // GL surface, the offscreen buffers and `dpi` all agree and no transform
    // is involved.
    //
    // Message thread: the host's absolute scale (0 = the platform's). The
    // scale list is rebuilt for it and the component takes its new size at
    // once (hosts ask for the size right after setting the scale).
    void sethostscale (float scale);
    float hostscale() const { return hostscalesetting.load (std::memory_order_relaxed); }
    // Message thread: component pixels per panel unit (pointer code, window
    // size, the popup look).
    float unitscale() const;
    // Message thread: the platform's scale now (the last frame's, or the
    // primary display's before any frame).
    float platformscalenow() const;
    // Message thread: the window size, in physical pixels, of scale entry k
    // (the current entry when k is negative).
    juce::Point<int> physicalsize (int k = -1) const;
    // Message thread: the scale menu's choice of entry k. The window's owner
    // is asked first (`askresize`); when it refuses, nothing changes and the
    // result is false. Otherwise the entry is stored as the user's scale and
    // the window takes its size at once.
    bool choosescale (int k);
    // Message thread: takes the entry whose physical size is exactly `size`
    // (a host resizing the window); false when no entry has that size.
    bool takesize (juce::Point<int> size);
    // Message thread: the largest entry's physical size that fits in `size`
    // (the smallest entry when none fits).
    juce::Point<int> fittingsize (juce::Point<int> size) const;
    // Asks the window's owner (a host) to take a new size in physical pixels;
    // false refuses it. Unset: every size is taken.
    std::function<bool (juce::Point<int>)> askresize;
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
    // Render thread: the context's rendering scale seen at the last frame
    // (-10 before the first).
    float platformscale = -10.0f;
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
    void rebuildscalelist (float effective, float platform);
    void createframebuffers();
    juce::Point<int> componentsize (float unit) const;
    // Render or message thread: the size in pixels that fonts which are not
    // panel-sized draw in (the panel at the UI scale), for a platform scale.
    juce::Point<int> fontarea (float platform) const;
    void resizecomponent();

    std::atomic<float> hostscalesetting { 0.0f };
};
