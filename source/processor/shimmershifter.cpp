#include "source/processor/shimmershifter.h"

#include <algorithm>
#include <vector>

namespace
{
// Frames beyond the largest latency SoundTouch reports: its bursts fall up to
// a few dozen frames past it while the sequence lengths settle.
constexpr int latencymargin = 256;
} // namespace

shimmershifter::shimmershifter() { tuning.run = [this] { tunespare(); }; }

shimmershifter::~shimmershifter()
{
    if (attached)
        backgroundpool::detach (tuning);
}

void shimmershifter::configure (int samplerate, int channels, int pitch, int maxframes)
{
    if (attached)
        backgroundpool::await (tuning);
    // Feeding far more than one piece at once grows every internal FIFO beyond
    // what steady-state pieces at any pitch need (they never shrink).
    const int warmframes = std::max (16384, 4 * maxframes);
    std::vector<float> silence (static_cast<size_t> (channels) * static_cast<size_t> (warmframes), 0.0f);
    for (size_t k = 0; k < shifters.size(); ++k)
    {
        auto& shifter = shifters[k];
        shifter.setSampleRate (static_cast<unsigned int> (samplerate));
        shifter.setChannels (static_cast<unsigned int> (channels));
        if (k == 0)
            delayframes = largestlatency (shifter) + latencymargin;
        for (int warmup : { -24, 24, pitch })
        {
            shifter.setPitchSemiTones (warmup);
            for (int n = 0; n < 3; ++n)
            {
                shifter.putSamples (silence.data(), static_cast<unsigned int> (warmframes));
                shifter.receiveSamples (silence.data(), static_cast<unsigned int> (warmframes));
            }
        }
        shifter.clear();
        pitches[k] = pitch;
    }
    channelcount = channels;
    fed = 0;
    missing = 0;
    wanted = pitch;
    sparestate = helperowned;
    if (! attached)
        backgroundpool::attach (tuning);
    attached = true;
}

void shimmershifter::setpitch (int pitch, bool offline)
{
    if (pitch == activepitch())
        return;
    const auto current = static_cast<size_t> (active.load());
    const auto spare = 1 - current;
    if (offline)
    {
        shifters[current].setPitchSemiTones (pitch);
        pitches[current] = pitch;
        return;
    }
    if (wanted.exchange (pitch, std::memory_order_acq_rel) != pitch)
        backgroundpool::queue (tuning);
    if (sparestate.load (std::memory_order_acquire) != ready)
        return;
    if (pitches[spare] == pitch)
    {
        active = static_cast<int> (spare);
        fed = 0;
    }
    // Either way the spare goes back: to be cleared, or retuned to the newer pitch.
    sparestate.store (helperowned, std::memory_order_release);
    backgroundpool::queue (tuning);
}

void shimmershifter::clear()
{
    shifters[static_cast<size_t> (active.load())].clear();
    fed = 0;
}

void shimmershifter::process (float* interleaved, int frames)
{
    auto& shifter = shifters[static_cast<size_t> (active.load())];
    shifter.putSamples (interleaved, static_cast<unsigned int> (frames));
    fed += frames;
    // Output frame `fed - frames + i` is the shifter's frame `fed - frames + i - delayframes`.
    const int wanted = static_cast<int> (std::clamp<int64_t> (fed - delayframes, 0, frames));
    const int silent = frames - wanted;
    const auto width = static_cast<size_t> (channelcount);
    const int received = static_cast<int> (
        shifter.receiveSamples (interleaved + static_cast<size_t> (silent) * width, static_cast<unsigned int> (wanted)));
    std::fill (interleaved, interleaved + static_cast<size_t> (silent) * width, 0.0f);
    std::fill (interleaved + static_cast<size_t> (silent + received) * width, interleaved + static_cast<size_t> (frames) * width, 0.0f);
    missing += wanted - received;
}

int shimmershifter::largestlatency (soundtouch::SoundTouch& shifter)
{
    int largest = 0;
    for (int pitch = -24; pitch <= 24; ++pitch)
    {
        shifter.setPitchSemiTones (pitch);
        largest = std::max (largest, shifter.getSetting (SETTING_INITIAL_LATENCY));
    }
    return largest;
}

void shimmershifter::tunespare()
{
    if (sparestate.load (std::memory_order_acquire) != helperowned)
        return;
    const int pitch = wanted.load (std::memory_order_acquire);
    // The audio thread never touches the spare while the pool owns it.
    const auto spare = static_cast<size_t> (1 - active.load());
    // Swapped in, it starts from nothing (input it held from an earlier turn too).
    shifters[spare].clear();
    if (pitches[spare] != pitch)
    {
        shifters[spare].setPitchSemiTones (pitch);
        pitches[spare] = pitch;
    }
    if (pitch != pitches[static_cast<size_t> (active)])
        sparestate.store (ready, std::memory_order_release);
}
