#pragma once
// Puts the sound asked for on the command line into a processor, the way a host
// and the editor would: state chunk, program switch, preset text, parameter
// texts through the parameters' own converters, seed. Every refusal throws
// rendererror with one line naming what was wrong.
#include "options.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <string>

// In order: --state, --program, --preset, --set, --seed. Without a seed from
// the state, the preset text or --seed, the program's factory seed is used, so
// that the same command gives the same bytes.
void applysound (VelloranAudioProcessor& p, const renderoptions& options);

// Index (0-based) of a program given by name (any case) or 1-based number; throws when unknown.
int findprogram (VelloranAudioProcessor& p, const std::string& nameornumber);

// Sets one parameter from its display text; throws for an unknown id or a text
// the parameter cannot take (see soundsetup.cpp).
void setparametertext (VelloranAudioProcessor& p, const std::string& id, const std::string& text);

// "  1  hall" lines for --list-presets.
std::string programlist (VelloranAudioProcessor& p);
