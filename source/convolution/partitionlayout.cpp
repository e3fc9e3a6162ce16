#include "source/convolution/partitionlayout.h"

#include <algorithm>

namespace
{
constexpr int headsize = 64;
constexpr int growth = 8;
constexpr int perlevel = 2 * (growth - 1);
} // namespace

int partitionlayout::largestpartition (int samplerate)
{
    // 65536 up to 96 kHz (1.4 to 0.7 s), doubling with each doubling of the rate
    // above it. At 192 kHz, 262144 would leave most of a 6 s impulse's last
    // partition empty and keep a 1 M-sample input ring per input.
    int size = 65536;
    while (static_cast<int64_t> (size) * 96000 < 65536 * static_cast<int64_t> (samplerate))
        size *= 2;
    return size;
}

partitionlayout partitionlayout::make (int samplerate)
{
    partitionlayout layout;
    layout.head = headsize;
    const int largest = largestpartition (samplerate);

    partitionlevel level;
    level.size = headsize;
    level.offset = headsize;
    level.lead = 1;
    for (;;)
    {
        const int next = std::min (level.size * growth, largest);
        if (level.size >= largest)
        {
            level.maxcount = 0;
            layout.levels.push_back (level);
            break;
        }
        // Up to the next level's offset, twice its partition size.
        level.maxcount = (2 * next - level.offset) / level.size;
        layout.levels.push_back (level);
        level.size = next;
        level.offset = 2 * next;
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

int partitionlayout::largestused (int64_t length) const
{
    int largest = head;
    for (size_t k = 0; k < levels.size(); ++k)
        if (count (k, length) > 0)
            largest = std::max (largest, levels[k].size);
    return largest;
}
