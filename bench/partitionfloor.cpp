/*
 * Estimates the CPU time of one audio second of partitioned convolution by timing its kernels on
 * dummy buffers and scaling the results. The layout made for the rate supplies the head length and
 * the partition sizes. The head's direct taps are timed first, then one transform pair and one
 * multiply-add for each level in use. Each timing is multiplied by how often that work recurs per
 * second, summed for one channel and finally scaled by the channel count.
 */
#include "bench/partitionfloor.h"

#include "source/convolution/alignedbuffer.h"
#include "source/convolution/fftplans.h"
#include "source/convolution/partitionlayout.h"

#include <chrono>
#include <vector>

namespace benchsupport
{
namespace
{
// Seconds one call of `work` takes, from enough calls to last 20 ms.
template <typename Work>
double secondsper (Work&& work)
{
    using clock = std::chrono::steady_clock;
    int64_t calls = 0;
    const auto start = clock::now();
    auto elapsed = clock::duration::zero();
    while (elapsed < std::chrono::milliseconds (20))
    {
        // Sixteen calls per clock reading keep the clock's own cost out of short kernels; at least
        // one batch runs, so the division below never meets zero calls.
        for (int i = 0; i < 16; ++i)
            work();
        calls += 16;
        elapsed = clock::now() - start;
    }
    return std::chrono::duration<double> (elapsed).count() / static_cast<double> (calls);
}

// acc += x * h over split complex bins: the engine's multiply-add.
void multiplyadd (float* __restrict accre, float* __restrict accim, const float* __restrict xre,
                  const float* __restrict xim, const float* __restrict hre, const float* __restrict him, size_t bins)
{
    for (size_t b = 0; b < bins; ++b)
    {
        accre[b] += xre[b] * hre[b] - xim[b] * him[b];
        accim[b] += xre[b] * him[b] + xim[b] * hre[b];
    }
}
} // namespace

floorcost partitionfloor (int rate, int64_t length, int channels, int block)
{
    const auto layout = partitionlayout::make (rate);
    fftplans plans;
    floorcost cost;
    // The head: every tap once per sample.
    {
        std::vector<float> taps (static_cast<size_t> (layout.head), 0.5f), x (static_cast<size_t> (2 * layout.head), 0.25f),
            out (static_cast<size_t> (layout.head), 0.0f);
        const double perblock = secondsper ([&]
        {
            // The index into x runs from 0 (k = head - 1, i = 0) to 2 * head - 2 (k = 0, i = head
            // - 1), within its 2 * head samples.
            for (int k = 0; k < layout.head; ++k)
                for (int i = 0; i < layout.head; ++i)
                    out[static_cast<size_t> (i)] += taps[static_cast<size_t> (k)] * x[static_cast<size_t> (layout.head - 1 - k + i)];
        });
        cost.seconds += perblock * rate / layout.head;
        cost.belowblock += perblock * rate / layout.head;
    }
    for (size_t k = 0; k < layout.levels.size(); ++k)
    {
        const int count = layout.count (k, length);
        const int size = layout.levels[k].size;
        // A level without partitions for this length costs nothing, not even its transforms.
        if (count == 0)
            continue;
        const auto& plan = plans.planfor (2 * size);
        const size_t stride = alignedstride (static_cast<size_t> (size + 1)), bins = static_cast<size_t> (size + 1);
        alignedbuffer time, spectrum, acc, partitions, work;
        time.allocate (2 * static_cast<size_t> (size));
        spectrum.allocate (2 * stride);
        acc.allocate (2 * stride);
        partitions.allocate (2 * stride);
        work.allocate (plan.workfloats());
        for (auto* b : { &time, &spectrum, &acc, &partitions, &work })
            b->clear();
        const double transforms = secondsper ([&]
        {
            plan.toSpectrum (time.data(), work.data(), spectrum.data(), spectrum.data() + stride);
            plan.toTime (acc.data(), acc.data() + stride, work.data(), time.data());
        });
        const double product = secondsper ([&]
        {
            multiplyadd (acc.data(), acc.data() + stride, spectrum.data(), spectrum.data() + stride, partitions.data(),
                         partitions.data() + stride, bins);
        });
        // The transforms run once per size samples, the product once per partition: at 48000 Hz,
        // size 256 and count 4 give 187.5 transform pairs and 750 products a second.
        const double level = (transforms + count * product) * rate / size;
        cost.seconds += level;
        // Strictly shorter: with block 256, a level of 128 counts here and one of 256 does not.
        cost.belowblock += size < block ? level : 0.0;
    }
    cost.seconds *= channels;
    cost.belowblock *= channels;
    return cost;
}
} // namespace benchsupport
