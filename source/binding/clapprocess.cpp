// The audio thread: process (host events applied at their sample position),
// and what the host asks about the audio path: latency, tail, render mode.
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/binding/clapthreads.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velloranclap
{
namespace
{
uint32_t latencyget (const clap_plugin*) { return 0; }
uint32_t tailget (const clap_plugin* p) { return instance::from (p)->tail(); }
bool renderhardrealtime (const clap_plugin*) { return false; }
bool renderset (const clap_plugin* p, clap_plugin_render_mode mode) { return instance::from (p)->setrendermode (mode); }
} // namespace

const clap_plugin_latency latencyextension { latencyget };
const clap_plugin_tail tailextension { tailget };
const clap_plugin_render renderextension { renderhardrealtime, renderset };

clap_process_status instance::process (const clap_process& p)
{
    if (processor == nullptr || ! active)
        return clap_process_error;
    assertaudiothread();
    const scopedflag audio (onaudiothread, this);

    sendoutgoing (p.out_events);

    if (p.transport != nullptr)
        playhead.update (*p.transport);
    else
        playhead.clear();

    const uint32_t frames = p.frames_count;
    channelcount = 0;
    if (p.audio_outputs_count > 0 && p.audio_outputs != nullptr && p.audio_outputs[0].data32 != nullptr)
    {
        const auto& out = p.audio_outputs[0];
        channelcount = static_cast<int> (std::min<uint32_t> (out.channel_count, maxchannels));
        p.audio_outputs[0].constant_mask = 0;
        const clap_audio_buffer* in = p.audio_inputs_count > 0 && p.audio_inputs != nullptr
                                          && p.audio_inputs[0].data32 != nullptr
                                          ? &p.audio_inputs[0]
                                          : nullptr;
        const int inchannels = in != nullptr ? static_cast<int> (std::min<uint32_t> (in->channel_count, maxchannels)) : 0;
        for (int c = 0; c < channelcount; ++c)
        {
            channels[c] = out.data32[c];
            inputs[c] = c < inchannels ? in->data32[c] : nullptr;
        }
        // An input that is another channel's output is read before any
        // output is written: such blocks go through the scratch buffer.
        bool crossed = false;
        for (int c = 0; c < channelcount; ++c)
            for (int d = 0; d < channelcount && inputs[c] != nullptr; ++d)
                crossed = crossed || (d != c && inputs[c] == channels[d]);
        throughscratch = crossed || channelcount > viewchannels;
        // A host that breaks the contract may leave a channel without its
        // buffer: the block is not rendered (its events still apply).
        if (std::find (channels, channels + channelcount, nullptr) != channels + channelcount)
            channelcount = 0;
    }

    // Host events at their sample position: the block is split there.
    uint32_t position = 0;
    const uint32_t count = p.in_events != nullptr && p.in_events->size != nullptr ? p.in_events->size (p.in_events) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const clap_event_header* e = p.in_events->get (p.in_events, i);
        if (e == nullptr)
            continue;
        const uint32_t time = std::min (e->time, frames);
        if (time > position)
        {
            render (position, time);
            position = time;
        }
        applyevent (*e, true);
    }
    render (position, frames);

    // A burst of input samples that were not finite numbers began: the main
    // thread logs it (the audio thread may not), once per burst.
    if (const uint32_t bursts = processor->nonfiniteinputs().burstcount(); bursts != seenbursts)
    {
        seenbursts = bursts;
        if (host != nullptr && host->request_callback != nullptr)
            host->request_callback (host);
    }

    const uint32_t newtail = tail();
    if (newtail != reportedtail)
    {
        reportedtail = newtail;
        if (hosttail != nullptr && hosttail->changed != nullptr)
            hosttail->changed (host);
    }
    return clap_process_continue;
}

// In chunks of at most `blockchunk` frames: the scratch buffer is sized for one,
// whatever largest block the host announced.
void instance::render (uint32_t start, uint32_t end)
{
    if (end <= start || channelcount == 0)
        return;
    for (uint32_t at = start; at < end;)
    {
        const uint32_t n = std::min (end - at, std::max (blockchunk, 1u));
        if (throughscratch)
        {
            scratch.setSize (channelcount, static_cast<int> (n), false, false, true);
            for (int c = 0; c < channelcount; ++c)
            {
                if (inputs[c] != nullptr)
                    scratch.copyFrom (c, 0, inputs[c] + at, static_cast<int> (n));
                else
                    scratch.clear (c, 0, static_cast<int> (n));
            }
            processor->processBlock (scratch, midi);
            for (int c = 0; c < channelcount; ++c)
                std::copy_n (scratch.getReadPointer (c), n, channels[c] + at);
        }
        else
        {
            for (int c = 0; c < channelcount; ++c)
            {
                if (inputs[c] == nullptr)
                    std::fill_n (channels[c] + at, n, 0.0f);
                else if (inputs[c] != channels[c])
                    std::memmove (channels[c] + at, inputs[c] + at, n * sizeof (float));
            }
            view.setDataToReferTo (channels, channelcount, static_cast<int> (at), static_cast<int> (n));
            processor->processBlock (view, midi);
        }
        at += n;
    }
}

uint32_t instance::tail() const
{
    if (processor == nullptr || activerate <= 0.0)
        return 0;
    const double seconds = processor->getTailLengthSeconds();
    if (! std::isfinite (seconds) || seconds <= 0.0)
        return 0;
    const double samples = std::ceil (seconds * activerate - 1e-6);
    return static_cast<uint32_t> (std::min (samples, static_cast<double> (INT32_MAX - 1)));
}

bool instance::setrendermode (clap_plugin_render_mode mode)
{
    if (mode != clap_render_realtime && mode != clap_render_offline)
        return false;
    offline = mode == clap_render_offline;
    if (processor != nullptr)
        processor->setNonRealtime (offline);
    return true;
}
} // namespace velloranclap
