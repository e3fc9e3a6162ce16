/*
 * Repairs generated Turtle text by cutting it into statements, rewriting those that need it and
 * joining them again in order. scalepoints and presetcomments share this path and differ in the
 * mend applied to each statement. The work is text search, not parsing, so the search keys must
 * match the writer's spacing exactly. Nothing is kept between calls.
 */
#include "turtlefix.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace turtlefix
{
namespace
{
// JUCE ends every statement (subject with its properties) with " .\n\n".
std::vector<std::string> statements (const std::string& text)
{
    // Each part keeps its closing blank line, and a last part without one runs to the end of the
    // text, so joining unmended parts gives back the input byte for byte.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find ("\n\n", start);
        const size_t stop = end == std::string::npos ? text.size() : end + 2;
        parts.push_back (text.substr (start, stop - start));
        start = stop;
    }
    return parts;
}

// The number written after `key` in `statement`.
double numberafter (const std::string& statement, const std::string& key)
{
    const size_t at = statement.find (key);
    if (at == std::string::npos)
        throw std::runtime_error ("no " + key + " in:\n" + statement);
    // stod stops at the first character that cannot belong to the number, so the rest of the
    // statement may follow.
    return std::stod (statement.substr (at + key.size()));
}

std::string wholenumber (long long value) { return std::to_string (value); }

std::string mendscalepoints (std::string statement)
{
    const std::string valuekey = "rdf:value ";
    if (statement.find ("lv2:scalePoint") == std::string::npos)
        return statement;
    const double minimum = numberafter (statement, "lv2:minimum ");
    const double maximum = numberafter (statement, "lv2:maximum ");
    if (minimum != std::floor (minimum) || maximum != std::floor (maximum))
        throw std::runtime_error ("a parameter with scale points has a range that is not whole:\n" + statement);

    // Old values are overwritten unread; their order in the text decides. For a range 0 to 7,
    // eight points get 0 to 7 and step ends at 8. With seven points step ends at 7, and the check
    // after the loop throws because 6 is not 7.
    long long step = static_cast<long long> (minimum);
    size_t at = statement.find (valuekey);
    while (at != std::string::npos)
    {
        const size_t begin = at + valuekey.size();
        const size_t end = statement.find (" ;", begin);
        if (end == std::string::npos)
            throw std::runtime_error ("an rdf:value that does not end:\n" + statement);
        const auto value = wholenumber (step++);
        statement.replace (begin, end - begin, value);
        // The replacement can change the statement's length, so the search resumes behind the new
        // value.
        at = statement.find (valuekey, begin + value.size());
    }
    if (step - 1 != static_cast<long long> (maximum))
        throw std::runtime_error ("the scale points do not cover the range step by step:\n" + statement);

    const std::string enumeration = "lv2:portProperty lv2:enumeration";
    const size_t property = statement.find (enumeration);
    // The search for lv2:integer keeps a second run from adding it again.
    if (property != std::string::npos && statement.find ("lv2:integer") == std::string::npos)
        statement.replace (property, enumeration.size(), "lv2:portProperty lv2:integer , lv2:enumeration");
    return statement;
}

std::string quoted (const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string mendpreset (std::string statement, const std::string& comment)
{
    if (statement.find ("a pset:Preset") == std::string::npos || statement.find ("rdfs:comment") != std::string::npos)
        return statement;
    const size_t label = statement.find ("\trdfs:label ");
    if (label == std::string::npos)
        throw std::runtime_error ("a preset without a label:\n" + statement);
    // Going in before the label's tab gives the comment its own line and leaves the label's ending
    // untouched.
    statement.insert (label, "\trdfs:comment " + quoted (comment) + " ;\n");
    return statement;
}
} // namespace

std::string scalepoints (const std::string& dsp)
{
    std::string out;
    for (const auto& statement : statements (dsp))
        out += mendscalepoints (statement);
    return out;
}

std::string presetcomments (const std::string& manifest, const std::string& comment)
{
    std::string out;
    for (const auto& statement : statements (manifest))
        out += mendpreset (statement, comment);
    return out;
}
} // namespace turtlefix
