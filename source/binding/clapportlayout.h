#pragma once
// The channel layouts the plug-in's ports can take. Input and output always
// share one layout (the processor accepts any layout whose input equals its
// output and treats every channel alike; the layout only tells the host how
// the channels are meant). Pure data, no JUCE state: any thread.
#include "source/binding/clap_abi.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

namespace velloranclap
{
constexpr uint32_t maxlayoutchannels = 64;

enum class portkind
{
    mono,
    stereo,
    surround,
    ambisonic, // ACN ordering, SN3D normalisation
    discrete,  // a channel count without a named layout
};

struct portlayout
{
    // The listed configuration this layout is, or clap_invalid_id for one a
    // host asked for by channel count.
    clap_id configid = clap_invalid_id;
    uint32_t channels = 2;
    portkind kind = portkind::stereo;
    // Surround only: the speaker position of each channel.
    std::array<uint8_t, maxlayoutchannels> speakers {};

    // "mono", "stereo", "surround", "ambisonic", or null (discrete).
    const char* porttype() const;
    juce::AudioChannelSet channelset() const;
    bool operator== (const portlayout& other) const;
};

// The configurations offered through "clap.audio-ports-config", in menu order.
// Their ids are stored in hosts' projects: never change or reuse one.
struct portconfig
{
    clap_id id;
    const char* name;
};
const std::array<portconfig, 7>& portconfigs();

// The layout of a listed configuration; nothing for an unknown id.
std::optional<portlayout> layoutforconfig (clap_id id);
// The layout a set of configuration requests asks for: every request is for
// the main port (index 0), input and output ask for the same count (1..64) and
// type, surround maps name known speakers once each, ambisonic counts are
// squares with ACN / SN3D. Nothing when the requests cannot be met.
std::optional<portlayout> layoutforrequests (const clap_audio_port_configuration_request* requests, uint32_t count);
} // namespace velloranclap
