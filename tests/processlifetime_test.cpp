// The plug-in in a host process's life: a host that quits while an instance is
// active, one that destroys its instance from its own static destructor, and
// one that loads and unloads the plug-in again and again (a scan). Each runs in
// a child process (this test program again, running one of the child cases
// below), so that what it leaves behind or how it ends is its own.
#include "source/binding/clap_abi.h"
#include "tests/claphost/claphost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* childvariable = "VELLORAN_LIFETIME_CHILD";

#ifdef VELLORAN_CLAP_PATH
#define REQUIRE_CLAP()
#else
#define REQUIRE_CLAP() GTEST_SKIP() << "the .clap target is not part of this build"
#define VELLORAN_CLAP_PATH ""
#endif

// Runs the child case `name` with its own copy of this program; returns its
// wait status, and its standard output in `output`.
int runchild (const std::string& name, std::string& output)
{
    const std::string command = "/proc/" + std::to_string (getpid()) + "/exe --gtest_filter=ProcessLifetimeChild." + name
                                + " 2>/dev/null";
    setenv (childvariable, name.c_str(), 1);
    FILE* pipe = popen (command.c_str(), "r");
    unsetenv (childvariable);
    if (pipe == nullptr)
        return -1;
    char line[512];
    while (fgets (line, sizeof line, pipe) != nullptr)
        output += line;
    return pclose (pipe);
}

// Whether this process is the child started to run the calling test.
bool ischild()
{
    const char* wanted = std::getenv (childvariable);
    return wanted != nullptr && std::string (wanted) == ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Ends the calling child case as skipped unless this process runs it as a child.
#define SKIP_UNLESS_CHILD()                                                                                             \
    if (! ischild())                                                                                                    \
    GTEST_SKIP() << "runs as a child of ProcessLifetime"

// The plug-in loaded with its own handle (unloaded by `close`).
struct loaded
{
    claphost::module m;
    bool open()
    {
        m.handle = dlopen (VELLORAN_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
        m.entry = m.handle != nullptr ? static_cast<const clap_plugin_entry*> (dlsym (m.handle, "clap_entry")) : nullptr;
        return m.entry != nullptr && m.entry->init (VELLORAN_CLAP_PATH);
    }
    void close()
    {
        m.entry->deinit();
        dlclose (m.handle);
    }
};

// An instance activated in real time at 48 kHz that has processed noise
// (impulse builds and partition jobs on the shared threads).
void play (claphost::instance& p)
{
    p.activate (48000.0, 1, 512);
    std::vector<float> left (512), right (512);
    for (int block = 0; block < 200; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = static_cast<float> ((block * 512 + static_cast<int> (i)) % 97) / 97.0f - 0.5f;
        p.process (left, right, 512, true);
        if (block % 20 == 0)
            usleep (2000);
    }
}

long residentkilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return resident * sysconf (_SC_PAGESIZE) / 1024;
}
} // namespace

// ---- the children -------------------------------------------------------------

TEST (ProcessLifetimeChild, QuitsWithAnActiveInstance)
{
    SKIP_UNLESS_CHILD();
    static loaded plugin;
    ASSERT_TRUE (plugin.open());
    static claphost::host host;
    static auto* p = new claphost::instance (plugin.m, host);
    play (*p);
    std::fflush (nullptr);
    std::exit (0);
}

TEST (ProcessLifetimeChild, DestroysItsInstanceInAStaticDestructor)
{
    SKIP_UNLESS_CHILD();
    static loaded plugin;
    ASSERT_TRUE (plugin.open());
    static claphost::host host;
    static claphost::instance p (plugin.m, host);
    play (p);
    std::fflush (nullptr);
    std::exit (0);
}

TEST (ProcessLifetimeChild, LoadsAndUnloadsTwentyTimes)
{
    SKIP_UNLESS_CHILD();
    long before = 0, middle = 0;
    for (int cycle = 0; cycle < 23; ++cycle)
    {
        loaded plugin;
        ASSERT_TRUE (plugin.open());
        {
            claphost::host host;
            claphost::instance p (plugin.m, host);
            play (p);
        }
        plugin.close();
        // The first cycles load what stays for good (the C++ and X libraries' own state).
        if (cycle == 2)
            before = residentkilobytes();
        if (cycle == 12)
            middle = residentkilobytes();
    }
    std::printf ("growth %ld %ld\n", middle - before, residentkilobytes() - middle);
}

// ---- the cases ----------------------------------------------------------------

// A host that quits (exit) with an activated instance, or destroys it from its
// own static destructor, ends normally. (The shared threads were owned by
// static objects whose destructors met them running: "terminate called
// without an active exception", signal 6.)
TEST (ProcessLifetime, AHostQuitsWithAnInstanceAliveAndEndsNormally)
{
    REQUIRE_CLAP();
    for (const char* name : { "QuitsWithAnActiveInstance", "DestroysItsInstanceInAStaticDestructor" })
    {
        std::string output;
        const int status = runchild (name, output);
        EXPECT_TRUE (WIFEXITED (status)) << name << ": ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
        EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, 0) << name << "\n" << output;
    }
}

// Twenty scans (load, init, create, activate, play, destroy, deinit, unload):
// the process does not grow. (The memory an instance freed stayed with the C
// library's heap, 1.1 to 1.5 MB a cycle, and the FFT plans were never
// destroyed.) A leak grows both halves of the twenty cycles; a cache of the C
// library that fills once (a thread arena, cached thread stacks: a step of
// some 6 MB in some runs, depending on how the threads met) lands in one half
// at most, so the quieter half is what is compared.
TEST (ProcessLifetime, LoadingAndUnloadingDoesNotGrowTheProcess)
{
    REQUIRE_CLAP();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps what is freed (its quarantine): nothing to measure";
#endif
    std::string output;
    const int status = runchild ("LoadsAndUnloadsTwentyTimes", output);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << output;
    const auto at = output.find ("growth ");
    ASSERT_NE (at, std::string::npos) << output;
    long first = 0, second = 0;
    ASSERT_EQ (std::sscanf (output.c_str() + at, "growth %ld %ld", &first, &second), 2) << output;
    EXPECT_LT (std::min (first, second), 1024) << "kB over 10 cycles (the halves: " << first << " and " << second << " kB)";
}
