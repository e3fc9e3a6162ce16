#pragma once
// A curve drawn over the normalised length of the reverb tail, and its text form.
// Invariants of a stored curve: at least two points, first x 0, last x 1,
// x never decreasing, every y and tension in 0..1, every number finite.
#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

class fieldreader;

struct point
{
    float x = 0.0f;
    float y = 0.0f;
    float tension = 0.5f;
    bool enabled = true;
};

class curve
{
public:
    // Parses the text form; throws std::invalid_argument("Invalid point data") or the
    // number converter's "stof" error. Nothing is produced on failure.
    curve (const juce::String& text, char separator);
    curve (const curve&) = default;
    curve& operator= (const curve&) = default;
    curve (curve&&) noexcept = default;
    curve& operator= (curve&&) noexcept = default;

    // Count, then x, y, tension of every point, each field followed by the separator.
    std::string tostring (char separator) const;

    // Cheap character-level check used to enable the paste menu items; does not
    // guarantee that parsing succeeds.
    static bool isvalidcurvestring (const juce::String& text, char separator);

    // Reads one curve's fields from a field reader exactly as the parser does
    // (count truncated from a float and at least 2, three floats per point, the
    // point checks). Throws like the parser.
    static std::vector<point> readpoints (fieldreader& fields);

    // True when the points keep every invariant listed above.
    static bool isvalid (const std::vector<point>& points);

    // Maps a position 0..1 inside a segment to a shaped position; 0.5 is linear.
    static double calctension (double x, double tension);

    std::vector<point> points;

private:
    curve() = default;
};
