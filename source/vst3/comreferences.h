#pragma once
// The reference count of one of the plug-in's own VST3 objects: it starts
// with its creator's reference, and the last release deletes the object.
// Any thread.
#include <pluginterfaces/base/ftypes.h>

#include <atomic>

namespace velloranvst3
{
class comreferences
{
public:
    Steinberg::uint32 add() { return ++count; }

    // One reference fewer; deletes `owner` (which befriends this class) with the last.
    template <typename object>
    Steinberg::uint32 drop (object* owner)
    {
        const auto left = --count;
        if (left == 0)
            delete owner;
        return left;
    }

private:
    std::atomic<Steinberg::uint32> count { 1 };
};
} // namespace velloranvst3
