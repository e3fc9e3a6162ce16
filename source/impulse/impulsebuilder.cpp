/*
 * Carries a rebuild request through to a loaded engine slot. Requests leave a flag or a due time,
 * startifdue claims a slot, and launch builds inline or on the pool through buildandload, which
 * hands the slot back by publishing it. busy covers a pool build from launch until its load is
 * done. stop has to come before configure, because configure changes what a running build uses.
 */
#include "source/impulse/impulsebuilder.h"

#include "framework/monotonic.h"
#include "source/convolution/convolver.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
// Points each iterator can take without allocating at a build start.
constexpr size_t reservedpoints = 512;
constexpr int64_t debouncenanos = static_cast<int64_t> (impulsebuilder::debounceseconds * 1.0e9);
} // namespace

impulsebuilder::impulsebuilder()
{
    task.run = [this]
    {
        buildandload (targetslot);
        // busy has to drop before the starter is called, since startifdue refuses to start while
        // it is set.
        busy.store (false, std::memory_order_release);
        // Requests that came during the build start the next one.
        if (starter)
            starter();
    };
    task.ondue = [this]
    {
        if (starter)
            starter();
    };
}

impulsebuilder::~impulsebuilder() { shutdown(); }

void impulsebuilder::setstarter (std::function<void()> s) { starter = std::move (s); }

void impulsebuilder::shutdown()
{
    // Cancelling first shortens the build that may still be running. The null engine then keeps
    // startifdue, poke and requestdebounced from starting or scheduling anything.
    cancel();
    backgroundpool::detach (task);
    busy.store (false);
    engine = nullptr;
}

void impulsebuilder::requestdebounced()
{
    // Both clocks are set, and each new call overwrites them, which pushes the build back. At
    // 48000 Hz the wait is 24000 samples.
    dueatsample.store (clock.load() + debouncesamples.load());
    const int64_t due = monotonicnanos() + debouncenanos;
    debouncedue.store (due);
    if (engine != nullptr)
        backgroundpool::schedule (task, due);
}

void impulsebuilder::poke()
{
    if (engine != nullptr)
        backgroundpool::schedule (task, monotonicnanos());
}

int64_t impulsebuilder::samplesuntildue() const
{
    const int64_t due = dueatsample.load();
    // A due sample already passed gives 0, not a negative number that could be taken for "none
    // waits".
    return due == nodue ? -1 : std::max<int64_t> (0, due - clock.load (std::memory_order_relaxed));
}

void impulsebuilder::claimwaiting()
{
    while (! tryclaim())
        std::this_thread::yield();
}

bool impulsebuilder::isdue (bool offline) const
{
    // An immediate request overrides a debounce still waiting, on either clock.
    if (rebuildrequested.load())
        return true;
    if (offline)
        return samplesuntildue() == 0;
    const int64_t due = debouncedue.load();
    return due != 0 && monotonicnanos() >= due;
}

void impulsebuilder::clearrequests()
{
    // All three marks are cleared together, so one build serves the immediate and the debounced
    // requests made so far.
    rebuildrequested.exchange (false);
    debouncedue.store (0);
    dueatsample.store (nodue);
}

int impulsebuilder::claimslot (bool replaceready) { return engine->claim (replaceready); }

void impulsebuilder::giveback (int slot) { engine->publish (slot, false); }

void impulsebuilder::launch (int slot, bool offline)
{
    ++buildsstarted;
    if (offline)
    {
        buildandload (slot);
        return;
    }
    // The slot is stored before the task is queued, because the task reads it on the pool thread.
    targetslot = slot;
    busy.store (true, std::memory_order_release);
    backgroundpool::queue (task);
}

void impulsebuilder::buildandload (int slot)
{
    // An impulse left waiting by buildnow is loaded without being built again.
    if (! impulsegen.impulseready.load())
        impulsegen.build();
    bool loaded = false;
    // Taking the flag with an exchange means that a finished impulse is loaded only once.
    if (impulsegen.impulseready.exchange (false))
    {
        loaded = engine->load (slot, { &impulsegen.reverbimpulse, &impulsegen.shimmerimpulse });
        if (! loaded && impulsegen.onfailure)
            impulsegen.onfailure ("Not enough memory for a "
                                  + juce::String (impulsegen.impulselength / static_cast<double> (impulsegen.samplerate), 1)
                                  + " s impulse on " + juce::String (impulsegen.channels)
                                  + " channels; the previous one stays in use");
    }
    // Runs on each path: a cancelled build or a failed load publishes false, which gives the slot
    // back.
    engine->publish (slot, loaded);
}

void impulsebuilder::stop()
{
    cancel();
    backgroundpool::await (task);
    // The waits come before the ready flag is dropped, as a build that was just finishing could
    // still set it.
    while (busy.load())
        std::this_thread::yield();
    impulsegen.impulseready.exchange (false);
}

void impulsebuilder::configure (int samplerate, int channels, convolver& target)
{
    impulsegen.contentlength = 0;
    impulsegen.impulselength = 0;
    impulsegen.configure (samplerate, channels);
    debouncesamples.store (static_cast<int> (std::lround (debounceseconds * samplerate)));
    impulsegen.volumeiterator.points.reserve (reservedpoints);
    for (auto& iterator : impulsegen.slotiterators)
        iterator.points.reserve (reservedpoints);
    // The task is attached only while no engine is set; a later configure just changes the target.
    if (engine == nullptr)
        backgroundpool::attach (task);
    engine = &target;
}

bool impulsebuilder::idle() const
{
    return ! rebuildrequested.load() && ! debouncing() && ! impulsegen.building.load() && ! busy.load()
           && ! impulsegen.impulseready.load();
}
