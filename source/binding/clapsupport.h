#pragma once
// Small real-time helpers of the CLAP binding: the play head that carries the
// host's transport to the processor, and the bounded lock-free queue that
// carries parameter changes made inside the plug-in out to the host.
#include "source/binding/clap_abi.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>

// Audio thread only: updated from the process call's transport (and from
// transport events inside the block), read by the processor's processBlock on
// the same thread. Fields the host did not flag are never read.
class clapplayhead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void clear() { position = PositionInfo {}; }

    void update (const clap_event_transport& t)
    {
        PositionInfo p;
        if ((t.flags & clap_transport_has_tempo) != 0 && std::isfinite (t.tempo) && t.tempo > 0.0)
            p.setBpm (t.tempo);
        if ((t.flags & clap_transport_has_time_signature) != 0 && t.tsig_num > 0 && t.tsig_denom > 0)
            p.setTimeSignature (TimeSignature { t.tsig_num, t.tsig_denom });
        if ((t.flags & clap_transport_has_beats_timeline) != 0)
        {
            p.setPpqPosition (static_cast<double> (t.song_pos_beats) / clap_fixedpoint_factor);
            p.setPpqPositionOfLastBarStart (static_cast<double> (t.bar_start) / clap_fixedpoint_factor);
            p.setBarCount (t.bar_number);
            if ((t.flags & clap_transport_is_loop_active) != 0)
                p.setLoopPoints (LoopPoints { static_cast<double> (t.loop_start_beats) / clap_fixedpoint_factor,
                                              static_cast<double> (t.loop_end_beats) / clap_fixedpoint_factor });
        }
        if ((t.flags & clap_transport_has_seconds_timeline) != 0)
            p.setTimeInSeconds (static_cast<double> (t.song_pos_seconds) / clap_fixedpoint_factor);
        p.setIsPlaying ((t.flags & clap_transport_is_playing) != 0);
        p.setIsRecording ((t.flags & clap_transport_is_recording) != 0);
        p.setIsLooping ((t.flags & clap_transport_is_loop_active) != 0);
        position = p;
    }

private:
    PositionInfo position;
};

// One change made inside the plug-in, waiting to be sent to the host.
struct outgoingevent
{
    uint16_t type = 0;      // clap_event_param_value_type or a gesture type
    uint16_t parameter = 0; // index into the binding's parameter list
    double value = 0.0;     // plain value (value events only)
};

// Bounded multi-producer, multi-consumer queue (sequence-numbered cells): push
// and pop never block, never allocate; push fails when full.
class outgoingqueue
{
public:
    explicit outgoingqueue (size_t capacitypowerof2)
        : cells (new cell[capacitypowerof2]), mask (capacitypowerof2 - 1)
    {
        for (size_t i = 0; i < capacitypowerof2; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const outgoingevent& e)
    {
        size_t pos = enqueuepos.load (std::memory_order_relaxed);
        for (;;)
        {
            cell& c = cells[pos & mask];
            const size_t seq = c.sequence.load (std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t> (seq) - static_cast<std::ptrdiff_t> (pos);
            if (diff == 0)
            {
                if (enqueuepos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    c.data = e;
                    c.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
                return false;
            else
                pos = enqueuepos.load (std::memory_order_relaxed);
        }
    }

    bool pop (outgoingevent& e)
    {
        size_t pos = dequeuepos.load (std::memory_order_relaxed);
        for (;;)
        {
            cell& c = cells[pos & mask];
            const size_t seq = c.sequence.load (std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t> (seq) - static_cast<std::ptrdiff_t> (pos + 1);
            if (diff == 0)
            {
                if (dequeuepos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    e = c.data;
                    c.sequence.store (pos + mask + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
                return false;
            else
                pos = dequeuepos.load (std::memory_order_relaxed);
        }
    }

private:
    struct cell
    {
        std::atomic<size_t> sequence { 0 };
        outgoingevent data;
    };
    std::unique_ptr<cell[]> cells;
    size_t mask;
    alignas (64) std::atomic<size_t> enqueuepos { 0 };
    alignas (64) std::atomic<size_t> dequeuepos { 0 };
};
