#pragma once
// The parameters' positions in the parameter table (parametertable.h). Plain
// C++, no JUCE: the LV2 ports are laid out from it.

// Parameter indices, in table order, for the code that uses a parameter by name.
namespace paramindex
{
enum : int
{
    dry = 0,
    wet,
    density,
    length,
    sync,
    depth,
    speed,
    curve1,
    curve2,
    curve3,
    curve4,
    highpass,
    highpassres,
    lowpass,
    lowpassres,
    shimmerpitch,
    count
};
} // namespace paramindex
