#pragma once
// JUCE's message manager and shared objects are held while any instance or UI
// of the LV2 plug-in lives (source/binding/juceshared.h). The message manager
// is created on the first holder's thread and its messages are dispatched only
// by an open UI's idle calls (lv2ui.h): while no UI is open nothing runs
// JUCE's message loop, and JUCE's timer thread, which starts on the first
// dispatch, has not started (an idle instance wakes the process only through
// the plug-in's own pools).
#include "source/binding/juceshared.h"

namespace velloranlv2
{
using velloranclap::acquirejuce;
using velloranclap::releasejuce;
} // namespace velloranlv2

namespace juce
{
class AudioProcessorValueTreeState;
}

namespace velloranlv2
{
// The parameter tree's timer copies parameter values into the tree's state
// (where the undo manager records the editor's changes) on the message
// thread. It runs only while a UI is open: without one, nothing dispatches
// its callbacks, and JUCE's timer thread would post them to a queue nobody
// reads, several times a second for as long as the instance lives.
void runparametertreetimer (juce::AudioProcessorValueTreeState& tree, bool running);
} // namespace velloranlv2
