#pragma once
// The state text JUCE's LV2 wrapper saved (sessions and presets of earlier
// builds): the chunk's byte count in decimal, a '.', then the chunk in JUCE's
// own base64 alphabet (".A-Za-z0-9+", six bits per character, least
// significant bits first). Plain C++, no JUCE.
//
// Nothing in the text is trusted: the count must be plain digits, at most
// `limit`, and the characters after the dot exactly as many as that count
// takes, every one of the alphabet. Anything else (a sign, "-1.AAAA", a
// count larger than the text, "4000000000.AAAA", stray characters, an empty
// text) is refused with nothing allocated beyond the text's own length.
#include <cstddef>
#include <optional>
#include <vector>

namespace velloranlv2
{
std::optional<std::vector<char>> decodejucestate (const char* text, size_t length, size_t limit);
} // namespace velloranlv2
