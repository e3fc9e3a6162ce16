#include "source/convolution/fftplans.h"

#include "source/convolution/alignedbuffer.h"

#include <map>
#include <memory>
#include <mutex>

namespace
{
std::mutex& plannerlock()
{
    static std::mutex lock;
    return lock;
}

fftplan makeplan (int points)
{
    // Estimated plans: made at once, and the same algorithm in every process, so
    // that an offline render gives the same bytes on every run (measured plans
    // pick by timing, and different algorithms round differently). Measuring
    // would also take seconds per size at the first prepare.
    const unsigned flags = FFTW_ESTIMATE;
    const auto bins = alignedstride (static_cast<size_t> (points / 2 + 1));
    // New-array execution needs the same distance between the real and the
    // imaginary parts as at planning: every spectrum is laid out this way.
    alignedbuffer time, spectrum;
    time.allocate (static_cast<size_t> (points));
    spectrum.allocate (2 * bins);
    float* re = spectrum.data();
    float* im = re + bins;
    fftwf_iodim dimension { points, 1, 1 };
    fftplan plan;
    plan.points = points;
    plan.forward = fftwf_plan_guru_split_dft_r2c (1, &dimension, 0, nullptr, time.data(), re, im, flags);
    plan.inverse = fftwf_plan_guru_split_dft_c2r (1, &dimension, 0, nullptr, re, im, time.data(), flags | FFTW_DESTROY_INPUT);
    return plan;
}
} // namespace

const fftplan& fftplanfor (int points)
{
    static std::map<int, std::unique_ptr<fftplan>> plans;
    const std::lock_guard<std::mutex> guard (plannerlock());
    auto& slot = plans[points];
    if (slot == nullptr)
        slot = std::make_unique<fftplan> (makeplan (points));
    return *slot;
}
