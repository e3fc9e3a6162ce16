#include "framework/numbertext.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <stdexcept>
#include <utility>

namespace numbertext
{
namespace
{
locale_t clocale()
{
    static const locale_t loc = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return loc;
}

// The converters need a terminated string; fields are short, so a local copy is cheap.
template <typename Result, typename Convert>
Result convert (std::string_view text, const char* name, Convert&& fn)
{
    const std::string copy (text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    errno = 0;
    const auto value = fn (begin, &end);
    if (end == begin)
        throw std::invalid_argument (name);
    if (errno == ERANGE)
        throw std::out_of_range (name);
    return value;
}

bool isspace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isdigit (char c) { return c >= '0' && c <= '9'; }

// The digits from `i` on; returns how many there were.
size_t skipdigits (std::string_view text, size_t& i)
{
    const size_t start = i;
    while (i < text.size() && isdigit (text[i]))
        ++i;
    return i - start;
}

// The whole text is one decimal number: an optional sign, digits with at most
// one ".", at least one digit, and (unless `integer`) an optional exponent.
// Nothing before or after it, not even white space: every number the plug-in
// writes is a field of its own, so anything else in the field is damage.
bool iswholenumber (std::string_view text, bool integer)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = skipdigits (text, i);
    if (! integer && i < text.size() && text[i] == '.')
    {
        ++i;
        digits += skipdigits (text, i);
    }
    if (digits == 0)
        return false;
    if (! integer && i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (skipdigits (text, i) == 0)
            return false;
    }
    return i == text.size();
}

template <typename Result, typename Convert>
Result convertwhole (std::string_view text, bool integer, const char* name, Convert&& fn)
{
    if (! iswholenumber (text, integer))
        throw std::invalid_argument (name);
    return convert<Result> (text, name, fn);
}
} // namespace

std::string formatfloat (float value)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), static_cast<double> (value),
                                       std::chars_format::general, 6);
    return std::string (buffer, result.ptr);
}

float readfloat (std::string_view text)
{
    const float value = convertwhole<float> (text, false, "stof", [] (const char* b, char** e)
                                        { return strtof_l (b, e, clocale()); });
    if (! std::isfinite (value))
        throw std::invalid_argument ("stof");
    return value;
}

int readint (std::string_view text)
{
    const long value = convertwhole<long> (text, true, "stoi", [] (const char* b, char** e)
                                      { return strtol_l (b, e, 10, clocale()); });
    if (value < INT_MIN || value > INT_MAX)
        throw std::out_of_range ("stoi");
    return static_cast<int> (value);
}

int64_t readint64 (std::string_view text)
{
    return convertwhole<long long> (text, true, "stoll", [] (const char* b, char** e)
                               { return strtoll_l (b, e, 10, clocale()); });
}

bool isnonfinite (std::string_view text)
{
    if (! text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix (1);
    std::string lower;
    for (char c : text)
        lower += static_cast<char> (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

int readcount (std::string_view text)
{
    const float count = readfloat (text);
    if (count >= 2147483647.0f)
        return INT_MAX;
    if (count <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int> (count);
}

namespace
{
// Where the leading number of a display text starts and ends (start == end:
// none). A decimal comma counts as the point: "2,5s" is what most of Europe types.
std::pair<size_t, size_t> leadingspan (std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isspace (text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = skipdigits (text, i);
    if (i < text.size() && (text[i] == '.' || text[i] == ','))
    {
        const size_t point = i++;
        const size_t fraction = skipdigits (text, i);
        digits += fraction;
        // "1,000" in a list or "5, 6" is no decimal comma: a comma ends the
        // number unless a digit follows it.
        if (text[point] == ',' && fraction == 0)
            i = point;
    }
    if (digits == 0)
        return { start, start };
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (skipdigits (text, j) > 0)
            i = j;
    }
    return { start, i };
}
} // namespace

double leadingnumber (std::string_view text)
{
    const auto [start, end] = leadingspan (text);
    if (start == end)
        return 0.0;
    std::string number (text.substr (start, end - start));
    for (auto& c : number)
        if (c == ',')
            c = '.';
    const double value = strtod_l (number.c_str(), nullptr, clocale());
    // Beyond the double range ("1e400", four hundred nines) the number is the
    // largest double of its sign, so that callers clamp it like any other
    // number beyond their range.
    if (std::isinf (value))
        return value > 0.0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    return std::isfinite (value) ? value : 0.0;
}

std::string_view afterleadingnumber (std::string_view text)
{
    const auto [start, end] = leadingspan (text);
    return start == end ? text : text.substr (end);
}

int leadinginteger (std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isspace (text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && isdigit (text[i]))
    {
        value = value * 10 + (text[i++] - '0');
        if (value > INT_MAX)
            value = static_cast<long long> (INT_MAX) + 1;
    }
    value = negative ? -value : value;
    return static_cast<int> (value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : value));
}
} // namespace numbertext
