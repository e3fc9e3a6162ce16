#pragma once
// One impulse as the partitioned convolution holds it: for every input, the
// head taps and, per level, the spectra of the impulse's partitions and the
// spectra of the recent input blocks (a ring indexed by block number, with a
// flag per entry that tells silence, which is never multiplied); and for every
// output channel and level the impulse reaches, the outputs of the last two
// jobs (by the parity of the period they are for), each tagged with the
// generation of the impulse it was computed for.
//
// Built by the owner of a loading slot (a background thread, or the audio
// thread offline): `build` allocates, unless the storage of a previous impulse
// fits, and transforms. Afterwards only the input history and the job outputs
// change, written by the one thread that runs the level's job at a time.
#include "source/convolution/alignedbuffer.h"
#include "source/convolution/fftplans.h"
#include "source/convolution/partitionlayout.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class impulseengine
{
public:
    struct part
    {
        int count = 0;              // partitions
        float* spectra = nullptr;   // count x { re[stride], im[stride] }, scaled for the inverse transform
        float* history = nullptr;   // count x { re[stride], im[stride] }
        uint8_t* live = nullptr;    // count flags: the history entry holds signal
    };

    // `taps[i]`, `lengths[i]`: the impulse of input i = g x channels + c (null
    // or 0: none). `plans[k]`: the transform of level k. Allocates (reusing the
    // storage of the previous impulse when it is not much larger than needed);
    // throws std::bad_alloc.
    void build (const partitionlayout& layout, const std::vector<const fftplan*>& plans,
                const std::vector<const float*>& taps, const std::vector<int>& lengths, int channels);
    // Frees the storage (not on the audio thread).
    void release();

    const float* head (size_t input) const { return heads[input]; }
    // Impulse samples of input i (0: no impulse on it).
    int64_t inputlength (size_t input) const { return inputlengths[input]; }
    const part& at (size_t input, size_t level) const { return parts[input * levelcount + level]; }
    size_t stride (size_t level) const { return strides[level]; }
    // Some input has partitions on the level.
    bool uses (size_t level) const { return levelused[level] != 0; }
    // Output of a job for channel c, level k, period parity p (null: the level
    // does not reach the channel), and the generation it was computed for (0: none).
    float* chunk (size_t level, size_t channel, size_t parity) const { return chunks[chunkindex (level, channel, parity)]; }
    // The job that wrote the chunk publishes its generation after the samples
    // (a partition thread); the audio thread reads it before them.
    void setchunkgeneration (size_t level, size_t channel, size_t parity, uint32_t generation)
    {
        generations[chunkindex (level, channel, parity)].store (generation, std::memory_order_release);
    }
    uint32_t chunkgeneration (size_t level, size_t channel, size_t parity) const
    {
        return generations[chunkindex (level, channel, parity)].load (std::memory_order_acquire);
    }

    int64_t length = 0;      // longest input impulse, samples
    size_t bytes() const { return storage.bytes() + flags.size(); }

private:
    size_t chunkindex (size_t level, size_t channel, size_t parity) const { return (level * channelcount + channel) * 2 + parity; }

    alignedbuffer storage;
    std::vector<float*> chunks;
    std::unique_ptr<std::atomic<uint32_t>[]> generations;
    std::vector<uint8_t> levelused;
    size_t channelcount = 0;
    std::vector<uint8_t> flags;
    std::vector<float*> heads;
    std::vector<int64_t> inputlengths;
    std::vector<part> parts;
    std::vector<size_t> strides;
    size_t levelcount = 0;
};
