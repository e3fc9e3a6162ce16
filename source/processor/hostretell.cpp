// Every parameter's value told to the host once more after a load (a state,
// a program, a pasted preset), at the start of the next block (audio thread),
// whether or not an impulse is in use yet.
//
// JUCE's VST3 wrapper loads a state with its notifications to the host off,
// and the changes a program switch makes off its message thread wait in the
// wrapper for the next block, which sends them to the host. A host that picks
// the saved program on a new instance and then loads the state (Ardour
// reopening a session) is therefore sent the program's factory values after
// the state's, keeps them, and writes them back into the plug-in at its next
// save. Told again from the block after the load, the host hears the loaded
// values last: the wrapper sends a block's changes after the block, and the
// retold values take the place of the waiting ones, so the program's factory
// values never leave the plug-in. Only the VST3 build does this: the CLAP binding tells its host
// itself, and a host told of values it just loaded would take them for edits.
#include "source/processor/VelloranAudioProcessor.h"

void VelloranAudioProcessor::askretellhost()
{
    if (wrapperType == wrapperType_VST3)
        retellpending = true;
}

// Lock-free towards the wrapper (it keeps the values for the end of the
// block); the parameters' own listener lists are the framework's.
void VelloranAudioProcessor::retellhost()
{
    if (! retellpending.exchange (false))
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
