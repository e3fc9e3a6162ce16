#pragma once
// FFTW plans for the real transforms of the partitioned convolution. The
// spectra are kept in split format (separate real and imaginary arrays, n/2 + 1
// bins for n points; the imaginary part of every spectrum follows its real
// part at `alignedstride` (n/2 + 1) floats), the layout the multiply-adds run
// fastest on. FFTW transforms interleaved bins: its estimated plans for them
// are 1.2 to 2 times as fast as for split bins, the copy between the layouts
// included. The bins pass through a work buffer of the caller's.
//
// The plans live in one `fftplans` that every convolver of the process holds
// (framework/sharedpool.h): made once per size, destroyed with the last
// holder, so that a host that loads and unloads the plug-in (a scan) gets the
// memory back. Planning is serialised by one process-wide lock, because FFTW's planner is
// not thread-safe. Executing a plan on other aligned arrays (FFTW's new-array
// execute functions) is thread-safe and allocation-free, so the audio thread
// and the partition threads share them.
#include <fftw3.h>

#include <cstddef>
#include <map>
#include <memory>

struct fftplan
{
    int points = 0;
    fftwf_plan forward = nullptr;  // points reals -> points / 2 + 1 interleaved bins
    fftwf_plan inverse = nullptr;  // the reverse, unnormalised (scaled by points)

    // Floats of the work buffer both transforms take: aligned as alignedbuffer's.
    size_t workfloats() const;
    // `points` reals into the split bins `re`, `im`.
    void toSpectrum (const float* time, float* work, float* re, float* im) const;
    // Split bins back into `points` reals.
    void toTime (const float* re, const float* im, float* work, float* time) const;
};

class fftplans
{
public:
    fftplans();
    ~fftplans();
    fftplans (const fftplans&) = delete;
    fftplans& operator= (const fftplans&) = delete;

    // The plan pair for `points` (a power of two), valid while this object
    // lives. Any thread except the audio thread in steady state: the first
    // call for a size plans (estimated plans: milliseconds) under the lock.
    const fftplan& planfor (int points);

private:
    std::map<int, std::unique_ptr<fftplan>> plans;
};
