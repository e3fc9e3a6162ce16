#pragma once
// The Turtle of the LV2 bundle, from a description of the plug-in that the
// tool reads from the processor (main.cpp). Plain C++, no JUCE.
#include <string>
#include <vector>

namespace lv2turtle
{
struct scalepoint
{
    double value;
    std::string label;
};

struct parameter
{
    std::string symbol; // the parameter id
    std::string name;
    double minimum = 0.0, maximum = 1.0, defaultvalue = 0.0;
    bool integer = false;
    // Stepped parameters: one label per whole value of the range.
    std::vector<scalepoint> points;
    std::string unit; // an LV2 units: name ("semitone12TET"), or empty
};

struct program
{
    std::string name;
    std::vector<double> values; // plain, in parameter order
};

struct plugin
{
    std::string uri, binary, name, description, vendor, homepage, license;
    std::vector<parameter> parameters;
    std::vector<program> programs;
    std::string presetcomment; // the description every program preset carries
};

std::string manifest (const plugin& p);
std::string dsp (const plugin& p);
// A Turtle string literal, quoted.
std::string quoted (const std::string& text);
// A number as Turtle reads it back to the same float.
std::string number (double value);
} // namespace lv2turtle
