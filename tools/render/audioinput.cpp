#include "audioinput.h"

#include "filecheck.h"
#include "rendererror.h"

namespace
{
class fileinput final : public audioinput
{
public:
    explicit fileinput (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r)) {}
    int channels() const override { return static_cast<int> (reader->numChannels); }
    double rate() const override { return reader->sampleRate; }
    int64_t length() const override { return reader->lengthInSamples; }
    void read (juce::AudioBuffer<float>& buffer, int64_t start, int count) override
    {
        // Past a damaged file's end the reader pads with silence.
        reader->read (&buffer, 0, count, start, true, true);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
};

class memoryinput final : public audioinput
{
public:
    memoryinput (juce::AudioBuffer<float> b, double r) : buffer (std::move (b)), samplerate (r) {}
    int channels() const override { return buffer.getNumChannels(); }
    double rate() const override { return samplerate; }
    int64_t length() const override { return buffer.getNumSamples(); }
    void read (juce::AudioBuffer<float>& out, int64_t start, int count) override
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            out.copyFrom (c, 0, buffer, c, static_cast<int> (start), count);
    }

private:
    juce::AudioBuffer<float> buffer;
    double samplerate;
};
} // namespace

std::unique_ptr<audioinput> openinputfile (const std::string& path)
{
    requireregularfile ("input", path);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    auto stream = file.createInputStream();
    if (stream == nullptr || stream->failedToOpen())
        throw rendererror ("input " + path + ": cannot open the file for reading");
    stream.reset();

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    if (formats.findFormatForFileExtension (file.getFileExtension()) == nullptr)
        throw rendererror ("input " + path + ": unsupported file type \"" + file.getFileExtension().toStdString()
                           + "\" (WAV, AIFF or FLAC)");

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw rendererror ("input " + path + ": not a readable " + file.getFileExtension().substring (1).toUpperCase().toStdString()
                           + " file (damaged or an unsupported encoding)");
    if (reader->numChannels < 1 || reader->lengthInSamples <= 0)
        throw rendererror ("input " + path + ": the file holds no audio");
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        throw rendererror ("input " + path + ": unsupported sample rate " + std::to_string (reader->sampleRate));
    return std::make_unique<fileinput> (std::move (reader));
}

std::unique_ptr<audioinput> bufferinput (juce::AudioBuffer<float> buffer, double rate)
{
    return std::make_unique<memoryinput> (std::move (buffer), rate);
}
