#pragma once
// The sample layout of a WAV or AIFF file, read from its header. JUCE's
// readers take the bits per sample for the size of a sample's container and
// decode only 8, 16, 24 and 32 bits: 12-bit samples (stored in 2-byte
// containers, as both formats store them) would read as silence, and a
// header whose sample size says 17680 bits as a few noisy frames. The
// renderer decides from this layout whether JUCE decodes the file, the
// renderer's own decoder does (pcminput.h), or it is refused.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>

struct pcmlayout
{
    enum class encoding
    {
        integer,       // two's complement (WAV: unsigned up to 8 bits), left-justified in its container
        floatingpoint, // IEEE 754
        contradictory, // integer or float, but the header's sizes disagree
        other          // compressed or unknown: JUCE's readers have their say
    };
    encoding kind = encoding::other;
    std::string format; // "WAV" or "AIFF"
    int channels = 0;
    double rate = 0.0;
    int headerbits = 0;     // the bits-per-sample field, which JUCE's readers go by
    int validbits = 0;      // the sample's significant bits
    int containerbytes = 0; // bytes each sample takes in the file
    int headerframebytes = 0; // a frame's size as the header gives it (WAV) or implies (AIFF)
    bool bigendian = false;
    bool unsignedsamples = false; // WAV samples of at most 8 bits
    int64_t dataoffset = 0;       // the first byte of the first frame
    int64_t databytes = 0;        // the sample data's size as the header gives it
    int64_t claimedframes = 0;    // the frame count the header claims
    std::string tag;              // the format tag or compression type, for messages
    std::string damage;           // why the header cannot be right, when it cannot

    int framebytes() const { return channels * containerbytes; }
};

// The layout of a WAV (RIFF or RF64) or AIFF/AIFC file whose header reads;
// nothing for any other file (FLAC, a header that does not read), which
// JUCE's readers judge alone. Reads only the header's chunks, never the sample data.
std::optional<pcmlayout> readpcmlayout (const juce::File& file);

// JUCE's readers decode it right: integers of 8, 16, 24 or 32 bits that fill
// their containers, or 32-bit floats.
bool jucedecodes (const pcmlayout& layout);

// The renderer's decoder does: integers of 1 to 32 significant bits in
// containers of 1 to 4 bytes, 32- and 64-bit floats.
bool selfdecodes (const pcmlayout& layout);

// For messages: "12-bit integer samples in 2-byte containers",
// "17680-bit samples", "compression 'ulaw'".
std::string describe (const pcmlayout& layout);
