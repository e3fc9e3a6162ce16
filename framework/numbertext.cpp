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
    const float value = convert<float> (text, "stof", [] (const char* b, char** e)
                                        { return strtof_l (b, e, clocale()); });
    if (! std::isfinite (value))
        throw std::invalid_argument ("stof");
    return value;
}

int readint (std::string_view text)
{
    const long value = convert<long> (text, "stoi", [] (const char* b, char** e)
                                      { return strtol_l (b, e, 10, clocale()); });
    if (value < INT_MIN || value > INT_MAX)
        throw std::out_of_range ("stoi");
    return static_cast<int> (value);
}

int64_t readint64 (std::string_view text)
{
    return convert<long long> (text, "stoll", [] (const char* b, char** e)
                               { return strtoll_l (b, e, 10, clocale()); });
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

double leadingnumber (std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isspace (text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && isdigit (text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && isdigit (text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isdigit (text[j]))
        {
            while (j < text.size() && isdigit (text[j]))
                ++j;
            i = j;
        }
    }
    const std::string number (text.substr (start, i - start));
    const double value = strtod_l (number.c_str(), nullptr, clocale());
    // Beyond the double range ("1e400", four hundred nines) the number is the
    // largest double of its sign, so that callers clamp it like any other
    // number beyond their range.
    if (std::isinf (value))
        return value > 0.0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    return std::isfinite (value) ? value : 0.0;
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
