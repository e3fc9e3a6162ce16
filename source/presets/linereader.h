#pragma once
// Reads the state chunk line by line; once the text is exhausted every further
// line is empty.
#include <string_view>

class linereader
{
public:
    explicit linereader (std::string_view textin) : text (textin) {}

    std::string_view next()
    {
        if (position >= text.size())
            return {};
        const auto end = text.find ('\n', position);
        const auto stop = end == std::string_view::npos ? text.size() : end;
        const auto line = text.substr (position, stop - position);
        position = stop + 1;
        return line;
    }

private:
    std::string_view text;
    size_t position = 0;
};
