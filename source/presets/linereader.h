#pragma once
// Reads the state chunk line by line; once the text is exhausted every further
// line is empty. Every line the plug-in writes ends with a line feed, so the
// reader also tells whether the last line it gave ended with one: a line that
// ends with the text instead was cut off.
#include <string_view>

class linereader
{
public:
    explicit linereader (std::string_view textin) : text (textin) {}

    std::string_view next()
    {
        ++count;
        if (position >= text.size())
        {
            ended = false;
            return {};
        }
        const auto end = text.find ('\n', position);
        ended = end != std::string_view::npos;
        const auto stop = ended ? end : text.size();
        const auto line = text.substr (position, stop - position);
        position = stop + 1;
        return line;
    }

    // Lines given so far: the 1-based number of the last one.
    int linenumber() const { return count; }
    // The last line given ended with a line feed.
    bool lastended() const { return ended; }

private:
    std::string_view text;
    size_t position = 0;
    int count = 0;
    bool ended = false;
};
