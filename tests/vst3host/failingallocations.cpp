/*
 * Stands in for malloc and calloc, testing each size against one shared limit before glibc's
 * allocator gets the request.
 */
#include "tests/vst3host/failingallocations.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

// Reaches glibc's allocator directly; calling malloc from the replacement below would recurse.
extern "C" void* __libc_malloc (std::size_t size);
extern "C" void* __libc_calloc (std::size_t count, std::size_t size);

namespace
{
std::atomic<std::size_t> limit { 0 };

bool refused (std::size_t bytes)
{
    const auto from = limit.load (std::memory_order_relaxed);
    if (from == 0 || bytes < from)
        return false;
    errno = ENOMEM;
    return true;
}
} // namespace

void failallocationsfrom (std::size_t bytes)
{
    limit = bytes;
}

extern "C" void* malloc (std::size_t size) noexcept
{
    return refused (size) ? nullptr : __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    // A wrapped product could look small, so an overflowing request bypasses the limit and
    // __libc_calloc itself returns null.
    const bool overflows = size != 0 && count > SIZE_MAX / size;
    return ! overflows && refused (count * size) ? nullptr : __libc_calloc (count, size);
}
