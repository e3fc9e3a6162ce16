#include "framework/fieldreader.h"

std::string_view trimspace (std::string_view text)
{
    // The white space of juce::String::trim: space and the controls 9..13.
    auto isspace = [] (char c) { return c == ' ' || (c >= 9 && c <= 13); };
    while (! text.empty() && isspace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isspace (text.back()))
        text.remove_suffix (1);
    return text;
}
