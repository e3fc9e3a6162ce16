/*
 * Picks an installed font from a preference list and wraps text greedily, word by word, to a width
 * measured in the popup menu font.
 */
#include "framework/loomworks_look_n_feel.h"

juce::String loomworks_look_n_feel::find_font (const juce::String& preferences)
{
    juce::StringArray wanted;
    wanted.addTokens (preferences, "|", "");
    const auto installed = juce::Font::findAllTypefaceNames();
    // The order of the preferences decides, not that of the installed list.
    for (const auto& name : wanted)
        if (installed.contains (name, false))
            return name;
    return "None";
}

juce::String loomworks_look_n_feel::add_line_breaks (juce::String text, int width)
{
    const auto font = getPopupMenuFont();
    const float limit = static_cast<float> (width) * scale;
    juce::String result;
    float linewidth = 0.0f;
    juce::StringArray words;
    words.addTokens (text, " ", "");
    for (const auto& word : words)
    {
        // Only the part before a word's own line feed counts towards the current line.
        const auto piece = (linewidth != 0.0f ? " " : "") + word.upToFirstOccurrenceOf ("\n", false, false);
        const float wordwidth = font.getStringWidthFloat (piece);
        if (linewidth != 0.0f)
        {
            // Reaching the limit already breaks: with width 100 and scale 1.5, a 120 pixel line
            // plus a 30 pixel piece wraps.
            if (limit <= linewidth + wordwidth)
            {
                result << "\n" << word;
                linewidth = 0.0f;
            }
            else
                result << " " << word;
        }
        else
            result << word;
        if (word.containsChar ('\n'))
            linewidth = font.getStringWidthFloat (word.fromLastOccurrenceOf ("\n", false, false));
        else
            linewidth += wordwidth;
    }
    return result;
}
