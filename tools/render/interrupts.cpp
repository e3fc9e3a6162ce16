#include "interrupts.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr int slotcount = 16; // a run has at most four outputs

// Every signal whose default action ends the process (SIGKILL cannot be
// caught): those sent by people and programs, those the system sends (a
// closed pipe, a CPU or file-size limit, timers), and the program's own
// faults, so that not even a crash leaves a temporary file. The real-time
// signals end the process too; glibc keeps the first of them for itself.
bool endsprocess (int signal)
{
    switch (signal)
    {
        case SIGHUP: case SIGINT: case SIGQUIT: case SIGILL: case SIGTRAP: case SIGABRT: case SIGBUS: case SIGFPE:
        case SIGUSR1: case SIGSEGV: case SIGUSR2: case SIGPIPE: case SIGALRM: case SIGTERM: case SIGSTKFLT:
        case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF: case SIGIO: case SIGPWR: case SIGSYS:
            return true;
        default:
            return signal >= SIGRTMIN && signal <= SIGRTMAX;
    }
}

// Written by the main thread before its flag is set (release); read by the
// handler on whichever thread the signal lands only after the flag (acquire).
char paths[slotcount][PATH_MAX];
std::array<std::atomic<bool>, slotcount> watched {};
static_assert (std::atomic<bool>::is_always_lock_free, "the handler needs lock-free flags");

extern "C" void oninterrupt (int signal)
{
    for (int k = 0; k < slotcount; ++k)
        if (watched[static_cast<size_t> (k)].load (std::memory_order_acquire))
            ::unlink (paths[k]);
    // The signal is blocked while this handler runs: once raised at its
    // default action it ends the process as soon as the handler returns (a
    // fault that raised it would also recur at its default action).
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset (&standard.sa_mask);
    ::sigaction (signal, &standard, nullptr);
    ::raise (signal);
}
} // namespace

void installinterrupthandlers()
{
    struct sigaction action {};
    action.sa_handler = oninterrupt;
    sigfillset (&action.sa_mask); // one handler at a time
    for (int s = 1; s < NSIG; ++s)
    {
        if (! endsprocess (s))
            continue;
        struct sigaction previous {};
        if (::sigaction (s, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction (s, &action, nullptr);
    }
}

int watchtemporary (const std::string& path)
{
    // Slots are never reused, so a handler running on another thread never
    // reads a buffer that is being rewritten.
    static int nextslot = 0;
    if (path.size() >= PATH_MAX || nextslot == slotcount)
        return -1;
    const int k = nextslot++;
    std::memcpy (paths[k], path.c_str(), path.size() + 1);
    watched[static_cast<size_t> (k)].store (true, std::memory_order_release);
    return k;
}

void unwatchtemporary (int slot)
{
    if (slot >= 0 && slot < slotcount)
        watched[static_cast<size_t> (slot)].store (false, std::memory_order_release);
}
