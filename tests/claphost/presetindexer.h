#pragma once
// The host side of preset discovery: runs every provider of a plug-in's
// preset discovery factory and collects the locations and presets it declares.
#include "source/binding/clap_abi.h"
#include "tests/claphost/claphost.h"

#include <string>
#include <vector>

namespace claphost
{
struct discoveredpreset
{
    std::string name;
    std::string loadkey;
    uint32_t flags = 0;
    std::vector<std::string> pluginids; // "abi:id"
    uint32_t locationkind = 0;
    bool locationnull = false;
};

struct presetscan
{
    std::vector<clap_preset_discovery_location> locations;
    std::vector<discoveredpreset> presets;
    std::vector<std::string> errors;
};

// Fails the calling test when the factory or a provider is missing.
presetscan scanpresets (const module& m);
} // namespace claphost
