// velloran-render on hostile input, as a user's batch job meets it: damaged and
// cut audio files, odd kinds of file, empty values from unset variables, names
// no terminal should print raw, and interrupting signals. Each case runs the
// built tool as a child process in a scratch folder.
#include "source/presets/factorypresets.h"
#include "support/rendertool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef VELLORAN_RENDER_PATH
#include "tools/render/fileoutput.h"
#include "tools/render/printable.h"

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
    const auto r = rendertool::run (c.arguments, s.folder, 30);
    EXPECT_EQ (r.code, c.code) << c.what << ": " << r.output;
    EXPECT_NE (r.output.find (c.message), std::string::npos) << c.what << ": " << r.output;
    EXPECT_EQ (r.output.rfind ("velloran-render: ", 0), 0u) << c.what << ": " << r.output;
    EXPECT_EQ (lines (r.output), 1u) << c.what << ": " << r.output;
    EXPECT_EQ (listing (s.folder), before) << c.what << ": a file was left behind or removed";
}
// A chain of folders in `base` whose path, relative to `base`, is longer than
// the system takes in one path (each name is legal); removed from the deepest
// up by descriptor, since no path reaches the deep end.
struct deepfolders
{
    deepfolders (const juce::File& base, int depth)
    {
        const std::string name (250, 'd');
        fds.push_back (::open (base.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY));
        for (int k = 0; k < depth && fds.back() >= 0; ++k)
        {
            ::mkdirat (fds.back(), name.c_str(), 0700);
            fds.push_back (::openat (fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
            relative += name + "/";
        }
    }
    ~deepfolders()
    {
        if (fds.back() >= 0)
            ::unlinkat (fds.back(), "in.wav", 0);
        const std::string name (250, 'd');
        for (size_t k = fds.size() - 1; k > 0; --k)
        {
            ::close (fds[k]);
            ::unlinkat (fds[k - 1], name.c_str(), AT_REMOVEDIR);
        }
        ::close (fds[0]);
    }
    bool made() const { return fds.back() >= 0; }
    // Copies `file` into the deepest folder as in.wav.
    bool copyin (const juce::File& file) const
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return false;
        const int fd = ::openat (fds.back(), "in.wav", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool ok = fd >= 0 && ::write (fd, data.getData(), data.getSize()) == static_cast<ssize_t> (data.getSize());
        ::close (fd);
        return ok;
    }
    std::vector<int> fds;
    std::string relative; // ends in "/"
};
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

TEST (RenderInput, OnlyRegularFilesAreReadOrReplaced)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    for (const char* name : { "pipe.wav", "pipe.txt" })
        ASSERT_EQ (::mkfifo (s.file (name).getFullPathName().toRawUTF8(), 0600), 0);
    for (const char* name : { "null.wav", "null.txt" })
        ASSERT_EQ (::symlink ("/dev/null", s.file (name).getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (s.file ("sub").createDirectory());

    // A FIFO without a writer would block any open for reading: the refusal
    // must come from looking at it, in well under the time limit.
    const std::vector<refusal> cases {
        { "FIFO input", { "pipe.wav", "out.wav" }, 1, "input pipe.wav: is a FIFO (named pipe), not a regular file" },
        { "device input", { "null.wav", "out.wav" }, 1, "input null.wav: is a character device, not a regular file" },
        { "folder input", { "sub", "out.wav" }, 1, "input sub: is a folder, not a regular file" },
        { "FIFO output", { "in.wav", "pipe.wav" }, 1, "output pipe.wav: exists and is a FIFO (named pipe)" },
        { "device output", { "in.wav", "null.wav" }, 1, "output null.wav: exists and is a character device" },
        { "device impulse", { "--impulse", "null.wav", "in.wav", "out.wav" }, 1, "output null.wav: exists and is a character device" },
        { "FIFO preset", { "--preset", "pipe.txt", "in.wav", "out.wav" }, 1, "--preset pipe.txt: is a FIFO (named pipe), not a regular file" },
        { "device state", { "--state", "null.txt", "in.wav", "out.wav" }, 1, "--state null.txt: is a character device, not a regular file" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);
    EXPECT_TRUE (s.file ("null.wav").isSymbolicLink());
    struct stat info {};
    ASSERT_EQ (::lstat (s.file ("pipe.wav").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

TEST (RenderInput, PathsTooLongForTheSystemAreNamedSo)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    deepfolders deep (s.folder, 17);
    ASSERT_TRUE (deep.made());
    ASSERT_GT (deep.relative.size(), 4096u);
    ASSERT_TRUE (deep.copyin (s.file ("in.wav")));

    const std::vector<refusal> cases {
        { "output in an existing folder", { "in.wav", deep.relative + "out.wav" }, 1, "the path is too long for the system" },
        { "existing input", { deep.relative + "in.wav", "out.wav" }, 1, "the path is too long for the system" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);
}

TEST (RenderInput, LegalLongNamesAreWritten)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::string stem (246, 'n'); // 250 bytes with the ending: legal, near the limit
    const std::vector<std::string> nocurves { "--set", "curve1=None", "--set", "curve2=None", "--set", "curve3=None",
                                              "--set", "curve4=None" };
    auto arguments = nocurves;
    arguments.insert (arguments.end(), { "-q", "--set", "length=0.2s", "--impulse", "i" + stem.substr (1) + ".wav",
                                         "--picture", "p" + stem.substr (1) + ".png", "in.wav", stem + ".wav" });
    const auto r = rendertool::run (arguments, s.folder);
    ASSERT_EQ (r.code, 0) << r.output;
    EXPECT_EQ (listing (s.folder), (std::set<std::string> { s.file ("in.wav").getFullPathName().toStdString(),
                                                            s.file (stem + ".wav").getFullPathName().toStdString(),
                                                            s.file ("i" + stem.substr (1) + ".wav").getFullPathName().toStdString(),
                                                            s.file ("p" + stem.substr (1) + ".png").getFullPathName().toStdString() }));

    // With the Shimmer curve assigned the shimmer impulse's name would be 258
    // bytes: refused before any work, in words.
    expectrefused (s, { "shimmer name too long", { "--set", "curve4=Shimmer", "--impulse", "j" + stem.substr (1) + ".wav", "in.wav", "out.wav" }, 1,
                        "the path is too long for the system" });
}

TEST (RenderInput, InterruptedRunsRemoveTheirTemporaryFile)
{
    scratch s;
    // Long enough to be caught while it renders (a few seconds at full speed).
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (2, rate, 60.0), rate, 16));
    const auto before = listing (s.folder);
    auto temporaryexists = [&s]
    {
        for (const auto& f : s.folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (f.getFileName().startsWith (".") && f.getFileName().endsWith (".tmp") && f.getSize() > 0)
                return true;
        return false;
    };
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        rendertool::process run ({ rendertool::toolpath(), "-q", "in.wav", "out.wav" }, s.folder);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! temporaryexists() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        ASSERT_TRUE (temporaryexists()) << "signal " << signal;
        ::kill (run.id(), signal);
        const auto r = run.wait();
        EXPECT_EQ (r.signal, signal) << r.output; // ends as the signal would end it
        EXPECT_EQ (r.output, "");
        EXPECT_EQ (listing (s.folder), before) << "signal " << signal << ": a file was left behind";
    }
}

TEST (RenderInput, AFailedWriteSaysWhy)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (2, rate, 0.5), rate, 16));
    // A file size limit of 32 KB (with SIGXFSZ ignored, writes past it fail
    // with EFBIG) stands in for a full disk, which a test cannot make.
    const auto before = listing (s.folder);
    rendertool::process run ({ "/bin/sh", "-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"", rendertool::toolpath(),
                               "-q", "in.wav", "out.wav" },
                             s.folder);
    const auto r = run.wait();
    EXPECT_EQ (r.code, 1) << r.output;
    EXPECT_EQ (r.output, "velloran-render: output out.wav: writing failed: " + std::string (std::strerror (EFBIG)) + "\n");
    EXPECT_EQ (listing (s.folder), before);
}

TEST (RenderInput, NamesInMessagesStayOnOneLine)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::vector<refusal> cases {
        { "line feed", { "in\nput.wav", "out.wav" }, 1, "velloran-render: input in\\nput.wav: no such file\n" },
        { "terminal escape", { "\x1b[2Jin.wav", "out.wav" }, 1, "input \\x1b[2Jin.wav: no such file\n" },
        { "bytes not UTF-8", { "\xff\xfein.wav", "out.wav" }, 1, "input \\xff\\xfein.wav: no such file\n" },
        { "UTF-8 stays", { "\xc3\xa9t\xc3\xa9.wav", "out.wav" }, 1, "input \xc3\xa9t\xc3\xa9.wav: no such file\n" },
        { "usage error", { "--set", "curve4=\r", "in.wav", "out.wav" }, 2, "--set curve4=\\r: not a curve name" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);

    // A successful run's summary names its output escaped too.
    const auto r = rendertool::run ({ "--no-tail", "in.wav", "o\nut.wav" }, s.folder);
    EXPECT_EQ (r.code, 0) << r.output;
    EXPECT_EQ (r.output.rfind ("wrote o\\nut.wav (1 ch", 0), 0u) << r.output;
    EXPECT_EQ (lines (r.output), 1u) << r.output;
    EXPECT_TRUE (s.file ("o\nut.wav").existsAsFile());
}

TEST (RenderText, PrintableEscapesControlsAndBrokenUtf8)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        { "plain name.wav", "plain name.wav" },
        { "tab\there", "tab\\there" },
        { std::string ("nul\0byte", 8), "nul\\x00byte" },
        { "del\x7f", "del\\x7f" },
        { "c1 \xc2\x85 next line", "c1 \\u0085 next line" },
        { "\xe6\x97\xa5\xf0\x9f\x8e\xb5", "\xe6\x97\xa5\xf0\x9f\x8e\xb5" }, // a CJK character and an emoji stay
        { "overlong \xc0\xaf", "overlong \\xc0\\xaf" },
        { "surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80" },
        { "cut \xe6\x97", "cut \\xe6\\x97" },
        { "too high \xf4\x90\x80\x80", "too high \\xf4\\x90\\x80\\x80" },
    };
    for (const auto& [raw, escaped] : cases)
        EXPECT_EQ (printable (raw), escaped) << escaped;
}

namespace
{
// Damaging helpers: the file's bytes, changed the way a streaming writer, a cut
// transfer or one bad byte would leave them.
juce::MemoryBlock bytesof (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

size_t find (const juce::MemoryBlock& data, const char* tag)
{
    const std::string text (static_cast<const char*> (data.getData()), data.getSize());
    return text.find (tag);
}

// The WAV data chunk's size field.
void setwavdatasize (juce::MemoryBlock& data, uint32_t bytes)
{
    const size_t at = find (data, "data") + 4;
    for (int k = 0; k < 4; ++k)
        data[at + static_cast<size_t> (k)] = static_cast<char> ((bytes >> (8 * k)) & 0xffu);
}

// The FLAC STREAMINFO's 36-bit total sample count (the low nibble of byte
// 21 and bytes 22 to 25 of the file).
void setflactotal (juce::MemoryBlock& data, uint64_t total)
{
    data[21] = static_cast<char> ((static_cast<unsigned char> (data[21]) & 0xf0u) | ((total >> 32) & 0x0fu));
    for (int k = 0; k < 4; ++k)
        data[22 + static_cast<size_t> (k)] = static_cast<char> ((total >> (8 * (3 - k))) & 0xffu);
}

juce::MemoryBlock cut (const juce::MemoryBlock& data, size_t size)
{
    return juce::MemoryBlock (data.getData(), std::min (size, data.getSize()));
}

// A 16-bit PCM WAV of `channels` channels and `frames` frames of silence,
// written byte by byte (JUCE's writer has its own channel rules).
juce::MemoryBlock silentwav (int channels, int frames)
{
    juce::MemoryOutputStream out;
    const auto datasize = static_cast<uint32_t> (channels * frames * 2);
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (36 + datasize));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort (static_cast<short> (channels));
    out.writeInt (44100);
    out.writeInt (44100 * channels * 2);
    out.writeShort (static_cast<short> (channels * 2));
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (datasize));
    out.writeRepeatedByte (0, datasize);
    return out.getMemoryBlock();
}

// The frame count after `word` ("holds 11025 frames"), or -1.
long long numberafter (const std::string& text, const std::string& word)
{
    const auto at = text.find (word);
    return at == std::string::npos ? -1 : std::atoll (text.c_str() + at + word.size());
}
} // namespace

TEST (RenderInput, TheFramesThatAreThereAreRendered)
{
    scratch s;
    const int frames = 11025; // 0.25 s
    const auto signal = testsignal (1, rate, 0.25);
    for (const char* name : { "wav", "aiff", "flac" })
        ASSERT_TRUE (writeaudio (s.file (juce::String ("in.") + name), signal, rate, 16));
    const auto wav = bytesof (s.file ("in.wav"));
    const auto aiff = bytesof (s.file ("in.aiff"));
    const auto flac = bytesof (s.file ("in.flac"));
    const size_t wavdata = find (wav, "data") + 8;

    struct lengthcase
    {
        const char* what;
        const char* name;
        juce::MemoryBlock bytes;
        long long claimed;
        long long real; // -1: wherever the decoder stops, short of the claim
    };
    std::vector<lengthcase> cases;
    auto add = [&cases] (const char* what, const char* name, juce::MemoryBlock bytes, long long claimed, long long real)
    { cases.push_back ({ what, name, std::move (bytes), claimed, real }); };
    {
        auto b = wav;
        setwavdatasize (b, 0xffffffffu); // as a streaming writer leaves it
        add ("WAV size 0xFFFFFFFF", "streamed.wav", b, 0xffffffffll / 2, frames);
        setwavdatasize (b, frames * 2 * 10);
        add ("WAV size too large", "large.wav", b, frames * 10, frames);
    }
    add ("WAV cut", "cut.wav", cut (wav, wavdata + 5000 * 2 + 1), frames, 5000);
    add ("AIFF cut", "cut.aiff", cut (aiff, aiff.getSize() - 6025 * 2), frames, 5000);
    {
        auto b = flac;
        setflactotal (b, 46 * 44100); // 0.25 s claiming 46 s
        add ("FLAC total too large", "large.flac", b, 46 * 44100, frames);
        setflactotal (b, 3000);
        add ("FLAC total too small", "small.flac", b, 3000, frames);
    }
    add ("FLAC cut", "cut.flac", cut (flac, flac.getSize() * 6 / 10), frames, -1);

    for (const auto& c : cases)
    {
        ASSERT_TRUE (s.file (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto r = rendertool::run ({ "-q", "--float", "--no-tail", "--set", "dry=100%", "--set", "wet=0%", c.name, "out.wav" },
                                        s.folder);
        ASSERT_EQ (r.code, 0) << c.what << ": " << r.output;
        // One warning line, naming both lengths.
        EXPECT_EQ (r.output.rfind (std::string ("velloran-render: warning: input ") + c.name + ": ", 0), 0u) << c.what << ": " << r.output;
        EXPECT_EQ (lines (r.output), 1u) << c.what << ": " << r.output;
        EXPECT_EQ (numberafter (r.output, "claims "), c.claimed) << c.what << ": " << r.output;
        const long long real = numberafter (r.output, "holds ");
        if (c.real >= 0)
            EXPECT_EQ (real, c.real) << c.what << ": " << r.output;
        else
            EXPECT_TRUE (real > 0 && real < frames) << c.what << ": " << r.output;

        // The output is those frames, as they are in the file.
        const auto out = readaudio (s.file ("out.wav"));
        ASSERT_EQ (out.buffer.getNumSamples(), real) << c.what;
        const auto source = readaudio (s.file (juce::String ("in.") + juce::File (c.name).getFileExtension().substring (1)));
        int differences = 0;
        for (int i = 0; i < out.buffer.getNumSamples(); ++i)
            differences += out.buffer.getSample (0, i) != source.buffer.getSample (0, i) ? 1 : 0;
        EXPECT_EQ (differences, 0) << c.what;
    }

    // Nothing there at all is an error, not a silent render.
    ASSERT_TRUE (s.file ("header.wav").replaceWithData (wav.getData(), wavdata));
    ASSERT_TRUE (s.file ("header.flac").replaceWithData (flac.getData(), 42));
    expectrefused (s, { "WAV header only", { "header.wav", "out2.wav" }, 1,
                        "input header.wav: the file holds no audio frames, though its header claims 11025 frames (0.25 s)" });
    expectrefused (s, { "FLAC header only", { "header.flac", "out2.wav" }, 1,
                        "input header.flac: the file holds no audio frames, though its header claims 11025 frames (0.25 s)" });
}

TEST (RenderInput, AtMost64Channels)
{
    scratch s;
    for (const int channels : { 65, 1024 })
    {
        const auto bytes = silentwav (channels, 16);
        const auto name = "wide" + std::to_string (channels) + ".wav";
        ASSERT_TRUE (s.file (name).replaceWithData (bytes.getData(), bytes.getSize()));
        expectrefused (s, { "too many channels", { name, "out.wav" }, 1,
                            ("input " + name + ": " + std::to_string (channels) + " channels; at most 64 can be rendered").c_str() });
    }
    const auto help = rendertool::run ({ "--help" }, s.folder);
    EXPECT_NE (help.output.find ("1 to 64 channels"), std::string::npos) << help.output;
}

TEST (RenderInput, NonFiniteInputSamplesAreCounted)
{
    scratch s;
    auto signal = testsignal (2, rate, 0.3);
    signal.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    signal.setSample (1, 2000, std::numeric_limits<float>::infinity());
    signal.setSample (1, 9000, -std::numeric_limits<float>::infinity());
    ASSERT_TRUE (writeaudio (s.file ("bad.wav"), signal, rate, 32));
    ASSERT_EQ (readaudio (s.file ("bad.wav")).buffer.getSample (1, 2000), std::numeric_limits<float>::infinity());

    const auto r = rendertool::run ({ "-q", "--float", "--set", "length=0.2s", "bad.wav", "out.wav" }, s.folder);
    EXPECT_EQ (r.code, 0) << r.output;
    EXPECT_EQ (r.output, "velloran-render: warning: input bad.wav: 3 samples are not a finite number (NaN or infinite)\n");
}

TEST (RenderInput, APresetFileMayStartWithAByteOrderMark)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::string preset = factorypresets()[1].text; // "room"
    ASSERT_TRUE (s.file ("plain.txt").replaceWithText (preset + "\n"));
    ASSERT_TRUE (s.file ("bom.txt").replaceWithText ("\xef\xbb\xbf" + preset + "\n"));
    for (const char* name : { "plain", "bom" })
    {
        const auto r = rendertool::run ({ "-q", "--preset", std::string (name) + ".txt", "in.wav", std::string (name) + ".wav" }, s.folder);
        ASSERT_EQ (r.code, 0) << name << ": " << r.output;
    }
    EXPECT_EQ (bytesof (s.file ("plain.wav")), bytesof (s.file ("bom.wav")));
}

// The disk-full text, which no test without privileges can provoke in the tool.
TEST (RenderText, WriteFailuresNameTheirCause)
{
    EXPECT_EQ (writefailure ("output", "x.wav", ENOSPC), "output x.wav: writing failed: the disk is full");
    EXPECT_EQ (writefailure ("picture", "p.png", EIO), "picture p.png: writing failed: " + std::string (std::strerror (EIO)));
}

#endif
