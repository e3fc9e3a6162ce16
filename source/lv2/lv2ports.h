#pragma once
// The LV2 plug-in's ports, shared by the plug-in and the tool that writes its
// Turtle (tools/lv2ttl). Hosts save port values by symbol, and Ardour also
// its controls by index: the audio and system ports keep the indices and
// symbols the bundle had when JUCE's wrapper built it ("audio_in_1" ...
// "enabled"), so that sessions of that build find the same ports there; the
// parameters follow, named by their parameter ids ("dry" ... "shimmerpitch")
// in parameter-table order. Plain C++, no JUCE.
#include "source/parameters/paramindex.h"

#include <cstdint>

namespace velloranlv2
{
enum port : uint32_t
{
    audioin1 = 0,
    audioin2,
    audioout1,
    audioout2,
    events,    // atom sequence in: the host's time:Position
    notifications, // atom sequence out: nothing yet (an empty sequence)
    latency,   // control out, always 0
    freewheel, // control in, lv2:freeWheeling: the host renders offline
    enabled,   // control in, lv2:enabled: 0 passes the input through (the host's bypass)
    firstparameter
};
inline constexpr uint32_t parametercount = paramindex::count;
inline constexpr uint32_t portcount = firstparameter + parametercount;

inline constexpr const char* audiosymbols[] = { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" };
inline constexpr const char* audionames[] = { "Audio In 1", "Audio In 2", "Audio Out 1", "Audio Out 2" };

// Properties of the plug-in's state (under the plug-in's URI): the chunk
// itself, as text; and the two JUCE's wrapper wrote, which sessions and
// presets saved with earlier builds hold (the chunk as JUCE's base64 text,
// and a program number).
inline constexpr const char* statesuffix = "#state";
inline constexpr const char* jucestatesuffix = ":StateString";
inline constexpr const char* juceprogramsuffix = ":Program";
inline constexpr const char* uisuffix = ":UI";
} // namespace velloranlv2
