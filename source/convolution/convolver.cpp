// The convolver's lifecycle: preparation, the levels' jobs in the shared
// partition pool, and dropping every impulse.
#include "source/convolution/convolverparts.h"

#include "framework/sharedpool.h"

#include <algorithm>
#include <cmath>

using namespace convolverparts;

convolver::convolver()
{
    for (auto& s : slots)
        s = std::make_unique<slot>();
}

convolver::~convolver()
{
    // The pool's jobs hold raw pointers to the levels, so they leave the pool before any member is
    // destroyed.
    detachjobs();
    for (auto& s : slots)
        s->engine.release();
}

void convolver::detachjobs()
{
    // Must be the same test as the one around `attach` in `prepare`: levels with a lead of 1 or
    // less never enter the pool.
    for (auto& l : levels)
        if (l->spec.lead > 1)
            partitionpool::detach (l->pooljob);
}

void convolver::prepare (int samplerate, int piece, int channelcount, int groupcount)
{
    detachjobs();
    // Frees every slot whatever its state, even a loading one, so no claim holder may be building
    // an impulse during this call.
    for (auto& s : slots)
    {
        s->engine.release();
        s->samples.clear();
        s->state.store (freeslot);
    }
    engines.store (0);
    current = -1;
    now = 0;
    late = 0;
    recentblock = previousblock = 0;
    blockwindowend = 0;

    rate = samplerate;
    maxpiece = std::max (1, piece);
    channels = channelcount;
    groups = std::clamp (groupcount, 1, maxgroups);
    inputs = channels * groups;
    fadelength = std::max (1, static_cast<int> (fadeseconds * samplerate));
    ramplength = std::max (1, static_cast<int> (rampseconds * samplerate));
    ramp.resize (static_cast<size_t> (ramplength));
    // Sampling at half steps makes gains i and ramplength - 1 - i sum to one, so the reversed ramp
    // is the exact complement.
    for (int i = 0; i < ramplength; ++i)
        ramp[static_cast<size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (i + 0.5) / ramplength));
    shape = partitionlayout::make (samplerate);

    if (plancache == nullptr)
        plancache = sharedpool<fftplans>::acquire();
    plans.clear();
    for (const auto& l : shape.levels)
        plans.push_back (&plancache->planfor (2 * l.size));
    // A job reads the two blocks before its boundary while the audio thread writes
    // up to one block and two pieces ahead. Exactly that (rounded to whole
    // vectors), not the next power of two: at 192 kHz that is 2 MB less.
    const int largest = shape.levels.back().size;
    ringsize = static_cast<int64_t> (alignedstride (static_cast<size_t> (3 * largest + 2 * maxpiece + shape.head)));
    rings.allocate (static_cast<size_t> (inputs) * static_cast<size_t> (ringsize));

    levels.clear();
    fixed = rings.bytes();
    for (size_t k = 0; k < shape.levels.size(); ++k)
    {
        // Held by pointer so that the address given to the job as its context stays valid while
        // the vector grows.
        auto l = std::make_unique<level>();
        l->spec = shape.levels[k];
        l->plan = plans[k];
        l->index = k;
        l->owner = this;
        // For example, a size of 1024 needs 1025 floats, rounded up to 1032; the scratch has room
        // for two such arrays after the plan's work floats.
        l->stride = alignedstride (static_cast<size_t> (l->spec.size + 1));
        l->scratch.allocate (l->plan->workfloats() + 2 * l->stride);
        l->pooljob.work = runjobon;
        l->pooljob.context = l.get();
        fixed += l->scratch.bytes();
        levels.push_back (std::move (l));
    }
    for (auto& s : slots)
        s->drainafter.assign (levels.size(), 0);
    headwindow.allocate (2 * static_cast<size_t> (shape.head));
    fadebuffer.allocate (static_cast<size_t> (channels * shape.head));
    fixed += headwindow.bytes() + fadebuffer.bytes();
    // Attached last, when the rings, scratch and slots a job may use have their final sizes.
    for (auto& l : levels)
        if (l->spec.lead > 1)
            partitionpool::attach (l->pooljob);
}

void convolver::dropall()
{
    // Jobs may still read a slot's partitions, so they finish before any slot is marked free.
    for (auto& l : levels)
        finishjob (*l);
    for (auto& s : slots)
    {
        // A loading slot belongs to its claim holder and is left alone; the others only change
        // state and keep their memory for reuse.
        const int state = s->state.load (std::memory_order_acquire);
        if (state == activeslot || state == drainingslot || state == readyslot)
            s->state.store (freeslot, std::memory_order_release);
    }
    current = -1;
    now = 0;
}
