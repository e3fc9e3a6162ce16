// The convolver's lifecycle: preparation, the partition threads and the loader
// thread's start and end.
#include "source/convolution/convolverparts.h"

#include <algorithm>
#include <pthread.h>

using namespace convolverparts;

namespace
{

// priority > 0: SCHED_FIFO at that priority, where the system permits (else the
// thread stays as it is); 0: back to normal scheduling. ThreadSanitizer's
// runtime spins on its own locks with sched_yield, which never lets a normal
// thread holding the lock run while real-time spinners occupy every core: its
// builds keep normal scheduling.
void realtime (int priority)
{
#if defined(__SANITIZE_THREAD__)
    juce::ignoreUnused (priority);
#else
    sched_param parameter {};
    parameter.sched_priority = priority;
    pthread_setschedparam (pthread_self(), priority > 0 ? SCHED_FIFO : SCHED_OTHER, &parameter);
#endif
}

int64_t powerof2atleast (int64_t n)
{
    int64_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}
} // namespace

convolver::convolver()
{
    for (int s = 0; s < slotcount; ++s)
        slots.push_back (std::make_unique<slot>());
}

convolver::~convolver()
{
    stopthreads();
    for (auto& s : slots)
        s->engine.release();
}

void convolver::prepare (int samplerate, int piece, int channelcount, int groupcount, int64_t longest)
{
    stopthreads();
    for (auto& s : slots)
    {
        s->engine.release();
        s->state.store (freeslot);
    }
    for (auto& list : incoming)
        list.clear();
    pending.store (false);
    engines.store (0);
    current = -1;
    now = 0;
    late = 0;

    rate = samplerate;
    maxpiece = std::max (1, piece);
    channels = channelcount;
    groups = std::clamp (groupcount, 1, maxgroups);
    inputs = channels * groups;
    fadelength = std::max (1, static_cast<int> (fadeseconds * samplerate));
    shape = partitionlayout::make (samplerate, maxpiece, std::max<int64_t> (longest, 1));

    int largest = shape.head;
    plans.clear();
    for (const auto& l : shape.levels)
    {
        plans.push_back (&fftplanfor (2 * l.size));
        largest = std::max (largest, l.size);
    }
    // A job reads the two blocks before its boundary while the audio thread writes
    // up to one block and two pieces ahead.
    ringsize = powerof2atleast (3 * static_cast<int64_t> (largest) + 2 * maxpiece + shape.head);
    rings.allocate (static_cast<size_t> (inputs) * static_cast<size_t> (ringsize));

    levels.clear();
    fixed = rings.bytes();
    for (size_t k = 0; k < shape.levels.size(); ++k)
    {
        auto l = std::make_unique<level>();
        l->spec = shape.levels[k];
        l->plan = plans[k];
        l->index = k;
        l->stride = alignedstride (static_cast<size_t> (l->spec.size + 1));
        const size_t chunkcount = static_cast<size_t> (slotcount * channels * 2);
        l->chunks.allocate (chunkcount * static_cast<size_t> (l->spec.size));
        l->chunkgeneration.assign (chunkcount, 0);
        l->scratch.allocate (2 * static_cast<size_t> (l->spec.size) + 2 * l->stride);
        fixed += l->chunks.bytes() + l->scratch.bytes();
        levels.push_back (std::move (l));
    }
    for (auto& s : slots)
    {
        s->drainafter.assign (levels.size(), 0);
        s->uses.assign (levels.size(), 0);
    }
    headwindow.allocate (2 * static_cast<size_t> (shape.head));
    fadebuffer.allocate (static_cast<size_t> (channels * shape.head));
    fixed += headwindow.bytes() + fadebuffer.bytes();
    for (int g = 0; g < groups; ++g)
        incoming[g].resize (static_cast<size_t> (channels));
    startthreads();
}

void convolver::startthreads()
{
    exiting.store (false);
    size_t threadedcount = 0;
    for (auto& l : levels)
        threadedcount += l->spec.threaded ? 1u : 0u;
    for (auto& l : levels)
    {
        if (! l->spec.threaded)
            continue;
        auto w = std::make_unique<worker>();
        w->owner = l.get();
        l->wake = &w->wake;
        worker* self = w.get();
        const int priority = static_cast<int> (threadedcount - workers.size());
        w->thread = std::thread ([this, self, priority]
        {
            pthread_setname_np (pthread_self(), "velloranconv");
            // The lowest real-time priorities, shorter partitions above longer
            // ones: below any host's audio thread, above the machine's ordinary
            // work, as a host's audio thread expects of its helpers. Where the
            // system does not permit it, the thread stays at normal priority.
            realtime (priority);
            // As on the audio thread: a tail dying away must not slow the
            // transforms down with denormal numbers.
            juce::FloatVectorOperations::disableDenormalisedNumberSupport();
            for (;;)
            {
                self->wake.wait();
                if (exiting.load())
                {
                    realtime (0); // the thread's teardown may spin on the C library's locks
                    return;
                }
                int expected = postedjob;
                if (self->owner->state.compare_exchange_strong (expected, runningjob, std::memory_order_acq_rel))
                {
                    runjob (*self->owner);
                    self->owner->state.store (nojob, std::memory_order_release);
                }
            }
        });
        workers.push_back (std::move (w));
    }
    loader = std::thread ([this]
    {
        pthread_setname_np (pthread_self(), "velloranload");
        // Transforms and frees at normal priority, whatever the thread that
        // prepared the engine ran at.
        realtime (0);
        juce::FloatVectorOperations::disableDenormalisedNumberSupport();
        loaderloop();
    });
}

void convolver::stopthreads()
{
    exiting.store (true);
    for (auto& w : workers)
        w->wake.post();
    loaderwake.post();
    for (auto& w : workers)
        w->thread.join();
    if (loader.joinable())
        loader.join();
    workers.clear();
    for (auto& l : levels)
    {
        l->wake = nullptr;
        l->state.store (nojob);
    }
    exiting.store (false);
}
