#pragma once
// velloran-render as a child process, for the renderer's tests: started with
// raw byte arguments (names that are not UTF-8 stay as they are) in a folder of
// the test's choice, its stdout and stderr gathered together, and its end told
// apart: an exit code or the signal that ended it. Plus the small audio-file
// helpers those tests share.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <set>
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

// Every file and folder below `folder`, by full path.
std::set<std::string> listing (const juce::File& folder);

// Line feeds in `text`.
size_t lines (const std::string& text);

// A run that must fail: its exit code and a part of its one line on stderr.
struct refusal
{
    const char* what;
    std::vector<std::string> arguments;
    int code;
    const char* message;
};

// Runs the tool (30 s at most): it fails with `code` and exactly one line,
// "velloran-render: ..." holding `message`, and the folder holds the same
// files afterwards (gtest expectations).
void expectrefused (const scratch& s, const refusal& c);
// The tool's --help names `limit` (a limit a refusal cites; a gtest expectation).
void expecthelpnames (const scratch& s, const std::string& limit);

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
