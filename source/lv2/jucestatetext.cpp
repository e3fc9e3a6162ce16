/*
 * Reads the decimal count up to the dot, checks that the rest has exactly the length this count
 * needs, then unpacks six bits per character into a zeroed buffer. Each refusal returns nullopt,
 * so the caller never gets a partly decoded chunk.
 */
#include "source/lv2/jucestatetext.h"

namespace velloranlv2
{
namespace
{
// The value of one character of JUCE's alphabet, -1 for any other.
int sixbits (char c)
{
    if (c == '.')
        return 0;
    if (c >= 'A' && c <= 'Z')
        return 1 + (c - 'A');
    if (c >= 'a' && c <= 'z')
        return 27 + (c - 'a');
    if (c >= '0' && c <= '9')
        return 53 + (c - '0');
    if (c == '+')
        return 63;
    return -1;
}
} // namespace

std::optional<std::vector<char>> decodejucestate (const char* text, size_t length, size_t limit)
{
    if (text == nullptr)
        return std::nullopt;
    // The stored string may end with its terminating zero bytes.
    while (length > 0 && text[length - 1] == '\0')
        --length;

    size_t at = 0;
    size_t count = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at)
    {
        // Checked after every digit, so a long run of digits stops early and count cannot wrap as
        // long as limit * 10 + 9 fits size_t.
        count = count * 10 + static_cast<size_t> (text[at] - '0');
        if (count > limit)
            return std::nullopt;
    }
    if (at == 0 || at >= length || text[at] != '.')
        return std::nullopt;
    ++at;

    // Rounded up to whole characters: 1 byte takes 2, 3 bytes take 4, and a count of 0 takes none,
    // so "0." gives an empty vector.
    const size_t characters = (count * 8 + 5) / 6;
    if (length - at != characters)
        return std::nullopt;

    std::vector<char> bytes (count, 0);
    size_t bit = 0;
    for (; at < length; ++at, bit += 6)
    {
        const int value = sixbits (text[at]);
        if (value < 0)
            return std::nullopt;
        for (size_t k = 0; k < 6; ++k)
        {
            const size_t b = bit + k;
            // The last character can carry bits past the end, which are dropped: "1.AA" sets bits
            // 0 and 6, giving the byte 65, and bits 8 to 11 have no byte to go to.
            if ((value >> k & 1) != 0 && b / 8 < count)
                bytes[b / 8] = static_cast<char> (static_cast<unsigned char> (bytes[b / 8]) | (1u << (b % 8)));
        }
    }
    return bytes;
}
} // namespace velloranlv2
