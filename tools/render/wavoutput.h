#pragma once
// WAV output through JUCE's writer: 24-bit integer or 32-bit float, no metadata
// chunks (so no dates or names: the same samples always give the same bytes).
#include "fileoutput.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>

class wavoutput
{
public:
    // Creates `path` (the temporary file of a pendingfile); `name` is what error messages call it.
    wavoutput (const std::string& path, const std::string& name, double rate, int channels, bool floatsamples);
    ~wavoutput();

    void write (const juce::AudioBuffer<float>& buffer, int count);
    // Completes the header and flushes; throws rendererror when anything failed.
    void finish();

private:
    std::string name;
    fileoutput* stream = nullptr; // owned by the writer
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// Writes a whole buffer as one WAV file.
void writewav (const std::string& path, const std::string& name, const juce::AudioBuffer<float>& buffer, double rate,
               bool floatsamples);
