// velloran-render: the reverb over audio files, offline, from the command line.
// Steps: parse the command line; check every output path; open the input (or
// make the demo); put the sound into a processor; render into temporary files;
// export the impulse and the picture; rename everything into place.
#include "audioinput.h"
#include "demosound.h"
#include "interrupts.h"
#include "options.h"
#include "outputpaths.h"
#include "picture.h"
#include "printable.h"
#include "progressbar.h"
#include "renderer.h"
#include "rendererror.h"
#include "soundsetup.h"
#include "source/curves/curveparams.h"
#include "wavoutput.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace
{
std::string shimmerfile (const std::string& impulsefile)
{
    const std::filesystem::path path (impulsefile);
    return (path.parent_path() / (path.stem().string() + "-shimmer" + path.extension().string())).string();
}

// The processor runs its shimmer path when the Shimmer curve is assigned, up to
// its channel limit.
bool shimmerinuse (VelloranAudioProcessor& p)
{
    return p.findcurve (curveindex::shimmer) != -1 && p.channels() <= VelloranAudioProcessor::maxshimmerchannels;
}

int run (const std::vector<std::string>& arguments)
{
    const auto options = parseoptions (arguments);
    if (options.help)
    {
        std::cout << helptext();
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    installinterrupthandlers();
    auto processor = std::make_unique<VelloranAudioProcessor>();
    if (options.listpresets)
    {
        std::cout << programlist (*processor);
        return 0;
    }

    // No output may be a file the run reads, or another output.
    const std::vector<namedfile> inputs { { "the input", options.input },
                                          { "--state", options.statefile },
                                          { "--preset", options.presetfile } };
    std::vector<namedfile> outputs { { "the output", options.output } };
    if (! options.impulsefile.empty())
        outputs.push_back ({ "--impulse", options.impulsefile });
    if (! options.picturefile.empty())
        outputs.push_back ({ "--picture", options.picturefile });
    checkoutputs (inputs, outputs);

    const auto warn = [] (const std::string& text) { std::cerr << "velloran-render: warning: " << printable (text) << "\n"; };
    auto input = options.input.empty() ? bufferinput (demosound(), demorate) : openinputfile (options.input, warn);
    applysound (*processor, options);
    prepareprocessor (*processor, input->channels(), input->rate());
    // The shimmer impulse's file is checked once it is known to be written
    // (its name is longer than the impulse file's), still before any work.
    if (! options.impulsefile.empty() && shimmerinuse (*processor))
    {
        outputs.push_back ({ "--impulse's shimmer file", shimmerfile (options.impulsefile) });
        checkoutputs (inputs, outputs);
    }

    pendingfile audiofile (options.output);
    renderresult result;
    {
        wavoutput out (audiofile.temporary(), options.output, input->rate(), input->channels(), options.floatoutput);
        progressbar bar (! options.quiet);
        result = render (*processor, *input, options.tail,
                         [&out] (const juce::AudioBuffer<float>& buffer, int count) { out.write (buffer, count); },
                         [&bar] (double fraction) { bar.update (fraction); });
        bar.finish();
        out.finish();
    }
    if (result.nonfiniteinput > 0)
        warn ("input " + options.input + ": " + std::to_string (result.nonfiniteinput)
              + (result.nonfiniteinput == 1 ? " sample is" : " samples are")
              + " not a finite number (NaN or infinite); rendered as silence");

    std::vector<std::unique_ptr<pendingfile>> exports;
    if (! options.impulsefile.empty() || ! options.picturefile.empty())
    {
        const auto impulse = buildimpulse (*processor);
        if (! options.impulsefile.empty())
        {
            exports.push_back (std::make_unique<pendingfile> (options.impulsefile));
            writewav (exports.back()->temporary(), options.impulsefile, impulse.reverb, input->rate(), true);
            if (shimmerinuse (*processor))
            {
                exports.push_back (std::make_unique<pendingfile> (shimmerfile (options.impulsefile)));
                writewav (exports.back()->temporary(), exports.back()->target(), impulse.shimmer, input->rate(), true);
            }
        }
        if (! options.picturefile.empty())
        {
            exports.push_back (std::make_unique<pendingfile> (options.picturefile));
            writepng (drawpicture (*processor, impulse, input->rate()), exports.back()->temporary(), options.picturefile);
        }
    }

    audiofile.commit();
    for (auto& file : exports)
        file->commit();

    if (! options.quiet)
    {
        const double rate = input->rate();
        std::cout << "wrote " << printable (options.output) << " (" << input->channels() << " ch, " << rate << " Hz, "
                  << (options.floatoutput ? "32-bit float" : "24-bit") << ", "
                  << juce::String (static_cast<double> (result.written) / rate, 2) << " s: "
                  << juce::String (static_cast<double> (result.inputsamples) / rate, 2) << " s input + tail)\n";
        for (auto& file : exports)
            std::cout << "wrote " << printable (file->target()) << "\n";
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> arguments (argv + 1, argv + argc);
    try
    {
        return run (arguments);
    }
    // Messages carry names as given: escaped, so that every message is one line.
    catch (const rendererror& e)
    {
        std::cerr << "velloran-render: " << printable (e.what()) << "\n";
        return e.usage ? 2 : 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "velloran-render: " << printable (e.what()) << "\n";
        return 1;
    }
}
