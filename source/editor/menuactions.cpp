#include "source/editor/menuactions.h"

#include "source/processor/VelloranAudioProcessor.h"

namespace menuactions
{
bool canpaste() { return curve::isvalidcurvestring (juce::SystemClipboard::getTextFromClipboard(), ','); }

void copycurve (VelloranAudioProcessor& p) { juce::SystemClipboard::copyTextToClipboard (p.copycurve()); }
void pastecurve (VelloranAudioProcessor& p) { p.pastecurve (juce::SystemClipboard::getTextFromClipboard()); }
void resetcurve (VelloranAudioProcessor& p) { p.resetcurve(); }
void copypreset (VelloranAudioProcessor& p) { juce::SystemClipboard::copyTextToClipboard (p.get_preset (p.getCurrentProgram(), ',')); }
void pastepreset (VelloranAudioProcessor& p)
{
    p.set_preset (juce::SystemClipboard::getTextFromClipboard(), p.getCurrentProgram(), ',', false);
}

void resetparameter (VelloranAudioProcessor& p, juce::RangedAudioParameter& parameter)
{
    // Changes still on their way to the undo history stay in the step before.
    p.apvts().copyState();
    p.undomanager().beginNewTransaction();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.getDefaultValue());
    parameter.endChangeGesture();
    nameundostep (p, "Reset " + parameter.getName (100));
}

// JUCE's parameter tree hands a parameter change to the undo manager only
// when its timer (up to half a second later) copies the value into the state
// tree; copying the state does that now, so that the change lands in the
// step named here instead of in a following step without a name.
void nameundostep (VelloranAudioProcessor& p, const juce::String& name)
{
    p.apvts().copyState();
    p.undomanager().setCurrentTransactionName (name);
    p.undomanager().beginNewTransaction();
}
} // namespace menuactions
