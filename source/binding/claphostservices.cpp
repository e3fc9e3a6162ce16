// Host services the instance uses when the host offers them: "clap.log" for
// the diagnostic log, "clap.thread-check" for thread assertions in debug
// builds.
#include "source/binding/clapinstance.h"
#include "source/processor/VelloranAudioProcessor.h"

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

void instance::assertmainthread() const
{
#if JUCE_DEBUG
    jassert (hostthreadcheck == nullptr || hostthreadcheck->is_main_thread == nullptr
             || hostthreadcheck->is_main_thread (host));
#endif
}

void instance::assertaudiothread() const
{
#if JUCE_DEBUG
    jassert (hostthreadcheck == nullptr || hostthreadcheck->is_audio_thread == nullptr
             || hostthreadcheck->is_audio_thread (host));
#endif
}
} // namespace velloranclap
