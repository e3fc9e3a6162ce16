#pragma once
// What a host may announce to any of the plug-in's formats. Plain C++, no JUCE.
#include <cstdint>

// Largest block, in frames, a host may announce (LV2's maxBlockLength, VST3's
// maxSamplesPerBlock). The processor works in pieces, so nothing of its own is
// sized by it, but a larger announcement (-1 read as unsigned, INT32_MAX) is a
// host's fault: the LV2 and VST3 plug-ins refuse it.
inline constexpr int32_t maxhostblock = 1 << 20;
