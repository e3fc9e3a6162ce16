#pragma once
// Allocations that fail on demand, for what the plug-in does when memory runs
// out: the test executable's malloc and calloc stand before the C library's
// for the whole process (the loaded plug-in included), and while a limit is
// set every request of at least that many bytes returns null, as when the
// address space is exhausted.
#include <cstddef>

// From now on, requests of `bytes` or more fail; 0: none fails.
void failallocationsfrom (std::size_t bytes);
