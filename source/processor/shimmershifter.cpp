#include "source/processor/shimmershifter.h"

#include <algorithm>
#include <vector>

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
        for (int warmup : { -24, 24, pitch })
        {
            shifter.setPitchSemiTones (warmup);
            for (int n = 0; n < 3; ++n)
                process (shifter, silence.data(), warmframes);
        }
        shifter.clear();
        pitches[k] = pitch;
    }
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
        active = static_cast<int> (spare);
    // Either way the spare goes back: to be cleared, or retuned to the newer pitch.
    sparestate.store (helperowned, std::memory_order_release);
    backgroundpool::queue (tuning);
}

void shimmershifter::clear() { shifters[static_cast<size_t> (active.load())].clear(); }

int shimmershifter::process (float* interleaved, int frames)
{
    return process (shifters[static_cast<size_t> (active.load())], interleaved, frames);
}

int shimmershifter::process (soundtouch::SoundTouch& shifter, float* interleaved, int frames)
{
    shifter.putSamples (interleaved, static_cast<unsigned int> (frames));
    return static_cast<int> (shifter.receiveSamples (interleaved, static_cast<unsigned int> (frames)));
}

void shimmershifter::tunespare()
{
    if (sparestate.load (std::memory_order_acquire) != helperowned)
        return;
    const int pitch = wanted.load (std::memory_order_acquire);
    // The audio thread never touches the spare while the pool owns it.
    const auto spare = static_cast<size_t> (1 - active.load());
    if (pitches[spare] != pitch || shifters[spare].numSamples() > 0)
    {
        shifters[spare].clear();
        shifters[spare].setPitchSemiTones (pitch);
        pitches[spare] = pitch;
    }
    if (pitch != pitches[static_cast<size_t> (active)])
        sparestate.store (ready, std::memory_order_release);
}
