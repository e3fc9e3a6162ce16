#pragma once
// In-memory ring of the last 20 diagnostic lines, each stamped with the local
// time of day. `debug` may run on any thread but the audio thread (state and
// preset loaders, a failed impulse build); readers (the editor's render pass)
// copy the joined text. Both hold the mutex for the whole operation.
#include <juce_core/juce_core.h>

#include <array>
#include <mutex>

class debuglog
{
public:
    static constexpr int linecount = 20;

    void debug (const juce::String& message, bool = false);
    // Line for a message at a given time of day ("9:05:03 message").
    static juce::String stamp (const juce::String& message, int hours, int minutes, int seconds);
    // The 20 lines, oldest first, joined with line feeds (19 of them); empty before any message.
    juce::String text() const;

private:
    std::array<juce::String, linecount> debuglines;
    int debugindex = 0;
    juce::String debugtext;
    mutable std::mutex debugmutex;
};
