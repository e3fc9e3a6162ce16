// "clap.preset-load": a preset the host found through the preset discovery
// factory (a program of the bundled location) is loaded by switching to that
// program exactly as the host's program interface does (one undo step named
// after the program). Main thread.
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/binding/clapprograms.h"
#include "source/processor/VelloranAudioProcessor.h"

namespace velloranclap
{
namespace
{
bool presetfromlocation (const clap_plugin* p, uint32_t kind, const char* location, const char* key)
{
    return instance::from (p)->loadpreset (kind, location, key);
}
} // namespace

const clap_plugin_preset_load presetloadextension { presetfromlocation };

bool instance::loadpreset (uint32_t kind, const char* location, const char* key)
{
    assertmainthread();
    const int program = kind == clap_preset_discovery_location_plugin ? programforkey (key) : -1;
    if (processor == nullptr || program < 0)
    {
        if (hostpresetload != nullptr && hostpresetload->on_error != nullptr)
        {
            const juce::String message = kind != clap_preset_discovery_location_plugin
                                             ? juce::String ("Velloran loads only its own programs, not preset files")
                                             : "Velloran has no program with the load key \""
                                                   + juce::String::fromUTF8 (key != nullptr ? key : "") + "\"";
            hostpresetload->on_error (host, kind, location, key, 0, message.toRawUTF8());
        }
        return false;
    }
    processor->setCurrentProgram (program);
    if (hostpresetload != nullptr && hostpresetload->loaded != nullptr)
        hostpresetload->loaded (host, kind, location, key);
    return true;
}
} // namespace velloranclap
