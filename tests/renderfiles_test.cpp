// velloran-render and the file system: only regular files are read or
// replaced, any legal name works, paths and failures the system reports are
// named in words, names are printed escaped, and an interrupted run leaves no
// temporary file. Each case runs the built tool as a child process in a
// scratch folder.
#include "support/rendertool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef VELLORAN_RENDER_PATH
#include "tools/render/fileoutput.h"
#include "tools/render/printable.h"

namespace
{
using namespace rendertool;

constexpr double rate = 44100.0;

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

TEST (RenderFiles, OnlyRegularFilesAreReadOrReplaced)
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

TEST (RenderFiles, PathsTooLongForTheSystemAreNamedSo)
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

TEST (RenderFiles, LegalLongNamesAreWritten)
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

// An output name is bytes too: files and folders whose names are not UTF-8
// are written (the audio, the impulse and its shimmer file, the picture, and
// the default output beside such an input), and a refusal names the real
// reason, with the name escaped.
TEST (RenderFiles, OutputNamesThatAreNotUtf8AreWritten)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::string folder = s.folder.getFullPathName().toStdString() + "/";
    const auto bytesat = [&folder] (const std::string& name)
    {
        const int fd = ::open ((folder + name).c_str(), O_RDONLY);
        if (fd < 0)
            return std::string ("(missing)");
        std::string data;
        char chunk[65536];
        for (ssize_t n; (n = ::read (fd, chunk, sizeof (chunk))) > 0;)
            data.append (chunk, static_cast<size_t> (n));
        ::close (fd);
        return data;
    };
    ASSERT_EQ (::mkdir ((folder + "d\xe9").c_str(), 0755), 0);
    const std::vector<std::string> sound { "-q", "--no-tail", "--set", "length=0.2s", "--set", "curve4=Shimmer" };
    const auto withsound = [&sound] (std::vector<std::string> more)
    {
        more.insert (more.begin(), sound.begin(), sound.end());
        return more;
    };
    const auto expected = rendertool::run (withsound ({ "--impulse", "i.wav", "--picture", "p.png", "in.wav", "out.wav" }), s.folder);
    ASSERT_EQ (expected.code, 0) << expected.output;
    const auto r = rendertool::run (withsound ({ "--impulse", "d\xe9/i\xe9.wav", "--picture", "d\xe9/p\xe9.png", "in.wav", "d\xe9/out\xe9.wav" }),
                                    s.folder);
    ASSERT_EQ (r.code, 0) << r.output;
    const std::pair<const char*, const char*> written[] = { { "out.wav", "d\xe9/out\xe9.wav" },
                                                            { "i.wav", "d\xe9/i\xe9.wav" },
                                                            { "i-shimmer.wav", "d\xe9/i\xe9-shimmer.wav" },
                                                            { "p.png", "d\xe9/p\xe9.png" } };
    for (const auto& [utf8, other] : written)
        EXPECT_TRUE (bytesat (utf8) == bytesat (other)) << utf8;

    // The default output's name is the input's bytes and "-velloran.wav".
    ASSERT_EQ (::rename ((folder + "in.wav").c_str(), (folder + "d\xe9/caf\xe9.wav").c_str()), 0);
    const auto beside = rendertool::run (withsound ({ "d\xe9/caf\xe9.wav" }), s.folder);
    ASSERT_EQ (beside.code, 0) << beside.output;
    EXPECT_TRUE (bytesat ("out.wav") == bytesat ("d\xe9/caf\xe9-velloran.wav"));

    expectrefused (s, { "a folder that is not there", { "-q", "-o", "n\xe9/out.wav" }, 1, "output n\\xe9/out.wav: the folder n\\xe9 does not exist" });
    expectrefused (s, { "a folder, not a file", { "-q", "-o", "d\xe9" }, 2, "output d\\xe9: the file name must end in .wav" });
    for (const auto* name : { "out\xe9.wav", "i\xe9.wav", "i\xe9-shimmer.wav", "p\xe9.png", "caf\xe9.wav", "caf\xe9-velloran.wav" })
        ::unlink ((folder + "d\xe9/" + name).c_str());
    ::rmdir ((folder + "d\xe9").c_str());
}

TEST (RenderFiles, InterruptedRunsRemoveTheirTemporaryFile)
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
    // Every signal whose default action ends the process (SIGKILL cannot be
    // caught), those that leave a core file included.
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU,
                        SIGXFSZ, SIGSTKFLT, SIGIO, SIGPWR, SIGSYS, SIGABRT, SIGSEGV, SIGBUS, SIGTRAP, SIGRTMIN + 3, SIGRTMAX })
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

// The output folder renamed while the run writes: the finished file cannot be
// renamed into place, the run fails and says so, and its temporary file is
// removed from the folder wherever it now is.
TEST (RenderFiles, AnOutputFolderRenamedMidRunKeepsNoTemporaryFile)
{
    scratch s;
    // Long enough to be caught while it renders (a few seconds at full speed).
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (2, rate, 60.0), rate, 16));
    ASSERT_TRUE (s.file ("o").createDirectory());
    auto temporaryexists = [&s]
    {
        for (const auto& f : s.file ("o").findChildFiles (juce::File::findFiles, false, "*"))
            if (f.getFileName().startsWith (".") && f.getFileName().endsWith (".tmp") && f.getSize() > 0)
                return true;
        return false;
    };
    rendertool::process run ({ rendertool::toolpath(), "-q", "in.wav", "o/out.wav" }, s.folder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (! temporaryexists() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    ASSERT_TRUE (temporaryexists());
    ::kill (run.id(), SIGSTOP);
    ASSERT_TRUE (s.file ("o").moveFileTo (s.file ("p")));
    ::kill (run.id(), SIGCONT);
    const auto r = run.wait();
    EXPECT_NE (r.code, 0) << r.output;
    EXPECT_NE (r.output.find ("cannot rename the finished file into place"), std::string::npos) << r.output;
    EXPECT_EQ (s.file ("p").findChildFiles (juce::File::findFiles, false, "*").size(), 0) << "a file was left behind";
}

TEST (RenderFiles, AFailedWriteSaysWhy)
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

TEST (RenderFiles, NamesInMessagesStayOnOneLine)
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

// The disk-full text, which no test without privileges can provoke in the tool.
TEST (RenderText, WriteFailuresNameTheirCause)
{
    EXPECT_EQ (writefailure ("output", "x.wav", ENOSPC), "output x.wav: writing failed: the disk is full");
    EXPECT_EQ (writefailure ("picture", "p.png", EIO), "picture p.png: writing failed: " + std::string (std::strerror (EIO)));
}

#endif
