#pragma once
// One preset slot: a complete sound.
#include "framework/relaxed.h"
#include "source/curves/curve.h"
#include "source/parameters/parametertable.h"

#include <array>
#include <cstdint>
#include <vector>

struct pluginpreset
{
    juce::String name;
    // The eight curves in curve-index order. Writers change them only while
    // holding the processor's curve guard; readers on the audio thread copy them
    // under the same guard (see curveguard).
    std::vector<curve> curves;
    // Plain parameter values in parameter-table order; read by the audio thread.
    std::array<relaxed<float>, paramindex::count> values {};
    // Seed of the slot's random generators; 0 means not yet assigned.
    relaxed<int64_t> seed { 0 };
};
