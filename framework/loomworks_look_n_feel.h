#pragma once
// In-house look-and-feel base: the editor's scale for popup metrics, and two
// text operations: the first installed font of a preference list, and greedy
// line wrapping of help texts in the popup font. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

class loomworks_look_n_feel : public juce::LookAndFeel_V4
{
public:
    // The editor's current scale factor (set on every rescale).
    float scale = 1.0f;

    // The first family of the "|"-separated preferences that is installed
    // (exact, case-sensitive), or "None".
    static juce::String find_font (const juce::String& preferences);
    // `text` with line feeds inserted so that no line is wider than
    // width x scale in the popup font, breaking at spaces only; the first word
    // of a line is never broken.
    juce::String add_line_breaks (juce::String text, int width);
};
