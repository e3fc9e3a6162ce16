#pragma once
// Nanoseconds on the monotonic clock. The C library reads it in user space:
// no system call, so the audio thread may ask.
#include <cstdint>
#include <ctime>

inline int64_t monotonicnanos()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return static_cast<int64_t> (t.tv_sec) * 1000000000 + t.tv_nsec;
}
