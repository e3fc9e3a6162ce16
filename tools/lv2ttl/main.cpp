// velloran-lv2-ttl <bundle folder> <plug-in URI> <binary file name> <preset description>
// Writes manifest.ttl and dsp.ttl of the LV2 bundle from a processor built
// here: its parameters (ids, names, ranges, defaults, steps with their
// labels) and its programs (names and values). Exits 1 with a message when
// a file cannot be written or the processor has not the parameters the
// plug-in's ports are made for.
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

lv2turtle::parameter describe (const potentiometer& pot, juce::RangedAudioParameter& p)
{
    lv2turtle::parameter d;
    d.symbol = pot.id.toStdString();
    d.name = p.getName (1024).toStdString();
    d.minimum = pot.minimumvalue;
    d.maximum = pot.maximumvalue;
    d.defaultvalue = p.convertFrom0to1 (p.getDefaultValue());
    d.integer = pot.paramtype == potentiometer::intparam;
    if (d.integer)
        for (int v = static_cast<int> (pot.minimumvalue); v <= static_cast<int> (pot.maximumvalue); ++v)
            d.points.push_back ({ static_cast<double> (v), p.getText (p.convertTo0to1 (static_cast<float> (v)), 1024).toStdString() });
    if (pot.id == "shimmerpitch")
        d.unit = "semitone12TET";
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
    if (processor.paramcount != static_cast<int> (velloranlv2::parametercount))
        throw std::runtime_error ("the processor has " + std::to_string (processor.paramcount) + " parameters, the ports are made for "
                                  + std::to_string (velloranlv2::parametercount));
    for (int k = 0; k < processor.paramcount; ++k)
    {
        const auto& pot = processor.pots.pots[static_cast<size_t> (k)];
        auto* parameter = processor.apvts->getParameter (pot.id);
        if (parameter == nullptr)
            throw std::runtime_error ("no parameter " + pot.id.toStdString());
        p.parameters.push_back (describe (pot, *parameter));
    }
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        lv2turtle::program program;
        program.name = processor.getProgramName (i).toStdString();
        for (int k = 0; k < processor.paramcount; ++k)
            program.values.push_back (processor.presets[static_cast<size_t> (i)].values[static_cast<size_t> (k)]);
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
