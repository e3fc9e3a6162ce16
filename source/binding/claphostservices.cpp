// Host services the instance uses when the host offers them: "clap.log" for
// the diagnostic log, "clap.thread-check" for the thread checks of builds that
// make them (VELLORAN_THREADCHECKS, and debug builds).
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace velloranclap
{
namespace
{
// The log's 20 lines, oldest first (the text is empty before any message).
juce::StringArray loglines (const juce::String& text)
{
    juce::StringArray lines;
    if (text.isNotEmpty())
        lines.addTokens (text, "\n", "");
    while (lines.size() < debuglog::linecount)
        lines.insert (0, {});
    return lines;
}

// How many lines `now` has that `before` had not: the log is a ring of the
// last lines, so `now` is `before` moved up by that many lines.
int newlinecount (const juce::StringArray& before, const juce::StringArray& now)
{
    const int n = now.size();
    for (int k = 0; k < n; ++k)
    {
        bool shifted = true;
        for (int i = 0; i + k < n && shifted; ++i)
            shifted = before[i + k] == now[i];
        if (shifted)
            return k;
    }
    return n;
}
} // namespace

// Main thread. Every line is sent once, at warning severity (the log holds
// only loading errors and failed impulse builds).
void instance::forwardlog()
{
    if (processor == nullptr || hostlog == nullptr || hostlog->log == nullptr)
        return;
    const auto text = processor->getdebugtext();
    if (text == loggedtext)
        return;
    const auto before = loglines (loggedtext);
    const auto now = loglines (text);
    loggedtext = text;
    const int fresh = newlinecount (before, now);
    for (int i = now.size() - fresh; i < now.size(); ++i)
        if (now[i].isNotEmpty())
            hostlog->log (host, clap_log_warning, now[i].toRawUTF8());
}

#if VELLORAN_THREADCHECKS || JUCE_DEBUG
void instance::assertmainthread (const char* function) const
{
    if (hostthreadcheck != nullptr && hostthreadcheck->is_main_thread != nullptr && ! hostthreadcheck->is_main_thread (host))
        reportwrongthread (function, "main");
}

void instance::assertaudiothread (const char* function) const
{
    if (hostthreadcheck != nullptr && hostthreadcheck->is_audio_thread != nullptr && ! hostthreadcheck->is_audio_thread (host))
        reportwrongthread (function, "audio");
}

// Only ever on a fault, so it may allocate on any thread.
void instance::reportwrongthread (const char* function, const char* expected) const
{
    std::ostringstream text;
    text << "Velloran: instance::" << function << " called on thread " << std::this_thread::get_id();
    char name[32] = {};
    if (pthread_getname_np (pthread_self(), name, sizeof (name)) == 0 && name[0] != 0)
        text << " (\"" << name << "\")";
    text << ", which the host says is not its " << expected << " thread";
    if (hostlog != nullptr && hostlog->log != nullptr)
    {
        hostlog->log (host, clap_log_host_misbehaving, text.str().c_str());
        return;
    }
    std::fprintf (stderr, "%s\n", text.str().c_str());
    std::abort();
}
#else
void instance::assertmainthread (const char*) const {}
void instance::assertaudiothread (const char*) const {}
void instance::reportwrongthread (const char*, const char*) const {}
#endif
} // namespace velloranclap
