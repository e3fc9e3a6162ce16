#include "audioinput.h"

#include "filecheck.h"
#include "inputlength.h"
#include "pcminput.h"
#include "rendererror.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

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

void checkshape (const std::string& path, int64_t channels, double rate)
{
    if (channels < 1)
        throw rendererror ("input " + path + ": the file holds no audio channels");
    if (channels > maxinputchannels)
        throw rendererror ("input " + path + ": " + std::to_string (channels) + " channels; at most "
                           + std::to_string (maxinputchannels) + " can be rendered");
    if (! VelloranAudioProcessor::israteaccepted (rate))
        throw rendererror ("input " + path + ": unsupported sample rate " + VelloranAudioProcessor::ratetext (rate).toStdString()
                           + " (" + VelloranAudioProcessor::ratetext (VelloranAudioProcessor::minimumrate).toStdString() + " to "
                           + VelloranAudioProcessor::ratetext (VelloranAudioProcessor::maximumrate).toStdString() + " Hz)");
}

// The real length, refused when there is none and warned about when the header claims another.
int64_t checklength (const std::string& path, int64_t claimed, int64_t real, double rate, const warningfn& warn)
{
    if (real <= 0)
        throw rendererror ("input " + path + ": the file holds no audio frames"
                           + (claimed > 0 ? ", though its header claims " + framesandseconds (claimed, rate) : ""));
    if (real != claimed && warn)
        warn ("input " + path + ": the header claims "
              + (claimed < 0 ? std::string ("a length no file can have") : framesandseconds (claimed, rate))
              + " but the file holds " + framesandseconds (real, rate) + "; rendering what is there");
    return real;
}

[[noreturn]] void unsupportedformat (const std::string& path, const std::string& what)
{
    throw rendererror ("input " + path + ": unsupported sample format (" + what + ")");
}

// A WAV or AIFF file whose layout JUCE's readers would decode wrongly.
std::unique_ptr<audioinput> openselfdecoded (const std::string& path, const juce::File& file, const pcmlayout& layout,
                                             const warningfn& warn)
{
    if (! selfdecodes (layout))
        unsupportedformat (path, describe (layout));
    checkshape (path, layout.channels, layout.rate);
    const auto real = checklength (path, layout.claimedframes, pcmframesheld (layout, file.getSize()), layout.rate, warn);
    return pcminput (file, layout, real);
}

// The layout read from the header, when it is the format the file's name says.
std::optional<pcmlayout> namedlayout (const juce::File& file, const juce::String& extension)
{
    auto layout = readpcmlayout (file);
    if (! layout)
        return {};
    const auto extensions = layout->format == "WAV" ? juce::WavAudioFormat().getFileExtensions()
                                                    : juce::AiffAudioFormat().getFileExtensions();
    return extensions.contains (extension, true) ? layout : std::nullopt;
}

// The input opened by its name's bytes. A name that is not UTF-8 ("caf\xe9.wav",
// a folder "d\xe9/") cannot pass through juce::String unchanged: such a file is
// read through /proc/self/fd, which names the open file in ASCII. Every
// reader opens its own stream while this is open; it closes after that.
struct openedinput
{
    explicit openedinput (const std::string& path) : fd (::open (path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd < 0)
            throw rendererror ("input " + path + ": cannot open the file for reading");
        const bool utf8 = juce::CharPointer_UTF8::isValidString (path.c_str(), static_cast<int> (path.size()));
        file = utf8 ? juce::File::getCurrentWorkingDirectory().getChildFile (path)
                    : juce::File ("/proc/self/fd/" + juce::String (fd));
        // The extension from the name's own bytes: ".wav" of "caf\xe9.wav".
        const auto slash = path.rfind ('/');
        const auto dot = path.rfind ('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            extension = juce::String::fromUTF8 (path.c_str() + dot, static_cast<int> (path.size() - dot));
    }
    ~openedinput() { ::close (fd); }
    openedinput (const openedinput&) = delete;
    openedinput& operator= (const openedinput&) = delete;

    int fd = -1;
    juce::File file;
    juce::String extension;
};
} // namespace

std::unique_ptr<audioinput> openinputfile (const std::string& path, const warningfn& warn)
{
    requireregularfile ("input", path);
    const openedinput opened (path);
    const auto& file = opened.file;

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    auto* format = formats.findFormatForFileExtension (opened.extension);
    if (format == nullptr)
        throw rendererror ("input " + path + ": unsupported file type \"" + opened.extension.toStdString()
                           + "\" (WAV, AIFF or FLAC)");

    // Sample layouts JUCE's readers get wrong are decoded here, or refused:
    // never rendered as silence.
    const auto layout = namedlayout (file, opened.extension);
    if (layout && ! layout->damage.empty())
        throw rendererror ("input " + path + ": " + layout->damage + "; the file is damaged");
    if (layout && layout->kind != pcmlayout::encoding::other && ! jucedecodes (*layout))
        return openselfdecoded (path, file, *layout, warn);

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto in = file.createInputStream())
        reader.reset (format->createReaderFor (in.release(), true));
    // JUCE's WAV reader gives up on an RF64 size beyond 2^63; the header read
    // here still tells where the frames are.
    if (reader == nullptr && layout && selfdecodes (*layout))
        return openselfdecoded (path, file, *layout, warn);
    if (reader == nullptr)
        throw rendererror ("input " + path + ": not a readable " + opened.extension.substring (1).toUpperCase().toStdString()
                           + " file (damaged or an unsupported encoding)");
    // What the header check above does not cover (an RF64 file, say): the
    // WAV and AIFF readers decode 8, 16, 24 and 32 bits and nothing else
    // (the FLAC reader decodes every size FLAC has).
    const auto bits = reader->bitsPerSample;
    const auto formatname = reader->getFormatName();
    const bool pcm = formatname == juce::WavAudioFormat().getFormatName() || formatname == juce::AiffAudioFormat().getFormatName();
    if (pcm && (reader->usesFloatingPointData ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)))
        unsupportedformat (path, std::to_string (bits) + "-bit samples");
    // The header's own channel count and rate where the renderer reads it:
    // JUCE's AIFF reader takes 65535 channels for -1 and drops the fraction
    // of a rate (7999.99 Hz as 7999).
    if (layout)
        reader->sampleRate = layout->rate;
    checkshape (path, layout ? layout->channels : static_cast<int64_t> (reader->numChannels), reader->sampleRate);

    // The header's claim as the renderer reads it (JUCE's readers take an
    // AIFF count of 0xFFFFFFFF, or an RF64 size beyond 2^63, for a negative one).
    const int64_t claimed = layout ? layout->claimedframes : reader->lengthInSamples;
    const int64_t real = layout ? pcmframesheld (*layout, file.getSize()) : reallength (file, *reader);
    checklength (path, claimed, real, reader->sampleRate, warn);
    reader->lengthInSamples = real; // the readers stop (or pad) there
    return std::make_unique<fileinput> (std::move (reader));
}

std::unique_ptr<audioinput> bufferinput (juce::AudioBuffer<float> buffer, double rate)
{
    return std::make_unique<memoryinput> (std::move (buffer), rate);
}
