#pragma once
// The programs as presets of the plug-in's bundled location: their names and
// load keys (the program number in decimal). Static data; any thread, no
// JUCE needed (the preset indexer may run without any instance).
#include <string>

namespace velloranclap
{
// Number of programs offered (the ten factory presets and eight spares).
int programcount();
// Name of program `index` (0 <= index < programcount()) as a new instance has it.
std::string programname (int index);
// The program a load key names: the key is the program number written in
// decimal without sign, spaces or leading zeros. -1 for anything else.
int programforkey (const char* key);

// The preset discovery factory of the entry point.
const void* presetdiscoveryfactory();
} // namespace velloranclap
