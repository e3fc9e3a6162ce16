#pragma once
// velloran-render as a child process, for the renderer's tests: started with
// raw byte arguments (names that are not UTF-8 stay as they are) in a folder of
// the test's choice, its stdout and stderr gathered together, and its end told
// apart: an exit code or the signal that ended it. Plus the small audio-file
// helpers those tests share.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace rendertool
{
struct result
{
    int code = -1;   // the exit code; -1 when a signal ended the process
    int signal = 0;  // the signal that ended it, or 0
    std::string output; // stdout and stderr together
};

// A running program; the destructor kills it if it is still running.
class process
{
public:
    // Starts `argv[0]` (a path) with `argv` in `folder`.
    process (const std::vector<std::string>& argv, const juce::File& folder);
    ~process();
    process (const process&) = delete;
    process& operator= (const process&) = delete;

    pid_t id() const { return pid; }
    // Gathers the output until the program ends; kills it after `timeoutseconds`.
    result wait (int timeoutseconds = 120);

private:
    pid_t pid = -1;
    int outputfd = -1;
};

// The built velloran-render's path.
std::string toolpath();

// Runs velloran-render with `arguments` in `folder` (relative paths are relative to it).
result run (const std::vector<std::string>& arguments, const juce::File& folder, int timeoutseconds = 120);

// A fresh folder, removed with everything in it at the end of the test.
struct scratch
{
    scratch();
    ~scratch();
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File folder;
};

// Clicks and short noise bursts with silence between them, `seconds` long.
juce::AudioBuffer<float> testsignal (int channels, double rate, double seconds);

// Writes `buffer` through JUCE's writer for the file's extension (wav, aiff, flac).
bool writeaudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bits);

struct decoded
{
    juce::AudioBuffer<float> buffer;
    double rate = 0.0;
    int bits = 0;
};
decoded readaudio (const juce::File& file);
} // namespace rendertool
