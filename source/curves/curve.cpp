/*
 * Converts a curve between its text and checked points, and shapes positions inside a segment. The
 * constructor splits the text into fields and hands them to readpoints, which throws at the first
 * bad value, so points is only filled from a complete list. isvalid applies the same limits to
 * points that did not come from text.
 */
#include "source/curves/curve.h"

#include "framework/fieldreader.h"
#include "framework/numbertext.h"

#include <cmath>
#include <stdexcept>

namespace
{
[[noreturn]] void invalidpoint() { throw std::invalid_argument ("Invalid point data"); }

// A count beyond what the text holds fails at the first missing field.
int readcount (std::string_view field)
{
    const int count = numbertext::readcount (field);
    if (count < 2)
        invalidpoint();
    return count;
}
} // namespace

curve::curve (const juce::String& text, char separator)
{
    const auto utf8 = text.toStdString();
    fieldreader fields (trimspace (utf8), separator);
    points = readpoints (fields);
}

std::vector<point> curve::readpoints (fieldreader& fields)
{
    const int count = readcount (fields.next());
    std::vector<point> result;
    float previousx = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        point p;
        p.x = numbertext::readfloat (fields.next());
        p.y = numbertext::readfloat (fields.next());
        p.tension = numbertext::readfloat (fields.next());
        const bool first = i == 0;
        const bool last = i == count - 1;
        // An x equal to the previous one passes, which allows a vertical step. previousx starts at
        // 0, so a negative x fails as well.
        if (p.x > 1.0f || p.x < previousx || p.y > 1.0f || p.y < 0.0f
            || p.tension > 1.0f || p.tension < 0.0f
            || (first && p.x != 0.0f) || (last && p.x != 1.0f))
            invalidpoint();
        previousx = p.x;
        // The text has no field for this flag, so a disabled point comes back enabled after
        // tostring and parsing.
        p.enabled = true;
        result.push_back (p);
    }
    return result;
}

std::string curve::tostring (char separator) const
{
    std::string text = std::to_string (points.size());
    text += separator;
    for (const auto& p : points)
    {
        for (float v : { p.x, p.y, p.tension })
        {
            text += numbertext::formatfloat (v);
            text += separator;
        }
    }
    return text;
}

bool curve::isvalidcurvestring (const juce::String& text, char separator)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    // Exponents, plus signs and inner spaces are refused here.
    const juce::String allowed = juce::String::charToString (static_cast<juce::juce_wchar> (separator)) + "-.0123456789";
    return trimmed.containsOnly (allowed)
           && trimmed.getLastCharacter() == static_cast<juce::juce_wchar> (separator)
           && trimmed[0] != static_cast<juce::juce_wchar> (separator);
}

bool curve::isvalid (const std::vector<point>& points)
{
    // The size test comes first because front and back need a non-empty vector.
    if (points.size() < 2 || points.front().x != 0.0f || points.back().x != 1.0f)
        return false;
    float previousx = 0.0f;
    for (const auto& p : points)
    {
        auto inrange = [] (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; };
        if (! inrange (p.x) || ! inrange (p.y) || ! inrange (p.tension) || p.x < previousx)
            return false;
        previousx = p.x;
    }
    return true;
}

double curve::calctension (double x, double tension)
{
    if (tension == 0.5)
        return x;
    // Keeps a within 0.005 to 0.995, so neither division below meets zero. Tension 0 gives
    // exponents 100 and 0.01, which hold the result near 0 until x is almost 1; tension 1 mirrors
    // that. In both branches 0 maps to 0 and 1 to 1.
    const double a = 0.005 + 0.99 * tension;
    if (a < 0.5)
        return std::pow (x, 0.5 / a) * (1.0 - a) + (1.0 - std::pow (1.0 - x, 2.0 * a)) * a;
    return std::pow (x, 2.0 - 2.0 * a) * (1.0 - a) + (1.0 - std::pow (1.0 - x, 0.5 / (1.0 - a))) * a;
}
