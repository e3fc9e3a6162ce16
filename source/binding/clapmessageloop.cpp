/*
 * Hands JUCE's Linux descriptors and at most one timer to the host's event loop. create checks
 * what the host offers; the constructor then picks a timer and registers the descriptors. After
 * that the host calls onfd, which runs one descriptor's callback, or ontimer, which runs them all.
 * The host's extension tables must outlive the loop, since the destructor still calls them.
 */
#include "source/binding/clapmessageloop.h"

#include <algorithm>

namespace velloranclap
{
namespace
{
// Often enough for the editor's 30 frames a second.
constexpr uint32_t editorperiodms = 15;
// Without an editor, in a host with no descriptors: JUCE's few messages (its
// parameter tree's own timer) and the log.
constexpr uint32_t idleperiodms = 250;
} // namespace

std::unique_ptr<messageloop> messageloop::create (const clap_host* host)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    auto* timers = static_cast<const clap_host_timer_support*> (host->get_extension (host, clapids::timersupport));
    auto* fds = static_cast<const clap_host_posix_fd_support*> (host->get_extension (host, clapids::posixfdsupport));
    // An extension that lacks one of its functions counts as absent, so later code need only test
    // the table pointer.
    if (timers != nullptr && (timers->register_timer == nullptr || timers->unregister_timer == nullptr))
        timers = nullptr;
    if (fds != nullptr && (fds->register_fd == nullptr || fds->unregister_fd == nullptr))
        fds = nullptr;
    if (timers == nullptr && fds == nullptr)
        return nullptr;
    std::unique_ptr<messageloop> loop (new messageloop (host, timers, fds));
    if (loop->timerid == clap_invalid_id && loop->hostfds == nullptr)
        return nullptr; // the host refused the timer and has no descriptors
    return loop;
}

messageloop::messageloop (const clap_host* hostin, const clap_host_timer_support* timers,
                          const clap_host_posix_fd_support* fds)
    : host (hostin), hosttimers (timers), hostfds (fds)
{
    choosetimer();
    if (hostfds != nullptr)
    {
        registerfds();
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }
}

messageloop::~messageloop()
{
    if (hostfds != nullptr)
    {
        // Listening ends first, so a change in JUCE's set can no longer register descriptors again
        // through fdCallbacksChanged.
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        unregisterfds();
    }
    if (timerid != clap_invalid_id)
        hosttimers->unregister_timer (host, timerid);
}

bool messageloop::ontimer (clap_id id)
{
    if (id != timerid || id == clap_invalid_id)
        return false;
    // Adds the nominal period, not measured time: four calls at 15 ms add 60. This comes before
    // dispatching, since a callback that leads to seteditoropen would change the period.
    elapsedms += timerperiod;
    dispatchall();
    return true;
}

void messageloop::seteditoropen (bool open)
{
    if (open == editoropen)
        return;
    editoropen = open;
    choosetimer();
}

void messageloop::choosetimer()
{
    if (hosttimers == nullptr)
        return;
    // With descriptors the wanted period goes 0, 15, 0 as an editor opens and closes; without them
    // 250, 15, 250. A refused timer leaves timerperiod at 0, so the next call that wants one tries
    // again.
    const uint32_t wanted = editoropen ? editorperiodms : (hostfds == nullptr ? idleperiodms : 0u);
    if (wanted == timerperiod && (wanted == 0 || timerid != clap_invalid_id))
        return;
    if (timerid != clap_invalid_id)
        hosttimers->unregister_timer (host, timerid);
    timerid = clap_invalid_id;
    timerperiod = 0;
    if (wanted > 0 && hosttimers->register_timer (host, wanted, &timerid))
        timerperiod = wanted;
    else
        timerid = clap_invalid_id;
}

bool messageloop::onfd (int fd)
{
    if (std::find (registered.begin(), registered.end(), fd) == registered.end())
        return false;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    return true;
}

void messageloop::dispatchall()
{
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void messageloop::fdCallbacksChanged()
{
    unregisterfds();
    registerfds();
}

void messageloop::registerfds()
{
    // Descriptors the host refuses stay out of `registered`, so onfd returns false for them and
    // unregisterfds does not hand them back.
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (hostfds->register_fd (host, fd, clap_posix_fd_read))
            registered.push_back (fd);
}

void messageloop::unregisterfds()
{
    for (const int fd : registered)
        hostfds->unregister_fd (host, fd);
    registered.clear();
}
} // namespace velloranclap
