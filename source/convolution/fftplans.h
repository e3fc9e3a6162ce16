#pragma once
// FFTW plans for the real transforms of the partitioned convolution, in split
// format (separate real and imaginary arrays, n/2 + 1 bins for n points; the
// imaginary part of every spectrum follows its real part at `alignedstride`
// (n/2 + 1) floats, the layout the plans are made for).
//
// Plans are made once per size per process and kept; planning is serialised by
// one lock, because FFTW's planner is not thread-safe. Executing a plan on other
// aligned arrays (FFTW's new-array execute functions) is thread-safe and
// allocation-free, so the audio thread and the partition threads share them.
#include <fftw3.h>

struct fftplan
{
    int points = 0;
    fftwf_plan forward = nullptr;  // points reals -> points / 2 + 1 split bins
    fftwf_plan inverse = nullptr;  // the reverse, unnormalised (scaled by points)

    void toSpectrum (float* time, float* re, float* im) const { fftwf_execute_split_dft_r2c (forward, time, re, im); }
    // Destroys the bins.
    void toTime (float* re, float* im, float* time) const { fftwf_execute_split_dft_c2r (inverse, re, im, time); }
};

// The plan pair for `points` (a power of two). Any thread except the audio
// thread in steady state: the first call for a size plans (may take a while)
// under the planner lock (estimated plans: milliseconds). The plan lives until
// the process ends.
const fftplan& fftplanfor (int points);
