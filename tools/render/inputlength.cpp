#include "inputlength.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <memory>

namespace
{
// Where a memory-mapped reader's sample data starts and how long a frame is:
// JUCE keeps both to itself, and this reads them without mapping anything.
struct mappedfields : juce::MemoryMappedAudioFormatReader
{
    static int64_t datastart (const juce::MemoryMappedAudioFormatReader& r) { return r.*(&mappedfields::dataChunkStart); }
    static int framebytes (const juce::MemoryMappedAudioFormatReader& r) { return r.*(&mappedfields::bytesPerFrame); }
};

// The whole frames between the start of the sample data and the end of the
// file, at most the header's count when it gives a usable one (an RF64 size
// of 2^63 or 2^64 - 1 reaches JUCE's reader as a negative count or none).
// Nothing is mapped: a 4 GB file counts under any address-space limit.
int64_t counteddatalength (juce::AudioFormat& format, const juce::File& file)
{
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    if (mapped == nullptr)
        return 0;
    const int64_t start = mappedfields::datastart (*mapped);
    const int framebytes = mappedfields::framebytes (*mapped);
    const int64_t size = file.getSize();
    if (framebytes <= 0 || start < 0 || start >= size)
        return 0;
    const int64_t held = (size - start) / framebytes;
    const int64_t claimed = mapped->lengthInSamples;
    return claimed > 0 ? std::min (claimed, held) : held;
}

FLAC__StreamDecoderWriteStatus countframes (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[],
                                            void* total)
{
    *static_cast<int64_t*> (total) += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ignoreerror (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// Decodes to the end and counts; a damaged frame is skipped as JUCE's reader
// skips it. Memory follows the frames' own block size, not the header.
int64_t decodedflaclength (const juce::File& file)
{
    std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(),
                                                                                    FLAC__stream_decoder_delete);
    if (decoder == nullptr)
        return 0;
    int64_t total = 0;
    if (FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), countframes, nullptr, ignoreerror,
                                        &total)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return 0;
    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    FLAC__stream_decoder_finish (decoder.get());
    return total;
}
} // namespace

int64_t reallength (const juce::File& file, const juce::AudioFormatReader& reader)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    const auto format = reader.getFormatName();
    if (format == wav.getFormatName())
        return counteddatalength (wav, file);
    if (format == aiff.getFormatName())
        return counteddatalength (aiff, file);
    if (format == flac.getFormatName())
        return decodedflaclength (file);
    return reader.lengthInSamples;
}
