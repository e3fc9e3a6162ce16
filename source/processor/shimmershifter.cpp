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
    channelcount = channels;
    // The internal FIFOs grow to what they hold (they never shrink), so each
    // shifter runs as `process` runs it, at the extreme pitches and the wanted
    // one, in pieces twice the largest: the FIFOs then hold what any piece
    // pattern at any pitch needs, and no more (a few MB less than feeding
    // everything at once).
    const int warmframes = std::max (256, 2 * maxframes);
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
            shifter.clear();
            int64_t warmfed = 0;
            for (int n = 0; n < 2 * delayframes / warmframes + 8; ++n)
                pass (shifter, silence.data(), warmframes, warmfed);
        }
        shifter.clear();
        pitches[k] = pitch;
    }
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
    missing += frames - pass (shifters[static_cast<size_t> (active.load())], interleaved, frames, fed);
}

int shimmershifter::pass (soundtouch::SoundTouch& shifter, float* interleaved, int frames, int64_t& fedframes) const
{
    shifter.putSamples (interleaved, static_cast<unsigned int> (frames));
    fedframes += frames;
    // Output frame `fedframes - frames + i` is the shifter's frame `fedframes - frames + i - delayframes`.
    const int due = static_cast<int> (std::clamp<int64_t> (fedframes - delayframes, 0, frames));
    const int silent = frames - due;
    const auto width = static_cast<size_t> (channelcount);
    const int received = static_cast<int> (
        shifter.receiveSamples (interleaved + static_cast<size_t> (silent) * width, static_cast<unsigned int> (due)));
    std::fill (interleaved, interleaved + static_cast<size_t> (silent) * width, 0.0f);
    std::fill (interleaved + static_cast<size_t> (silent + received) * width, interleaved + static_cast<size_t> (frames) * width, 0.0f);
    return silent + received;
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
