#pragma once
// The factory presets: names and preset texts of slots 0..9.
#include <array>

struct factorypreset
{
    const char* name;
    const char* text;
};

const std::array<factorypreset, 10>& factorypresets();
