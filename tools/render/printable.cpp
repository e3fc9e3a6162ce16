/*
 * Walks the text once from left to right and builds the escaped copy as it goes. utf8length
 * measures the sequence at the current position and hands back its code point. printable picks the
 * output form from that and moves on by exactly the bytes it used, so no input byte is skipped or
 * handled twice.
 */
#include "printable.h"

#include <cstdint>
#include <cstdio>

namespace
{
std::string hexbyte (const char* prefix, unsigned value)
{
    // The longest result, a four-character prefix with two hex digits and the terminator, takes 7
    // bytes.
    char text[12];
    std::snprintf (text, sizeof (text), "%s%02x", prefix, value);
    return text;
}

// Length of the valid UTF-8 sequence at `text[i]` (1..4), or 0 when the byte
// there does not start one (overlong forms, surrogates and values above
// U+10FFFF are not valid). `code` receives its value.
size_t utf8length (std::string_view text, size_t i, uint32_t& code)
{
    const auto byte = [&] (size_t k) { return static_cast<unsigned char> (text[k]); };
    const unsigned lead = byte (i);
    if (lead < 0x80)
    {
        code = lead;
        return 1;
    }
    size_t length = 0;
    uint32_t minimum = 0;
    // c0 and c1 could only begin overlong forms, so the range starts at c2.
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, code = lead & 0x1fu, minimum = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, code = lead & 0x0fu, minimum = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, code = lead & 0x07u, minimum = 0x10000;
    else
        return 0;
    // Tested before the loop, so a sequence cut off at the end is never read past the view.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((byte (i + k) & 0xc0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte (i + k) & 0x3fu);
    }
    // For example, e0 80 80 decodes to 0, below the minimum 0x800, and is refused.
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}
} // namespace

std::string printable (std::string_view text)
{
    std::string out;
    out.reserve (text.size());
    for (size_t i = 0; i < text.size();)
    {
        uint32_t code = 0;
        const size_t length = utf8length (text, i, code);
        // Only one byte is consumed, so a valid character right behind it survives: c3 41 becomes
        // \xc3 followed by A.
        if (length == 0)
            out += hexbyte ("\\x", static_cast<unsigned char> (text[i++]));
        else if (code == '\n')
            out += "\\n", ++i;
        else if (code == '\r')
            out += "\\r", ++i;
        else if (code == '\t')
            out += "\\t", ++i;
        else if (code < 0x20 || code == 0x7f)
            out += hexbyte ("\\x", code), ++i;
        else if (code >= 0x80 && code <= 0x9f)
            out += hexbyte ("\\u00", code), i += length;
        else
            out.append (text.substr (i, length)), i += length;
    }
    return out;
}
