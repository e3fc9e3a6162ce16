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
//
// The levels of long partitions (`lazysize` samples or more), nearly all of a
// long impulse's memory, are built lazily, so that an instance changing
// impulses holds about one impulse's worth, not two:
//   - its spectra and history are allocated unwritten (taking no room), and a
//     partition is transformed by the level's job that first multiplies it
//     (`prepare`), from the impulse's samples, which the caller keeps until
//     the engine is built again;
//   - the job gives back (`letgo`) the samples it has transformed, and, once
//     the impulse has stopped hearing input, each partition and history entry
//     its remaining output no longer reads.
// The new impulse thus fills as the old one empties: partition k of the one
// is first needed when partition k of the other is last needed.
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
        // Lazy levels only (see above). Job thread.
        const float* source = nullptr; // the impulse's samples from the level's offset on
        int64_t sourcelength = 0;
        int transformed = 0;           // partitions [0, transformed) are spectra (or never needed)
        int sourcegone = 0;            // the samples of partitions [0, sourcegone) were given back
        int spectragone = 0;           // partitions [0, spectragone) were given back
        int64_t historygone = -1;      // the entries of blocks up to this one were given back
    };

    // `taps[i]`, `lengths[i]`: the impulse of input i = g x channels + c (null
    // or 0: none). `plans[k]`: the transform of level k. Allocates (reusing the
    // storage of the previous impulse when it is not much larger than needed);
    // throws std::bad_alloc.
    void build (const partitionlayout& layout, const std::vector<const fftplan*>& plans,
                const std::vector<const float*>& taps, const std::vector<int>& lengths, int channels);
    // Frees the storage (not on the audio thread).
    void release();

    // Partitions this long or longer are transformed when first needed. Their
    // jobs run on the partition threads (a period of 85 ms or more at 192 kHz),
    // where the first write to a fresh page and giving pages back cost the
    // audio thread nothing.
    static constexpr int lazysize = 16384;
    bool lazy (size_t level) const { return shapes[level].size >= lazysize; }
    // The level's job: partitions [first, upto) of input i's part on a lazy
    // level are made spectra; those before `first` are never needed. `time`
    // (the plan's work size) and `work` are the job's scratch.
    void prepare (size_t input, size_t level, int first, int upto, const fftplan& plan, float* time, float* work);
    // The level's job, off the audio thread: gives back the samples already
    // transformed and, of an impulse that wrote its last history entry for
    // block `lastblock`, the partitions before `deadpartitions` and the
    // entries of blocks up to `deadblock`, which nothing reads again.
    void letgo (size_t input, size_t level, int deadpartitions, int64_t deadblock, int64_t lastblock);

    const float* head (size_t input) const { return heads[input]; }
    // Impulse samples of input i (0: no impulse on it).
    int64_t inputlength (size_t input) const { return inputlengths[input]; }
    const part& at (size_t input, size_t level) const { return parts[input * levelcount + level]; }
    part& at (size_t input, size_t level) { return parts[input * levelcount + level]; }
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
    // Allocated bytes (the lazy levels' counted whole, written or not).
    size_t bytes() const { return storage.bytes() + lazystorage.bytes() + flags.size(); }

private:
    size_t chunkindex (size_t level, size_t channel, size_t parity) const { return (level * channelcount + channel) * 2 + parity; }

    alignedbuffer storage, lazystorage;
    std::vector<partitionlevel> shapes;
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
