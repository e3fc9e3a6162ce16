#include "source/impulse/impulsebuilder.h"

#include "source/convolution/convolver.h"
#include "source/convolution/partitionpool.h"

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
    cancel();
    backgroundpool::detach (task);
    busy.store (false);
    engine = nullptr;
}

void impulsebuilder::requestdebounced()
{
    rebuildcountdown.exchange (debounceseconds);
    const int64_t due = partitionpool::nownanos() + debouncenanos;
    debouncedue.store (due);
    if (engine != nullptr)
        backgroundpool::schedule (task, due);
}

void impulsebuilder::poke()
{
    if (engine != nullptr)
        backgroundpool::schedule (task, partitionpool::nownanos());
}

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

bool impulsebuilder::isdue (bool offline) const
{
    if (rebuildrequested.load())
        return true;
    const int64_t due = debouncedue.load();
    return ! offline && due != 0 && partitionpool::nownanos() >= due;
}

void impulsebuilder::clearrequests()
{
    rebuildrequested.exchange (false);
    rebuildcountdown.exchange (-1.0f);
    debouncedue.store (0);
    tempocountdown = -1.0f;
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
    targetslot = slot;
    busy.store (true, std::memory_order_release);
    backgroundpool::queue (task);
}

void impulsebuilder::buildandload (int slot)
{
    if (! impulsegen.impulseready.load())
        impulsegen.build();
    bool loaded = false;
    if (impulsegen.impulseready.exchange (false))
    {
        loaded = engine->load (slot, { &impulsegen.reverbimpulse, &impulsegen.shimmerimpulse });
        if (! loaded && impulsegen.onfailure)
            impulsegen.onfailure ("Not enough memory for a "
                                  + juce::String (impulsegen.impulselength / static_cast<double> (impulsegen.samplerate), 1)
                                  + " s impulse on " + juce::String (impulsegen.channels)
                                  + " channels; the previous one stays in use");
    }
    engine->publish (slot, loaded);
}

void impulsebuilder::stop()
{
    cancel();
    backgroundpool::await (task);
    while (busy.load())
        std::this_thread::yield();
    impulsegen.impulseready.exchange (false);
}

void impulsebuilder::configure (int samplerate, int channels, convolver& target)
{
    impulsegen.contentlength = 0;
    impulsegen.impulselength = 0;
    impulsegen.configure (samplerate, channels);
    impulsegen.volumeiterator.points.reserve (reservedpoints);
    for (auto& iterator : impulsegen.slotiterators)
        iterator.points.reserve (reservedpoints);
    if (engine == nullptr)
        backgroundpool::attach (task);
    engine = &target;
}

bool impulsebuilder::idle() const
{
    return ! rebuildrequested.load() && rebuildcountdown.load() <= 0.0f && debouncedue.load() == 0
           && tempocountdown <= 0.0f && ! impulsegen.building.load() && ! busy.load() && ! impulsegen.impulseready.load();
}
