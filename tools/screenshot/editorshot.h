#pragma once
// Opens the real editor in a window (an X display is needed; Xvfb will do),
// puts it into a chosen state and reads one rendered frame back. Used by the
// velloran-screenshot tool and by the editor's image tests. Message thread.
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

class VelloranAudioProcessor;
class VelloranAudioProcessorEditor;

struct shotsettings
{
    int program = 0;
    int selectedslot = 0;
    std::optional<int> hover;          // a hover code (see controls.h)
    int chooserslot = 0;               // 1..4 opens that slot's chooser
    std::optional<int> chooserframe;   // 0 open .. 16 folded; default: as the animation left it
    bool japanese = false;
    float scale = 1.5f;
    juce::String logmessage;           // added to the diagnostic log
    int ticks = 30;                    // animation ticks (driven, not waited for) before the frame
    juce::int64 seed = 1;              // seeds the animation's random draws
    // Runs after the processor exists and before the editor opens (tests set
    // parameters or curves here), and right before the frame is taken.
    std::function<void (VelloranAudioProcessor&)> prepare;
    std::function<void (VelloranAudioProcessorEditor&)> beforeshot;
};

// The frame in physical pixels; an invalid image when the editor could not be
// opened or did not render.
juce::Image shoteditor (const shotsettings& settings);

// Installs an X error handler that ignores errors, as a host does (JUCE inside
// a plug-in installs none, and Xlib's default handler exits the process).
void installlenientxerrorhandler();

// Runs JUCE's message loop until `done` returns true; returns whether it did.
// `timeoutms` only keeps a broken display from hanging the caller: it is far
// beyond what any frame takes, however busy the machine.
bool pumpuntil (const std::function<bool()>& done, int timeoutms = 120000);

// Puts the editor on the desktop with its timer stopped before any tick could
// run, waits for its first frame and applies the scale that frame found. From
// then on the panel moves only when `tickeditor` drives it, so what a frame
// shows does not depend on how busy the machine is. False when no frame came.
bool showdriven (VelloranAudioProcessorEditor& editor);
// Runs `count` of the editor's timer ticks now, one after the other.
void tickeditor (VelloranAudioProcessorEditor& editor, int count);
// Reads the next rendered frame back; an invalid image when none came.
juce::Image captureframe (VelloranAudioProcessorEditor& editor);
