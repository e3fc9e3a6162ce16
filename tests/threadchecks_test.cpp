// The thread rules of the CLAP calls, as the test host checks them: it answers
// clap.thread-check as a host with its own audio thread would, and in builds
// with thread checks (VELLORAN_THREADCHECKS, the sanitizer stages) a call the
// plug-in receives on the wrong thread fails the test that made it.
#include "tests/claphost/claphost.h"
#include "tests/claphost/processblock.h"
#include "tests/claphost/velloranmodule.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace
{
const clap_host_thread_check& threadcheck (claphost::host& host)
{
    return *static_cast<const clap_host_thread_check*> (host.get()->get_extension (host.get(), clapids::threadcheck));
}
} // namespace

TEST (ClapThreadChecks, TheHostNamesTheMainThreadAndTheThreadInsideAnAudioCall)
{
    claphost::host host;
    const auto& check = threadcheck (host);
    struct row
    {
        const char* name;
        bool otherthread, insideaudiocall;
        bool main, audio;
    };
    const row rows[] = { { "main thread", false, false, true, false },
                         { "main thread inside an audio call", false, true, false, true },
                         { "another thread", true, false, false, false },
                         { "another thread inside an audio call", true, true, false, true } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        bool main = false, audio = false;
        const auto ask = [&]
        {
            std::optional<claphost::host::audiocall> call;
            if (r.insideaudiocall)
                call.emplace (host);
            main = check.is_main_thread (host.get());
            audio = check.is_audio_thread (host.get());
        };
        if (r.otherthread)
            std::thread (ask).join();
        else
            ask();
        EXPECT_EQ (main, r.main);
        EXPECT_EQ (audio, r.audio);
    }
}

// A host with a real audio thread: blocks on that thread while the main thread
// saves the state and reads the remote-control pages. Every call is on its
// thread, so no check fails (in builds with checks).
TEST (ClapThreadChecks, AnAudioThreadBesideTheMainThreadPassesTheChecks)
{
    REQUIRE_VELLORAN_CLAP();
    claphost::host host;
    claphost::instance p (claphost::velloran(), host);
    ASSERT_TRUE (p.activate (48000.0, 1, 256));
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        std::vector<float> left (256, 0.0f), right (256, 0.0f);
        while (! stop.load() || blocks.load() < 20)
        {
            p.process (left, right, 256, true);
            ++blocks;
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE (p.save (bytes, 4096));
        clap_remote_controls_page page {};
        EXPECT_TRUE (p.remotecontrols->get (p.plugin, 0, &page));
    }
    stop = true;
    audio.join();
    EXPECT_GE (blocks.load(), 20);
}

// Each row makes one call on a thread the rules forbid; the plug-in reports it
// by the function's name and the test host turns the report into a failure.
TEST (ClapThreadChecks, ACallOnTheWrongThreadFailsTheTest)
{
    REQUIRE_VELLORAN_CLAP();
#if ! VELLORAN_THREADCHECKS
    GTEST_SKIP() << "this build makes no thread checks (VELLORAN_THREADCHECKS is off)";
#endif
    struct row
    {
        const char* name;
        const char* function;
        std::function<void (claphost::host&, claphost::instance&)> call;
    };
    const row rows[] = {
        { "process on the main thread", "instance::process",
          [] (claphost::host&, claphost::instance& p)
          {
              // The plug-in's own process, past the test host's audio-thread marking.
              const auto* own = reinterpret_cast<const claphost::instance::hostedplugin*> (p.plugin)->own;
              std::vector<float> left (64, 0.0f), right (64, 0.0f);
              float* channels[2] = { left.data(), right.data() };
              claphost::processblock block (channels, channels, 2, 64);
              own->process (own, &block.process);
          } },
        { "remote controls from another thread", "instance::remotepage",
          [] (claphost::host&, claphost::instance& p)
          {
              std::thread ([&p]
                           {
                               clap_remote_controls_page page {};
                               p.remotecontrols->get (p.plugin, 0, &page);
                           })
                  .join();
          } },
        { "state save on the audio thread", "instance::save",
          [] (claphost::host& host, claphost::instance& p)
          {
              const claphost::host::audiocall audio (host);
              std::vector<unsigned char> bytes;
              p.save (bytes, 4096);
          } },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        claphost::host host;
        claphost::instance p (claphost::velloran(), host);
        ASSERT_TRUE (p.activate (48000.0, 1, 64));
        EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS (r.call (host, p), r.function);
    }
}
