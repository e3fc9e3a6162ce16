#pragma once
// Schedules the impulse builds: the one owner of how a new impulse becomes
// audible.
//
//   request ─▶ due ─▶ build ─▶ claim a slot ─▶ ready ─▶ switch at a sample ─▶ ramp ─▶ release
//   (any      (0.5 s  (pool     (engine:       (engine)  (audio thread,          (10 ms   (the old
//   thread)   later   thread,    `claim`,                 `refresh`)             input    impulse
//             when    or inline  `load`,                                         cross-   rings out,
//             debounced) offline) `publish`)                                      fade)   then frees
//                                                                                         its slot)
//
// - Requests come from any thread: at once (`request`, a curve or slot change,
//   a preset or state load) or debounced (`requestdebounced`, knob turns and
//   host tempo changes): the build is due 0.5 s after the last change. One
//   clock per mode: in real time the monotonic clock, so that an edit made
//   while the host sends no audio is ready when it plays; offline the audio
//   clock (`advance`), and the audio thread splits its block at the due sample
//   (`samplesuntildue`), builds there and switches there, whatever the host's
//   blocks, so that a render depends on nothing but its input.
// - The holder of the claim starts a build when one is due (`startifdue`): it
//   takes a slot in the engine for it, then clears the request before copying
//   the inputs, so a request that arrives during the copy is never lost but
//   served by the next build. With no slot to take, the request waits.
// - The build, and the loading of its result into the engine's slot, run on a
//   thread of the shared background pool (`task`), or inline offline. The slot
//   is then ready, and the audio thread switches to it at its next block (in
//   real time) or at once (offline). The engine hands the input from the old
//   impulse to the new one over a short ramp (convolver.h).
// - Any thread cancels a build under way (`cancel`); the build leaves at its
//   next sample and gives the slot back.
// - Starting builds and reconfiguring the generator happen under the claim
//   (`tryclaim`, `release`): an atomic flag taken without waiting. The audio
//   thread holds it for its bookkeeping; another thread that starts a build
//   while no block runs takes it too, and whoever finds it taken leaves the work
//   to the holder, the next block or the build that is finishing.
#include "framework/backgroundpool.h"
#include "source/impulse/createimpulse.h"

#include <atomic>

class convolver;

class impulsebuilder
{
public:
    static constexpr float debounceseconds = 0.5f;

    impulsebuilder();
    ~impulsebuilder();

    // Before the first `configure`: what the background pool calls when a
    // debounced request falls due on the clock, or when a build has finished
    // (the owner starts the next one if it is due).
    void setstarter (std::function<void()> starter);

    // Any thread.
    void request()
    {
        rebuildrequested.exchange (true);
        requests.fetch_add (1, std::memory_order_relaxed);
    }
    void requestdebounced();
    // A debounced request waits for its time (any thread).
    bool debouncing() const { return debouncedue.load() != 0 || dueatsample.load() != nodue; }
    void cancel() { impulsegen.building.exchange (false); }
    // Any thread, the audio thread included: asks the background pool to call
    // the starter now (for requests made while no audio may run).
    void poke();
    // Any thread: exclusive use of the build start and the generator's
    // configuration. Never waits; false when another thread holds it.
    bool tryclaim()
    {
        bool expected = false;
        return claimed.compare_exchange_strong (expected, true, std::memory_order_acquire);
    }
    void release() { claimed.store (false, std::memory_order_release); }
    // Audio stopped, a channel-count change or the switch to offline: the
    // holder only copies a few inputs, so this waits briefly at most.
    void claimwaiting();

    // Audio thread: `samples` more were processed.
    void advance (int samples) { clock.store (clock.load (std::memory_order_relaxed) + samples, std::memory_order_relaxed); }
    // Audio thread, offline: samples until a debounced request falls due (0:
    // due now), or -1 when none waits.
    int64_t samplesuntildue() const;

    // Claim holder. Starts a build when one is due, none is under way and the
    // engine has a slot for it (`replaceready`: a ready impulse that was never
    // played may be replaced). `loadinputs` fills the generator's inputs; when
    // it returns false (the curves are busy) the request stays. Offline the
    // build runs, and is loaded, here. A finished build left by `buildnow` is
    // loaded the same way. Returns true when a build was started.
    template <typename Load>
    bool startifdue (Load&& loadinputs, bool offline, bool replaceready)
    {
        const bool waiting = impulsegen.impulseready.load();
        if (busy.load() || engine == nullptr || ! (waiting || isdue (offline)))
            return false;
        const int slot = claimslot (replaceready);
        if (slot < 0)
            return false;
        if (! waiting)
        {
            clearrequests();
            impulsegen.building.exchange (true);
            if (! loadinputs())
            {
                impulsegen.building.exchange (false);
                giveback (slot);
                request();
                return false;
            }
            if (afterinputs)
                afterinputs();
        }
        launch (slot, offline);
        return true;
    }

    // Cancels any build and waits until it has left; drops a finished impulse
    // that was not loaded (a pending request stays). Not on the audio thread
    // in real time: called before the generator's buffers or filters change.
    void stop();
    // After `stop`: sets the generator up for a rate and channel count, and the
    // engine the builds load into. Allocates.
    void configure (int samplerate, int channels, convolver& target);
    // Before the owner's engine goes away: no build runs or starts afterwards.
    void shutdown();

    // Runs one build now on the calling thread, while no audio is processed
    // (tools and tests). True when an impulse was built; it then waits in
    // `impulsegen` (for the caller to look at) until the next start loads it.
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
        clearrequests();
        impulsegen.build();
        return impulsegen.impulseready.load();
    }

    // No build is under way, waiting or requested (audio thread or audio stopped).
    bool idle() const;
    // A build is under way on the background pool.
    bool running() const { return busy.load(); }

    createimpulse impulsegen;
    std::atomic<bool> claimed { false };
    std::atomic<bool> rebuildrequested { true };
    // A debounced request falls due at this monotonic time in real time (0:
    // none), and at this sample of the audio clock offline (`nodue`: none).
    static constexpr int64_t nodue = -1;
    std::atomic<int64_t> debouncedue { 0 };
    std::atomic<int64_t> dueatsample { nodue };
    // Samples processed since construction (written by the audio thread).
    std::atomic<int64_t> clock { 0 };
    // Builds started, and immediate requests made, since construction
    // (diagnostics and tests).
    std::atomic<int> buildsstarted { 0 };
    std::atomic<int> requests { 0 };
    // Tests only: runs right after the inputs were copied.
    std::function<void()> afterinputs;

private:
    bool isdue (bool offline) const;
    void clearrequests();
    int claimslot (bool replaceready);
    void giveback (int slot);
    void launch (int slot, bool offline);
    // The build (unless one is waiting) and its loading into `slot`.
    void buildandload (int slot);

    convolver* engine = nullptr;
    backgroundpool::task task;
    std::atomic<bool> busy { false };
    int targetslot = -1;
    std::atomic<int> debouncesamples { 0 };
    std::function<void()> starter;
};
