/*
 * Runs a window's OpenGL context on behalf of a test on another thread. The constructor attaches
 * the context and pumps messages until the render thread sets a flag; later work is either a
 * blocking job on that thread or a requested frame, recognised by a counter going up. Both values
 * are atomic because the two threads share them. The free functions probe the display once, save
 * images and draw into a temporary frame buffer.
 */
#include "tests/gl/glwindow.h"

#include "editorshot.h"

#include <X11/Xlib.h>

#include <thread>

using namespace juce::gl;

namespace
{
// A host's part, which a test executable plays: JUCE inside a plug-in installs
// no X error handler, and Xlib's default one exits on any error (a bare Xvfb
// without a window manager lacks atoms such as WM_STATE that JUCE asks for).
int ignorexerror (Display*, XErrorEvent*) { return 0; }
} // namespace

bool displayavailable()
{
    static const bool available = []
    {
        Display* d = XOpenDisplay (nullptr);
        if (d == nullptr)
            return false;
        XCloseDisplay (d);
        XSetErrorHandler (ignorexerror);
        return true;
    }();
    return available;
}

juce::String testname()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info == nullptr ? juce::String ("unknown") : juce::String (info->test_suite_name()) + "." + info->name();
}

juce::File saveimage (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (VELLORAN_TEST_OUTPUT).getChildFile ("gl-output");
    folder.createDirectory();
    const auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".png");
    // juce::FileOutputStream appends to an existing file, so an older image has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

glwindow::glwindow (int w, int h, bool drawbegin) : drawbeginonrender (drawbegin)
{
    // Called for its side effect: the X error handler must be in place before JUCE opens a window.
    displayavailable();
    component = this;
    setOpaque (true);
    setSize (w, h);
    // The version, renderer and repaint mode are set before attachTo, which starts the context
    // with them.
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setRenderer (this);
    context.setContinuousRepainting (false);
    context.attachTo (*this);
    addToDesktop (0);
    setVisible (true);
    pumpuntil ([this] { return created.load(); });
}

glwindow::~glwindow()
{
    // Detaching in the destructor body lets openGLContextClosing run while this object is still
    // whole.
    context.detach();
    removeFromDesktop();
}

void glwindow::run (std::function<void()> job)
{
    // The job is captured by reference, which holds only because the final true blocks until it
    // has finished.
    context.executeOnGLThread ([&job] (juce::OpenGLContext&) { job(); }, true);
}

void glwindow::renderframe()
{
    // The count is read before the request, so a frame that finishes at once is still noticed.
    const int before = frames.load();
    requestframe();
    pumpuntil ([&] { return frames.load() != before; });
}

juce::Image glwindow::readpixels (int w, int h) { return readframe (w, h); }

void glwindow::drawquad (juce::OpenGLShaderProgram& program)
{
    program.use();
    glBindBuffer (GL_ARRAY_BUFFER, arraybuffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (square), square, GL_DYNAMIC_DRAW);
    drawunitquad (program);
}

void glwindow::newOpenGLContextCreated()
{
    glGenBuffers (1, &arraybuffer);
    created = true;
}

void glwindow::renderOpenGL()
{
    if (drawbeginonrender)
        draw_begin();
    if (onrender)
        onrender();
    // Counted last, so a waiting renderframe returns only after the drawing is done.
    ++frames;
}

void glwindow::openGLContextClosing() { draw_close(); }

juce::Image drawoffscreen (glwindow& window, int w, int h, const std::function<void()>& draw)
{
    juce::OpenGLFrameBuffer buffer;
    buffer.initialise (window.context, w, h);
    buffer.makeCurrentRenderingTarget();
    glViewport (0, 0, w, h);
    glDisable (GL_BLEND);
    glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    draw();
    // The pixels are read while the buffer is still the bound target.
    auto image = glwindow::readpixels (w, h);
    buffer.releaseAsRenderingTarget();
    buffer.release();
    return image;
}

rgba pixel (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() };
}
