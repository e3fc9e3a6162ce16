#include "source/convolution/fftplans.h"

#include "source/convolution/alignedbuffer.h"
#include "source/convolution/widesimd.h"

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

// Interleaved bins into split ones, and back.
VELLORAN_WIDE void splitbins (const float* __restrict bins, float* __restrict re, float* __restrict im, size_t count)
{
    for (size_t b = 0; b < count; ++b)
    {
        re[b] = bins[2 * b];
        im[b] = bins[2 * b + 1];
    }
}

VELLORAN_WIDE void joinbins (const float* __restrict re, const float* __restrict im, float* __restrict bins, size_t count)
{
    for (size_t b = 0; b < count; ++b)
    {
        bins[2 * b] = re[b];
        bins[2 * b + 1] = im[b];
    }
}

size_t bincount (int points) { return static_cast<size_t> (points / 2 + 1); }

fftplan makeplan (int points)
{
    // Estimated plans: made at once, and the same algorithm in every process, so
    // that an offline render gives the same bytes on every run (measured plans
    // pick by timing, and different algorithms round differently). Measuring
    // would also take seconds per size at the first prepare.
    const unsigned flags = FFTW_ESTIMATE;
    fftplan plan;
    plan.points = points;
    // New-array execution needs arrays aligned as at planning, out of place.
    alignedbuffer time, work;
    time.allocate (static_cast<size_t> (points));
    work.allocate (plan.workfloats());
    auto* bins = reinterpret_cast<fftwf_complex*> (work.data());
    plan.forward = fftwf_plan_dft_r2c_1d (points, time.data(), bins, flags);
    plan.inverse = fftwf_plan_dft_c2r_1d (points, bins, time.data(), flags | FFTW_DESTROY_INPUT);
    return plan;
}
} // namespace

size_t fftplan::workfloats() const { return 2 * alignedstride (bincount (points)); }

void fftplan::toSpectrum (const float* time, float* work, float* re, float* im) const
{
    fftwf_execute_dft_r2c (forward, const_cast<float*> (time), reinterpret_cast<fftwf_complex*> (work));
    splitbins (work, re, im, bincount (points));
}

void fftplan::toTime (const float* re, const float* im, float* work, float* time) const
{
    joinbins (re, im, work, bincount (points));
    fftwf_execute_dft_c2r (inverse, reinterpret_cast<fftwf_complex*> (work), time);
}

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
