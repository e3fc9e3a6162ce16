#include "source/binding/clapmessageloop.h"

#include <algorithm>

namespace velloranclap
{
namespace
{
// Often enough for the editor's 30 frames a second.
constexpr uint32_t timerperiodms = 15;
} // namespace

std::unique_ptr<messageloop> messageloop::create (const clap_host* host)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    auto* timers = static_cast<const clap_host_timer_support*> (host->get_extension (host, clapids::timersupport));
    auto* fds = static_cast<const clap_host_posix_fd_support*> (host->get_extension (host, clapids::posixfdsupport));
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
    if (hosttimers != nullptr && ! hosttimers->register_timer (host, timerperiodms, &timerid))
        timerid = clap_invalid_id;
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
    ++tickcount;
    dispatchall();
    return true;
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
