#pragma once
// A float array from FFTW's allocator: aligned for its SIMD code, so that every
// spectrum and time buffer can be passed to the pre-planned transforms.
// Allocates only in `allocate`; never on the audio thread.
#include <cstddef>
#include <cstdint>
#include <new>
#include <fftw3.h>
#include <sys/mman.h>
#include <unistd.h>

class alignedbuffer
{
public:
    alignedbuffer() = default;
    ~alignedbuffer() { release(); }
    alignedbuffer (const alignedbuffer&) = delete;
    alignedbuffer& operator= (const alignedbuffer&) = delete;
    alignedbuffer (alignedbuffer&& other) noexcept : memory (other.memory), count (other.count), mapped (other.mapped)
    {
        other.memory = nullptr;
        other.count = 0;
        other.mapped = false;
    }
    alignedbuffer& operator= (alignedbuffer&& other) noexcept
    {
        if (this != &other)
        {
            release();
            memory = other.memory;
            count = other.count;
            mapped = other.mapped;
            other.memory = nullptr;
            other.count = 0;
            other.mapped = false;
        }
        return *this;
    }

    // Zeroed floats; throws std::bad_alloc when the memory is not there.
    void allocate (size_t floats)
    {
        allocateunwritten (floats);
        clear();
    }
    // Floats as the system hands them over, for memory every reader knows to
    // be written before it is read: pages nothing has written yet take no
    // room (a large allocation is fresh pages). Throws std::bad_alloc.
    void allocateunwritten (size_t floats)
    {
        release();
        if (floats == 0)
            return;
        void* pages = mmap (nullptr, floats * sizeof (float), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        memory = static_cast<float*> (pages);
        count = floats;
        mapped = true;
    }
    void release()
    {
        if (memory != nullptr && mapped)
            munmap (memory, count * sizeof (float));
        else if (memory != nullptr)
            fftwf_free (memory);
        mapped = false;
        memory = nullptr;
        count = 0;
    }
    void clear()
    {
        for (size_t i = 0; i < count; ++i)
            memory[i] = 0.0f;
    }

    float* data() const { return memory; }
    size_t size() const { return count; }
    size_t bytes() const { return count * sizeof (float); }

private:
    float* memory = nullptr;
    size_t count = 0;
    bool mapped = false;
};

// Gives the whole pages inside [first, first + floats) back to the system:
// they take no room until written again, and read as zeros. For memory no
// thread will read again before writing it. A system call: not on the audio
// thread.
inline void discardpages (const float* first, size_t floats)
{
    static const auto page = static_cast<uintptr_t> (sysconf (_SC_PAGESIZE));
    const auto from = (reinterpret_cast<uintptr_t> (first) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<uintptr_t> (first + floats)) & ~(page - 1);
    if (to > from)
        madvise (reinterpret_cast<void*> (from), to - from, MADV_DONTNEED);
}

// Floats from the start of one spectrum (or time buffer) to the next: a
// multiple of 8, so that every sub-array keeps the 32-byte alignment.
inline size_t alignedstride (size_t floats) { return (floats + 7) & ~static_cast<size_t> (7); }
