#include "framework/loomworks_dsp.h"

#include <cmath>

loomworks_dsp::loomworks_dsp (const BusesProperties& buses, juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (buses)
{
    apvts = std::make_unique<juce::AudioProcessorValueTreeState> (*this, &undomanager, juce::Identifier ("Parameters"),
                                                                  std::move (layout));
    for (auto& slot : presets)
        slot.curves.clear();
}

loomworks_dsp::~loomworks_dsp()
{
    for (const auto& id : registeredids)
        apvts->removeParameterListener (id, this);
    if (auto* file = settings.getUserSettings())
        file->saveIfNeeded();
}

juce::String loomworks_dsp::get_preset (int, char) { return "[NOT IMPLEMENTED]"; }

void loomworks_dsp::set_preset (const juce::String&, int, char, bool) {}

bool loomworks_dsp::is_valid_preset_string (juce::String text, char separator)
{
    return curve::isvalidcurvestring (text, separator);
}

void loomworks_dsp::opensettings (const juce::String& applicationname)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationname;
    options.filenameSuffix = ".settings";
   #if JUCE_LINUX || JUCE_BSD
    // In the per-user configuration folder (XDG), not directly in the home folder.
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile (applicationname)
                             .getFullPathName();
   #else
    options.folderName = applicationname;
   #endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    settings.setStorageParameters (options);

    // A file that cannot be read or is not XML reads as empty, and a value
    // that is not what the key holds is ignored: the defaults apply, and the
    // next change rewrites the file.
    if (auto* file = getsettings())
    {
        if (file->containsKey ("UIScale"))
            uiscale = readscale (file->getValue ("UIScale")).value_or (-1.0);
        if (file->containsKey ("Language"))
            if (const auto language = readinteger (file->getValue ("Language")))
                japanese = *language % 2 == 0;
    }
}

std::optional<double> loomworks_dsp::readscale (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.eE+-"))
        return {};
    const double value = trimmed.getDoubleValue();
    if (! std::isfinite (value) || value < minimumscale || value > maximumscale)
        return {};
    return value;
}

std::optional<int> loomworks_dsp::readinteger (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;
    if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
        return {};
    return trimmed.getIntValue();
}

void loomworks_dsp::storeuiscale (double scale)
{
    uiscale = scale;
    if (auto* file = getsettings())
        file->setValue ("UIScale", scale);
}

void loomworks_dsp::storelanguage (bool isjapanese)
{
    japanese = isjapanese;
    if (auto* file = getsettings())
        file->setValue ("Language", isjapanese ? 2 : 1);
}

juce::PropertiesFile* loomworks_dsp::getsettings() { return settings.getUserSettings(); }

void loomworks_dsp::registerparameters()
{
    for (int j = 0; j < paramcount; ++j)
    {
        auto& pot = pots.pots[static_cast<size_t> (j)];
        auto* parameter = apvts->getParameter (pot.id);
        jassert (parameter != nullptr);
        const float plain = pot.denormalise (parameter->getValue());
        currentstate.values[static_cast<size_t> (j)] = plain;
        presets[static_cast<size_t> (currentpreset.load())].values[static_cast<size_t> (j)] = plain;
        if (pot.smoothtime > 0.0f)
        {
            pot.smoothed.setCurrentAndTargetValue (plain);
            pot.target = plain;
        }
        apvts->addParameterListener (pot.id, this);
        registeredids.add (pot.id);
    }
}
