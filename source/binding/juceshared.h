#pragma once
// JUCE's message manager and shared objects, held while any instance (or, in
// LV2, any UI) of the plug-in lives in the process: counted, created by the
// first holder and released by the last, on the host's main thread (any
// non-audio thread). The X connection the bindings use for their own window
// questions is opened first, so that the window manager's atoms exist before
// JUCE's window code looks them up.
namespace velloranclap
{
void acquirejuce();
void releasejuce();
} // namespace velloranclap
