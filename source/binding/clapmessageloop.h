#pragma once
// JUCE's message loop driven by the host's own event loop, on the host's main
// thread (the thread JUCE was brought up on, so JUCE's message thread).
//
// On Linux JUCE waits on file descriptors: its message queue's socket and,
// once a window exists, the X display connection. Each is registered with the
// host's "clap.posix-fd-support" (READ only: the host calls back while the
// descriptor is readable, and JUCE's callbacks read until nothing is pending),
// and the set is registered again whenever JUCE adds or removes one. While an
// editor is open, a timer from "clap.timer-support" also runs every callback
// (non-blocking), which catches X events already read into Xlib's buffer and
// keeps the editor drawing. While none is open the descriptors alone wake the
// host (an idle plug-in costs its main thread nothing); a host with timers but
// no descriptors gets a slow timer instead, which keeps JUCE's messages
// flowing. Without this nothing dispatches JUCE's messages in a CLAP host and
// its queue only grows.
//
// Main thread only; one per instance (hosts call back the instance that
// registered), created after JUCE is up and destroyed before it goes.
#include "source/binding/clap_abi.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <memory>
#include <vector>

namespace velloranclap
{
class messageloop final : private juce::LinuxEventLoopInternal::Listener
{
public:
    // Nothing when the host offers neither timers nor descriptors.
    static std::unique_ptr<messageloop> create (const clap_host* host);
    ~messageloop() override;

    // The host's callbacks. Return false for a timer or descriptor that is
    // not the loop's.
    bool ontimer (clap_id id);
    bool onfd (int fd);

    // Runs every JUCE callback that has work (non-blocking).
    void dispatchall();

    // An editor opened or closed: the loop's timer follows (main thread).
    void seteditoropen (bool open);

    // Milliseconds of the loop's timer so far (for work that rides on it).
    uint64_t timedms() const { return elapsedms; }

private:
    messageloop (const clap_host* host, const clap_host_timer_support* timers, const clap_host_posix_fd_support* fds);
    void fdCallbacksChanged() override;
    void registerfds();
    void unregisterfds();
    // Registers the timer the loop needs now, or none (and unregisters the one before).
    void choosetimer();

    const clap_host* host;
    const clap_host_timer_support* hosttimers;
    const clap_host_posix_fd_support* hostfds;
    clap_id timerid = clap_invalid_id;
    uint32_t timerperiod = 0;
    bool editoropen = false;
    std::vector<int> registered;
    uint64_t elapsedms = 0;
};
} // namespace velloranclap
