// Counts heap allocations and mutex locks made by the current thread while a
// counting scope is open. malloc, calloc, realloc and pthread_mutex_lock are
// wrapped at link time (every object of the library and JUCE is linked
// statically into this executable); operator new is replaced.
#include "tests/realtime/allocationcounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long locks = 0;
std::atomic<size_t> failabove { 0 };

bool fails (size_t size)
{
    const size_t limit = failabove.load (std::memory_order_relaxed);
    return limit != 0 && size > limit;
}
} // namespace

extern "C"
{
void* __real_malloc (size_t);
void* __real_calloc (size_t, size_t);
void* __real_realloc (void*, size_t);
int __real_pthread_mutex_lock (pthread_mutex_t*);

void* __wrap_malloc (size_t size)
{
    if (counting)
        ++allocations;
    if (fails (size))
        return nullptr;
    return __real_malloc (size);
}
void* __wrap_calloc (size_t n, size_t size)
{
    if (counting)
        ++allocations;
    if (size != 0 && fails (n * size))
        return nullptr;
    return __real_calloc (n, size);
}
void* __wrap_realloc (void* p, size_t size)
{
    if (counting)
        ++allocations;
    if (fails (size))
        return nullptr;
    return __real_realloc (p, size);
}
int __wrap_pthread_mutex_lock (pthread_mutex_t* m)
{
    if (counting)
        ++locks;
    return __real_pthread_mutex_lock (m);
}
}

void* operator new (size_t size)
{
    if (counting)
        ++allocations;
    if (fails (size))
        throw std::bad_alloc();
    if (void* p = __real_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }

allocationscope::allocationscope()
{
    allocations = 0;
    locks = 0;
    counting = true;
}
allocationscope::~allocationscope() { counting = false; }
long allocationscope::allocationcount() const { return allocations; }
long allocationscope::lockcount() const { return locks; }

failinglargeallocations::failinglargeallocations (size_t bytes) { failabove.store (bytes); }
failinglargeallocations::~failinglargeallocations() { failabove.store (0); }
