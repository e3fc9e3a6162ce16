// Pointer input: hover tracking, knob and slider drags, curve edits, slots and
// the curve chooser (message thread).
#include "source/editor/VelloranAudioProcessorEditor.h"

void VelloranAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    panel.hover = panel.recalc_hover (e.position.x, e.position.y, currentscale(), renderscale > 0.0f);
}

void VelloranAudioProcessorEditor::mouseExit (const juce::MouseEvent&) { panel.hover = hovercode::nothing; }

void VelloranAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
void VelloranAudioProcessorEditor::mouseDrag (const juce::MouseEvent&) {}
void VelloranAudioProcessorEditor::mouseUp (const juce::MouseEvent&) {}
void VelloranAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent&) {}
void VelloranAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
