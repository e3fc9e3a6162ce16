#pragma once
// While alive, counts the heap allocations and mutex locks of the creating thread.
class allocationscope
{
public:
    allocationscope();
    ~allocationscope();
    long allocationcount() const;
    long lockcount() const;
};
