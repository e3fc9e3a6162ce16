/*
 * Sends sample blocks through a JUCE WAV writer into a file stream and turns failures into
 * rendererror. The writer owns the stream, and a second plain pointer to it is kept for reading
 * its error code. Calls run construct, write any number of times, then finish once; afterwards the
 * object cannot be written to.
 */
#include "wavoutput.h"

#include "filecheck.h"
#include "rendererror.h"
#include "source/processor/VelloranAudioProcessor.h"

wavoutput::wavoutput (const std::string& path, const std::string& displayname, double rate, int channels,
                      bool floatsamples)
    : name (displayname)
{
    auto out = std::make_unique<fileoutput> (path);
    if (! out->opened())
        throw rendererror ("output " + name + ": cannot create the file (" + oserrortext (out->error()) + ")");
    stream = out.get();
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (out.get(), rate, static_cast<unsigned int> (channels), floatsamples ? 32 : 24,
                                       {}, 0));
    // Ownership has not passed on yet here, so the throw lets `out` delete the stream.
    if (writer == nullptr)
        throw rendererror ("output " + name + ": WAV cannot hold " + std::to_string (channels) + " channels at "
                           + VelloranAudioProcessor::ratetext (rate).toStdString() + " Hz");
    out.release(); // the writer owns the stream now
}

wavoutput::~wavoutput() = default;

void wavoutput::write (const juce::AudioBuffer<float>& buffer, int count)
{
    // The stream's own error is checked too, so a failure it has recorded counts even if the
    // writer reports success.
    if (! writer->writeFromAudioSampleBuffer (buffer, 0, count) || stream->error() != 0)
        throw rendererror (writefailure ("output", name, stream->error()));
}

void wavoutput::finish()
{
    // The writer flushes into the stream, so it goes first. The error must be read before the
    // reset, which destroys the stream as well.
    writer->flush();
    stream->flush();
    if (stream->error() != 0)
        throw rendererror (writefailure ("output", name, stream->error()));
    writer.reset();
}

void writewav (const std::string& path, const std::string& name, const juce::AudioBuffer<float>& buffer, double rate,
               bool floatsamples)
{
    wavoutput out (path, name, rate, buffer.getNumChannels(), floatsamples);
    out.write (buffer, buffer.getNumSamples());
    out.finish();
}
