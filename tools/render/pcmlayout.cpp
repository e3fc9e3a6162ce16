#include "pcmlayout.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>

namespace
{
// More chunks than any real file has: a header made of empty chunks ends here.
constexpr int maxchunks = 4096;

uint32_t little (const uint8_t* b, int bytes)
{
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = (v << 8) | b[k];
    return v;
}

uint32_t big (const uint8_t* b, int bytes)
{
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k)
        v = (v << 8) | b[k];
    return v;
}

bool is (const uint8_t* b, const char* id) { return std::memcmp (b, id, 4) == 0; }

// Reads `bytes` at `position`; false when the file ends first.
bool readat (juce::FileInputStream& in, int64_t position, uint8_t* into, int bytes)
{
    return in.setPosition (position) && in.read (into, bytes) == bytes;
}

// The 80-bit extended float of an AIFF sample rate.
double extended (const uint8_t* b)
{
    const int exponent = static_cast<int> (((b[0] & 0x7fu) << 8) | b[1]);
    const uint64_t mantissa = (static_cast<uint64_t> (big (b + 2, 4)) << 32) | big (b + 6, 4);
    if (exponent == 0 && mantissa == 0)
        return 0.0;
    const double value = std::ldexp (static_cast<double> (mantissa), exponent - 16383 - 63);
    return (b[0] & 0x80u) != 0 ? -value : value;
}

std::string fourcc (const uint8_t* b)
{
    std::string text;
    for (int k = 0; k < 4; ++k)
        text += (b[k] >= 32 && b[k] < 127) ? static_cast<char> (b[k]) : '?';
    return text;
}

void setintegercontainer (pcmlayout& l, int samplebytes)
{
    l.containerbytes = samplebytes;
    l.unsignedsamples = l.format == "WAV" && samplebytes == 1;
}

// What a chunk's reader tells the walk: read on, stop (every chunk wanted
// has been read), or refuse the file.
enum class walk
{
    on,
    done,
    refused
};

// Walks the chunks after the file's 12-byte header, up to the file's end or
// `maxchunks`: `visit (header, position, size)` for each, `position` being
// where its 8-byte header starts and `size` the size that header gives (big-
// or little-endian). False when a visit refused the file.
template <typename Visit>
bool walkchunks (juce::FileInputStream& in, int64_t filesize, bool bigendian, Visit&& visit)
{
    int64_t position = 12;
    for (int n = 0; n < maxchunks && position + 8 <= filesize; ++n)
    {
        uint8_t header[8];
        if (! readat (in, position, header, 8))
            break;
        const int64_t size = bigendian ? big (header + 4, 4) : little (header + 4, 4);
        const walk next = visit (header, position, size);
        if (next == walk::refused)
            return false;
        if (next == walk::done)
            break;
        position += 8 + size + (size & 1);
    }
    return true;
}

// RF64's 64-bit data size (its ds64 chunk), limited to the int64 range: a
// size of 2^63 or 2^64 - 1 claims more than any file holds, and the frames
// really there are counted from the file.
int64_t ds64datasize (const uint8_t* ds64)
{
    const uint64_t size = (static_cast<uint64_t> (little (ds64 + 12, 4)) << 32) | little (ds64 + 8, 4);
    return size > static_cast<uint64_t> (INT64_MAX) ? INT64_MAX : static_cast<int64_t> (size);
}

std::optional<pcmlayout> readwav (juce::FileInputStream& in, int64_t filesize, bool rf64)
{
    pcmlayout l;
    l.format = "WAV";
    int64_t rf64databytes = -1;
    bool gotformat = false, gotdata = false;
    uint8_t fmt[40] {};
    uint32_t fmtsize = 0;
    const bool walked = walkchunks (in, filesize, false, [&] (const uint8_t* header, int64_t position, int64_t size)
    {
        if (is (header, "fmt ") && ! gotformat)
        {
            fmtsize = static_cast<uint32_t> (std::min<int64_t> (size, 40));
            if (fmtsize < 16 || ! readat (in, position + 8, fmt, static_cast<int> (fmtsize)))
                return walk::refused;
            gotformat = true;
        }
        else if (is (header, "ds64") && rf64 && rf64databytes < 0)
        {
            uint8_t ds64[16];
            if (size < 16 || ! readat (in, position + 8, ds64, 16))
                return walk::refused;
            rf64databytes = ds64datasize (ds64);
        }
        else if (is (header, "data") && ! gotdata)
        {
            l.dataoffset = position + 8;
            l.databytes = rf64 && size == 0xffffffff && rf64databytes >= 0 ? rf64databytes : size;
            gotdata = true;
            // The data size of RF64 is in ds64; a chunk after the data is not looked for.
            if (rf64 && size == 0xffffffff)
                return walk::done;
        }
        return gotformat && gotdata ? walk::done : walk::on;
    });
    if (! walked || ! gotformat || ! gotdata)
        return {};

    const uint32_t formattag = little (fmt, 2);
    l.channels = static_cast<int> (little (fmt + 2, 2));
    l.rate = little (fmt + 4, 4);
    const int blockalign = static_cast<int> (little (fmt + 12, 2));
    l.headerframebytes = blockalign;
    l.headerbits = static_cast<int> (little (fmt + 14, 2));
    const bool extensible = formattag == 0xfffe && fmtsize >= 40;
    const uint32_t tag = extensible ? little (fmt + 24, 2) : formattag;
    l.tag = "format tag " + juce::String::toHexString (static_cast<int> (tag)).paddedLeft ('0', 4).toStdString();
    if (l.channels < 1)
        return {};

    // Extensible headers give the container (bits per sample, the block
    // alignment) and the significant bits apart; plain ones give the
    // significant bits, the container being the whole bytes that hold them.
    const int validfield = extensible ? static_cast<int> (little (fmt + 18, 2)) : 0;
    if (tag == 1)
    {
        l.kind = pcmlayout::encoding::integer;
        l.validbits = validfield > 0 ? validfield : l.headerbits;
        setintegercontainer (l, extensible ? blockalign / l.channels : (l.headerbits + 7) / 8);
        if (l.headerbits < 1 || blockalign != l.framebytes() || (extensible && l.headerbits != 8 * l.containerbytes)
            || l.validbits > 8 * l.containerbytes)
            l.kind = pcmlayout::encoding::contradictory;
    }
    else if (tag == 3)
    {
        l.kind = pcmlayout::encoding::floatingpoint;
        l.validbits = l.headerbits;
        l.containerbytes = blockalign / l.channels;
        if (blockalign != l.framebytes() || l.headerbits != 8 * l.containerbytes)
            l.kind = pcmlayout::encoding::contradictory;
    }
    if (l.framebytes() > 0)
        l.claimedframes = l.databytes / l.framebytes();
    return l;
}

std::optional<pcmlayout> readaiff (juce::FileInputStream& in, int64_t filesize, bool compressed)
{
    pcmlayout l;
    l.format = "AIFF";
    l.bigendian = true;
    bool gotcommon = false, gotdata = false;
    uint8_t comm[22] {};
    uint32_t commsize = 0;
    const bool walked = walkchunks (in, filesize, true, [&] (const uint8_t* header, int64_t position, int64_t size)
    {
        if (is (header, "COMM") && ! gotcommon)
        {
            commsize = static_cast<uint32_t> (std::min<int64_t> (size, 22));
            if (commsize < 18 || ! readat (in, position + 8, comm, static_cast<int> (commsize)))
                return walk::refused;
            gotcommon = true;
        }
        else if (is (header, "SSND") && ! gotdata)
        {
            uint8_t ssnd[8];
            if (size < 8 || ! readat (in, position + 8, ssnd, 8))
                return walk::refused;
            const int64_t offset = big (ssnd, 4);
            // The offset skips bytes inside the chunk; one beyond its end would
            // make whatever follows (or the header, for a reader that takes it
            // as signed) the first frames.
            if (offset > size - 8)
                l.damage = "the sound data chunk (SSND) says its frames start " + std::to_string (offset)
                           + " bytes in, beyond its own end (" + std::to_string (size - 8) + " bytes)";
            l.dataoffset = position + 16 + offset;
            l.databytes = std::max<int64_t> (0, size - 8 - offset);
            gotdata = true;
        }
        return gotcommon && gotdata ? walk::done : walk::on;
    });
    if (! walked || ! gotcommon || ! gotdata)
        return {};

    l.channels = static_cast<int> (big (comm, 2));
    l.claimedframes = big (comm + 2, 4);
    l.headerbits = static_cast<int> (big (comm + 6, 2));
    l.rate = extended (comm + 8);
    if (l.channels < 1)
        return {};
    const uint8_t* type = reinterpret_cast<const uint8_t*> ("NONE");
    if (compressed && commsize >= 22)
        type = comm + 18;
    l.tag = "compression '" + fourcc (type) + "'";
    l.validbits = l.headerbits;
    l.headerframebytes = l.channels * ((l.headerbits + 7) / 8);
    if (is (type, "NONE") || is (type, "twos") || is (type, "sowt"))
    {
        l.kind = l.headerbits >= 1 ? pcmlayout::encoding::integer : pcmlayout::encoding::contradictory;
        l.bigendian = ! is (type, "sowt");
        setintegercontainer (l, (l.headerbits + 7) / 8);
    }
    else if (is (type, "fl32") || is (type, "FL32") || is (type, "fl64") || is (type, "FL64"))
    {
        l.containerbytes = type[2] == '3' ? 4 : 8;
        l.kind = l.headerbits == 8 * l.containerbytes ? pcmlayout::encoding::floatingpoint : pcmlayout::encoding::contradictory;
    }
    return l;
}
} // namespace

std::optional<pcmlayout> readpcmlayout (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return {};
    const int64_t filesize = in.getTotalLength();
    uint8_t head[12];
    if (! readat (in, 0, head, 12))
        return {};
    if ((is (head, "RIFF") || is (head, "RF64")) && is (head + 8, "WAVE"))
        return readwav (in, filesize, is (head, "RF64"));
    if (is (head, "FORM") && (is (head + 8, "AIFF") || is (head + 8, "AIFC")))
        return readaiff (in, filesize, is (head + 8, "AIFC"));
    return {};
}

bool jucedecodes (const pcmlayout& l)
{
    const int bits = l.headerbits;
    if (l.kind == pcmlayout::encoding::integer)
        return (bits == 8 || bits == 16 || bits == 24 || bits == 32) && l.containerbytes * 8 == bits;
    if (l.kind == pcmlayout::encoding::floatingpoint)
        return bits == 32 && l.containerbytes == 4;
    return false;
}

bool selfdecodes (const pcmlayout& l)
{
    if (l.channels < 1)
        return false;
    if (l.kind == pcmlayout::encoding::integer)
        return l.validbits >= 1 && l.validbits <= 32 && l.containerbytes >= 1 && l.containerbytes <= 4
               && l.validbits <= 8 * l.containerbytes;
    if (l.kind == pcmlayout::encoding::floatingpoint)
        return l.containerbytes == 4 || l.containerbytes == 8;
    return false;
}

std::string describe (const pcmlayout& l)
{
    const auto bits = std::to_string (l.validbits) + "-bit ";
    switch (l.kind)
    {
        case pcmlayout::encoding::integer:
            if (l.containerbytes > 4 || l.validbits > 32)
                return bits + "samples";
            return bits + "integer samples in " + std::to_string (l.containerbytes) + "-byte containers";
        case pcmlayout::encoding::floatingpoint:
            return bits + "float samples";
        case pcmlayout::encoding::contradictory:
            return "the header's sample sizes disagree: " + std::to_string (l.headerbits) + " bits per sample, "
                   + std::to_string (l.headerframebytes) + "-byte frames of " + std::to_string (l.channels) + " channels";
        case pcmlayout::encoding::other:
            break;
    }
    return l.tag;
}
