#pragma once
// While alive, counts the heap allocations and mutex locks of the creating thread.
#include <cstddef>

class allocationscope
{
public:
    allocationscope();
    ~allocationscope();
    long allocationcount() const;
    long lockcount() const;
};

// While alive, every allocation larger than `bytes`, on any thread, fails
// (malloc returns null, operator new throws std::bad_alloc).
class failinglargeallocations
{
public:
    explicit failinglargeallocations (size_t bytes);
    ~failinglargeallocations();
};
