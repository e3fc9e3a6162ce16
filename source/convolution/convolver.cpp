#include "source/convolution/convolver.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <chrono>
#include <pthread.h>

namespace
{
constexpr int64_t never = std::numeric_limits<int64_t>::max();
constexpr int slotcount = 3;

// Slot states. The loader and an offline `take` own a slot in `loading`; the
// audio thread owns it in `active` and `draining`; `free` and `ready` are
// hand-over points.
enum : int
{
    freeslot,
    loadingslot,
    readyslot,
    activeslot,
    drainingslot
};

// Job states of a level: none (or done), posted, running.
enum : int
{
    nojob,
    postedjob,
    runningjob
};

// acc += x * h over split complex bins.
void multiplyadd (float* __restrict accre, float* __restrict accim, const float* __restrict xre,
                  const float* __restrict xim, const float* __restrict hre, const float* __restrict him, size_t bins)
{
    for (size_t b = 0; b < bins; ++b)
    {
        const float a = xre[b], c = xim[b], d = hre[b], e = him[b];
        accre[b] += a * d - c * e;
        accim[b] += a * e + c * d;
    }
}

void add (float* __restrict out, const float* __restrict in, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] += in[i];
}

void cpupause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool silent (const juce::AudioBuffer<float>& buffer, int channel)
{
    const float* samples = buffer.getReadPointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (samples[i] != 0.0f)
            return false;
    return true;
}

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

struct convolver::slot
{
    std::atomic<int> state { freeslot };
    impulseengine engine;
    // Audio thread only, while active or draining.
    int64_t start = 0, end = never, fadestart = never, silentat = never;
    uint32_t generation = 0;
    // Per level: the impulse has partitions there.
    std::vector<uint8_t> uses;
    // Per level: the job that must have finished before a draining slot is free (0: none).
    std::vector<uint64_t> drainafter;
};

struct convolver::level
{
    partitionlevel spec;
    const fftplan* plan = nullptr;
    size_t index = 0;
    size_t stride = 0;
    // Output of the last two jobs, [slot][channel][parity] x size samples, and the
    // generation of the impulse each was computed for (0: silence).
    alignedbuffer chunks;
    std::vector<uint32_t> chunkgeneration;
    // Job scratch: a time buffer of 2 x size, then the accumulated bins.
    alignedbuffer scratch;

    // The job: the input block ending at jobblock x size, with the impulses in use
    // when it was posted. Written by the audio thread before `state` is set.
    struct jobslot
    {
        impulseengine* engine = nullptr;
        int64_t start = 0, end = 0;
        uint32_t generation = 0;
    };
    std::array<jobslot, slotcount> job;
    int64_t jobblock = 0;
    std::atomic<int> state { nojob };
    uint64_t posted = 0;
    wakeup* wake = nullptr;

    static size_t chunkindex (size_t s, size_t c, size_t parity, size_t channelcount) { return (s * channelcount + c) * 2 + parity; }
    float* chunk (size_t at) const { return chunks.data() + at * static_cast<size_t> (spec.size); }
};

struct convolver::worker
{
    level* owner = nullptr;
    wakeup wake;
    std::thread thread;
};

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

// ---- configuration ----------------------------------------------------------------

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
        threadedcount += l->spec.threaded ? 1 : 0;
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

// ---- impulses: taking, preparing, switching, letting go -------------------------------

bool convolver::take (std::initializer_list<std::vector<juce::AudioBuffer<float>>*> lists, bool offline)
{
    if (levels.empty() || pending.load (std::memory_order_acquire))
        return false;
    int ringing = -1;
    for (int s = 0; s < slotcount; ++s)
    {
        const auto& sl = *slots[static_cast<size_t> (s)];
        if (s == current || sl.state.load (std::memory_order_relaxed) != activeslot)
            continue;
        if (sl.fadestart != never)
            return false; // the oldest is still fading out
        ringing = s;
    }

    size_t g = 0;
    for (auto* list : lists)
    {
        if (g >= static_cast<size_t> (groups))
            break;
        auto& into = incoming[g++];
        for (size_t b = 0; b < list->size() && b < into.size(); ++b)
            into[b] = std::move ((*list)[b]);
    }
    // Three impulses at once: the oldest fades out.
    if (ringing >= 0)
        slots[static_cast<size_t> (ringing)]->fadestart = now;

    if (! offline)
    {
        pending.store (true, std::memory_order_release);
        loaderwake.post();
        return true;
    }

    // Offline: prepared here, so that the result does not depend on timing.
    for (auto& l : levels)
        finishjob (*l);
    refresh (true);
    slot* target = nullptr;
    while (target == nullptr)
    {
        for (auto& s : slots)
        {
            int expected = freeslot;
            if (s->state.compare_exchange_strong (expected, loadingslot, std::memory_order_acq_rel))
            {
                target = s.get();
                break;
            }
        }
        if (target == nullptr)
            std::this_thread::yield(); // the loader is releasing a slot's memory
    }
    const bool built = buildinto (*target);
    for (auto& list : incoming)
        for (auto& buffer : list)
            buffer = juce::AudioBuffer<float>();
    target->state.store (built ? readyslot : freeslot, std::memory_order_release);
    return true;
}

bool convolver::buildinto (slot& s)
{
    std::vector<const float*> taps (static_cast<size_t> (inputs), nullptr);
    std::vector<int> lengths (static_cast<size_t> (inputs), 0);
    for (int g = 0; g < groups; ++g)
    {
        int c = 0;
        for (const auto& buffer : incoming[g])
            for (int ch = 0; ch < buffer.getNumChannels() && c < channels; ++ch, ++c)
            {
                // A silent impulse (the shimmer's while no slot holds its curve)
                // costs neither memory nor time.
                if (buffer.getNumSamples() < 1 || silent (buffer, ch))
                    continue;
                const auto i = static_cast<size_t> (g * channels + c);
                taps[i] = buffer.getReadPointer (ch);
                lengths[i] = buffer.getNumSamples();
            }
    }
    const size_t before = s.engine.bytes();
    try
    {
        s.engine.build (shape, plans, taps, lengths);
    }
    catch (const std::bad_alloc&)
    {
        s.engine.release();
        engines.fetch_sub (before);
        ++failures;
        return false;
    }
    engines.fetch_add (s.engine.bytes());
    engines.fetch_sub (before);
    return true;
}

void convolver::loaderloop()
{
    for (;;)
    {
        loaderwake.wait();
        if (exiting.load())
            return;
        if (! pending.load (std::memory_order_acquire))
        {
            releaseunused();
            continue;
        }
        // At most two impulses in memory besides the one being prepared: wait
        // until the one fading out is let go (the audio thread posts then).
        int held = 0;
        for (auto& s : slots)
        {
            const int state = s->state.load (std::memory_order_acquire);
            held += state == readyslot || state == activeslot || state == drainingslot ? 1 : 0;
        }
        if (held >= 2)
            continue;
        slot* target = nullptr;
        for (auto& s : slots)
        {
            int expected = freeslot;
            if (s->state.compare_exchange_strong (expected, loadingslot, std::memory_order_acq_rel))
            {
                target = s.get();
                break;
            }
        }
        if (target == nullptr)
            continue;
        releaseunused();
        const bool built = buildinto (*target);
        for (auto& list : incoming)
            for (auto& buffer : list)
                buffer = juce::AudioBuffer<float>();
        pending.store (false, std::memory_order_release);
        target->state.store (built ? readyslot : freeslot, std::memory_order_release);
    }
}

void convolver::releaseunused()
{
    for (auto& s : slots)
    {
        int expected = freeslot;
        if (! s->state.compare_exchange_strong (expected, loadingslot, std::memory_order_acq_rel))
            continue;
        engines.fetch_sub (s->engine.bytes());
        s->engine.release();
        s->state.store (freeslot, std::memory_order_release);
    }
}

bool convolver::refresh (bool offline)
{
    for (int s = 0; s < slotcount; ++s)
    {
        auto& sl = *slots[static_cast<size_t> (s)];
        const int state = sl.state.load (std::memory_order_acquire);
        if (state == activeslot && (now >= sl.silentat || (sl.fadestart != never && now >= sl.fadestart + fadelength)))
            retire (s);
        if (sl.state.load (std::memory_order_relaxed) != drainingslot)
            continue;
        bool drained = true;
        for (size_t k = 0; k < levels.size(); ++k)
        {
            const auto& l = *levels[k];
            if (sl.drainafter[k] != 0 && l.posted <= sl.drainafter[k] && l.state.load (std::memory_order_acquire) != nojob)
                drained = false;
        }
        if (drained)
        {
            sl.state.store (freeslot, std::memory_order_release);
            if (! offline)
                loaderwake.post();
        }
    }
    for (int s = 0; s < slotcount; ++s)
        if (slots[static_cast<size_t> (s)]->state.load (std::memory_order_acquire) == readyslot)
            switchto (s);
    return current >= 0;
}

void convolver::switchto (int index)
{
    if (current >= 0)
    {
        auto& old = *slots[static_cast<size_t> (current)];
        old.end = now;
        old.silentat = now + shape.ringout (old.engine.length);
    }
    auto& s = *slots[static_cast<size_t> (index)];
    s.start = now;
    s.end = never;
    s.fadestart = never;
    s.silentat = never;
    if (++generation == 0)
        generation = 1;
    s.generation = generation;
    for (size_t k = 0; k < levels.size(); ++k)
    {
        s.uses[k] = 0;
        for (int i = 0; i < inputs; ++i)
            s.uses[k] |= s.engine.at (static_cast<size_t> (i), k).count > 0 ? 1 : 0;
    }
    s.state.store (activeslot, std::memory_order_relaxed);
    current = index;
}

void convolver::retire (int index)
{
    auto& s = *slots[static_cast<size_t> (index)];
    for (size_t k = 0; k < levels.size(); ++k)
        s.drainafter[k] = levels[k]->state.load (std::memory_order_acquire) != nojob ? levels[k]->posted : 0;
    s.state.store (drainingslot, std::memory_order_relaxed);
    if (current == index)
        current = -1;
}

bool convolver::accepting() const
{
    if (levels.empty() || pending.load (std::memory_order_acquire))
        return false;
    for (const auto& s : slots)
        if (s->state.load (std::memory_order_relaxed) == activeslot && s->fadestart != never)
            return false;
    return true;
}

int convolver::holding() const
{
    int n = 0;
    for (const auto& s : slots)
        n += s->state.load (std::memory_order_relaxed) == activeslot ? 1 : 0;
    return n;
}

void convolver::reset()
{
    for (auto& l : levels)
    {
        finishjob (*l);
        std::fill (l->chunkgeneration.begin(), l->chunkgeneration.end(), 0u);
    }
    rings.clear();
    for (int s = 0; s < slotcount; ++s)
    {
        auto& sl = *slots[static_cast<size_t> (s)];
        const int state = sl.state.load (std::memory_order_acquire);
        if (s == current)
        {
            sl.engine.clearhistory();
            sl.start = 0;
            sl.end = sl.fadestart = sl.silentat = never;
        }
        else if (state == activeslot || state == drainingslot)
        {
            sl.state.store (freeslot, std::memory_order_release);
            loaderwake.post();
        }
    }
    now = 0;
}

// ---- audio ------------------------------------------------------------------------------

void convolver::process (const float* const* in, float* const* out, int samples, bool offline)
{
    if (levels.empty())
        return;
    // The partition threads flush denormals too: inline jobs give the same bits.
    const juce::ScopedNoDenormals nodenormals;
    const int64_t mask = ringsize - 1;
    for (int done = 0; done < samples;)
    {
        const int n = std::min (maxpiece, samples - done);
        // The input is kept first: the outputs may be the same memory.
        for (int i = 0; i < inputs; ++i)
        {
            float* ring = rings.data() + static_cast<size_t> (i) * static_cast<size_t> (ringsize);
            const int64_t at = now & mask;
            const int first = static_cast<int> (std::min<int64_t> (n, ringsize - at));
            if (in[i] == nullptr)
            {
                std::fill_n (ring + at, first, 0.0f);
                std::fill_n (ring, n - first, 0.0f);
                continue;
            }
            std::copy_n (in[i] + done, first, ring + at);
            std::copy_n (in[i] + done + first, n - first, ring);
        }
        for (int c = 0; c < channels; ++c)
            std::fill_n (out[c] + done, n, 0.0f);

        for (int position = 0; position < n;)
        {
            const int64_t t = now + position;
            const int phase = static_cast<int> (t & (shape.head - 1));
            if (phase == 0)
                boundaries (t, offline);
            const int length = std::min (n - position, shape.head - phase);
            segment (out, done + position, t, length);
            position += length;
        }
        now += n;
        done += n;
    }
}

void convolver::boundaries (int64_t t, bool offline)
{
    for (auto& lp : levels)
    {
        auto& l = *lp;
        if ((t & (l.spec.size - 1)) != 0)
            continue;
        finishjob (l);
        bool needed = false;
        for (int s = 0; s < slotcount; ++s)
        {
            auto& sl = *slots[static_cast<size_t> (s)];
            auto& j = l.job[static_cast<size_t> (s)];
            if (sl.state.load (std::memory_order_relaxed) == activeslot && sl.uses[l.index] != 0)
            {
                j = { &sl.engine, sl.start, sl.end, sl.generation };
                needed = true;
            }
            else
                j = {};
        }
        // No impulse reaches this level: its chunks stay unread (their generation
        // matches no impulse in use), and its thread sleeps.
        if (! needed)
            continue;
        l.jobblock = t / l.spec.size;
        if (l.wake != nullptr && ! offline)
        {
            ++l.posted;
            l.state.store (postedjob, std::memory_order_release);
            l.wake->post();
        }
        else
            runjob (l);
    }
}

void convolver::finishjob (level& l)
{
    const int state = l.state.load (std::memory_order_acquire);
    if (state == nojob)
        return;
    ++late;
    int expected = postedjob;
    if (state == postedjob && l.state.compare_exchange_strong (expected, runningjob, std::memory_order_acq_rel))
    {
        runjob (l);
        l.state.store (nojob, std::memory_order_release);
        return;
    }
    // Spin briefly, then sleep in short steps: a partition thread of lower
    // priority preempted on this core gets to finish (yielding would not let it).
    for (int spins = 0; l.state.load (std::memory_order_acquire) != nojob; ++spins)
    {
        if (spins < 4096)
            cpupause();
        else
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    }
}

void convolver::window (size_t input, int64_t from, int64_t to, int64_t start, int64_t end, float* dest) const
{
    const int64_t lo = std::clamp<int64_t> (std::max<int64_t> (start, 0), from, to);
    const int64_t hi = std::clamp<int64_t> (end, lo, to);
    std::fill (dest, dest + (lo - from), 0.0f);
    std::fill (dest + (hi - from), dest + (to - from), 0.0f);
    const float* ring = rings.data() + input * static_cast<size_t> (ringsize);
    const int64_t mask = ringsize - 1;
    for (int64_t t = lo; t < hi;)
    {
        const int64_t at = t & mask;
        const int64_t run = std::min (hi - t, ringsize - at);
        std::copy_n (ring + at, run, dest + (t - from));
        t += run;
    }
}

// One input block's worth of a level: the transform of the block for every
// impulse that hears it, the sum of products with the impulse's partitions, and
// the inverse transform into the output period it is due for.
void convolver::runjob (level& l)
{
    const int size = l.spec.size;
    const int64_t q = l.jobblock;
    const int64_t to = q * size, from = to - 2 * static_cast<int64_t> (size);
    const auto parity = static_cast<size_t> ((q + l.spec.lead - 1) & 1);
    const size_t stride = l.stride, spectrum = 2 * stride, bins = static_cast<size_t> (size + 1);
    float* time = l.scratch.data();
    float* accre = time + 2 * size;
    float* accim = accre + stride;
    const auto channelcount = static_cast<size_t> (channels);

    for (size_t s = 0; s < slotcount; ++s)
    {
        const auto& j = l.job[s];
        for (size_t c = 0; c < channelcount; ++c)
        {
            uint32_t written = 0;
            bool any = false;
            for (int g = 0; j.engine != nullptr && g < groups; ++g)
            {
                const auto input = static_cast<size_t> (g) * channelcount + c;
                const auto& p = j.engine->at (input, l.index);
                if (p.count == 0)
                    continue;
                const auto newest = static_cast<int> (q % p.count);
                float* history = p.history + static_cast<size_t> (newest) * spectrum;
                const bool hears = std::max ({ from, j.start, int64_t { 0 } }) < std::min (to, j.end);
                if (hears)
                {
                    window (input, from, to, j.start, j.end, time);
                    l.plan->toSpectrum (time, history, history + stride);
                }
                p.live[newest] = hears ? 1 : 0;
                for (int k = 0; k < p.count; ++k)
                {
                    const int h = (newest - k + p.count) % p.count;
                    if (p.live[h] == 0)
                        continue;
                    if (! any)
                    {
                        std::fill_n (accre, spectrum, 0.0f);
                        any = true;
                    }
                    const float* x = p.history + static_cast<size_t> (h) * spectrum;
                    const float* w = p.spectra + static_cast<size_t> (k) * spectrum;
                    multiplyadd (accre, accim, x, x + stride, w, w + stride, bins);
                }
            }
            const auto index = l.chunkindex (s, c, parity, channelcount);
            if (any)
            {
                l.plan->toTime (accre, accim, time);
                std::copy_n (time + size, size, l.chunk (index));
                written = j.generation;
            }
            l.chunkgeneration[index] = written;
        }
    }
}

void convolver::segment (float* const* out, int offset, int64_t t, int n)
{
    for (int s = 0; s < slotcount; ++s)
    {
        const auto& sl = *slots[static_cast<size_t> (s)];
        if (sl.state.load (std::memory_order_relaxed) != activeslot)
            continue;
        if (sl.fadestart == never)
        {
            for (int c = 0; c < channels; ++c)
                addslot (sl, s, out[c] + offset, c, t, n);
            continue;
        }
        for (int c = 0; c < channels; ++c)
        {
            float* fade = fadebuffer.data() + c * shape.head;
            std::fill_n (fade, n, 0.0f);
            addslot (sl, s, fade, c, t, n);
            for (int i = 0; i < n; ++i)
            {
                const double gain = 1.0 - static_cast<double> (t + i - sl.fadestart) / fadelength;
                out[c][offset + i] += static_cast<float> (std::clamp (gain, 0.0, 1.0)) * fade[i];
            }
        }
    }
}

void convolver::addslot (const slot& s, int index, float* out, int channel, int64_t t, int n)
{
    const int head = shape.head;
    for (int g = 0; g < groups; ++g)
    {
        const auto input = static_cast<size_t> (g * channels + channel);
        if (s.engine.inputlength (input) == 0)
            continue;
        const int64_t from = t - head + 1, to = t + n;
        if (std::max ({ from, s.start, int64_t { 0 } }) >= std::min (to, s.end))
            continue;
        float* x = headwindow.data();
        window (input, from, to, s.start, s.end, x);
        const float* taps = s.engine.head (input);
        for (int k = 0; k < head; ++k)
        {
            const float tap = taps[k];
            const float* __restrict src = x + (head - 1 - k);
            float* __restrict dst = out;
            for (int i = 0; i < n; ++i)
                dst[i] += tap * src[i];
        }
    }
    const auto channelcount = static_cast<size_t> (channels);
    for (const auto& lp : levels)
    {
        const auto& l = *lp;
        const int64_t period = t / l.spec.size;
        const auto chunk = l.chunkindex (static_cast<size_t> (index), static_cast<size_t> (channel),
                                         static_cast<size_t> (period & 1), channelcount);
        if (l.chunkgeneration[chunk] != s.generation)
            continue;
        add (out, l.chunk (chunk) + (t - period * l.spec.size), n);
    }
}
