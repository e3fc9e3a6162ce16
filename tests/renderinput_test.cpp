// velloran-render on damaged and odd audio input, as a user's batch job meets
// it: headers that claim what the file does not hold, too many channels,
// samples that are not numbers, a preset saved with a byte-order mark, and
// empty values from unset variables. Each case runs the built tool as a child
// process in a scratch folder.
#include "source/presets/factorypresets.h"
#include "support/rendertool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#ifdef VELLORAN_RENDER_PATH

namespace
{
using namespace rendertool;

constexpr double rate = 44100.0;

// Damaging helpers: the file's bytes, changed the way a streaming writer, a cut
// transfer or one bad byte would leave them.
juce::MemoryBlock bytesof (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

size_t find (const juce::MemoryBlock& data, const char* tag)
{
    const std::string text (static_cast<const char*> (data.getData()), data.getSize());
    return text.find (tag);
}

// The WAV data chunk's size field.
void setwavdatasize (juce::MemoryBlock& data, uint32_t bytes)
{
    const size_t at = find (data, "data") + 4;
    for (int k = 0; k < 4; ++k)
        data[at + static_cast<size_t> (k)] = static_cast<char> ((bytes >> (8 * k)) & 0xffu);
}

// The FLAC STREAMINFO's 36-bit total sample count (the low nibble of byte
// 21 and bytes 22 to 25 of the file).
void setflactotal (juce::MemoryBlock& data, uint64_t total)
{
    data[21] = static_cast<char> ((static_cast<unsigned char> (data[21]) & 0xf0u) | ((total >> 32) & 0x0fu));
    for (int k = 0; k < 4; ++k)
        data[22 + static_cast<size_t> (k)] = static_cast<char> ((total >> (8 * (3 - k))) & 0xffu);
}

void setbig32 (juce::MemoryBlock& data, size_t at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        data[at + static_cast<size_t> (k)] = static_cast<char> ((value >> (8 * (3 - k))) & 0xffu);
}

// The WAV as RF64: a ds64 chunk after "WAVE" holds the sizes (the data size
// `datasize`), the RIFF and data size fields hold 0xFFFFFFFF.
juce::MemoryBlock rf64 (const juce::MemoryBlock& wav, uint64_t datasize)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (0);
    out.writeInt64 (static_cast<juce::int64> (datasize));
    out.writeInt64 (0);
    out.writeInt (0);
    out.write (static_cast<const char*> (wav.getData()) + 12, wav.getSize() - 12);
    auto b = out.getMemoryBlock();
    setwavdatasize (b, 0xffffffffu);
    return b;
}

juce::MemoryBlock cut (const juce::MemoryBlock& data, size_t size)
{
    return juce::MemoryBlock (data.getData(), std::min (size, data.getSize()));
}

// A 16-bit PCM WAV of `channels` channels and `frames` frames of silence,
// written byte by byte (JUCE's writer has its own channel rules).
juce::MemoryBlock silentwav (int channels, int frames)
{
    juce::MemoryOutputStream out;
    const auto datasize = static_cast<uint32_t> (channels * frames * 2);
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (36 + datasize));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort (static_cast<short> (channels));
    out.writeInt (44100);
    out.writeInt (44100 * channels * 2);
    out.writeShort (static_cast<short> (channels * 2));
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (datasize));
    out.writeRepeatedByte (0, datasize);
    return out.getMemoryBlock();
}

// The frame count after `word` ("holds 11025 frames"), or -1.
long long numberafter (const std::string& text, const std::string& word)
{
    const auto at = text.find (word);
    return at == std::string::npos ? -1 : std::atoll (text.c_str() + at + word.size());
}
} // namespace

TEST (RenderInput, EmptyValuesAreRefusedNotDefaulted)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::vector<refusal> cases {
        { "--state ''", { "--state", "", "in.wav", "out.wav" }, 2, "--state needs a value, but the value given is empty" },
        { "--preset=", { "--preset=", "in.wav", "out.wav" }, 2, "--preset needs a value, but the value given is empty" },
        { "--program ''", { "--program", "", "in.wav", "out.wav" }, 2, "--program needs a value, but" },
        { "-p ''", { "-p", "", "in.wav", "out.wav" }, 2, "-p needs a value, but" },
        { "-o ''", { "-o", "", "in.wav" }, 2, "-o needs a value, but" },
        { "--impulse ''", { "--impulse", "", "in.wav", "out.wav" }, 2, "--impulse needs a value, but" },
        { "--picture ''", { "--picture", "", "in.wav", "out.wav" }, 2, "--picture needs a value, but" },
        { "--set ''", { "--set", "", "in.wav", "out.wav" }, 2, "--set needs a value, but" },
        { "--seed ''", { "--seed", "", "in.wav", "out.wav" }, 2, "--seed needs a value, but" },
        { "empty input", { "", "out.wav" }, 2, "the input file name is empty" },
        { "empty output", { "in.wav", "" }, 2, "the output file name is empty" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);
}

TEST (RenderInput, TheFramesThatAreThereAreRendered)
{
    scratch s;
    const int frames = 11025; // 0.25 s
    const auto signal = testsignal (1, rate, 0.25);
    for (const char* name : { "wav", "aiff", "flac" })
        ASSERT_TRUE (writeaudio (s.file (juce::String ("in.") + name), signal, rate, 16));
    const auto wav = bytesof (s.file ("in.wav"));
    const auto aiff = bytesof (s.file ("in.aiff"));
    const auto flac = bytesof (s.file ("in.flac"));
    const size_t wavdata = find (wav, "data") + 8;

    struct lengthcase
    {
        const char* what;
        const char* name;
        juce::MemoryBlock bytes;
        long long claimed;
        long long real; // -1: wherever the decoder stops, short of the claim
    };
    std::vector<lengthcase> cases;
    auto add = [&cases] (const char* what, const char* name, juce::MemoryBlock bytes, long long claimed, long long real)
    { cases.push_back ({ what, name, std::move (bytes), claimed, real }); };
    {
        auto b = wav;
        setwavdatasize (b, 0xffffffffu); // as a streaming writer leaves it
        add ("WAV size 0xFFFFFFFF", "streamed.wav", b, 0xffffffffll / 2, frames);
        setwavdatasize (b, frames * 2 * 10);
        add ("WAV size too large", "large.wav", b, frames * 10, frames);
    }
    add ("WAV cut", "cut.wav", cut (wav, wavdata + 5000 * 2 + 1), frames, 5000);
    {
        auto b = aiff;
        setbig32 (b, find (b, "COMM") + 10, 0xffffffffu); // the COMM chunk's frame count
        add ("AIFF frames 0xFFFFFFFF", "streamed.aiff", b, 0xffffffffll, frames);
        b = aiff;
        setbig32 (b, find (b, "SSND") + 4, 8 + 4000 * 2); // the SSND chunk's size
        add ("AIFF SSND smaller than COMM", "short.aiff", b, frames, 4000);
    }
    for (const uint64_t size : { uint64_t (1) << 63, ~uint64_t (0) })
        add ("RF64 size beyond any file", size == ~uint64_t (0) ? "all.wav" : "half.wav", rf64 (wav, size), INT64_MAX / 2, frames);
    add ("AIFF cut", "cut.aiff", cut (aiff, aiff.getSize() - 6025 * 2), frames, 5000);
    {
        auto b = flac;
        setflactotal (b, 46 * 44100); // 0.25 s claiming 46 s
        add ("FLAC total too large", "large.flac", b, 46 * 44100, frames);
        setflactotal (b, 3000);
        add ("FLAC total too small", "small.flac", b, 3000, frames);
    }
    add ("FLAC cut", "cut.flac", cut (flac, flac.getSize() * 6 / 10), frames, -1);

    for (const auto& c : cases)
    {
        ASSERT_TRUE (s.file (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto r = rendertool::run ({ "-q", "--float", "--no-tail", "--set", "dry=100%", "--set", "wet=0%", c.name, "out.wav" },
                                        s.folder);
        ASSERT_EQ (r.code, 0) << c.what << ": " << r.output;
        // One warning line, naming both lengths.
        EXPECT_EQ (r.output.rfind (std::string ("velloran-render: warning: input ") + c.name + ": ", 0), 0u) << c.what << ": " << r.output;
        EXPECT_EQ (lines (r.output), 1u) << c.what << ": " << r.output;
        EXPECT_EQ (numberafter (r.output, "claims "), c.claimed) << c.what << ": " << r.output;
        const long long real = numberafter (r.output, "holds ");
        if (c.real >= 0)
            EXPECT_EQ (real, c.real) << c.what << ": " << r.output;
        else
            EXPECT_TRUE (real > 0 && real < frames) << c.what << ": " << r.output;

        // The output is those frames, as they are in the file.
        const auto out = readaudio (s.file ("out.wav"));
        ASSERT_EQ (out.buffer.getNumSamples(), real) << c.what;
        const auto source = readaudio (s.file (juce::String ("in.") + juce::File (c.name).getFileExtension().substring (1)));
        int differences = 0;
        for (int i = 0; i < out.buffer.getNumSamples(); ++i)
            differences += out.buffer.getSample (0, i) != source.buffer.getSample (0, i) ? 1 : 0;
        EXPECT_EQ (differences, 0) << c.what;
    }

    // Nothing there at all is an error, not a silent render.
    ASSERT_TRUE (s.file ("header.wav").replaceWithData (wav.getData(), wavdata));
    ASSERT_TRUE (s.file ("header.flac").replaceWithData (flac.getData(), 42));
    expectrefused (s, { "WAV header only", { "header.wav", "out2.wav" }, 1,
                        "input header.wav: the file holds no audio frames, though its header claims 11025 frames (0.25 s)" });
    expectrefused (s, { "FLAC header only", { "header.flac", "out2.wav" }, 1,
                        "input header.flac: the file holds no audio frames, though its header claims 11025 frames (0.25 s)" });

    // An SSND offset beyond the chunk would make header bytes the first frames.
    auto offset = aiff;
    setbig32 (offset, find (offset, "SSND") + 8, 0xfffffff0u);
    ASSERT_TRUE (s.file ("offset.aiff").replaceWithData (offset.getData(), offset.getSize()));
    expectrefused (s, { "SSND offset beyond its chunk", { "offset.aiff", "out2.wav" }, 1,
                        "input offset.aiff: the sound data chunk (SSND) says its frames start 4294967280 bytes in, beyond its own end" });
}

// Frames are counted from the header and the file's size, never by mapping
// the data: a valid 4 GB WAV (sparse, silent) is taken whole under an
// address-space limit below its size. A file-size limit ends the render once
// it writes; that it got there is what counts.
TEST (RenderInput, ALargeInputIsCountedUnderAnAddressSpaceLimit)
{
    scratch s;
    auto header = silentwav (1, 0);
    setwavdatasize (header, 4000000000u);
    const auto big = s.file ("big.wav");
    ASSERT_TRUE (big.replaceWithData (header.getData(), header.getSize()));
    std::error_code error;
    std::filesystem::resize_file (big.getFullPathName().toStdString(), header.getSize() + 4000000000u, error);
    ASSERT_FALSE (error) << error.message();
    rendertool::process tool ({ "/bin/sh", "-c", "ulimit -v 3000000; ulimit -f 256; exec \"$0\" -q --no-tail big.wav out.wav",
                                rendertool::toolpath() },
                              s.folder);
    const auto r = tool.wait (300);
    EXPECT_EQ (r.output.find ("holds no audio frames"), std::string::npos) << r.output;
    EXPECT_EQ (r.signal, SIGXFSZ) << r.output;
    EXPECT_FALSE (s.file ("out.wav").exists());
    big.deleteFile();
}

// A name is bytes: an input whose name, or whose folder's name, is not UTF-8
// is read as any other file.
TEST (RenderInput, NamesThatAreNotUtf8AreRead)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const auto bytes = bytesof (s.file ("in.wav"));
    const std::string folder = s.folder.getFullPathName().toStdString();
    const std::string name = "caf\xe9.wav", subfolder = "d\xe9", inside = subfolder + "/in.wav";
    ASSERT_EQ (::mkdir ((folder + "/" + subfolder).c_str(), 0755), 0);
    for (const auto& path : { name, inside })
    {
        std::ofstream out (folder + "/" + path, std::ios::binary);
        out.write (static_cast<const char*> (bytes.getData()), static_cast<std::streamsize> (bytes.getSize()));
        ASSERT_TRUE (out.good()) << path;
    }
    const auto expected = rendertool::run ({ "-q", "--no-tail", "in.wav", "a.wav" }, s.folder);
    ASSERT_EQ (expected.code, 0) << expected.output;
    for (const auto& path : { name, inside })
    {
        const auto r = rendertool::run ({ "-q", "--no-tail", path, "b.wav" }, s.folder);
        EXPECT_EQ (r.code, 0) << r.output;
        EXPECT_TRUE (bytesof (s.file ("a.wav")) == bytesof (s.file ("b.wav"))) << r.output;
        s.file ("b.wav").deleteFile();
    }
    ::unlink ((folder + "/" + name).c_str());
    ::unlink ((folder + "/" + inside).c_str());
    ::rmdir ((folder + "/" + subfolder).c_str());
}

TEST (RenderInput, AtMost64Channels)
{
    scratch s;
    for (const int channels : { 65, 1024 })
    {
        const auto bytes = silentwav (channels, 16);
        const auto name = "wide" + std::to_string (channels) + ".wav";
        ASSERT_TRUE (s.file (name).replaceWithData (bytes.getData(), bytes.getSize()));
        expectrefused (s, { "too many channels", { name, "out.wav" }, 1,
                            ("input " + name + ": " + std::to_string (channels) + " channels; at most 64 can be rendered").c_str() });
    }
    expecthelpnames (s, "1 to 64 channels");
}

TEST (RenderInput, NonFiniteInputSamplesAreCounted)
{
    scratch s;
    auto signal = testsignal (2, rate, 0.3);
    signal.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    signal.setSample (1, 2000, std::numeric_limits<float>::infinity());
    signal.setSample (1, 9000, -std::numeric_limits<float>::infinity());
    ASSERT_TRUE (writeaudio (s.file ("bad.wav"), signal, rate, 32));
    ASSERT_EQ (readaudio (s.file ("bad.wav")).buffer.getSample (1, 2000), std::numeric_limits<float>::infinity());

    const auto r = rendertool::run ({ "-q", "--float", "--set", "length=0.2s", "bad.wav", "out.wav" }, s.folder);
    EXPECT_EQ (r.code, 0) << r.output;
    EXPECT_EQ (r.output, "velloran-render: warning: input bad.wav: 3 samples are not a finite number (NaN or infinite); "
                         "rendered as silence\n");
    const auto out = readaudio (s.file ("out.wav"));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.buffer.getSample (c, i))) << c << ", " << i;

    // Dry only: silence in their place, the rest as it was.
    const auto dry = rendertool::run ({ "-q", "--float", "--no-tail", "--set", "dry=100%", "--set", "wet=0%", "bad.wav", "dry.wav" },
                                      s.folder);
    EXPECT_EQ (dry.code, 0) << dry.output;
    const auto d = readaudio (s.file ("dry.wav"));
    ASSERT_EQ (d.buffer.getNumSamples(), signal.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const float x = signal.getSample (c, i);
            ASSERT_EQ (d.buffer.getSample (c, i), std::isfinite (x) ? x : 0.0f) << c << ", " << i;
        }
}

TEST (RenderInput, APresetFileMayStartWithAByteOrderMark)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::string preset = factorypresets()[1].text; // "room"
    ASSERT_TRUE (s.file ("plain.txt").replaceWithText (preset + "\n"));
    ASSERT_TRUE (s.file ("bom.txt").replaceWithText ("\xef\xbb\xbf" + preset + "\n"));
    for (const char* name : { "plain", "bom" })
    {
        const auto r = rendertool::run ({ "-q", "--preset", std::string (name) + ".txt", "in.wav", std::string (name) + ".wav" }, s.folder);
        ASSERT_EQ (r.code, 0) << name << ": " << r.output;
    }
    EXPECT_EQ (bytesof (s.file ("plain.wav")), bytesof (s.file ("bom.wav")));
}

#endif
