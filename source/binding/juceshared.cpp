/*
 * A mutex guards one count of holders: the step from 0 to 1 opens the X connection and then starts
 * JUCE, and the step back to 0 undoes both in reverse, so each acquire needs one release.
 */
#include "source/binding/juceshared.h"

#include "source/binding/clapx11.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace velloranclap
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
        x11::open();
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
        x11::close();
    }
}
} // namespace velloranclap
