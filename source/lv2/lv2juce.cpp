#include "source/lv2/lv2juce.h"

#include "source/binding/clapx11.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <mutex>

namespace velloranlv2
{
namespace
{
std::mutex jucelock;
int juceusers = 0;
juce::ScopedJuceInitialiser_GUI* juceinitialiser = nullptr;
} // namespace

void acquirejuce()
{
    const std::lock_guard<std::mutex> guard (jucelock);
    if (juceusers++ == 0)
    {
        velloranclap::x11::open(); // the window manager's atoms, before JUCE's window code looks them up
        juceinitialiser = new juce::ScopedJuceInitialiser_GUI();
    }
}

void releasejuce()
{
    const std::lock_guard<std::mutex> guard (jucelock);
    if (--juceusers == 0)
    {
        delete juceinitialiser;
        juceinitialiser = nullptr;
        velloranclap::x11::close();
    }
}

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
