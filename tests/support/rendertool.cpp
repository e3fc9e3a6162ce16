/*
 * Runs the renderer in a child process and checks what it prints, how it ends and which files it
 * leaves. run builds the argument list, the process constructor forks with stdout and stderr on
 * one pipe, and wait drains that pipe before it reaps the child and fills the result. The pid and
 * the pipe's read end are the state that constructor, wait and destructor share. The audio helpers
 * make repeatable input and pass it through files.
 */
#include "rendertool.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rendertool
{
process::process (const std::vector<std::string>& argv, const juce::File& folder)
{
    // Everything the child needs is made before fork: between fork and exec it
    // may only make async-signal-safe calls.
    std::vector<char*> args;
    // The pointers lead into the caller's strings, which outlive the constructor; execv takes
    // char* but does not write through it.
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    const std::string where = folder.getFullPathName().toStdString();

    int fds[2];
    // Close-on-exec keeps the two pipe descriptors out of the started program; the copies dup2
    // makes lack the flag and stay open. If no pipe can be made, pid stays -1 and wait returns the
    // default result.
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return;
    pid = ::fork();
    if (pid == 0)
    {
        ::dup2 (fds[1], STDOUT_FILENO);
        ::dup2 (fds[1], STDERR_FILENO);
        // The program starts as from a shell: no blocked signals, every
        // signal at its default action (whatever the test runner inherited),
        // and no core files from the signals that leave one.
        sigset_t none;
        sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        // exec resets caught signals by itself but leaves ignored ones ignored, hence the loop.
        // SIGKILL and SIGSTOP cannot be changed.
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP)
                ::signal (s, SIG_DFL);
        const rlimit nocore { 0, 0 };
        ::setrlimit (RLIMIT_CORE, &nocore);
        // The folder is entered first, so a relative argv[0] is looked up from there. If either
        // call fails the child ends with 127, through _exit so that the parent's exit handlers do
        // not run in it.
        if (::chdir (where.c_str()) == 0)
            ::execv (args[0], args.data());
        ::_exit (127);
    }
    ::close (fds[1]);
    // The parent has just closed its write end; had it kept that open, the read in wait would not
    // see the end of the output.
    if (pid < 0)
        ::close (fds[0]);
    else
        outputfd = fds[0];
}

process::~process()
{
    // wait sets pid to -1 once the child is reaped, so this cannot signal a process that has since
    // been given the same number.
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
    if (outputfd >= 0)
        ::close (outputfd);
}

result process::wait (int timeoutseconds)
{
    result r;
    if (pid <= 0)
        return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (timeoutseconds);
    bool killed = false;
    char chunk[4096];
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        // Sends the kill once; the loop then goes on to collect what is still in the pipe.
        if (left.count() <= 0 && ! killed)
        {
            ::kill (pid, SIGKILL);
            killed = true;
        }
        pollfd p { outputfd, POLLIN, 0 };
        // After the kill each poll waits up to 1 s, as a process started by the child may still
        // hold the pipe open; a silent second then ends the loop.
        const int ready = ::poll (&p, 1, killed ? 1000 : static_cast<int> (left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
        {
            if (killed)
                break;
            // Time ran out in poll; the next pass finds nothing left and kills.
            continue;
        }
        const auto n = ::read (outputfd, chunk, sizeof (chunk));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that every write end is closed.
        if (n <= 0)
            break;
        r.output.append (chunk, static_cast<size_t> (n));
    }
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    pid = -1;
    // A run killed at the timeout gives code -1 and signal 9, unless it had already exited.
    if (WIFEXITED (status))
        r.code = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        r.signal = WTERMSIG (status);
    return r;
}

std::string toolpath()
{
#ifdef VELLORAN_RENDER_PATH
    return VELLORAN_RENDER_PATH;
#else
    return {};
#endif
}

result run (const std::vector<std::string>& arguments, const juce::File& folder, int timeoutseconds)
{
    std::vector<std::string> argv { toolpath() };
    argv.insert (argv.end(), arguments.begin(), arguments.end());
    process p (argv, folder);
    return p.wait (timeoutseconds);
}

scratch::scratch()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velloran-render-test", "", false);
    folder.createDirectory();
}

scratch::~scratch() { folder.deleteRecursively(); }

std::set<std::string> listing (const juce::File& folder)
{
    std::set<std::string> names;
    // Links are listed but not entered, so the listing stays within the folder.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        names.insert (f.getFullPathName().toStdString());
    return names;
}

size_t lines (const std::string& text) { return static_cast<size_t> (std::count (text.begin(), text.end(), '\n')); }

void expectrefused (const scratch& s, const refusal& c)
{
    // Only the paths are compared, so a file whose contents changed under the same name goes
    // unnoticed.
    const auto before = listing (s.folder);
    const auto r = run (c.arguments, s.folder, 30);
    EXPECT_EQ (r.code, c.code) << c.what << ": " << r.output;
    EXPECT_NE (r.output.find (c.message), std::string::npos) << c.what << ": " << r.output;
    // Searching backwards from position 0 can match only at the very start, so nothing may be
    // printed before the prefix.
    EXPECT_EQ (r.output.rfind ("velloran-render: ", 0), 0u) << c.what << ": " << r.output;
    EXPECT_EQ (lines (r.output), 1u) << c.what << ": " << r.output;
    EXPECT_EQ (listing (s.folder), before) << c.what << ": a file was left behind or removed";
}

void expecthelpnames (const scratch& s, const std::string& limit)
{
    const auto help = run ({ "--help" }, s.folder);
    EXPECT_NE (help.output.find (limit), std::string::npos) << help.output;
}

juce::AudioBuffer<float> testsignal (int channels, double rate, double seconds)
{
    juce::AudioBuffer<float> buffer (channels, static_cast<int> (seconds * rate));
    buffer.clear();
    // The fixed seed makes every call with the same arguments return the same samples.
    juce::Random random (99);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double t = i / rate;
            const double phase = std::fmod (t, 0.2);
            // Each 0.2 s period opens with 20 ms of noise fading linearly from a peak of 0.5; 10
            // ms in, the peak is 0.25. The rest stays at the cleared zero.
            if (phase < 0.02)
                buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f) * static_cast<float> (1.0 - phase / 0.02));
        }
    return buffer;
}

bool writeaudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bits)
{
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> format;
    if (file.hasFileExtension ("aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (file.hasFileExtension ("flac"))
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, static_cast<unsigned int> (buffer.getNumChannels()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    // A writer that was created owns the stream, so it is released here to avoid deleting it
    // twice. On the failed path above, the unique_ptr still deletes it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

decoded readaudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    decoded out;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // An unreadable file gives an empty buffer with rate 0 and bits 0.
    if (reader == nullptr)
        return out;
    out.rate = reader->sampleRate;
    out.bits = static_cast<int> (reader->bitsPerSample);
    out.buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&out.buffer, 0, out.buffer.getNumSamples(), 0, true, true);
    return out;
}
} // namespace rendertool
