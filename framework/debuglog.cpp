#include "framework/debuglog.h"

juce::String debuglog::stamp (const juce::String& message, int hours, int minutes, int seconds)
{
    const juce::String time = juce::String (hours) + (minutes < 10 ? ":0" : ":") + juce::String (minutes)
                              + (seconds < 10 ? ":0" : ":") + juce::String (seconds);
    return time.trimEnd() + " " + message;
}

void debuglog::debug (const juce::String& message, bool)
{
    const auto now = juce::Time::getCurrentTime();
    debuglines[static_cast<size_t> (debugindex)] = stamp (message, now.getHours(), now.getMinutes(), now.getSeconds());
    debugindex = (debugindex + 1) % linecount;

    juce::String joined;
    for (int i = 0; i < linecount; ++i)
    {
        if (i > 0)
            joined << "\n";
        joined << debuglines[static_cast<size_t> ((debugindex + i) % linecount)];
    }
    const std::lock_guard<std::mutex> lock (debugmutex);
    debugtext = joined;
}

juce::String debuglog::text() const
{
    const std::lock_guard<std::mutex> lock (debugmutex);
    return debugtext;
}
