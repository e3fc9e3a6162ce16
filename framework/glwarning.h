#pragma once
// Shader compilation with the framework's warning: a stage that fails to
// compile opens one asynchronous warning box (posted to the message thread),
// and the program is linked and used anyway; drawing with it simply produces
// nothing useful. Render thread, context current.
#include <juce_opengl/juce_opengl.h>

#include <functional>

// Compiles the vertex then the fragment source (verbatim), then links; the
// link result is not checked.
void compileprogram (juce::OpenGLShaderProgram& program, const juce::String& vertex, const juce::String& fragment);

// Where the warning goes: by default an asynchronous alert window with an "OK!"
// button on the message thread. Tests replace it (any thread calls it).
using shaderwarningsink = std::function<void (const juce::String& title, const juce::String& message)>;
void setshaderwarningsink (shaderwarningsink sink);

// The text of the warning for a compiler's error log.
juce::String shaderwarningmessage (const juce::String& errorlog);
