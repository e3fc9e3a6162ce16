#pragma once
// Test fixture for code that draws: a real window with a live OpenGL 3.2 core
// context (Mesa's llvmpipe under Xvfb when run by the test command).
//
//   glwindow window (64, 64);                  // shown, context live on return
//   window.run ([&] { ...GL calls... });       // on the render thread, waits
//   auto image = glwindow::readpixels (64, 64); // inside run: the bound buffer
//   expectpixels (image, "name", ...)          // saves the image on failure
//
// The window is a loomworks_gui, so the framework's registries and scale
// handling can be driven directly; `onrender` (if set) runs inside every
// renderOpenGL, after draw_begin. Tests that find no display skip themselves
// (see GL_TEST_OR_SKIP).
#include "framework/loomworks_gui.h"

#include <gtest/gtest.h>

#include <functional>

class glwindow : public juce::Component, public loomworks_gui
{
public:
    glwindow (int width, int height, bool drawbegin = false);
    ~glwindow() override;

    bool live() const { return created; }
    // Runs `job` on the render thread with the context current; waits for it.
    void run (std::function<void()> job);
    // Asks for one frame and waits until it has been rendered.
    void renderframe();

    // Render thread: the bound frame buffer's pixels, top row first.
    static juce::Image readpixels (int width, int height);
    // Render thread: binds the framework's unit quad as attribute "aPos" of
    // `program` and draws it as a 4-vertex strip.
    void drawquad (juce::OpenGLShaderProgram& program);

    std::function<void()> onrender;
    bool drawbeginonrender;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void parameterChanged (const juce::String&, float) override {}
    void timerCallback() override {}
    void paint (juce::Graphics&) override {}

private:
    std::atomic<bool> created { false };
    std::atomic<int> frames { 0 };
};

// True when an X display can be opened (the GL tests need one).
bool displayavailable();
#define GL_TEST_OR_SKIP()                                                 \
    do                                                                    \
    {                                                                     \
        if (! displayavailable())                                         \
            GTEST_SKIP() << "no X display: the GL tests need one (Xvfb)"; \
    } while (false)

// Writes `image` to <build>/tests/gl-output/<name>.png and returns the path.
juce::File saveimage (const juce::Image& image, const juce::String& name);
// The current test's name, for saved images.
juce::String testname();

// Render thread: draws with `draw` into a fresh `width` x `height` offscreen
// buffer cleared to transparent black, blending off, and reads it back.
juce::Image drawoffscreen (glwindow& window, int width, int height, const std::function<void()>& draw);

// A pixel's channels as 0..1 floats.
struct rgba
{
    float r, g, b, a;
};
rgba pixel (const juce::Image& image, int x, int y);
