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
//
// A cut chunk is told from a whole one by its last line: every line is written
// with its line feed, so a chunk whose last field ends without one lost bytes
// (a chunk without the final zero byte is whole). Chunks hosts have stored all
// end that way, so none of them is refused for it.
#include "framework/numbertext.h"
#include "source/curves/curveparams.h"
#include "source/presets/linereader.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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

// "program 3 ("stutter")": numbered as hosts and the renderer number them.
juce::String programlabel (int index, const juce::String& name)
{
    return "program " + juce::String (index + 1) + " (\"" + name + "\")";
}

juce::String nameline (std::string_view line)
{
    // A character takes at most 4 bytes: what lies beyond is cut anyway.
    const auto head = line.substr (0, static_cast<size_t> (VelloranAudioProcessor::maxnamelength) * 4);
    return VelloranAudioProcessor::programname (juce::String::fromUTF8 (head.data(), static_cast<int> (head.size())));
}
} // namespace

juce::String VelloranAudioProcessor::programname (const juce::String& name)
{
    // A line break would shift every later line of the saved state.
    return name.replaceCharacters ("\r\n", "  ").substring (0, maxnamelength);
}

std::string VelloranAudioProcessor::slottext (int k) const
{
    const auto& slot = presets[static_cast<size_t> (k)];
    std::string text = programname (slot.name).toStdString() + "\n" + std::to_string (slot.seed.load()) + "\n";
    for (int j = 0; j < paramcount; ++j)
        text += numbertext::formatfloat (storedvalue (j, slot.values[static_cast<size_t> (j)])) + "\n";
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

// Reads the whole chunk; throws the number readers' errors, or "the state is
// cut short". Values are limited to their parameter's range; a curve that
// breaks the curve invariants is replaced by its default and noted.
VelloranAudioProcessor::parsedstate VelloranAudioProcessor::parsestate (linereader& lines) const
{
    parsedstate state;
    const auto first = lines.next();
    if (first == programline)
    {
        state.oneprogram = true;
        state.slots.push_back (parsestateslot (lines, currentpreset.load(), state.resets));
    }
    else
    {
        numbertext::readint (first);
        state.currentpreset = std::clamp (numbertext::readint (lines.next()), 0, programcount - 1);
        state.selectedslot = std::clamp (numbertext::readint (lines.next()), 0, 4);
        for (int k = 0; k < programcount; ++k)
            state.slots.push_back (parsestateslot (lines, k, state.resets));
    }
    if (! lines.lastended())
        throw std::invalid_argument ("the state is cut short");
    return state;
}

pluginpreset VelloranAudioProcessor::parsestateslot (linereader& lines, int k, stateresets& resets) const
{
    pluginpreset slot;
    slot.name = nameline (lines.next());
    slot.seed = numbertext::readint64 (lines.next());
    for (int j = 0; j < paramcount; ++j)
    {
        const auto line = lines.next();
        auto& value = slot.values[static_cast<size_t> (j)];
        // Written by an earlier version that let a host's NaN through: the
        // value alone is lost, not the state.
        if (numbertext::isnonfinite (line))
        {
            value = parameterat (j).defaultvalue;
            resets.values.add ("The " + juce::String (parameterat (j).name) + " value of " + programlabel (k, slot.name)
                               + " was not a number (line " + juce::String (lines.linenumber()) + ")");
        }
        else
            value = clampedvalue (j, numbertext::readfloat (line));
    }
    for (size_t c = 0; c < static_cast<size_t> (curveindex::count); ++c)
    {
        auto points = readstatecurve (lines);
        if (! curve::isvalid (points))
        {
            resets.curves.add ("Invalid point data in the " + curvetitle (static_cast<int> (c)) + " curve of "
                             + programlabel (k, slot.name));
            points = curve (defaultcurvelist()[c].defaultcurve, ',').points;
        }
        slot.curves.push_back (curve (defaultcurvelist()[c].defaultcurve, ','));
        slot.curves.back().points = std::move (points);
    }
    return slot;
}

// What the saved state and the preset text hold for a value: one that is not
// finite (none should reach a slot) is written as the default, never as "nan".
float VelloranAudioProcessor::storedvalue (int j, float value) const
{
    return std::isfinite (value) ? value : parameterat (j).defaultvalue;
}

float VelloranAudioProcessor::clampedvalue (int j, float value) const
{
    const auto& pot = pots[static_cast<size_t> (j)];
    return std::clamp (value, pot.entry->minimum, pot.entry->maximum);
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

bool VelloranAudioProcessor::loadstate (const void* data, int sizeInBytes, bool currentprogramonly, stateproblems* problems)
{
    std::string text;
    bool utf8 = true;
    if (data != nullptr && sizeInBytes > 0)
    {
        // Reading ends at the first zero byte. The plug-in writes UTF-8 only;
        // bytes that are not (one damaged byte in a name) would have the whole
        // chunk decoded as another encoding, every other name changed with it.
        const auto* bytes = static_cast<const char*> (data);
        const auto length = static_cast<int> (std::find (bytes, bytes + sizeInBytes, '\0') - bytes);
        utf8 = juce::CharPointer_UTF8::isValidString (bytes, length);
        if (utf8)
            text = juce::String::createStringFromData (data, sizeInBytes).toStdString();
    }

    stateproblems found;
    parsedstate state;
    linereader lines (text);
    try
    {
        if (! utf8)
            throw std::invalid_argument ("the state is not UTF-8 text");
        state = parsestate (lines);
    }
    catch (const std::exception& e)
    {
        found.error = e.what();
    }
    catch (...)
    {
        found.error = "unknown error";
    }
    if (found.error.isNotEmpty())
    {
        found.line = lines.linenumber();
        debug ("Error loading saved data: " + found.error + " (line " + juce::String (found.line)
               + "); the state was refused and nothing changed");
        if (problems != nullptr)
            *problems = found;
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
    for (const auto& reset : state.resets.curves)
        debug ("Error loading saved data: " + reset + "; that curve was reset to its default");
    for (const auto& reset : state.resets.values)
        debug ("Error loading saved data: " + reset + "; that value was set to its default");
    found.resetcurves = state.resets.curves;
    found.resetvalues = state.resets.values;
    if (problems != nullptr)
        *problems = found;
    applycurrentslot (true);
    return true;
}

void VelloranAudioProcessor::setStateInformation (const void* data, int sizeInBytes) { loadstate (data, sizeInBytes); }
