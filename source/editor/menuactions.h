#pragma once
// The commands of the editor's right-click menu that act on the processor:
// the curve and preset clipboard, and a parameter's reset. Shared by the
// editor's menu and the host's menus (the CLAP context menu). Message thread.
#include <juce_audio_processors/juce_audio_processors.h>

class VelloranAudioProcessor;

namespace menuactions
{
// Whether the clipboard's text passes the check both paste commands use.
bool canpaste();
void copycurve (VelloranAudioProcessor& p);
void pastecurve (VelloranAudioProcessor& p);
void resetcurve (VelloranAudioProcessor& p);
void copypreset (VelloranAudioProcessor& p);
void pastepreset (VelloranAudioProcessor& p);
// The parameter to its default, as one gesture and one undo step "Reset " + name.
void resetparameter (VelloranAudioProcessor& p, juce::RangedAudioParameter& parameter);
// Names the undo step of a finished change and begins the next one.
void nameundostep (VelloranAudioProcessor& p, const juce::String& name);
} // namespace menuactions
