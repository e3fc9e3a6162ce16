// The audio thread: run. The host's transport events are taken at their
// frame (the block is split there), the parameter ports and the freewheel
// port at the start of the block.
#include "source/lv2/lv2instance.h"

#include "source/processor/VelloranAudioProcessor.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cmath>

namespace velloranlv2
{
namespace
{
thread_local const lv2instance* telling = nullptr;
} // namespace

bool lv2instance::tellingfromhost() { return telling != nullptr; }

void lv2instance::run (uint32_t frames)
{
    if (latencyout != nullptr)
        *latencyout = 0.0f;
    writenotifications();
    if (! active)
    {
        for (uint32_t c = audioout1; c <= audioout2; ++c)
            if (audio[c] != nullptr)
                std::fill_n (audio[c], frames, 0.0f);
        return;
    }
    readfreewheel();
    readcontrols();
    if (enabledin != nullptr && ! (*enabledin > 0.5f))
    {
        bypass (frames);
        return;
    }
    bypassed = false;

    uint32_t position = 0;
    if (eventsin != nullptr && eventsin->atom.size >= sizeof (LV2_Atom_Sequence_Body))
    {
        LV2_ATOM_SEQUENCE_FOREACH (eventsin, e)
        {
            const auto time = static_cast<uint32_t> (std::clamp<int64_t> (e->time.frames, 0, frames));
            if (time > position)
            {
                render (position, time);
                position = time;
            }
            playhead.read (&e->body);
        }
    }
    render (position, frames);
}

// The host's output sequence: empty (its capacity was in atom.size).
void lv2instance::writenotifications()
{
    if (notificationsout == nullptr || notificationsout->atom.size < sizeof (LV2_Atom_Sequence_Body))
        return;
    notificationsout->atom.type = sequencetype;
    notificationsout->atom.size = sizeof (LV2_Atom_Sequence_Body);
    notificationsout->body.unit = 0;
    notificationsout->body.pad = 0;
}

// Bypassed by the host: the input as it is (the processor rests; its tail
// is gone when it is enabled again).
void lv2instance::bypass (uint32_t frames)
{
    if (! bypassed)
    {
        bypassed = true;
        processor->reset();
    }
    // Through the scratch buffer: an input may be another channel's output.
    for (uint32_t at = 0; at < frames;)
    {
        const uint32_t n = std::min<uint32_t> (frames - at, static_cast<uint32_t> (scratch.getNumSamples()));
        if (n == 0)
            return;
        for (uint32_t c = 0; c < 2; ++c)
        {
            const float* in = audio[audioin1 + c];
            if (in != nullptr)
                std::copy_n (in + at, n, scratch.getWritePointer (static_cast<int> (c)));
            else
                std::fill_n (scratch.getWritePointer (static_cast<int> (c)), n, 0.0f);
        }
        for (uint32_t c = 0; c < 2; ++c)
            if (float* out = audio[audioout1 + c])
                std::copy_n (scratch.getReadPointer (static_cast<int> (c)), n, out + at);
        playhead.advance (n, rate);
        at += n;
    }
}

void lv2instance::readfreewheel()
{
    const bool now = freewheelin != nullptr && *freewheelin > 0.5f;
    if (now != offline)
    {
        offline = now;
        processor->setNonRealtime (offline);
    }
}

// A port whose value is not a finite number is ignored (the parameter keeps
// its value); others are limited to the parameter's range.
void lv2instance::readcontrols()
{
    const bool takeasis = resyncports.exchange (false);
    for (uint32_t k = 0; k < parametercount; ++k)
    {
        auto& b = params[k];
        if (controls[k] == nullptr || b.parameter == nullptr)
            continue;
        const float port = *controls[k];
        if (! std::isfinite (port) || (! firstrun && port == b.lastport))
            continue;
        b.lastport = port;
        if (takeasis)
            continue;
        float plain = std::clamp (port, b.entry->minimum, b.entry->maximum);
        if (b.entry->isstepped())
            plain = std::round (plain);
        if (plain == plainvalue (static_cast<int> (k)))
            continue;
        b.parameter->setValue (b.parameter->convertTo0to1 (plain));
        const float stored = b.parameter->convertFrom0to1 (b.parameter->getValue());
        if (b.raw != nullptr)
            b.raw->store (stored);
        processor->parameterChanged (b.paramid, stored);
        toldbyhost.fetch_or (1u << k);
    }
    firstrun = false;
}

// In chunks of at most `chunkframes` through the scratch buffer: the host's
// inputs may be its outputs (in place) or be missing.
void lv2instance::render (uint32_t start, uint32_t end)
{
    for (uint32_t at = start; at < end;)
    {
        const uint32_t n = std::min<uint32_t> (end - at, static_cast<uint32_t> (scratch.getNumSamples()));
        if (n == 0)
            return;
        scratch.setSize (2, static_cast<int> (n), false, false, true);
        for (int c = 0; c < 2; ++c)
        {
            const float* in = audio[audioin1 + static_cast<uint32_t> (c)];
            if (in != nullptr)
                scratch.copyFrom (c, 0, in + at, static_cast<int> (n));
            else
                scratch.clear (c, 0, static_cast<int> (n));
        }
        processor->processBlock (scratch, midi);
        for (int c = 0; c < 2; ++c)
            if (float* out = audio[audioout1 + static_cast<uint32_t> (c)])
                std::copy_n (scratch.getReadPointer (c), n, out + at);
        playhead.advance (n, rate);
        at += n;
    }
}

// UI thread: the other listeners hear of the changes the processor heard on
// the audio thread.
void lv2instance::tellotherlisteners()
{
    uint32_t pending = toldbyhost.exchange (0);
    const auto* previous = telling;
    telling = this;
    for (uint32_t k = 0; pending != 0 && k < parametercount; ++k, pending >>= 1)
    {
        if ((pending & 1u) == 0)
            continue;
        processor->tellotherlisteners (static_cast<int> (k));
    }
    telling = previous;
}
} // namespace velloranlv2
