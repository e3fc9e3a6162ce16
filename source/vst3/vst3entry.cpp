// The VST3 module's entry point. JUCE's wrapper is built with its own
// GetPluginFactory renamed to `jucepluginfactory` (source/vst3/CMakeLists.txt);
// hosts get that factory inside a `factoryfront`.
#include "source/vst3/factoryfront.h"

extern "C" Steinberg::IPluginFactory* PLUGIN_API jucepluginfactory();

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return velloranvst3::factoryfront::shared (&jucepluginfactory);
}
