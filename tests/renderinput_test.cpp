// velloran-render on hostile input, as a user's batch job meets it: damaged and
// cut audio files, odd kinds of file, empty values from unset variables, names
// no terminal should print raw, and interrupting signals. Each case runs the
// built tool as a child process in a scratch folder.
#include "support/rendertool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#ifdef VELLORAN_RENDER_PATH

namespace
{
using rendertool::readaudio;
using rendertool::scratch;
using rendertool::testsignal;
using rendertool::writeaudio;

constexpr double rate = 44100.0;

std::set<std::string> listing (const juce::File& folder)
{
    std::set<std::string> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        names.insert (f.getFullPathName().toStdString());
    return names;
}

size_t lines (const std::string& text) { return static_cast<size_t> (std::count (text.begin(), text.end(), '\n')); }

struct refusal
{
    const char* what;
    std::vector<std::string> arguments;
    int code;
    const char* message;
};

// The run fails with `code` and one line on stderr holding `message`, and the
// folder holds the same files afterwards.
void expectrefused (const scratch& s, const refusal& c)
{
    const auto before = listing (s.folder);
    const auto r = rendertool::run (c.arguments, s.folder);
    EXPECT_EQ (r.code, c.code) << c.what << ": " << r.output;
    EXPECT_NE (r.output.find (c.message), std::string::npos) << c.what << ": " << r.output;
    EXPECT_EQ (r.output.rfind ("velloran-render: ", 0), 0u) << c.what << ": " << r.output;
    EXPECT_EQ (lines (r.output), 1u) << c.what << ": " << r.output;
    EXPECT_EQ (listing (s.folder), before) << c.what << ": a file was left behind or removed";
}
} // namespace

TEST (RenderInput, EmptyValuesAreRefusedNotDefaulted)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::vector<refusal> cases {
        { "--state ''", { "--state", "", "in.wav", "out.wav" }, 2, "--state needs a value, but the value given is empty" },
        { "--preset=", { "--preset=", "in.wav", "out.wav" }, 2, "--preset needs a value, but the value given is empty" },
        { "--program ''", { "--program", "", "in.wav", "out.wav" }, 2, "--program needs a value, but" },
        { "-p ''", { "-p", "", "in.wav", "out.wav" }, 2, "-p needs a value, but" },
        { "-o ''", { "-o", "", "in.wav" }, 2, "-o needs a value, but" },
        { "--impulse ''", { "--impulse", "", "in.wav", "out.wav" }, 2, "--impulse needs a value, but" },
        { "--picture ''", { "--picture", "", "in.wav", "out.wav" }, 2, "--picture needs a value, but" },
        { "--set ''", { "--set", "", "in.wav", "out.wav" }, 2, "--set needs a value, but" },
        { "--seed ''", { "--seed", "", "in.wav", "out.wav" }, 2, "--seed needs a value, but" },
        { "empty input", { "", "out.wav" }, 2, "the input file name is empty" },
        { "empty output", { "in.wav", "" }, 2, "the output file name is empty" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);
}

#endif
