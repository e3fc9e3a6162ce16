/*
 * Turns the sample bytes of a WAV or AIFF file into floats, one block at a time. pcminput opens
 * the file and hands back a reader; its read fetches a block's bytes into a reused buffer, then
 * passes them sample by sample to decodesample. The layout has to satisfy selfdecodes first,
 * because the shifts rely on its size limits. The frame count is taken from the caller as given;
 * pcmframesheld works out how many the file can back.
 */
#include "pcminput.h"

#include "rendererror.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
class pcmfileinput final : public audioinput
{
public:
    pcmfileinput (const juce::File& file, const pcmlayout& l, int64_t frames) : stream (file), layout (l), framecount (frames)
    {
        if (stream.failedToOpen())
            throw rendererror ("input " + file.getFullPathName().toStdString() + ": cannot open the file for reading");
    }
    int channels() const override { return layout.channels; }
    double rate() const override { return layout.rate; }
    int64_t length() const override { return framecount; }
    void read (juce::AudioBuffer<float>& buffer, int64_t start, int count) override
    {
        const int framebytes = layout.framebytes();
        bytes.resize (static_cast<size_t> (count) * static_cast<size_t> (framebytes));
        int got = 0;
        if (stream.setPosition (layout.dataoffset + start * framebytes))
            got = std::max (0, stream.read (bytes.data(), static_cast<int> (bytes.size())));
        // A file that shrank while it was read ends in silence.
        std::fill (bytes.begin() + got, bytes.end(), uint8_t (0));
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < layout.channels; ++c)
                buffer.setSample (c, i, decodesample (bytes.data() + (static_cast<size_t> (i) * static_cast<size_t> (framebytes)
                                                                       + static_cast<size_t> (c * layout.containerbytes)),
                                                      layout));
    }

private:
    juce::FileInputStream stream;
    pcmlayout layout;
    int64_t framecount;
    // Scratch space kept between calls to save allocations, so one reader must not serve two
    // threads at once.
    std::vector<uint8_t> bytes;
};

// The container's bytes as an unsigned integer, most significant first.
uint64_t containervalue (const uint8_t* b, int count, bool bigendian)
{
    uint64_t v = 0;
    // Little-endian bytes are taken from the last one back: 34 12 (hex) gives 0x12, then 0x1234.
    for (int k = 0; k < count; ++k)
        v = (v << 8) | b[bigendian ? k : count - 1 - k];
    return v;
}
} // namespace

float decodesample (const uint8_t* bytes, const pcmlayout& l)
{
    const uint64_t raw = containervalue (bytes, l.containerbytes, l.bigendian);
    if (l.kind == pcmlayout::encoding::floatingpoint)
    {
        if (l.containerbytes == 4)
        {
            const auto bits = static_cast<uint32_t> (raw);
            float f;
            // Copies the bit pattern; a cast would convert the integer's value instead.
            std::memcpy (&f, &bits, sizeof (f));
            return f;
        }
        double d;
        std::memcpy (&d, &raw, sizeof (d));
        // Beyond the float range a sample is the largest float of its sign
        // (NaN stays NaN, and is counted and silenced like any other).
        constexpr double largest = std::numeric_limits<float>::max();
        return std::isnan (d) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float> (std::clamp (d, -largest, largest));
    }
    // Left-justify in 32 bits, keep the significant bits, make it signed.
    auto u = static_cast<uint32_t> (raw << (32 - 8 * l.containerbytes));
    // With 12 bits in 2 bytes, 0x7FFF has become 0x7FFF0000; the mask clears the low 20 bits and
    // leaves 0x7FF00000, about 0.9995.
    if (l.validbits < 32)
        u &= ~((uint32_t (1) << (32 - l.validbits)) - 1);
    // Flipping the top bit moves the midpoint to zero: the byte 0x80 becomes 0.0 and 0x00 becomes
    // -1.0.
    if (l.unsignedsamples)
        u ^= 0x80000000u;
    return static_cast<float> (static_cast<int32_t> (u)) / 2147483648.0f;
}

int64_t pcmframesheld (const pcmlayout& layout, int64_t filesize)
{
    const int64_t framebytes = layout.framebytes();
    if (framebytes <= 0 || layout.dataoffset >= filesize)
        return 0;
    // A 1044-byte file with its data at 44 has at most 1000 bytes of it; at 6 bytes a frame that
    // is 166 whole frames, whatever larger number the header claims.
    const int64_t present = std::min (layout.databytes, filesize - layout.dataoffset);
    return std::min (layout.claimedframes, present / framebytes);
}

std::unique_ptr<audioinput> pcminput (const juce::File& file, const pcmlayout& layout, int64_t frames)
{
    return std::make_unique<pcmfileinput> (file, layout, frames);
}
