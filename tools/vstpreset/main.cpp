// velloran-vstpreset CLASSID FOLDER: writes one VST3 preset file per program
// ("hall.vstpreset" ... "program 8.vstpreset") into FOLDER, each holding that
// program alone as the plug-in saves a preset (loaded, it replaces the current
// program). Run after every VST3 build; scripts/install.sh installs the files
// where VST3 hosts look for a plug-in's presets before they load it.
#include "source/presets/factorypresets.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "vstpresetfile.h"

#include <cstdio>
#include <string>

namespace
{
// The factory seed of "hall" (an instance gives it a new one): the files are
// the same on every build.
int64_t hallseed()
{
    const std::string text = factorypresets()[0].text;
    const auto first = text.find (',');
    return std::stoll (text.substr (first + 1));
}

// Program `k` as a preset chunk.
std::string programchunk (int k)
{
    VelloranAudioProcessor p;
    p.setCurrentProgram (k);
    // The spare programs copy "hall", with its seed plus their number.
    if (k == 0 || k >= 10)
        p.reseed (hallseed() + (k == 0 ? 0 : k));
    juce::MemoryBlock chunk;
    p.getprogramstate (chunk);
    return std::string (static_cast<const char*> (chunk.getData()), chunk.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 || std::string (argv[1]).size() != 32)
        return std::fprintf (stderr, "usage: velloran-vstpreset CLASSID FOLDER\n"), 2;
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (! folder.createDirectory())
        return std::fprintf (stderr, "velloran-vstpreset: cannot create %s\n", argv[2]), 1;
    for (int k = 0; k < VelloranAudioProcessor::programcount; ++k)
    {
        const auto chunk = programchunk (k);
        VelloranAudioProcessor names;
        const auto name = names.getProgramName (k);
        const auto bytes = vstpresetfile::write (argv[1], chunk);
        const auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".vstpreset");
        if (chunk.empty() || ! file.replaceWithData (bytes.data(), bytes.size()))
            return std::fprintf (stderr, "velloran-vstpreset: cannot write %s\n", file.getFullPathName().toRawUTF8()), 1;
    }
    return 0;
}
