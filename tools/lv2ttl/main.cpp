// velloran-lv2-ttl <bundle folder> <plug-in URI> <binary file name> <preset description>
// Writes manifest.ttl and dsp.ttl of the LV2 bundle from a processor built
// here: its parameters (ids, names, ranges, defaults, steps with their
// labels) and its programs (names and values). Exits 1 with a message when
// a file cannot be written.
#include "turtle.h"

#include "source/lv2/lv2ports.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

namespace
{
void writefile (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    if (! out)
        throw std::runtime_error ("cannot write " + path);
}

// A parameter's port, from its entry; the texts of stepped values are the
// host parameter's own (with room for the long form: "12 semitones").
lv2turtle::parameter describe (const parameterentry& entry, juce::RangedAudioParameter& p)
{
    lv2turtle::parameter d;
    d.symbol = entry.id;
    d.name = entry.name;
    d.minimum = entry.minimum;
    d.maximum = entry.maximum;
    d.defaultvalue = entry.defaultvalue;
    d.integer = entry.isstepped();
    if (d.integer)
        for (int v = static_cast<int> (entry.minimum); v <= static_cast<int> (entry.maximum); ++v)
            d.points.push_back ({ static_cast<double> (v), p.getText (p.convertTo0to1 (static_cast<float> (v)), 1024).toStdString() });
    if (entry.lv2unit != nullptr)
        d.unit = entry.lv2unit;
    return d;
}

lv2turtle::plugin describe (VelloranAudioProcessor& processor, const std::string& uri, const std::string& binary)
{
    lv2turtle::plugin p;
    p.uri = uri;
    p.binary = binary;
    p.name = processor.getName().toStdString();
    p.description = "Multi-curve reverb delay.";
    p.vendor = "orchardly";
    p.homepage = "https://orchardly.example/velloran";
    p.license = "https://spdx.org/licenses/GPL-3.0-or-later";
    for (const auto& entry : parametertable)
    {
        auto* parameter = processor.apvts().getParameter (entry.id);
        if (parameter == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + entry.id);
        p.parameters.push_back (describe (entry, *parameter));
    }
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        lv2turtle::program program;
        program.name = processor.getProgramName (i).toStdString();
        for (size_t k = 0; k < parametertable.size(); ++k)
            program.values.push_back (processor.program (i).values[k]);
        p.programs.push_back (program);
    }
    return p;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: velloran-lv2-ttl <bundle folder> <plug-in URI> <binary file name> <preset description>\n";
        return 1;
    }
    try
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        auto plugin = [&]
        {
            VelloranAudioProcessor processor;
            return describe (processor, argv[2], argv[3]);
        }();
        plugin.presetcomment = argv[4];
        const std::string folder = argv[1];
        writefile (folder + "/manifest.ttl", lv2turtle::manifest (plugin));
        writefile (folder + "/dsp.ttl", lv2turtle::dsp (plugin));
    }
    catch (const std::exception& e)
    {
        std::cerr << "velloran-lv2-ttl: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
