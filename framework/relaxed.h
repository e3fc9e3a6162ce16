#pragma once
// A value shared between threads as a single word: written and read without
// locks (relaxed atomics), and copyable like the plain value it wraps so that
// records holding it can be copied on the message thread.
#include <atomic>

template <typename T>
class relaxed
{
public:
    relaxed() noexcept : value (T {}) {}
    relaxed (T v) noexcept : value (v) {}
    relaxed (const relaxed& other) noexcept : value (other.load()) {}
    relaxed& operator= (const relaxed& other) noexcept { store (other.load()); return *this; }
    relaxed& operator= (T v) noexcept { store (v); return *this; }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T v) noexcept { value.store (v, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
