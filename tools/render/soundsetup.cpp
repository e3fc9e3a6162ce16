#include "soundsetup.h"

#include "framework/numbertext.h"
#include "filecheck.h"
#include "rendererror.h"
#include "source/curves/curveparams.h"
#include "source/presets/factorypresets.h"
#include "source/parameters/parametertable.h"

#include <juce_core/juce_core.h>

#include <cctype>

namespace
{
std::string trimmed (const std::string& text) { return juce::String (text).trim().toStdString(); }

bool isnumberstart (const std::string& text)
{
    // The converters read a leading decimal number: optional sign, digits with
    // at most one ".", at least one digit (numbertext::leadingnumber's rule).
    size_t i = 0;
    while (i < text.size() && std::isspace (static_cast<unsigned char> (text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i < text.size() && text[i] == '.')
        ++i;
    return i < text.size() && std::isdigit (static_cast<unsigned char> (text[i]));
}

// The newest line of the processor's diagnostic log, without its time stamp and
// the loaders' "Error loading saved data: " prefix.
std::string lastlogmessage (VelloranAudioProcessor& p)
{
    auto text = p.getdebugtext();
    auto line = text.fromLastOccurrenceOf ("\n", false, false);
    line = line.fromFirstOccurrenceOf (" ", false, false);
    line = line.replace ("Error loading saved data: ", "").replace ("Error loading saved data", "");
    if (line == "stof" || line == "stoi" || line == "stoll")
        line = "a field that should be a number is not one";
    return line.isEmpty() ? std::string ("not readable") : line.toStdString();
}

// What was wrong with a state, in words: "line 6 should hold a number",
// "the state is cut short (line 1803)", "invalid point data in the Volume
// curve of program 1 ("hall")".
std::string stateproblemtext (const VelloranAudioProcessor::stateproblems& problems)
{
    const auto& error = problems.error;
    if (error.isEmpty())
    {
        const auto first = problems.resetcurves.isEmpty() ? problems.resetvalues[0] : problems.resetcurves[0];
        return (first.substring (0, 1).toLowerCase() + first.substring (1)).toStdString();
    }
    if (error == "stof" || error == "stoi" || error == "stoll")
        return "line " + std::to_string (problems.line) + " should hold a number";
    return error.toStdString() + " (line " + std::to_string (problems.line) + ")";
}

juce::MemoryBlock readwholefile (const std::string& option, const std::string& path)
{
    requireregularfile (option, path);
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    // Far beyond any real state or preset (a few kilobytes); keeps sizes within int.
    constexpr juce::int64 limit = 64 << 20;
    if (file.getSize() > limit)
        throw rendererror (option + " " + path + ": the file is too large (" + std::to_string (file.getSize())
                           + " bytes; a state or preset file has at most " + std::to_string (limit) + ")");
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        throw rendererror (option + " " + path + ": cannot read the file");
    return data;
}

// The seed a program has in the factory table, independent of the clock: the
// second field of its preset text; "program N" slots derive from the first.
int64_t factoryseed (int index)
{
    const auto& table = factorypresets();
    const auto& source = table[static_cast<size_t> (index < static_cast<int> (table.size()) ? index : 0)];
    const std::string text (source.text);
    const auto comma = text.find (',');
    const auto end = text.find (',', comma + 1);
    const int64_t seed = numbertext::readint64 (std::string_view (text).substr (comma + 1, end - comma - 1));
    return index < static_cast<int> (table.size()) ? seed : seed + index;
}
// What follows the number is one of the parameter's units or nothing: "1.5x"
// or "2 5" is a mistake on the command line, not 1.5 or 2.
void requireunit (const std::string& id, const std::string& text, const juce::String& value)
{
    const auto utf8 = value.toStdString();
    const auto rest = juce::String (std::string (numbertext::afterleadingnumber (utf8))).trim();
    const int j = parameterindexof (std::string_view (id));
    const auto units = parameterunits (j);
    if (rest.isEmpty() || units.contains (rest, true))
        return;
    throw rendererror ("--set " + id + "=" + text + ": \"" + rest.toStdString() + "\" after the number is not a unit of "
                           + std::string (parameterat (j).name)
                           + (units.isEmpty() ? " (it takes a plain number)"
                                              : " (it takes " + units.joinIntoString (", ").toStdString() + ")"),
                       true);
}
} // namespace

int findprogram (VelloranAudioProcessor& p, const std::string& nameornumber)
{
    const auto wanted = juce::String (nameornumber).trim();
    const int count = p.getNumPrograms();
    if (wanted.containsOnly ("0123456789") && wanted.isNotEmpty() && wanted.length() <= 6)
    {
        const int number = wanted.getIntValue();
        if (number >= 1 && number <= count)
            return number - 1;
    }
    for (int k = 0; k < count; ++k)
        if (p.getProgramName (k).trim().equalsIgnoreCase (wanted))
            return k;
    throw rendererror ("unknown program '" + nameornumber + "' (--list-presets shows the 1-"
                       + std::to_string (count) + " programs)", true);
}

void setparametertext (VelloranAudioProcessor& p, const std::string& id, const std::string& text)
{
    auto* parameter = p.apvts().getParameter (juce::String (id));
    if (parameter == nullptr)
    {
        juce::StringArray ids;
        for (const auto& entry : parametertable)
            ids.add (entry.id);
        throw rendererror ("unknown parameter '" + id + "' in --set (ids: " + ids.joinIntoString (" ").toStdString() + ")",
                           true);
    }

    // What a parameter "cannot take": its converters never fail (they fall back
    // to 0 or clamp), so the text is checked first. A curve slot needs one of
    // the curve names; every numeric parameter needs a text that starts with a
    // number, and the two integer parameters that can be off also take "off".
    // Numbers outside a parameter's range are limited to it, as in the editor.
    juce::String value (trimmed (text));
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        const int index = choice->choices.indexOf (value, true);
        if (index < 0)
            throw rendererror ("--set " + id + "=" + text + ": not a curve name (one of: "
                               + choice->choices.joinIntoString (", ").toStdString() + ")",
                               true);
        value = choice->choices[index];
    }
    else
    {
        const bool canbeoff = dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr;
        const bool off = canbeoff && value.equalsIgnoreCase ("off");
        if (! off && ! isnumberstart (value.toStdString()))
            throw rendererror ("--set " + id + "=" + text + ": " + parameter->getName (64).toStdString()
                                   + " needs a number" + (canbeoff ? " or \"off\"" : "") + " (for example "
                                   + parameter->getCurrentValueAsText().toStdString() + ")",
                               true);
        if (! off)
            requireunit (id, text, value);
    }
    parameter->setValueNotifyingHost (parameter->getValueForText (value));
}

void applysound (VelloranAudioProcessor& p, const renderoptions& options)
{
    bool seedfromsource = false;

    if (! options.statefile.empty())
    {
        const auto data = readwholefile ("--state", options.statefile);
        VelloranAudioProcessor::stateproblems problems;
        p.loadstate (data.getData(), static_cast<int> (data.getSize()), false, &problems);
        // A state the plug-in would load with a curve or a value reset to its
        // default is refused too: the render would not be the sound that was saved.
        if (problems.error.isNotEmpty() || ! problems.resetcurves.isEmpty() || ! problems.resetvalues.isEmpty())
            throw rendererror ("--state " + options.statefile + ": not a valid Velloran state (" + stateproblemtext (problems)
                               + "); nothing was rendered");
        seedfromsource = true;
    }

    if (! options.program.empty())
    {
        const int index = findprogram (p, options.program);
        // A program whose seed is still unassigned would take one from the clock.
        if (seedfromsource && p.program (index).seed == 0)
            p.seedprogram (index, factoryseed (index));
        p.setCurrentProgram (index);
    }
    if (! seedfromsource)
    {
        // Program 1 and the "program N" slots are seeded from the clock at
        // construction; every program gets its table seed instead.
        const int index = p.getCurrentProgram();
        p.seedprogram (index, factoryseed (index));
    }

    if (! options.presetfile.empty())
    {
        const auto data = readwholefile ("--preset", options.presetfile);
        // Decoded as the state loader decodes its chunk: a UTF-8 byte-order
        // mark, which some editors write, is skipped.
        const auto text = juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize())).trim();
        if (text.isEmpty())
            throw rendererror ("--preset " + options.presetfile + ": the file is empty");
        if (text.containsChar ('\n') || text.containsChar ('\r'))
            throw rendererror ("--preset " + options.presetfile + ": a preset text is one line");
        const auto before = p.getdebugtext();
        p.set_preset (text, p.getCurrentProgram(), ',', true);
        if (p.getdebugtext() != before)
            throw rendererror ("--preset " + options.presetfile + ": not a valid preset text (" + lastlogmessage (p)
                               + "); nothing was rendered");
    }

    for (const auto& [id, text] : options.sets)
        setparametertext (p, id, text);

    const int current = p.getCurrentProgram();
    p.seedprogram (current, options.seed ? *options.seed : p.program (current).seed.load());
}

std::string programlist (VelloranAudioProcessor& p)
{
    std::string text;
    for (int k = 0; k < p.getNumPrograms(); ++k)
        text += juce::String (k + 1).paddedLeft (' ', 3).toStdString() + "  " + p.getProgramName (k).toStdString() + "\n";
    return text;
}
