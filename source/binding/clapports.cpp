// "clap.audio-ports": one main input and one main output port, in place.
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/binding/claptext.h"

namespace velloranclap
{
namespace
{
uint32_t portscount (const clap_plugin* p, bool isinput) { return instance::from (p)->portcount (isinput); }
bool portsget (const clap_plugin* p, uint32_t index, bool isinput, clap_audio_port_info* info)
{
    return info != nullptr && instance::from (p)->portinfo (index, isinput, *info);
}
} // namespace

const clap_plugin_audio_ports audioportsextension { portscount, portsget };

uint32_t instance::portcount (bool) const { return 1; }

bool instance::portinfo (uint32_t index, bool isinput, clap_audio_port_info& info) const
{
    if (index != 0)
        return false;
    info = clap_audio_port_info {};
    info.id = 0;
    copytext (isinput ? "Input" : "Output", info.name, sizeof (info.name));
    info.flags = clap_audio_port_is_main;
    info.channel_count = 2;
    info.port_type = clapids::portstereo;
    info.in_place_pair = 0; // the port with id 0 on the other side
    return true;
}
} // namespace velloranclap
