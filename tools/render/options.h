#pragma once
// The command line of velloran-render, parsed into plain fields. Parsing checks
// the form only (known options, arguments present, numbers that are numbers,
// file name endings); what the names and texts mean is checked later against
// the processor (soundsetup) and the file system (outputpaths, audioinput).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct renderoptions
{
    bool help = false;
    bool listpresets = false;

    std::string input;  // empty: the embedded demo
    std::string output; // empty: derived from the input (or velloran-demo.wav)

    std::string program; // name or 1-based number
    std::string presetfile;
    std::string statefile;
    std::vector<std::pair<std::string, std::string>> sets; // id, text, in order given
    std::optional<int64_t> seed;

    bool floatoutput = false;
    bool tail = true;
    bool quiet = false;
    std::string impulsefile;
    std::string picturefile;
};

// Throws rendererror (usage) on a malformed command line.
renderoptions parseoptions (const std::vector<std::string>& arguments);

// The --help text.
std::string helptext();

// Default output for an input path: "<folder>/<stem>-velloran.wav"; for the demo "velloran-demo.wav".
std::string defaultoutput (const std::string& input);
