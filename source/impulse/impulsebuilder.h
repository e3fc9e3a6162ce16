#pragma once
// Schedules the impulse builds: the one owner of the build's state.
//
// - Requests come from any thread: at once (`request`, a curve or slot change,
//   a preset or state load) or debounced by 0.5 s of processed audio
//   (`requestdebounced`, knob turns); a host tempo change is debounced the
//   same way on the audio thread.
// - The audio thread starts a build when one is due (`startifdue`): it clears
//   the request before copying the inputs, so a request that arrives during
//   the copy is never lost but served by the next build.
// - Any thread cancels a build under way (`cancel`); the worker abandons it at
//   its next sample and publishes nothing.
// - The audio thread takes each finished impulse over once (`takefinished`).
// - Starting builds, taking them over and reconfiguring the worker happen under
//   the claim (`tryclaim`, `release`): an atomic flag taken without waiting. The
//   audio thread holds it for its bookkeeping; another thread that starts a build
//   while no block runs (`VelloranAudioProcessor::startbuildnow`) takes it too,
//   and whoever finds it taken leaves the work to the holder or the next block.
//
// The worker thread sleeps between builds and is woken by a semaphore post,
// which never blocks the audio thread; offline, builds run inline.
#include "source/impulse/createimpulse.h"

#include <atomic>

class impulsebuilder
{
public:
    static constexpr float debounceseconds = 0.5f;

    ~impulsebuilder();

    // Any thread.
    void request() { rebuildrequested.exchange (true); }
    void requestdebounced() { rebuildcountdown.exchange (debounceseconds); }
    void cancel() { impulsegen.building.exchange (false); }
    // Any thread: exclusive use of the build start, the hand-off and the worker's
    // configuration. Never waits; false when another thread holds it.
    bool tryclaim()
    {
        bool expected = false;
        return claimed.compare_exchange_strong (expected, true, std::memory_order_acquire);
    }
    void release() { claimed.store (false, std::memory_order_release); }
    // Audio stopped, or a channel-count change: the holder only copies a few
    // inputs, so this waits briefly at most.
    void claimwaiting();
    // Not the audio thread: waits until the worker has left a cancelled build
    // (it does so at its next sample), so that the next one can start.
    void awaitcancelled();

    // Audio thread.
    void requestaftertempochange() { tempocountdown = debounceseconds; }

    // Audio thread: counts the debounce timers down by one block's duration.
    void countdown (float seconds);

    // Audio thread. Starts a build when one is requested, none is under way and
    // no finished impulse waits. `loadinputs` fills the worker's inputs; when it
    // returns false (the curves are busy) the request stays for a later block.
    // Offline the build runs here and has finished on return. Returns true when
    // a build was started.
    template <typename Load>
    bool startifdue (Load&& loadinputs, bool offline)
    {
        if (! isdue())
            return false;
        rebuildrequested.exchange (false);
        rebuildcountdown.exchange (-1.0f);
        tempocountdown = -1.0f;
        impulsegen.building.exchange (true);
        if (! loadinputs())
        {
            impulsegen.building.exchange (false);
            request();
            return false;
        }
        if (afterinputs)
            afterinputs();
        launch (offline);
        return true;
    }

    // Audio thread: true once for every finished build; the caller then moves
    // the impulses out of `impulsegen`.
    bool takefinished();

    // Cancels any build and waits until the worker has left it; clears the
    // finished and has-impulse flags (a pending request stays). Called before
    // the worker's buffers or filters change. May wait briefly.
    void stop();
    // After `stop`: sets the worker up for a rate and channel count, and starts
    // its thread the first time. Allocates.
    void configure (int samplerate, int channels);

    // Runs one build now on the calling thread, while no audio is processed
    // (tools and tests). True when an impulse was built; it is then waiting
    // for the hand-off as after any build.
    template <typename Load>
    bool buildnow (Load&& loadinputs)
    {
        stop();
        impulsegen.building.exchange (true);
        if (! loadinputs())
        {
            impulsegen.building.exchange (false);
            return false;
        }
        impulsegen.build();
        return impulsegen.impulseready.load();
    }

    bool hasimpulse() const { return impulsegen.hasimpulse.load(); }
    // No build is under way or waiting to be taken over, and none is requested.
    bool idle() const;

    createimpulse impulsegen;
    std::atomic<bool> claimed { false };
    std::atomic<bool> rebuildrequested { true };
    std::atomic<float> rebuildcountdown { -1.0f };
    float tempocountdown = -1.0f;
    // Builds started since construction (diagnostics and tests).
    std::atomic<int> buildsstarted { 0 };
    // Tests only: runs on the audio thread right after the inputs were copied.
    std::function<void()> afterinputs;

private:
    bool isdue() const;
    void launch (bool offline);
};
