/*
 * Sets the processor up and tears it down, and answers the host's simpler questions about layouts,
 * tail length, program names and the editor. The constructor hooks up the impulse builder, fills
 * the preset slots and then registers the parameters, whose callback feeds both the live state and
 * the current slot. Tail length comes from sample counts shared with the audio thread.
 */
#include "source/processor/VelloranAudioProcessor.h"

#include "source/editor/VelloranAudioProcessorEditor.h"

#include <malloc.h>

#include <charconv>
#include <cmath>

VelloranAudioProcessor::VelloranAudioProcessor()
    : loomworks_dsp (BusesProperties()
                         .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                     parametertable.data(), parametertable.size())
{
    vibratodamper.reset (0.0, 1.0, -1.0, 44100, 0);
    builder.impulsegen.onfailure = [this] (const juce::String& message) { debug (message); };
    builder.setstarter ([this] { startbuildnow(); });
    opensettings (getName());

    loadfactorypresets();

    // Both copies take the same plain value, so the slot that gets saved agrees with what the
    // audio path uses.
    registerparameters ([this] (int j, float plain)
                        {
                            currentstate.values[static_cast<size_t> (j)] = plain;
                            presets[static_cast<size_t> (currentpreset.load())].values[static_cast<size_t> (j)] = plain;
                        });
}

bool VelloranAudioProcessor::is_valid_preset_string (juce::String text, char separator)
{
    return curve::isvalidcurvestring (text, separator);
}

VelloranAudioProcessor::~VelloranAudioProcessor()
{
    // No build may run, or start, once the engine and the buffers it writes go away.
    builder.shutdown();
}

VelloranAudioProcessor::freememoryreturn::~freememoryreturn() { malloc_trim (0); }

bool VelloranAudioProcessor::buildimpulsenow()
{
    // The loader returns false while a curve writer holds the curve guard.
    return builder.buildnow ([this] { return loadbuildinputs(); });
}

bool VelloranAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    // Any non-empty layout passes as long as input and output match; there is no up- or
    // downmixing.
    return input == layouts.getMainOutputChannelSet() && input.size() > 0;
}

double VelloranAudioProcessor::getTailLengthSeconds() const
{
    // The larger count wins, as an older, longer impulse may still ring out: 88200 samples at
    // 44100 Hz give 2 seconds.
    return samplerate > 0 ? static_cast<double> (std::max (playinglength.load(), ringingsamples.load())) / samplerate : 0.0;
}

juce::String VelloranAudioProcessor::ratetext (double rate)
{
    // Handled first because to_chars may print a NaN's sign.
    if (std::isnan (rate))
        return "nan";
    if (std::isinf (rate))
        return rate > 0.0 ? "inf" : "-inf";
    // Ten significant digits: whole rates print without a decimal point.
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), rate, std::chars_format::general, 10).ptr;
    // to_chars writes no terminating zero, so the length is passed explicitly.
    return juce::String (text, static_cast<size_t> (end - text));
}

juce::String VelloranAudioProcessor::unsupportedratetext (double rate)
{
    return "Sample rate " + ratetext (rate) + " Hz is not supported (" + ratetext (minimumrate) + " to "
           + ratetext (maximumrate) + " Hz)";
}

void VelloranAudioProcessor::reportnonfiniteinput()
{
    if (const auto line = nonfinite.takereport(); line.isNotEmpty())
        debug (line);
}

juce::AudioProcessorEditor* VelloranAudioProcessor::createEditor() { return new VelloranAudioProcessorEditor (*this); }

bool VelloranAudioProcessor::hasEditor() const { return true; }

const juce::String VelloranAudioProcessor::getProgramName (int index)
{
    // The bound is the host's 18 programs, not the 20 slots.
    if (index < 0 || index >= programcount)
        return {};
    return presets[static_cast<size_t> (index)].name;
}

void VelloranAudioProcessor::changeProgramName (int index, const juce::String& name)
{
    if (index < 0 || index >= programcount)
        return;
    presets[static_cast<size_t> (index)].name = programname (name);
}

int VelloranAudioProcessor::findcurve (int curvenumber) const
{
    // The lowest slot wins: with curve 5 in slots 2 and 4, the result is 2.
    for (int slot = 1; slot <= 4; ++slot)
        if (static_cast<int> (currentstate.values[static_cast<size_t> (paramindex::curve1 + slot - 1)]) == curvenumber)
            return slot;
    return -1;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VelloranAudioProcessor(); }
