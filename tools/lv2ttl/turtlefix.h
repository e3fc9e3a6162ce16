#pragma once
// Mends of the Turtle that Debian's JUCE 7.0.5 writes for an LV2 bundle.
//
// dsp.ttl: JUCE writes the scale points of a discrete parameter at their
// normalised positions (0, 0.142857 ... 1) while the parameter's range and the
// values a host sends are plain (0 .. 7): a host offering the labels as a list
// would send 0.43 for the fourth item. Every discrete parameter here has whole
// steps, so the k-th scale point gets the value minimum + k, and the
// parameter is marked lv2:integer beside JUCE's lv2:enumeration.
//
// manifest.ttl: JUCE lists the programs as presets with a label only. LV2 has
// no factory flag; hosts (Ardour) take a preset with a description
// (rdfs:comment) for one that came with the plug-in, and one without for a
// preset the user saved. Every program preset gets the given description.
//
// Both mends leave text that is already mended as it is, so running them twice
// changes nothing.
#include <string>

namespace turtlefix
{
// Throws std::runtime_error when a parameter's scale points do not match its
// range step by step (the build then fails instead of shipping wrong values).
std::string scalepoints (const std::string& dsp);
std::string presetcomments (const std::string& manifest, const std::string& comment);
} // namespace turtlefix
