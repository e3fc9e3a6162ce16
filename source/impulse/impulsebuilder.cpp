#include "source/impulse/impulsebuilder.h"

#include <thread>

namespace
{
// Points each iterator can take without allocating at a build start.
constexpr size_t reservedpoints = 512;
} // namespace

impulsebuilder::~impulsebuilder() { impulsegen.stopworker(); }

void impulsebuilder::countdown (float seconds)
{
    const float rebuild = rebuildcountdown.load();
    if (rebuild > 0.0f)
    {
        rebuildcountdown.exchange (rebuild - seconds);
        if (rebuild - seconds <= 0.0f)
            request();
    }
    if (tempocountdown > 0.0f)
    {
        tempocountdown -= seconds;
        if (tempocountdown <= 0.0f)
            request();
    }
}

void impulsebuilder::claimwaiting()
{
    while (! tryclaim())
        std::this_thread::yield();
}

void impulsebuilder::awaitcancelled()
{
    while (impulsegen.busy.load() && ! impulsegen.building.load())
        std::this_thread::yield();
}

bool impulsebuilder::isdue() const
{
    return rebuildrequested.load() && ! impulsegen.building.load() && ! impulsegen.impulseready.load()
           && ! impulsegen.busy.load();
}

void impulsebuilder::launch (bool offline)
{
    ++buildsstarted;
    if (offline || ! impulsegen.isThreadRunning())
    {
        impulsegen.build();
        return;
    }
    impulsegen.busy.exchange (true);
    impulsegen.wake();
}

bool impulsebuilder::takefinished()
{
    if (impulsegen.building.load() || ! impulsegen.impulseready.load())
        return false;
    impulsegen.impulseready.exchange (false);
    return true;
}

void impulsebuilder::stop()
{
    cancel();
    // A cancelled build leaves at its next sample; a woken worker that has not
    // started yet finds the build cancelled at its first.
    while (impulsegen.busy.load())
        std::this_thread::yield();
    impulsegen.impulseready.exchange (false);
    impulsegen.hasimpulse.exchange (false);
}

void impulsebuilder::configure (int samplerate, int channels)
{
    impulsegen.contentlength = 0;
    impulsegen.impulselength = 0;
    impulsegen.configure (samplerate, channels);
    impulsegen.volumeiterator.points.reserve (reservedpoints);
    for (auto& iterator : impulsegen.slotiterators)
        iterator.points.reserve (reservedpoints);
    if (! impulsegen.isThreadRunning())
        impulsegen.startThread();
}

bool impulsebuilder::idle() const
{
    return ! rebuildrequested.load() && rebuildcountdown.load() <= 0.0f && tempocountdown <= 0.0f
           && ! impulsegen.building.load() && ! impulsegen.busy.load() && ! impulsegen.impulseready.load();
}
