// What the channels of a surround or ambisonic layout are: "clap.surround"
// (the speaker of each channel) and "clap.ambisonic" (ACN ordering, SN3D
// normalisation). Main thread.
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"

#include <algorithm>

namespace velloranclap
{
namespace
{
bool surroundmasksupported (const clap_plugin* p, uint64_t mask) { return instance::from (p)->channelmasksupported (mask); }
uint32_t surroundmap (const clap_plugin* p, bool isinput, uint32_t port, uint8_t* map, uint32_t capacity)
{
    return map == nullptr ? 0 : instance::from (p)->channelmap (isinput, port, map, capacity);
}

bool ambisonicsupported (const clap_plugin* p, const clap_ambisonic_config* config)
{
    return config != nullptr && instance::from (p)->ambisonicsupported (*config);
}
bool ambisonicget (const clap_plugin* p, bool isinput, uint32_t port, clap_ambisonic_config* config)
{
    return config != nullptr && instance::from (p)->ambisonicconfig (isinput, port, *config);
}
} // namespace

const clap_plugin_surround surroundextension { surroundmasksupported, surroundmap };
const clap_plugin_ambisonic ambisonicextension { ambisonicsupported, ambisonicget };

// Every channel is processed alike, so any set of known speakers can be
// configured (through "clap.configurable-audio-ports").
bool instance::channelmasksupported (uint64_t mask) const
{
    return mask != 0 && (mask >> clap_surround_positions) == 0;
}

uint32_t instance::channelmap (bool, uint32_t port, uint8_t* map, uint32_t capacity) const
{
    if (port != 0 || layout.kind != portkind::surround || capacity < layout.channels)
        return 0;
    std::copy (layout.speakers.begin(), layout.speakers.begin() + layout.channels, map);
    return layout.channels;
}

bool instance::ambisonicsupported (const clap_ambisonic_config& config) const
{
    return config.ordering == clap_ambisonic_ordering_acn && config.normalization == clap_ambisonic_normalization_sn3d;
}

bool instance::ambisonicconfig (bool, uint32_t port, clap_ambisonic_config& config) const
{
    if (port != 0 || layout.kind != portkind::ambisonic)
        return false;
    config.ordering = clap_ambisonic_ordering_acn;
    config.normalization = clap_ambisonic_normalization_sn3d;
    return true;
}
} // namespace velloranclap
