// The host state chunk: every slot, the current slot and the selected curve slot
// as UTF-8 lines followed by a zero byte (host thread, usually the message thread).
#include "framework/numbertext.h"
#include "source/presets/linereader.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <algorithm>
#include <stdexcept>

namespace
{
std::string onelinename (const juce::String& name)
{
    return name.replaceCharacters ("\r\n", "  ").toStdString();
}
} // namespace

void VelloranAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::string text;
    text += std::to_string (presetversion) + "\n" + std::to_string (currentpreset.load()) + "\n"
            + std::to_string (selectedslot.load()) + "\n";
    {
        const std::lock_guard<curveguard> guard (curvelock);
        for (int k = 0; k < programcount; ++k)
        {
            const auto& slot = presets[static_cast<size_t> (k)];
            text += onelinename (slot.name) + "\n" + std::to_string (slot.seed.load()) + "\n";
            for (int j = 0; j < paramcount; ++j)
                text += numbertext::formatfloat (slot.values[static_cast<size_t> (j)]) + "\n";
            for (const auto& c : slot.curves)
                text += c.tostring ('\n');
        }
    }
    destData.reset();
    destData.append (text.data(), text.size());
    const char zero = 0;
    destData.append (&zero, 1);
}

// Reads the chunk into the slots; values are stored as soon as they are read,
// so what came before an error stays. Throws the number readers' errors.
void VelloranAudioProcessor::readstate (std::string_view text)
{
    linereader lines (text);
    numbertext::readint (lines.next());
    currentpreset = std::clamp (numbertext::readint (lines.next()), 0, programcount - 1);
    selectedslot = std::clamp (numbertext::readint (lines.next()), 0, 4);

    for (int k = 0; k < programcount; ++k)
    {
        auto& slot = presets[static_cast<size_t> (k)];
        const auto name = lines.next();
        slot.name = juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));
        slot.seed = numbertext::readint64 (lines.next());
        for (int j = 0; j < paramcount; ++j)
            slot.values[static_cast<size_t> (j)] = clampedvalue (j, numbertext::readfloat (lines.next()));
        for (size_t c = 0; c < static_cast<size_t> (curveindex::count); ++c)
            readstatecurve (lines, k, c);
    }
}

float VelloranAudioProcessor::clampedvalue (int j, float value) const
{
    const auto& pot = pots.pots[static_cast<size_t> (j)];
    return std::clamp (value, pot.minimumvalue, pot.maximumvalue);
}

// One curve: the count line (a float truncated toward zero), then x, y, tension
// lines per point. The slot's curve is replaced only once the curve is read
// whole; a curve that breaks the curve invariants is replaced by its default.
void VelloranAudioProcessor::readstatecurve (linereader& lines, int slotindex, size_t c)
{
    const float count = numbertext::readfloat (lines.next());
    std::vector<point> points;
    for (long long i = 0; i < static_cast<long long> (count); ++i)
    {
        point p;
        p.x = numbertext::readfloat (lines.next());
        p.y = numbertext::readfloat (lines.next());
        p.tension = numbertext::readfloat (lines.next());
        points.push_back (p);
    }
    if (! curve::isvalid (points))
    {
        debug ("Error loading saved data: Invalid point data in " + pots.curves[c].name + " of program "
               + juce::String (slotindex) + ", reset to its default");
        points = curve (pots.curves[c].defaultcurve, ',').points;
    }
    const std::lock_guard<curveguard> guard (curvelock);
    auto& slot = presets[static_cast<size_t> (slotindex)];
    if (slot.curves.size() != static_cast<size_t> (curveindex::count))
        sanitiseslot (slot);
    slot.curves[c].points = std::move (points);
}

void VelloranAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    cancelbuild();
    std::string text;
    if (data != nullptr && sizeInBytes > 0)
    {
        const auto decoded = juce::String::createStringFromData (data, sizeInBytes);
        text = decoded.toStdString();
    }
    try
    {
        readstate (text);
    }
    catch (const std::exception& e) { debug (juce::String ("Error loading saved data: ") + e.what()); }
    catch (...) { debug ("Error loading saved data"); }
    applycurrentslot (true);
}
