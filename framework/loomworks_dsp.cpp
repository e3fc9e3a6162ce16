/*
 * Builds the parameter tree and one potentiometer per table entry, keeps scale and language in
 * step with a settings file, and connects the processor to its tree as a listener. opensettings
 * has to run before the store methods so that the file's location is set. registerparameters notes
 * each id it listens to, and the destructor uses that list to detach.
 */
#include "framework/loomworks_dsp.h"

#include "framework/parameterlayout.h"

#include <cmath>
#include <limits>

loomworks_dsp::loomworks_dsp (const BusesProperties& buses, const parameterentry* table, size_t count)
    : juce::AudioProcessor (buses), paramcount (static_cast<int> (count))
{
    tree = std::make_unique<juce::AudioProcessorValueTreeState> (*this, &undos, juce::Identifier ("Parameters"),
                                                                  parameterlayout (table, count));
    pots.reserve (count);
    for (size_t j = 0; j < count; ++j)
        pots.emplace_back (table[j]);
}

loomworks_dsp::~loomworks_dsp()
{
    // Detaches while the tree still exists, and only from ids that registerparameters added.
    for (const auto& id : registeredids)
        tree->removeParameterListener (id, this);
    // Writes a change still waiting for the delayed save, which would otherwise be lost on
    // closing.
    if (auto* file = settings.getUserSettings())
        file->saveIfNeeded();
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
            scale = readscale (file->getValue ("UIScale")).value_or (-1.0);
        if (file->containsKey ("Language"))
            if (const auto language = readinteger (file->getValue ("Language")))
                isjapanese = *language % 2 == 0;
    }
}

std::optional<double> loomworks_dsp::readscale (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Checked first because the conversion would accept a leading number and ignore the rest:
    // "1.5x" is refused here instead of reading as 1.5.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.eE+-"))
        return {};
    const double value = trimmed.getDoubleValue();
    // An overflowing "1e999" is caught as infinite, and "25" is refused for exceeding
    // maximumscale.
    if (! std::isfinite (value) || value < minimumscale || value > maximumscale)
        return {};
    return value;
}

std::optional<int> loomworks_dsp::readinteger (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;
    // Nine digits at most, so the value fits an int: 999999999 is below 2147483647. The sign is
    // not counted, so "-12" has two digits.
    if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
        return {};
    return trimmed.getIntValue();
}

void loomworks_dsp::storeuiscale (double newscale)
{
    // Set in memory first, so the choice holds for this instance even when there is no settings
    // file.
    setuiscale (newscale);
    if (auto* file = getsettings())
        file->setValue ("UIScale", newscale);
}

void loomworks_dsp::storelanguage (bool newjapanese)
{
    setjapanese (newjapanese);
    if (auto* file = getsettings())
        file->setValue ("Language", newjapanese ? 2 : 1);
}

juce::PropertiesFile* loomworks_dsp::getsettings() { return settings.getUserSettings(); }

void loomworks_dsp::registerparameters (const std::function<void (int, float)>& take)
{
    for (int j = 0; j < paramcount; ++j)
    {
        auto& pot = pots[static_cast<size_t> (j)];
        auto* parameter = tree->getParameter (pot.entry->id);
        jassert (parameter != nullptr);
        // The parameter holds a normalised value; the table entry turns it into plain units.
        const float plain = pot.entry->denormalise (parameter->getValue());
        take (j, plain);
        if (pot.issmoothed())
        {
            // Current and target start equal, so the first block does not ramp up from a default.
            pot.smoothed.setCurrentAndTargetValue (plain);
            pot.target = plain;
        }
        tree->addParameterListener (pot.entry->id, this);
        registeredids.add (pot.entry->id);
    }
}

void loomworks_dsp::tellotherlisteners (int index)
{
    const char* id = pots[static_cast<size_t> (index)].entry->id;
    auto* parameter = tree->getParameter (id);
    if (parameter == nullptr)
        return;
    // NaN compares unequal to every number, so even an unchanged value passes the tree's
    // comparison.
    if (auto* raw = tree->getRawParameterValue (id))
        raw->store (std::numeric_limits<float>::quiet_NaN());
    tree->removeParameterListener (id, this);
    parameter->sendValueChangedMessageToListeners (parameter->getValue());
    // Listeners are called synchronously above, so the processor rejoins only after the message
    // has gone out.
    tree->addParameterListener (id, this);
}
