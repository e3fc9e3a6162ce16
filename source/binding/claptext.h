#pragma once
// Text into the fixed-size character arrays of the CLAP structures.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace velloranclap
{
// Copies `text` as UTF-8 into `out` (capacity bytes, always terminated),
// never cutting a multi-byte character in two. Any thread; no allocation.
inline void copytext (const char* utf8, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    const size_t full = std::strlen (utf8);
    size_t length = std::min (full, capacity - 1);
    while (length > 0 && length < full && (static_cast<unsigned char> (utf8[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy (out, utf8, length);
    out[length] = 0;
}

inline void copytext (const juce::String& text, char* out, size_t capacity) { copytext (text.toRawUTF8(), out, capacity); }
} // namespace velloranclap
