#pragma once
// The inner loops that run as vector code (the convolution's multiply-adds,
// sums, head taps and bin layout changes, the vibrato's read positions) are
// built twice, for AVX2 and for the baseline, and the processor picks one at
// load. Neither asks for FMA: every element sees the same operations in the
// same order, so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_ADDRESS__) \
    && ! defined(__SANITIZE_THREAD__)
#define VELLORAN_WIDE __attribute__ ((target_clones ("avx2", "default")))
#else
#define VELLORAN_WIDE
#endif
