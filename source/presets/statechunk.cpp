// The host state chunk: every slot, the current slot and the selected curve slot
// as UTF-8 lines followed by a zero byte (host thread, usually the message thread).
//
// A program chunk (a preset the host saves, one sound) has the first line
// "program" instead of the version, then the current slot's lines as in the
// full chunk. Whichever way it is loaded, it replaces the current slot only.
//
// Loading reads the whole chunk first and changes nothing unless all of it
// reads: a damaged or cut chunk is refused and logged, and the instance keeps
// every program as it was (no mix of old and new programs).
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

namespace
{
constexpr std::string_view programline = "program";

void writechunk (const std::string& text, juce::MemoryBlock& destData)
{
    destData.reset();
    destData.append (text.data(), text.size());
    const char zero = 0;
    destData.append (&zero, 1);
}
} // namespace

std::string VelloranAudioProcessor::slottext (int k) const
{
    const auto& slot = presets[static_cast<size_t> (k)];
    std::string text = onelinename (slot.name) + "\n" + std::to_string (slot.seed.load()) + "\n";
    for (int j = 0; j < paramcount; ++j)
        text += numbertext::formatfloat (slot.values[static_cast<size_t> (j)]) + "\n";
    for (const auto& c : slot.curves)
        text += c.tostring ('\n');
    return text;
}

void VelloranAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::string text;
    text += std::to_string (presetversion) + "\n" + std::to_string (currentpreset.load()) + "\n"
            + std::to_string (selectedslot.load()) + "\n";
    {
        const std::lock_guard<curveguard> guard (curvelock);
        for (int k = 0; k < programcount; ++k)
            text += slottext (k);
    }
    writechunk (text, destData);
}

void VelloranAudioProcessor::getprogramstate (juce::MemoryBlock& destData)
{
    std::string text (programline);
    text += "\n";
    {
        const std::lock_guard<curveguard> guard (curvelock);
        text += slottext (currentpreset.load());
    }
    writechunk (text, destData);
}

// Reads the whole chunk; throws the number readers' errors. Values are limited
// to their parameter's range; a curve that breaks the curve invariants is
// replaced by its default and noted.
VelloranAudioProcessor::parsedstate VelloranAudioProcessor::parsestate (std::string_view text) const
{
    parsedstate state;
    linereader lines (text);
    const auto first = lines.next();
    if (first == programline)
    {
        state.oneprogram = true;
        state.slots.push_back (parsestateslot (lines, 0, state.notes));
        return state;
    }
    numbertext::readint (first);
    state.currentpreset = std::clamp (numbertext::readint (lines.next()), 0, programcount - 1);
    state.selectedslot = std::clamp (numbertext::readint (lines.next()), 0, 4);
    for (int k = 0; k < programcount; ++k)
        state.slots.push_back (parsestateslot (lines, k, state.notes));
    return state;
}

pluginpreset VelloranAudioProcessor::parsestateslot (linereader& lines, int k, juce::StringArray& notes) const
{
    pluginpreset slot;
    const auto name = lines.next();
    slot.name = juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));
    slot.seed = numbertext::readint64 (lines.next());
    for (int j = 0; j < paramcount; ++j)
        slot.values[static_cast<size_t> (j)] = clampedvalue (j, numbertext::readfloat (lines.next()));
    for (size_t c = 0; c < static_cast<size_t> (curveindex::count); ++c)
    {
        auto points = readstatecurve (lines);
        if (! curve::isvalid (points))
        {
            notes.add ("Error loading saved data: Invalid point data in " + pots.curves[c].name + " of program "
                       + juce::String (k) + ", reset to its default");
            points = curve (pots.curves[c].defaultcurve, ',').points;
        }
        slot.curves.push_back (curve (pots.curves[c].defaultcurve, ','));
        slot.curves.back().points = std::move (points);
    }
    return slot;
}

float VelloranAudioProcessor::clampedvalue (int j, float value) const
{
    const auto& pot = pots.pots[static_cast<size_t> (j)];
    return std::clamp (value, pot.minimumvalue, pot.maximumvalue);
}

// One curve: the count line, then x, y, tension lines per point. Nothing is
// reserved from the count, so memory is bounded by the chunk's own size.
std::vector<point> VelloranAudioProcessor::readstatecurve (linereader& lines)
{
    const int count = numbertext::readcount (lines.next());
    std::vector<point> points;
    for (int i = 0; i < count; ++i)
    {
        point p;
        p.x = numbertext::readfloat (lines.next());
        p.y = numbertext::readfloat (lines.next());
        p.tension = numbertext::readfloat (lines.next());
        points.push_back (p);
    }
    return points;
}

bool VelloranAudioProcessor::loadstate (const void* data, int sizeInBytes, bool currentprogramonly)
{
    std::string text;
    if (data != nullptr && sizeInBytes > 0)
        text = juce::String::createStringFromData (data, sizeInBytes).toStdString();

    parsedstate state;
    try
    {
        state = parsestate (text);
    }
    catch (const std::exception& e)
    {
        debug (juce::String ("Error loading saved data: ") + e.what());
        return false;
    }
    catch (...)
    {
        debug ("Error loading saved data");
        return false;
    }

    cancelbuild();
    if (state.oneprogram || currentprogramonly)
    {
        // One sound: it replaces the current slot; the other programs, the
        // current program's number and the editor's selection stay.
        auto& program = state.slots[state.oneprogram ? 0 : static_cast<size_t> (state.currentpreset)];
        const std::lock_guard<curveguard> guard (curvelock);
        presets[static_cast<size_t> (currentpreset.load())] = std::move (program);
    }
    else
    {
        {
            const std::lock_guard<curveguard> guard (curvelock);
            for (size_t k = 0; k < state.slots.size(); ++k)
                presets[k] = std::move (state.slots[k]);
        }
        currentpreset = state.currentpreset;
        selectedslot = state.selectedslot;
    }
    for (const auto& note : state.notes)
        debug (note);
    applycurrentslot (true);
    return true;
}

void VelloranAudioProcessor::setStateInformation (const void* data, int sizeInBytes) { loadstate (data, sizeInBytes); }
