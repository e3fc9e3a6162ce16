#include "audioinput.h"

#include "filecheck.h"
#include "inputlength.h"
#include "rendererror.h"

#include <algorithm>

namespace
{
// "11025 frames (0.25 s)"
std::string framesandseconds (int64_t frames, double rate)
{
    return std::to_string (frames) + " frames (" + juce::String (static_cast<double> (frames) / rate, 2).toStdString() + " s)";
}

class fileinput final : public audioinput
{
public:
    explicit fileinput (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r)) {}
    int channels() const override { return static_cast<int> (reader->numChannels); }
    double rate() const override { return reader->sampleRate; }
    int64_t length() const override { return reader->lengthInSamples; }
    void read (juce::AudioBuffer<float>& buffer, int64_t start, int count) override
    {
        // Within the real length (openinputfile) every frame comes from the file.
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

std::unique_ptr<audioinput> openinputfile (const std::string& path, const warningfn& warn)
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
    if (reader->numChannels < 1)
        throw rendererror ("input " + path + ": the file holds no audio channels");
    if (reader->numChannels > maxinputchannels)
        throw rendererror ("input " + path + ": " + std::to_string (reader->numChannels) + " channels; at most "
                           + std::to_string (maxinputchannels) + " can be rendered");
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        throw rendererror ("input " + path + ": unsupported sample rate " + std::to_string (reader->sampleRate));

    const int64_t claimed = std::max<int64_t> (0, reader->lengthInSamples);
    const int64_t real = reallength (file, *reader);
    if (real <= 0)
        throw rendererror ("input " + path + ": the file holds no audio frames"
                           + (claimed > 0 ? ", though its header claims " + framesandseconds (claimed, reader->sampleRate) : ""));
    if (real != claimed && warn)
        warn ("input " + path + ": the header claims " + framesandseconds (claimed, reader->sampleRate) + " but the file holds "
              + framesandseconds (real, reader->sampleRate) + "; rendering what is there");
    reader->lengthInSamples = real; // the readers stop (or pad) there
    return std::make_unique<fileinput> (std::move (reader));
}

std::unique_ptr<audioinput> bufferinput (juce::AudioBuffer<float> buffer, double rate)
{
    return std::make_unique<memoryinput> (std::move (buffer), rate);
}
