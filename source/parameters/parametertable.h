#pragma once
// Velloran's host parameters: one entry each, in the order of every preset's
// values, of the preset text and of the saved state. To add a parameter, add
// its entry at the end of `parametertable` and its name to `paramindex`; the
// hosts, the state, the presets' value lists and the LV2 ports follow.
#include "framework/parameterentry.h"
#include "source/parameters/paramindex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string_view>


extern const std::array<parameterentry, paramindex::count> parametertable;

inline const parameterentry& parameterat (int index) { return parametertable[static_cast<size_t> (index)]; }
// The index of parameter `id`, or -1.
int parameterindexof (std::string_view id);
inline int parameterindexof (const juce::String& id) { return parameterindexof (std::string_view (id.toRawUTF8())); }

// The units parameter j's text may carry after its number.
juce::StringArray parameterunits (int j);
