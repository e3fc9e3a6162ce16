#pragma once
// The built VST3 bundle as a host loads it, through JUCE's own VST3 hosting
// (a separate copy of JUCE in the test executable), and what such a host
// keeps of it: the state it saves.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>

// The plug-in's settings file goes to a scratch home, not the user's, for
// the whole process (the loaded bundle stays loaded), removed when it ends.
inline const juce::File& scratchhome()
{
    struct scratchfolder
    {
        scratchfolder()
        {
            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~scratchfolder() { folder.deleteRecursively(); }
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velloran-vst3-home", "");
    };
    static const scratchfolder home;
    return home.folder;
}

// A new instance set up for `rate` and `block` (not yet prepared); null when
// the bundle does not load, with the reason in `error`.
inline std::unique_ptr<juce::AudioPluginInstance> createvst3 (juce::String& error, double rate = 48000.0, int block = 512)
{
    scratchhome();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, juce::File (VELLORAN_VST3_BUNDLE).getFullPathName());
    if (found.size() != 1)
    {
        error = "the bundle holds " + juce::String (found.size()) + " plug-ins";
        return nullptr;
    }
    return format.createInstanceFromDescription (*found[0], rate, block, error);
}

// A new instance, prepared at 48 kHz and 512 frames; null when it does not load.
inline std::unique_ptr<juce::AudioPluginInstance> loadplugin()
{
    juce::String error;
    auto plugin = createvst3 (error);
    if (plugin != nullptr)
        plugin->prepareToPlay (48000.0, 512);
    return plugin;
}

// What a host stores for the instance (JUCE's wrapper of the component's and
// the controller's states).
inline juce::MemoryBlock savedstate (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}
