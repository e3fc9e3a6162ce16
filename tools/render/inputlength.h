#pragma once
// How many sample frames an audio file really holds, read from the file
// rather than from its header: a streaming writer leaves 0xFFFFFFFF as the
// WAV data size, a cut file claims what it no longer has, one damaged byte in
// a FLAC header claims minutes. JUCE's readers believe the header and pad
// with silence; the renderer renders what is there instead.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

// WAV and AIFF files whose header the renderer does not read itself (RF64):
// the whole frames between the start of the sample data and the end of the
// file, at most the header's count when it gives a usable one. FLAC: the frames the decoder
// delivers when reading the file to its end. Any other reader (Ogg Vorbis
// inside a WAV) already measures its stream and is taken at its word.
// Nothing is allocated from the header's claim. May take a while for a long
// FLAC file (it is decoded once).
int64_t reallength (const juce::File& file, const juce::AudioFormatReader& reader);
