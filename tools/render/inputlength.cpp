#include "inputlength.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <memory>

namespace
{
// Maps the sample data's bytes (the map is cut at the file's end) and counts
// the whole frames in them; no data byte in the file fails to map: 0 frames.
int64_t mappedlength (juce::AudioFormat& format, const juce::File& file)
{
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    if (mapped == nullptr)
        return 0;
    // Every frame takes at least a byte: bounding the claim by the file's size
    // keeps the byte positions computed from it far from overflowing.
    mapped->lengthInSamples = std::min<juce::int64> (mapped->lengthInSamples, file.getSize());
    if (! mapped->mapEntireFile())
        return 0;
    return mapped->getMappedSection().getEnd();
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
        return mappedlength (wav, file);
    if (format == aiff.getFormatName())
        return mappedlength (aiff, file);
    if (format == flac.getFormatName())
        return decodedflaclength (file);
    return reader.lengthInSamples;
}
