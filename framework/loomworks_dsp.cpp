#include "framework/loomworks_dsp.h"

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
    options.folderName = applicationname;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    settings.setStorageParameters (options);

    if (auto* file = getsettings())
    {
        if (file->containsKey ("UIScale"))
            uiscale = file->getDoubleValue ("UIScale");
        if (file->containsKey ("Language"))
            japanese = file->getIntValue ("Language") % 2 == 0;
    }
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
