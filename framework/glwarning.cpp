/*
 * Compiles a shader program's two stages and reports each stage that fails through one
 * process-wide sink. The sink sits behind a mutex, since it may be replaced on one thread while
 * another is warning; the default one posts an alert to the message thread.
 */
#include "framework/glwarning.h"

#include <mutex>

namespace
{
std::mutex sinkmutex;

void showalert (const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync ([title, message]
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK!");
    });
}

shaderwarningsink& currentsink()
{
    // Built on first use and handed out by reference, so callers hold sinkmutex while they touch
    // it.
    static shaderwarningsink sink = showalert;
    return sink;
}

void warn (const juce::String& title, const juce::String& errorlog)
{
    shaderwarningsink sink;
    {
        const std::lock_guard<std::mutex> lock (sinkmutex);
        // Copied under the lock but called after it is released: a sink that calls
        // setshaderwarningsink would otherwise deadlock on the non-recursive mutex.
        sink = currentsink();
    }
    if (sink)
        sink (title, shaderwarningmessage (errorlog));
}
} // namespace

juce::String shaderwarningmessage (const juce::String& errorlog)
{
    return errorlog + "\n\nPlease mail me this info along with your graphics card and os details at "
           + "support@orchardly.example" + ". THANKS!";
}

void setshaderwarningsink (shaderwarningsink sink)
{
    const std::lock_guard<std::mutex> lock (sinkmutex);
    currentsink() = sink ? std::move (sink) : shaderwarningsink (showalert);
}

void compileprogram (juce::OpenGLShaderProgram& program, const juce::String& vertex, const juce::String& fragment)
{
    if (! program.addShader (vertex, juce::gl::GL_VERTEX_SHADER))
        warn ("Vertex shader error", program.getLastError());
    if (! program.addShader (fragment, juce::gl::GL_FRAGMENT_SHADER))
        warn ("Fragment shader error", program.getLastError());
    program.link();
}
