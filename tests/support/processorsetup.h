#pragma once
// The processor prepared and brought to its first impulse as a host would,
// for the tests and the benchmarks alike (no test framework in here).
#include "source/processor/VelloranAudioProcessor.h"

#include <functional>

namespace testsupport
{
// Prepares for a layout of `channels` channels (input = output).
void prepare (VelloranAudioProcessor& p, int channels, double rate, int block);

// Waits for work on other threads: runs `step` (by default a 1 ms sleep) until
// `done` holds, and returns true then. The guard of `guardseconds` is no
// deadline for the work; it only ends a wait that would never end (a broken
// build) with false, however slow or busy the machine.
bool eventually (const std::function<bool()>& done, const std::function<void()>& step = {}, int guardseconds = 300);

// Processes silent blocks (1 ms apart) until the first impulse is in use and
// nothing is left to build; returns true once it is.
bool waitforimpulse (VelloranAudioProcessor& p, int channels, int block);
} // namespace testsupport
