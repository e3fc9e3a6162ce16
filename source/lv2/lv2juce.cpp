#include "source/lv2/lv2juce.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velloranlv2
{
void runparametertreetimer (juce::AudioProcessorValueTreeState& tree, bool running)
{
    // The timer is a private base of the tree: reached with the one cast that
    // may name an inaccessible base class.
    auto* timer = (juce::Timer*) &tree;
    if (running)
        timer->startTimerHz (10);
    else
        timer->stopTimer();
}
} // namespace velloranlv2
