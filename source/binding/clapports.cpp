// The ports and their layout: "clap.audio-ports" (one main input and one main
// output, in place), "clap.audio-ports-config" (the listed layouts) and
// "clap.configurable-audio-ports" (any count the host asks for). Main thread;
// the layout changes only while the instance is inactive, and the processor's
// bus layout follows it, so that activate prepares the right channel count.
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/binding/claptext.h"
#include "source/processor/VelloranAudioProcessor.h"

namespace velloranclap
{
namespace
{
uint32_t portscount (const clap_plugin* p, bool isinput) { return instance::from (p)->portcount (isinput); }
bool portsget (const clap_plugin* p, uint32_t index, bool isinput, clap_audio_port_info* info)
{
    return info != nullptr && instance::from (p)->portinfo (index, isinput, *info);
}

uint32_t configscount (const clap_plugin*) { return static_cast<uint32_t> (portconfigs().size()); }
bool configsget (const clap_plugin* p, uint32_t index, clap_audio_ports_config* config)
{
    return config != nullptr && instance::from (p)->configinfo (index, *config);
}
bool configsselect (const clap_plugin* p, clap_id id) { return instance::from (p)->selectconfig (id); }

bool configurablecanapply (const clap_plugin* p, const clap_audio_port_configuration_request* requests, uint32_t count)
{
    return instance::from (p)->canapplyconfiguration (requests, count);
}
bool configurableapply (const clap_plugin* p, const clap_audio_port_configuration_request* requests, uint32_t count)
{
    return instance::from (p)->applyconfiguration (requests, count);
}
} // namespace

const clap_plugin_audio_ports audioportsextension { portscount, portsget };
const clap_plugin_audio_ports_config audioportsconfigextension { configscount, configsget, configsselect };
const clap_plugin_configurable_audio_ports configurableportsextension { configurablecanapply, configurableapply };

uint32_t instance::portcount (bool) const { return 1; }

bool instance::portinfo (uint32_t index, bool isinput, clap_audio_port_info& info) const
{
    if (index != 0)
        return false;
    info = clap_audio_port_info {};
    info.id = 0;
    copytext (isinput ? "Input" : "Output", info.name, sizeof (info.name));
    info.flags = clap_audio_port_is_main;
    info.channel_count = layout.channels;
    info.port_type = layout.porttype();
    info.in_place_pair = 0; // the port with id 0 on the other side
    return true;
}

bool instance::configinfo (uint32_t index, clap_audio_ports_config& config) const
{
    if (index >= portconfigs().size())
        return false;
    const auto& listed = portconfigs()[index];
    const auto l = layoutforconfig (listed.id);
    config = clap_audio_ports_config {};
    config.id = listed.id;
    copytext (listed.name, config.name, sizeof (config.name));
    config.input_port_count = 1;
    config.output_port_count = 1;
    config.has_main_input = true;
    config.main_input_channel_count = l->channels;
    config.main_input_port_type = l->porttype();
    config.has_main_output = true;
    config.main_output_channel_count = l->channels;
    config.main_output_port_type = l->porttype();
    return true;
}

bool instance::selectconfig (clap_id id)
{
    assertmainthread();
    const auto l = layoutforconfig (id);
    return l.has_value() && uselayout (*l);
}

bool instance::canapplyconfiguration (const clap_audio_port_configuration_request* requests, uint32_t count) const
{
    return processor != nullptr && ! active && layoutforrequests (requests, count).has_value();
}

bool instance::applyconfiguration (const clap_audio_port_configuration_request* requests, uint32_t count)
{
    assertmainthread();
    const auto l = layoutforrequests (requests, count);
    return l.has_value() && uselayout (*l);
}

// Main thread, inactive. The processor takes the layout first (it may refuse
// it); only then do the ports report it.
bool instance::uselayout (const portlayout& l)
{
    if (processor == nullptr || active)
        return false;
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (l.channelset());
    buses.outputBuses.add (l.channelset());
    if (! processor->setBusesLayout (buses))
        return false;
    const bool changed = ! (l == layout);
    layout = l;
    if (changed)
        tellhostportschanged();
    return true;
}

// The host is told of what changed, with the flags it supports.
void instance::tellhostportschanged()
{
    if (hostaudioports == nullptr || hostaudioports->rescan == nullptr)
        return;
    uint32_t flags = 0;
    for (const uint32_t flag : { clap_audio_ports_rescan_channel_count, clap_audio_ports_rescan_port_type })
        if (hostaudioports->is_rescan_flag_supported != nullptr && hostaudioports->is_rescan_flag_supported (host, flag))
            flags |= flag;
    if (flags != 0)
        hostaudioports->rescan (host, flags);
}
} // namespace velloranclap
