#include "source/convolution/partitionlayout.h"

#include <algorithm>

namespace
{
constexpr int headsize = 64;
constexpr int growth = 8;
constexpr int perlevel = 14;

// Largest partition: about 1.4 s of audio at any rate, so that the last level's
// transforms stay few and the padding of its last partition small.
int largestpartition (int samplerate)
{
    int size = 65536;
    while (size < 65536 * (static_cast<int64_t> (samplerate) / 48000))
        size *= 2;
    return size;
}
} // namespace

partitionlayout partitionlayout::make (int samplerate, int piece, int64_t longest)
{
    partitionlayout layout;
    layout.head = headsize;
    const int largest = largestpartition (samplerate);
    partitionlevel level;
    level.size = headsize;
    level.offset = headsize;
    level.maxcount = 2 * growth - 1;
    level.lead = 1;
    // A partition thread's job is due one level period after it is posted; periods
    // under 5 ms would leave too little room for a wake-up on a busy machine.
    const int shortestthreaded = std::max (piece, samplerate / 200);
    while (level.offset < longest)
    {
        const bool last = level.size >= largest;
        if (last)
            level.maxcount = 0;
        level.threaded = level.lead > 1 && level.size >= shortestthreaded;
        layout.levels.push_back (level);
        if (last)
            break;
        level.size *= growth;
        level.offset = 2 * level.size;
        level.maxcount = perlevel;
        level.lead = 2;
    }
    return layout;
}

int partitionlayout::count (size_t k, int64_t length) const
{
    const auto& level = levels[k];
    if (length <= level.offset)
        return 0;
    const int64_t needed = (length - level.offset + level.size - 1) / level.size;
    return static_cast<int> (level.maxcount > 0 ? std::min<int64_t> (needed, level.maxcount) : needed);
}

int64_t partitionlayout::ringout (int64_t length) const
{
    int64_t end = head;
    for (size_t k = 0; k < levels.size(); ++k)
    {
        const int n = count (k, length);
        if (n > 0)
            end = std::max<int64_t> (end, levels[k].offset + static_cast<int64_t> (n + 1) * levels[k].size);
    }
    return end;
}

int partitionlayout::largestthreaded() const
{
    int largest = 0;
    for (const auto& level : levels)
        if (level.threaded)
            largest = std::max (largest, level.size);
    return largest;
}
