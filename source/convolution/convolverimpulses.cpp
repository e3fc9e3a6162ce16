// Impulses: claiming a slot, loading an impulse into it, switching to it,
// letting old ones ring out, fade out and go; `reset`.
#include "source/convolution/convolverparts.h"

#include <algorithm>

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

int convolver::claim (bool replaceready)
{
    if (levels.empty())
        return -1;
    for (int pass = 0; pass < (replaceready ? 2 : 1); ++pass)
        for (int s = 0; s < slotcount; ++s)
        {
            int expected = pass == 0 ? freeslot : readyslot;
            if (slots[static_cast<size_t> (s)]->state.compare_exchange_strong (expected, loadingslot, std::memory_order_acq_rel))
                return s;
        }
    return -1;
}

bool convolver::load (int index, std::initializer_list<std::vector<juce::AudioBuffer<float>>*> lists)
{
    auto& s = *slots[static_cast<size_t> (index)];
    // The samples of the impulse this slot held before are read no more.
    s.samples.clear();
    const bool built = buildinto (s, lists);
    for (auto* list : lists)
        for (auto& buffer : *list)
        {
            if (built)
                s.samples.push_back (std::move (buffer));
            buffer = juce::AudioBuffer<float>();
        }
    return built;
}

bool convolver::buildinto (slot& s, std::initializer_list<std::vector<juce::AudioBuffer<float>>*> lists)
{
    std::vector<const float*> taps (static_cast<size_t> (inputs), nullptr);
    std::vector<int> lengths (static_cast<size_t> (inputs), 0);
    int g = 0;
    for (auto* list : lists)
    {
        if (g >= groups)
            break;
        int c = 0;
        for (const auto& buffer : *list)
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
        ++g;
    }
    const size_t before = s.engine.bytes();
    try
    {
        s.engine.build (shape, plans, taps, lengths, channels);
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

void convolver::publish (int index, bool loaded)
{
    slots[static_cast<size_t> (index)]->state.store (loaded ? readyslot : freeslot, std::memory_order_release);
}

bool convolver::take (std::initializer_list<std::vector<juce::AudioBuffer<float>>*> lists)
{
    const int index = claim (false);
    if (index < 0)
        return false;
    const bool loaded = load (index, lists);
    publish (index, loaded);
    return loaded;
}

bool convolver::refresh()
{
    for (int s = 0; s < slotcount; ++s)
    {
        auto& sl = *slots[static_cast<size_t> (s)];
        const int state = sl.state.load (std::memory_order_acquire);
        if (state == activeslot && now >= goneat (sl))
            retire (s);
        if (sl.state.load (std::memory_order_relaxed) == drainingslot && drained (sl))
            sl.state.store (freeslot, std::memory_order_release);
    }
    // A ready impulse is switched to while at most one other rings (with a third
    // active one the oldest fades out first).
    if (holding() < slotcount)
        for (int s = 0; s < slotcount; ++s)
        {
            int expected = readyslot;
            if (slots[static_cast<size_t> (s)]->state.compare_exchange_strong (expected, activeslot, std::memory_order_acq_rel))
            {
                switchto (s);
                break;
            }
        }
    return current >= 0;
}

bool convolver::drained (const slot& s) const
{
    for (size_t k = 0; k < levels.size(); ++k)
    {
        const auto& l = *levels[k];
        if (s.drainafter[k] != 0 && l.posted <= s.drainafter[k]
            && l.pooljob.state.load (std::memory_order_acquire) != partitionpool::idle)
            return false;
    }
    return true;
}

// The new slot's state is already `active`.
void convolver::switchto (int index)
{
    // An impulse that took over at this very sample has heard nothing: it goes
    // at once, and the new one starts as if it had never been there.
    if (current >= 0 && slots[static_cast<size_t> (current)]->start >= now)
        retire (current);
    int ringing = -1;
    for (int s = 0; s < slotcount; ++s)
        if (s != index && s != current && slots[static_cast<size_t> (s)]->state.load (std::memory_order_relaxed) == activeslot
            && slots[static_cast<size_t> (s)]->fadestart == never)
            ringing = s;
    // Three impulses at once: the oldest fades out.
    if (ringing >= 0)
        slots[static_cast<size_t> (ringing)]->fadestart = now;
    const bool takingover = current >= 0;
    if (takingover)
    {
        auto& old = *slots[static_cast<size_t> (current)];
        old.end = now;
        old.silentat = heardto (now) + shape.ringout (old.engine.length);
    }
    auto& s = *slots[static_cast<size_t> (index)];
    s.start = now;
    s.rampin = takingover;
    s.end = never;
    s.fadestart = never;
    s.silentat = never;
    if (++generation == 0)
        generation = 1;
    s.generation = generation;
    current = index;
}

void convolver::retire (int index)
{
    auto& s = *slots[static_cast<size_t> (index)];
    for (size_t k = 0; k < levels.size(); ++k)
    {
        const auto& l = *levels[k];
        s.drainafter[k] = l.pooljob.state.load (std::memory_order_acquire) != partitionpool::idle ? l.posted : 0;
    }
    s.state.store (drainingslot, std::memory_order_release);
    if (current == index)
        current = -1;
}

bool convolver::accepting() const
{
    for (const auto& s : slots)
        if (s->state.load (std::memory_order_relaxed) == freeslot)
            return ! levels.empty();
    return false;
}

bool convolver::pending() const
{
    for (const auto& s : slots)
    {
        const int state = s->state.load (std::memory_order_acquire);
        if (state == loadingslot || state == readyslot)
            return true;
    }
    return false;
}

int convolver::holding() const
{
    int n = 0;
    for (const auto& s : slots)
        n += s->state.load (std::memory_order_relaxed) == activeslot ? 1 : 0;
    return n;
}

int64_t convolver::samplesuntilfree() const
{
    if (holding() < slotcount)
        return -1;
    int64_t until = never;
    for (const auto& s : slots)
        until = std::min (until, goneat (*s));
    return until == never ? -1 : std::max<int64_t> (0, until - now);
}

int64_t convolver::goneat (const slot& s) const
{
    return s.fadestart == never ? s.silentat : std::min (s.silentat, s.fadestart + fadelength);
}

int64_t convolver::currentlength() const { return current >= 0 ? slots[static_cast<size_t> (current)]->engine.length : 0; }

int64_t convolver::tailsamples() const
{
    int64_t tail = currentlength();
    for (int s = 0; s < slotcount; ++s)
    {
        const auto& sl = *slots[static_cast<size_t> (s)];
        if (s == current || sl.state.load (std::memory_order_relaxed) != activeslot)
            continue;
        // An older impulse heard its last input at `end`.
        int64_t until = sl.end == never ? now : heardto (sl.end) + sl.engine.length;
        if (sl.fadestart != never)
            until = std::min (until, sl.fadestart + fadelength);
        tail = std::max (tail, until - now);
    }
    return tail;
}

void convolver::reset (bool offline)
{
    for (int s = 0; s < slotcount; ++s)
    {
        auto& sl = *slots[static_cast<size_t> (s)];
        if (s == current)
        {
            // The impulse hears only what comes from now on: jobs in flight and
            // history entries from before belong to the old generation or to
            // blocks that end before `start`, and are ignored.
            sl.end = sl.fadestart = sl.silentat = never;
            sl.rampin = false;
            if (++generation == 0)
                generation = 1;
            sl.generation = generation;
        }
        else if (sl.state.load (std::memory_order_relaxed) == activeslot)
            retire (s);
    }
    // Offline no job is in flight: the clock starts again at 0, so that the
    // partitions fall where they fell after the prepare and a render after a
    // reset repeats the one before to the bit.
    if (offline)
    {
        for (auto& l : levels)
            finishjob (*l);
        for (auto& s : slots)
            if (s->state.load (std::memory_order_relaxed) == drainingslot)
                s->state.store (freeslot, std::memory_order_release);
        now = 0;
        blockwindowend = 0;
    }
    if (current >= 0)
        slots[static_cast<size_t> (current)]->start = now;
}
