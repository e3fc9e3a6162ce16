#pragma once
// One impulse as the partitioned convolution holds it: for every input, the
// head taps and, per level, the spectra of the impulse's partitions and the
// spectra of the recent input blocks (a ring indexed by block number, with a
// flag per entry that tells silence, which is never multiplied).
//
// Built on the loader thread (or inline when rendering offline): `build`
// allocates, unless the storage of a previous impulse is large enough, and
// transforms. Afterwards only the input history changes, written by the one
// thread that runs the level's job at a time.
#include "source/convolution/alignedbuffer.h"
#include "source/convolution/fftplans.h"
#include "source/convolution/partitionlayout.h"

#include <cstdint>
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

    // `taps[i]`, `lengths[i]`: the impulse of input i (null or 0: none).
    // `plans[k]`: the transform of level k. Allocates; throws std::bad_alloc.
    void build (const partitionlayout& layout, const std::vector<const fftplan*>& plans,
                const std::vector<const float*>& taps, const std::vector<int>& lengths);
    // Frees the storage (not on the audio thread).
    void release();
    // Forgets the input history (audio thread; no allocation).
    void clearhistory();

    const float* head (size_t input) const { return heads[input]; }
    // Impulse samples of input i (0: no impulse on it).
    int64_t inputlength (size_t input) const { return inputlengths[input]; }
    const part& at (size_t input, size_t level) const { return parts[input * levelcount + level]; }
    size_t stride (size_t level) const { return strides[level]; }

    int64_t length = 0;      // longest input impulse, samples
    size_t bytes() const { return storage.bytes() + flags.size(); }

private:
    alignedbuffer storage;
    std::vector<uint8_t> flags;
    std::vector<float*> heads;
    std::vector<int64_t> inputlengths;
    std::vector<part> parts;
    std::vector<size_t> strides;
    size_t levelcount = 0;
};
