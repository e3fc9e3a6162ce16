#include "source/convolution/impulseengine.h"

#include <algorithm>
#include <cstring>

namespace
{
// Partition j of a level whose impulse samples are `samples` (`available` of
// them), zero-padded and scaled for the inverse transform, into the spectrum
// `re`, `im`, through `time` (2 x size floats; may be `re`) and `work`.
void transform (const float* samples, int64_t available, int j, int size, const fftplan& plan, float* time, float* work,
                float* re, float* im)
{
    const int64_t first = static_cast<int64_t> (j) * size;
    const int taken = static_cast<int> (std::clamp<int64_t> (available - first, 0, size));
    const float scale = 1.0f / static_cast<float> (2 * size);
    for (int s = 0; s < taken; ++s)
        time[s] = samples[first + s] * scale;
    std::fill (time + taken, time + 2 * size, 0.0f);
    plan.toSpectrum (time, work, re, im);
}
} // namespace

void impulseengine::build (const partitionlayout& layout, const std::vector<const fftplan*>& plans,
                           const std::vector<const float*>& taps, const std::vector<int>& lengths, int channelsin)
{
    const size_t inputs = taps.size();
    channelcount = static_cast<size_t> (std::max (1, channelsin));
    levelcount = layout.levels.size();
    shapes = layout.levels;
    lazystorage.release();
    strides.assign (levelcount, 0);
    for (size_t k = 0; k < levelcount; ++k)
        strides[k] = alignedstride (static_cast<size_t> (layout.levels[k].size + 1));

    // Sizes first, then one block of storage for everything.
    const size_t headstride = alignedstride (static_cast<size_t> (layout.head));
    size_t floats = inputs * headstride, lazyfloats = 0, flagcount = 0;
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
            (lazy (k) ? lazyfloats : floats) += 4 * count * strides[k];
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
    // Always afresh: its pages start unwritten.
    lazystorage.allocateunwritten (lazyfloats);
    flags.assign (flagcount, 0);

    heads.assign (inputs, nullptr);
    inputlengths.assign (inputs, 0);
    parts.assign (inputs * levelcount, {});
    chunks.assign (levelcount * channelcount * 2, nullptr);
    generations = std::make_unique<std::atomic<uint32_t>[]> (levelcount * channelcount * 2);
    for (size_t i = 0; i < levelcount * channelcount * 2; ++i)
        generations[i].store (0, std::memory_order_relaxed);

    float* next = storage.data();
    float* nextlazy = lazystorage.data();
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
            float*& region = lazy (k) ? nextlazy : next;
            p.spectra = region;
            p.history = region + static_cast<size_t> (p.count) * spectrum;
            p.live = nextflag;
            region += 2 * static_cast<size_t> (p.count) * spectrum;
            nextflag += p.count;
            p.source = taps[i] + level.offset;
            p.sourcelength = n - level.offset;
            if (lazy (k))
            {
                // The samples before the first lazy level's were transformed
                // above and are not read again.
                if (k == 0 || ! lazy (k - 1))
                    discardpages (taps[i], static_cast<size_t> (level.offset));
                continue;
            }
            // Each partition's samples (zero-padded) go where its spectrum will
            // be, and the first history entry, which nothing reads before a job
            // has written it, takes the transform's bins on the way: the build
            // needs no buffers of its own.
            for (int j = 0; j < p.count; ++j)
            {
                float* partition = p.spectra + static_cast<size_t> (j) * spectrum;
                transform (p.source, p.sourcelength, j, level.size, *plans[k], partition, p.history, partition, partition + strides[k]);
            }
            p.transformed = p.count;
        }
    }
}

void impulseengine::prepare (size_t input, size_t level, int first, int upto, const fftplan& plan, float* time, float* work)
{
    auto& p = at (input, level);
    upto = std::min (upto, p.count);
    const size_t spectrum = 2 * strides[level];
    for (int j = std::max (p.transformed, first); j < upto; ++j)
    {
        float* re = p.spectra + static_cast<size_t> (j) * spectrum;
        transform (p.source, p.sourcelength, j, shapes[level].size, plan, time, work, re, re + strides[level]);
    }
    p.transformed = std::max (p.transformed, upto);
}

void impulseengine::letgo (size_t input, size_t level, int deadpartitions, int64_t deadblock, int64_t lastblock)
{
    auto& p = at (input, level);
    if (p.count == 0)
        return;
    const int64_t size = shapes[level].size;
    const size_t spectrum = 2 * strides[level];
    const int64_t transformedsamples = std::min (p.transformed * size, p.sourcelength);
    if (p.sourcegone * size < transformedsamples)
        discardpages (p.source + p.sourcegone * size, static_cast<size_t> (transformedsamples - p.sourcegone * size));
    p.sourcegone = p.transformed;
    deadpartitions = std::min (deadpartitions, p.count);
    if (deadpartitions > p.spectragone)
        discardpages (p.spectra + static_cast<size_t> (p.spectragone) * spectrum,
                      static_cast<size_t> (deadpartitions - p.spectragone) * spectrum);
    p.spectragone = std::max (p.spectragone, deadpartitions);
    // The ring holds the entries of blocks (lastblock - count, lastblock]: an
    // older block's place holds a newer block's entry.
    const int64_t oldest = std::max ({ p.historygone + 1, lastblock - p.count + 1, int64_t { 0 } });
    for (int64_t b = oldest; b <= std::min (deadblock, lastblock); ++b)
        discardpages (p.history + static_cast<size_t> (b % p.count) * spectrum, spectrum);
    p.historygone = std::max (p.historygone, deadblock);
}

void impulseengine::release()
{
    storage.release();
    lazystorage.release();
    std::vector<uint8_t>().swap (flags);
    heads.clear();
    inputlengths.clear();
    parts.clear();
    chunks.clear();
    generations.reset();
    levelused.clear();
    length = 0;
}
