// Preset text: the one-line form the clipboard and the factory table use.
#include "framework/fieldreader.h"
#include "framework/numbertext.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cmath>
#include <stdexcept>

juce::String VelloranAudioProcessor::get_preset (int index, char separator)
{
    const auto& slot = presets[static_cast<size_t> (index)];
    std::string text = std::to_string (presetversion) + separator + std::to_string (slot.seed.load()) + separator;
    for (int j = 0; j < paramcount; ++j)
        text += numbertext::formatfloat (storedvalue (j, slot.values[static_cast<size_t> (j)])) + separator;
    {
        const std::lock_guard<curveguard> guard (curvelock);
        for (const auto& c : slot.curves)
            text += c.tostring (separator);
    }
    return juce::String::fromUTF8 (text.c_str(), static_cast<int> (text.size()));
}

// Reads a whole preset text into a slot record; throws the parsers' errors.
pluginpreset VelloranAudioProcessor::parsepreset (const std::string& text, char separator) const
{
    pluginpreset slot;
    fieldreader fields (trimspace (text), separator);
    numbertext::readint (fields.next());
    slot.seed = numbertext::readint64 (fields.next());
    for (int j = 0; j < paramcount; ++j)
        slot.values[static_cast<size_t> (j)] = numbertext::readfloat (fields.next());
    for (const auto& c : defaultcurvelist())
    {
        slot.curves.push_back (curve (c.defaultcurve, ','));
        slot.curves.back().points = curve::readpoints (fields);
    }
    // Every field is written with its separator, the last one included (the
    // editor pastes no text without it): a last field that ends with the text
    // was cut off ("0.5," read as "0.").
    if (! fields.lastended())
        throw std::invalid_argument ("the text is cut short");
    return slot;
}

// Parses first and replaces the slot's contents (all but its name) only once
// the whole text has read, so that a reader of the curves never sees an
// emptied or partial curve.
bool VelloranAudioProcessor::readpreset (const std::string& text, int index, char separator)
{
    auto parsed = parsepreset (text, separator);
    auto& slot = presets[static_cast<size_t> (index)];
    slot.seed = parsed.seed.load();
    slot.values = parsed.values;
    const std::lock_guard<curveguard> guard (curvelock);
    slot.curves = std::move (parsed.curves);
    return true;
}

void VelloranAudioProcessor::set_preset (const juce::String& text, int index, char separator, bool printerrors)
{
    if (index < 0 || index >= slotcount)
        return;
    cancelbuild();
    const auto backup = get_preset (index, ',');
    const pluginpreset saved = presets[static_cast<size_t> (index)];

    juce::String error;
    try
    {
        readpreset (text.toStdString(), index, separator);
    }
    catch (const std::exception& e) { error = juce::String ("Error loading saved data: ") + e.what(); }
    catch (const juce::String& e) { error = "Error loading saved data: " + e; }
    catch (const char* e) { error = juce::String ("Error loading saved data: ") + e; }
    catch (...) { error = "Error loading saved data"; }

    if (error.isNotEmpty())
    {
        if (printerrors)
            debug (error);
        restoreslot (backup, saved, index);
        return;
    }
    if (index == currentpreset)
        applycurrentslot (false);
}

// Restores a slot after a failed load: from its text (so values come back at
// the text form's 6 significant digits); if even that fails — only possible for
// data that never went through the text form — from the saved record, made
// valid. No further attempt is made either way.
void VelloranAudioProcessor::restoreslot (const juce::String& backup, const pluginpreset& saved, int index)
{
    try
    {
        readpreset (backup.toStdString(), index, ',');
    }
    catch (...)
    {
        auto copy = saved;
        sanitiseslot (copy);
        const std::lock_guard<curveguard> guard (curvelock);
        presets[static_cast<size_t> (index)] = copy;
    }
    if (index == currentpreset)
        applycurrentslot (false);
}

void VelloranAudioProcessor::sanitiseslot (pluginpreset& slot)
{
    if (slot.curves.size() != static_cast<size_t> (curveindex::count))
    {
        slot.curves.clear();
        for (const auto& c : defaultcurvelist())
            slot.curves.emplace_back (c.defaultcurve, ',');
    }
    for (size_t c = 0; c < slot.curves.size(); ++c)
        if (! curve::isvalid (slot.curves[c].points))
            slot.curves[c] = curve (defaultcurvelist()[c].defaultcurve, ',');
    for (int j = 0; j < paramcount; ++j)
    {
        auto& value = slot.values[static_cast<size_t> (j)];
        const auto& pot = pots[static_cast<size_t> (j)];
        if (! std::isfinite (value.load()))
            value = pot.entry->defaultvalue;
    }
}
