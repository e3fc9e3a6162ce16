// The plug-in's descriptor, shared by the factory and every instance.
#include "source/binding/clapinstance.h"

namespace velloranclap
{
const clap_plugin_descriptor& descriptor()
{
    static const char* const features[] = { "audio-effect", "reverb", "mono", "stereo", "surround", "ambisonic", nullptr };
    static const clap_plugin_descriptor d {
        clap_version_current,
        "com.orchardly.Velloran",
        "Velloran",
        "orchardly",
        "https://orchardly.example/velloran",
        "",
        "",
        "1.0.0",
        "Multi-curve reverb delay.",
        features,
    };
    return d;
}
} // namespace velloranclap
