// The audio path: the input history, the head's direct convolution, the
// partition jobs (inline or on the partition threads) and the sum of the
// impulses' outputs.
#include "source/convolution/convolverparts.h"
#include "source/convolution/widesimd.h"

#include "framework/monotonic.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <thread>

using namespace convolverparts;

namespace
{
// acc += x * h over split complex bins.
VELLORAN_WIDE void multiplyadd (float* __restrict accre, float* __restrict accim, const float* __restrict xre,
                  const float* __restrict xim, const float* __restrict hre, const float* __restrict him, size_t bins)
{
    for (size_t b = 0; b < bins; ++b)
    {
        const float a = xre[b], c = xim[b], d = hre[b], e = him[b];
        accre[b] += a * d - c * e;
        accim[b] += a * e + c * d;
    }
}

VELLORAN_WIDE void add (float* __restrict out, const float* __restrict in, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] += in[i];
}

// out[i] += sum over k of taps[k] * x[head - 1 - k + i]: the head's direct
// convolution, tap by tap. Thirty-two outputs at a time stay in registers
// over all the taps (four independent sums); every output sees the same sums
// in the same order either way.
typedef float eightfloats __attribute__ ((vector_size (32), aligned (4)));

inline eightfloats loadeight (const float* p)
{
    eightfloats v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void storeeight (float* p, eightfloats v) { std::memcpy (p, &v, sizeof v); }

VELLORAN_WIDE void headconvolve (float* __restrict out, const float* __restrict x, const float* __restrict taps,
                                 int head, int n)
{
    int i0 = 0;
    for (; i0 + 32 <= n; i0 += 32)
    {
        eightfloats a = loadeight (out + i0), b = loadeight (out + i0 + 8);
        eightfloats c = loadeight (out + i0 + 16), d = loadeight (out + i0 + 24);
        for (int k = 0; k < head; ++k)
        {
            const float* src = x + (head - 1 - k) + i0;
            const float tap = taps[k];
            a += tap * loadeight (src);
            b += tap * loadeight (src + 8);
            c += tap * loadeight (src + 16);
            d += tap * loadeight (src + 24);
        }
        storeeight (out + i0, a);
        storeeight (out + i0 + 8, b);
        storeeight (out + i0 + 16, c);
        storeeight (out + i0 + 24, d);
    }
    for (int k = 0; k < head; ++k)
    {
        const float tap = taps[k];
        const float* __restrict src = x + (head - 1 - k);
        for (int i = i0; i < n; ++i)
            out[i] += tap * src[i];
    }
}

void cpupause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace

void convolver::process (const float* const* in, float* const* out, int samples, bool offline)
{
    if (levels.empty())
        return;
    // The partition threads flush denormals too: inline jobs give the same bits.
    const juce::ScopedNoDenormals nodenormals;
    if (! offline)
        observe (samples);
    for (int done = 0; done < samples;)
    {
        const int n = std::min (maxpiece, samples - done);
        // The input is kept first: the outputs may be the same memory.
        const int64_t at = now % ringsize;
        const int first = static_cast<int> (std::min<int64_t> (n, ringsize - at));
        for (int i = 0; i < inputs; ++i)
        {
            float* ring = rings.data() + static_cast<size_t> (i) * static_cast<size_t> (ringsize);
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

// The blocks that arrive decide where jobs run, not the largest the host
// announced: the largest block of the last one to two seconds.
void convolver::observe (int samples)
{
    recentblock = std::max (recentblock, samples);
    if (now >= blockwindowend)
    {
        previousblock = recentblock;
        recentblock = samples;
        blockwindowend = now + rate;
    }
}

// A level's job goes to a partition thread when its period leaves the thread
// room and the job is worth a wake-up: at least four of the blocks that
// arrive, and at least 5 ms (a thread's wake-up on a busy machine can take
// that long). Otherwise the audio thread runs it at the boundary, which costs
// no more than waiting for it would. (With two blocks, the 512-sample level
// at 256-frame blocks went to a thread, and waking it and handing its data
// across cores cost more than the job: the process took 15 to 40 % longer.)
bool convolver::placejob (const level& l) const
{
    const int block = std::max (recentblock, previousblock);
    return l.spec.lead > 1 && l.spec.size >= 4 * block && l.spec.size * 200 >= rate;
}

void convolver::boundaries (int64_t t, bool offline)
{
    for (auto& lp : levels)
    {
        auto& l = *lp;
        if ((t & (l.spec.size - 1)) != 0)
            continue;
        // A job is needed while an impulse on this level has heard input (not
        // right after a switch or a reset, when the one in flight may still run).
        const auto hears = [&] (const slot& sl)
        { return sl.state.load (std::memory_order_relaxed) == activeslot && sl.engine.uses (l.index) && t > sl.start; };
        if (std::none_of (slots.begin(), slots.end(), [&] (const auto& sl) { return hears (*sl); }))
            continue;
        finishjob (l);
        for (int s = 0; s < slotcount; ++s)
        {
            auto& sl = *slots[static_cast<size_t> (s)];
            l.job[static_cast<size_t> (s)] = hears (sl) ? level::jobslot { &sl.engine, sl.start, sl.end, sl.rampin, sl.generation } : level::jobslot {};
        }
        l.jobblock = t / l.spec.size;
        if (! offline && placejob (l))
        {
            ++l.posted;
            ++threaded;
            l.pooljob.due.store (monotonicnanos() + static_cast<int64_t> (l.spec.size) * 1000000000 / rate,
                                 std::memory_order_relaxed);
            l.pooljob.poster.store (postingthreadid(), std::memory_order_relaxed);
            partitionpool::post (l.pooljob);
        }
        else
            runjob (l, offline);
    }
}

// The audio thread's id, asked of the kernel only when another thread starts
// calling (no thread-local storage: in a plug-in loaded at run time its first
// use on a thread allocates).
int convolver::postingthreadid()
{
    const pthread_t self = pthread_self();
    if (! posterknown || ! pthread_equal (self, poster))
    {
        poster = self;
        postertid = partitionpool::threadid();
        posterknown = true;
    }
    return postertid;
}

void convolver::finishjob (level& l)
{
    if (l.pooljob.state.load (std::memory_order_acquire) == partitionpool::idle)
        return;
    ++late;
    if (partitionpool::claim (l.pooljob))
    {
        runjob (l, false);
        partitionpool::finished (l.pooljob);
        return;
    }
    // Spin briefly, then sleep in short steps: a pool thread of lower priority
    // preempted on this core gets to finish (yielding would not let it).
    for (int spins = 0; l.pooljob.state.load (std::memory_order_acquire) != partitionpool::idle; ++spins)
    {
        if (spins < 4096)
            cpupause();
        else
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    }
}

void convolver::runjobon (void* context)
{
    auto& l = *static_cast<level*> (context);
    l.owner->runjob (l, true);
}

int64_t convolver::heardto (int64_t end) const { return end == never ? never : end + ramplength; }

void convolver::window (size_t input, int64_t from, int64_t to, int64_t start, int64_t end, bool rampin, float* dest) const
{
    const int64_t lo = std::clamp<int64_t> (std::max<int64_t> (start, 0), from, to);
    const int64_t hi = std::clamp<int64_t> (heardto (end), lo, to);
    std::fill (dest, dest + (lo - from), 0.0f);
    std::fill (dest + (hi - from), dest + (to - from), 0.0f);
    const float* ring = rings.data() + input * static_cast<size_t> (ringsize);
    for (int64_t t = lo; t < hi;)
    {
        const int64_t at = t % ringsize;
        const int64_t run = std::min (hi - t, ringsize - at);
        std::copy_n (ring + at, run, dest + (t - from));
        t += run;
    }
    // The ramps: in after `start` when taking over, out after `end`; the two
    // impulses of a switch get complementary gains for every input sample.
    if (rampin)
        for (int64_t t = lo; t < std::min (hi, start + ramplength); ++t)
            dest[t - from] *= ramp[static_cast<size_t> (t - start)];
    if (end != never)
        for (int64_t t = std::max (lo, end); t < hi; ++t)
            dest[t - from] *= ramp[static_cast<size_t> (ramplength - 1 - (t - end))];
}

// One input block's worth of a level: the transform of the block for every
// impulse that hears it, the sum of products with the impulse's partitions, and
// the inverse transform into the output period it is due for. History entries
// of blocks that ended before the impulse's start (a reset) are left out.
//
// The level's scratch is a time buffer (also the inverse transform's work)
// and the accumulated bins (also the forward transforms' work, which all come
// before the first product).
void convolver::runjob (level& l, bool mayletgo)
{
    const int size = l.spec.size;
    const int64_t q = l.jobblock;
    const auto parity = static_cast<size_t> ((q + l.spec.lead - 1) & 1);
    const size_t stride = l.stride;
    float* time = l.scratch.data();
    float* accre = time + l.plan->workfloats();
    float* accim = accre + stride;

    for (size_t s = 0; s < static_cast<size_t> (slotcount); ++s)
    {
        const auto& j = l.job[s];
        if (j.engine == nullptr)
            continue;
        for (size_t c = 0; c < static_cast<size_t> (channels); ++c)
        {
            float* chunk = j.engine->chunk (l.index, c, parity);
            if (chunk == nullptr)
                continue;
            listen (l, s, c, time, accre);
            if (j.engine->lazy (l.index))
                preparelazy (l, s, c, time, accre);
            uint32_t written = 0;
            if (accumulate (l, s, c, accre, accim))
            {
                l.plan->toTime (accre, accim, time, accre);
                std::copy_n (accre + size, size, chunk);
                written = j.generation;
            }
            j.engine->setchunkgeneration (l.index, c, parity, written);
            if (mayletgo && j.engine->lazy (l.index))
                letgolazy (l, s, c);
        }
    }
}

// Partitions [0, heardpartitions) meet the history entries of blocks the
// impulse may have heard; those before `firstlive` meet none that holds
// signal any more.
int convolver::heardpartitions (const level& l, size_t slotindex, int count) const
{
    const auto& j = l.job[slotindex];
    const int64_t to = l.jobblock * l.spec.size;
    return static_cast<int> (std::min<int64_t> (count, (to - j.start + l.spec.size - 1) / l.spec.size));
}

int convolver::firstlive (const level& l, size_t slotindex) const
{
    const auto& j = l.job[slotindex];
    // The last block whose window [(b - 2) size, b size) reaches into what the impulse heard.
    const int64_t heard = heardto (j.end);
    if (heard == never)
        return 0;
    const int64_t lastblock = (std::max<int64_t> (heard, 1) - 1) / l.spec.size + 2;
    return static_cast<int> (std::clamp<int64_t> (l.jobblock - lastblock, 0, std::numeric_limits<int>::max()));
}

void convolver::preparelazy (const level& l, size_t slotindex, size_t c, float* time, float* work) const
{
    const auto& j = l.job[slotindex];
    for (int g = 0; g < groups; ++g)
    {
        const auto input = static_cast<size_t> (g * channels) + c;
        const int count = j.engine->at (input, l.index).count;
        if (count > 0)
            j.engine->prepare (input, l.index, firstlive (l, slotindex), heardpartitions (l, slotindex, count), *l.plan, time, work);
    }
}

// After the job: what the impulse's later jobs no longer read goes back. Once
// it has stopped hearing, the partitions before the next job's first live one
// and the entries of blocks the next job's partitions no longer reach.
void convolver::letgolazy (const level& l, size_t slotindex, size_t c) const
{
    const auto& j = l.job[slotindex];
    const int64_t heard = heardto (j.end);
    const int64_t lastblock = heard == never ? never : (std::max<int64_t> (heard, 1) - 1) / l.spec.size + 2;
    const bool deaf = l.jobblock >= lastblock;
    for (int g = 0; g < groups; ++g)
    {
        const auto input = static_cast<size_t> (g * channels) + c;
        const int count = j.engine->at (input, l.index).count;
        if (count == 0)
            continue;
        const int deadpartitions = deaf ? static_cast<int> (std::min<int64_t> (count, l.jobblock + 1 - lastblock)) : 0;
        const int64_t deadblock = deaf ? l.jobblock + 1 - count : -1;
        j.engine->letgo (input, l.index, deadpartitions, deadblock, deaf ? lastblock : -1);
    }
}

// The job's input block, as the impulse in slot `slotindex` heard it on channel c of every
// group, into the newest entry of its history.
void convolver::listen (const level& l, size_t slotindex, size_t c, float* time, float* work) const
{
    const auto& j = l.job[slotindex];
    const int64_t to = l.jobblock * l.spec.size, from = to - 2 * static_cast<int64_t> (l.spec.size);
    const bool hears = std::max ({ from, j.start, int64_t { 0 } }) < std::min (to, heardto (j.end));
    for (int g = 0; g < groups; ++g)
    {
        const auto input = static_cast<size_t> (g * channels) + c;
        const auto& p = j.engine->at (input, l.index);
        if (p.count == 0)
            continue;
        const auto newest = static_cast<int> (l.jobblock % p.count);
        if (hears)
        {
            float* history = p.history + static_cast<size_t> (newest) * 2 * l.stride;
            window (input, from, to, j.start, j.end, j.rampin, time);
            l.plan->toSpectrum (time, work, history, history + l.stride);
        }
        p.live[newest] = hears ? 1 : 0;
    }
}

// The products of channel c's history entries with the impulse's partitions,
// summed over the groups; false when no entry holds signal.
bool convolver::accumulate (const level& l, size_t slotindex, size_t c, float* accre, float* accim) const
{
    const auto& j = l.job[slotindex];
    const int size = l.spec.size;
    const size_t spectrum = 2 * l.stride, bins = static_cast<size_t> (size + 1);
    bool any = false;
    for (int g = 0; g < groups; ++g)
    {
        const auto& p = j.engine->at (static_cast<size_t> (g * channels) + c, l.index);
        if (p.count == 0)
            continue;
        const auto newest = static_cast<int> (l.jobblock % p.count);
        // Entries older than the impulse's start: none heard it.
        const int usable = heardpartitions (l, slotindex, p.count);
        for (int k = 0; k < usable; ++k)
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
            multiplyadd (accre, accim, x, x + l.stride, w, w + l.stride, bins);
        }
    }
    return any;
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
                addslot (sl, out[c] + offset, c, t, n);
            continue;
        }
        for (int c = 0; c < channels; ++c)
        {
            float* fade = fadebuffer.data() + c * shape.head;
            std::fill_n (fade, n, 0.0f);
            addslot (sl, fade, c, t, n);
            for (int i = 0; i < n; ++i)
            {
                const double gain = 1.0 - static_cast<double> (t + i - sl.fadestart) / fadelength;
                out[c][offset + i] += static_cast<float> (std::clamp (gain, 0.0, 1.0)) * fade[i];
            }
        }
    }
}

void convolver::addslot (const slot& s, float* out, int channel, int64_t t, int n)
{
    const int head = shape.head;
    for (int g = 0; g < groups; ++g)
    {
        const auto input = static_cast<size_t> (g * channels + channel);
        if (s.engine.inputlength (input) == 0)
            continue;
        const int64_t from = t - head + 1, to = t + n;
        if (std::max ({ from, s.start, int64_t { 0 } }) >= std::min (to, heardto (s.end)))
            continue;
        float* x = headwindow.data();
        window (input, from, to, s.start, s.end, s.rampin, x);
        headconvolve (out, x, s.engine.head (input), head, n);
    }
    const auto c = static_cast<size_t> (channel);
    for (const auto& lp : levels)
    {
        const auto& l = *lp;
        const int64_t period = t / l.spec.size;
        const auto parity = static_cast<size_t> (period & 1);
        const float* chunk = s.engine.chunk (l.index, c, parity);
        if (chunk == nullptr || s.engine.chunkgeneration (l.index, c, parity) != s.generation)
            continue;
        add (out, chunk + (t - period * l.spec.size), n);
    }
}
