#pragma once
// Splits a text into fields that each end at a separator (or at the end of the
// text). Once the text is exhausted every further field is empty, so a reader
// that asks for more fields than the text holds sees empty fields and its number
// converters fail on them.
#include <string>
#include <string_view>

class fieldreader
{
public:
    fieldreader (std::string_view textin, char separatorin) : text (textin), separator (separatorin) {}

    std::string_view next()
    {
        if (position >= text.size())
        {
            position = text.size() + 1;
            ended = false;
            return {};
        }
        const auto end = text.find (separator, position);
        ended = end != std::string_view::npos;
        const auto stop = ended ? end : text.size();
        const auto field = text.substr (position, stop - position);
        position = stop + 1;
        return field;
    }

    bool exhausted() const { return position >= text.size(); }
    // The last field given ended with its separator. Every field the plug-in
    // writes does, the last one included: one that ends with the text instead
    // was cut off.
    bool lastended() const { return ended; }

private:
    std::string_view text;
    char separator;
    size_t position = 0;
    bool ended = false;
};

// Trims the white space the text converters skip (spaces, tabs, line ends) from both ends.
std::string_view trimspace (std::string_view text);
