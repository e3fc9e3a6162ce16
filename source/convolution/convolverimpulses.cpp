// Impulses: taking one over from the audio thread, preparing it (loader
// thread, or inline offline), switching to it, letting old ones ring out, fade
// out and go.
#include "source/convolution/convolverparts.h"

#include <algorithm>
#include <thread>

using namespace convolverparts;

namespace
{
bool silent (const juce::AudioBuffer<float>& buffer, int channel)
{
    const float* samples = buffer.getReadPointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (samples[i] != 0.0f)
            return false;
    return true;
}
} // namespace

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
    while ((target = claimfreeslot()) == nullptr)
        std::this_thread::yield(); // the loader is releasing a slot's memory
    const bool built = prepareincoming (*target);
    target->state.store (built ? readyslot : freeslot, std::memory_order_release);
    return true;
}

convolver::slot* convolver::claimfreeslot()
{
    for (auto& s : slots)
    {
        int expected = freeslot;
        if (s->state.compare_exchange_strong (expected, loadingslot, std::memory_order_acq_rel))
            return s.get();
    }
    return nullptr;
}

bool convolver::prepareincoming (slot& s)
{
    const bool built = buildinto (s);
    for (auto& list : incoming)
        for (auto& buffer : list)
            buffer = juce::AudioBuffer<float>();
    return built;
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
        slot* target = claimfreeslot();
        if (target == nullptr)
            continue;
        releaseunused();
        const bool built = prepareincoming (*target);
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
