#include "source/convolution/impulseengine.h"

#include <algorithm>
#include <cstring>

void impulseengine::build (const partitionlayout& layout, const std::vector<const fftplan*>& plans,
                           const std::vector<const float*>& taps, const std::vector<int>& lengths, int channelsin)
{
    const size_t inputs = taps.size();
    channelcount = static_cast<size_t> (std::max (1, channelsin));
    levelcount = layout.levels.size();
    strides.assign (levelcount, 0);
    for (size_t k = 0; k < levelcount; ++k)
        strides[k] = alignedstride (static_cast<size_t> (layout.levels[k].size + 1));

    // Sizes first, then one block of storage for everything.
    const size_t headstride = alignedstride (static_cast<size_t> (layout.head));
    size_t floats = inputs * headstride, flagcount = 0;
    length = 0;
    levelused.assign (levelcount, 0);
    std::vector<uint8_t> reaches (levelcount * channelcount, 0);
    for (size_t i = 0; i < inputs; ++i)
    {
        const int64_t n = taps[i] != nullptr ? lengths[i] : 0;
        length = std::max (length, n);
        for (size_t k = 0; k < levelcount; ++k)
        {
            const auto count = static_cast<size_t> (layout.count (k, n));
            floats += 4 * count * strides[k];
            flagcount += count;
            if (count > 0)
            {
                levelused[k] = 1;
                reaches[k * channelcount + i % channelcount] = 1;
            }
        }
    }
    for (size_t k = 0; k < levelcount; ++k)
        for (size_t c = 0; c < channelcount; ++c)
            floats += reaches[k * channelcount + c] != 0 ? 2 * static_cast<size_t> (layout.levels[k].size) : 0;

    // The storage follows the impulse: kept when it fits and is not more than
    // half again as large as needed, allocated anew otherwise.
    if (storage.size() < floats || storage.size() > floats + floats / 2)
    {
        storage.release();
        storage.allocate (floats);
    }
    else
        storage.clear();
    flags.assign (flagcount, 0);

    heads.assign (inputs, nullptr);
    inputlengths.assign (inputs, 0);
    parts.assign (inputs * levelcount, {});
    chunks.assign (levelcount * channelcount * 2, nullptr);
    generations = std::make_unique<std::atomic<uint32_t>[]> (levelcount * channelcount * 2);
    for (size_t i = 0; i < levelcount * channelcount * 2; ++i)
        generations[i].store (0, std::memory_order_relaxed);

    float* next = storage.data();
    uint8_t* nextflag = flags.data();
    for (size_t k = 0; k < levelcount; ++k)
        for (size_t c = 0; c < channelcount; ++c)
        {
            if (reaches[k * channelcount + c] == 0)
                continue;
            const auto size = static_cast<size_t> (layout.levels[k].size);
            chunks[chunkindex (k, c, 0)] = next;
            chunks[chunkindex (k, c, 1)] = next + size;
            next += 2 * size;
        }
    for (size_t i = 0; i < inputs; ++i)
    {
        const int n = taps[i] != nullptr ? lengths[i] : 0;
        heads[i] = next;
        inputlengths[i] = n;
        std::copy_n (taps[i] != nullptr ? taps[i] : next, std::min (n, layout.head), next);
        next += headstride;
        for (size_t k = 0; k < levelcount; ++k)
        {
            auto& p = parts[i * levelcount + k];
            p.count = layout.count (k, n);
            if (p.count == 0)
                continue;
            const auto& level = layout.levels[k];
            const size_t spectrum = 2 * strides[k];
            p.spectra = next;
            p.history = next + static_cast<size_t> (p.count) * spectrum;
            p.live = nextflag;
            next += 2 * static_cast<size_t> (p.count) * spectrum;
            nextflag += p.count;

            // Each partition's samples (zero-padded) go where its spectrum will
            // be, and the first history entry, which nothing reads before a job
            // has written it, takes the transform's bins on the way: the build
            // needs no buffers of its own.
            const float scale = 1.0f / static_cast<float> (2 * level.size);
            for (int j = 0; j < p.count; ++j)
            {
                const int64_t first = level.offset + static_cast<int64_t> (j) * level.size;
                const int taken = static_cast<int> (std::clamp<int64_t> (n - first, 0, level.size));
                float* partition = p.spectra + static_cast<size_t> (j) * spectrum;
                std::fill_n (partition, 2 * level.size, 0.0f);
                for (int s = 0; s < taken; ++s)
                    partition[s] = taps[i][first + s] * scale;
                plans[k]->toSpectrum (partition, p.history, partition, partition + strides[k]);
            }
        }
    }
}

void impulseengine::release()
{
    storage.release();
    std::vector<uint8_t>().swap (flags);
    heads.clear();
    inputlengths.clear();
    parts.clear();
    chunks.clear();
    generations.reset();
    levelused.clear();
    length = 0;
}
