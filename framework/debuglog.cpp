#include "framework/debuglog.h"

juce::String debuglog::stamp (const juce::String& message, int hours, int minutes, int seconds)
{
    const juce::String time = juce::String (hours) + (minutes < 10 ? ":0" : ":") + juce::String (minutes)
                              + (seconds < 10 ? ":0" : ":") + juce::String (seconds);
    return time.trimEnd() + " " + message;
}

// Loaders on different threads (a host's state load, a failed build on a
// pool thread) may log at the same time: the whole update is done under the mutex.
void debuglog::debug (const juce::String& message, bool)
{
    const auto now = juce::Time::getCurrentTime();
    const auto line = stamp (message, now.getHours(), now.getMinutes(), now.getSeconds());

    const std::lock_guard<std::mutex> lock (debugmutex);
    debuglines[static_cast<size_t> (debugindex)] = line;
    debugindex = (debugindex + 1) % linecount;
    juce::String joined;
    for (int i = 0; i < linecount; ++i)
    {
        if (i > 0)
            joined << "\n";
        joined << debuglines[static_cast<size_t> ((debugindex + i) % linecount)];
    }
    debugtext = joined;
}

juce::String debuglog::text() const
{
    const std::lock_guard<std::mutex> lock (debugmutex);
    return debugtext;
}
