/*
 * Turns a run of phases and sweeps into delay-line read positions, each element worked out
 * independently of the others.
 */
#include "source/processor/vibratoreads.h"

#include "source/convolution/widesimd.h"
#include "source/processor/cyclesine.h"

VELLORAN_WIDE void vibratoreads (float* __restrict reads, const double* __restrict sweeps,
                                 const double* __restrict cycles, double offset, int firstpos, int samplerate,
                                 int length)
{
    for (int i = 0; i < length; ++i)
    {
        const double s = sineofcycles (offset + cycles[i]);
        // At 48000 Hz with s = 1 and a sweep of 1 the delay is 0.04 * 47999, about 1920 samples; s
        // = -1 gives none.
        const double delay = (0.5 * s + 0.5) * sweeps[i] * 0.04 * (samplerate - 1);
        reads[i] = static_cast<float> (samplerate + ((firstpos + i) - delay));
    }
}
