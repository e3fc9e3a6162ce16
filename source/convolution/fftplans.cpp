#include "source/convolution/fftplans.h"

#include "source/convolution/alignedbuffer.h"

#include <dlfcn.h>

#include <mutex>

namespace
{
// FFTW's planner is not thread-safe: one lock for every plan made or destroyed
// (never destroyed itself, as a holder may go in a static destructor).
std::mutex& plannerlock()
{
    static auto* const lock = new std::mutex;
    return *lock;
}

// FFTW's planner keeps memory of its own that only a cleanup returns, and a
// cleanup would undo the plans of anything else in the host that uses FFTW.
// The library is kept loaded instead (never unloaded with the plug-in), so a
// plug-in loaded again reuses what the planner holds rather than leaking it.
void keepfftwloaded()
{
    static const bool kept = []
    {
        Dl_info info {};
        if (dladdr (reinterpret_cast<void*> (&fftwf_execute), &info) != 0 && info.dli_fname != nullptr)
            return dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
        return false;
    }();
    static_cast<void> (kept);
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

fftplans::fftplans() { keepfftwloaded(); }

fftplans::~fftplans()
{
    const std::lock_guard<std::mutex> guard (plannerlock());
    for (auto& [points, plan] : plans)
    {
        fftwf_destroy_plan (plan->forward);
        fftwf_destroy_plan (plan->inverse);
    }
}

const fftplan& fftplans::planfor (int points)
{
    const std::lock_guard<std::mutex> guard (plannerlock());
    auto& slot = plans[points];
    if (slot == nullptr)
        slot = std::make_unique<fftplan> (makeplan (points));
    return *slot;
}
