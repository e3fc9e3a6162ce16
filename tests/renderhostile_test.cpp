// velloran-render against a careless user and a hostile file: samples near
// the float limit, sample layouts JUCE's readers get wrong, outputs that are
// files the run reads, repeated options, numbers beyond any range, rates
// outside the supported range, and damaged or cut states and presets. Each
// case runs the built tool as a child process in a scratch folder.
#include "source/processor/VelloranAudioProcessor.h"
#include "support/rendertool.h"
#include "tools/render/audioinput.h"
#include "tools/render/options.h"
#include "tools/render/rendererror.h"
#include "tools/render/soundsetup.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VELLORAN_RENDER_PATH

namespace
{
using namespace rendertool;

constexpr double rate = 44100.0;
// The dry signal alone, sample for sample: what a decoder test compares.
const std::vector<std::string> dryonly { "-q", "--float", "--no-tail", "--set", "dry=100%", "--set", "wet=0%" };

std::vector<std::string> with (std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

bool writebytes (const juce::File& file, const juce::MemoryBlock& bytes) { return file.replaceWithData (bytes.getData(), bytes.getSize()); }

juce::MemoryBlock bytesof (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// ---- PCM files written byte by byte, in layouts JUCE's writers do not make.

// `value` quantised to `bits` significant bits: the integer, and the float a
// correct decoder gives back.
int64_t quantise (float value, int bits)
{
    const double full = std::ldexp (1.0, bits - 1);
    return static_cast<int64_t> (std::clamp (std::round (value * full), -full, full - 1.0));
}
float decoded (int64_t q, int bits) { return static_cast<float> (static_cast<double> (q) / std::ldexp (1.0, bits - 1)); }

// The container's bytes of a quantised sample, left-justified, most significant first.
std::vector<uint8_t> containerbytes (int64_t q, int bits, int container, bool flipsign)
{
    auto u = static_cast<uint64_t> (q) << (8 * container - bits);
    if (flipsign)
        u ^= uint64_t (1) << (8 * container - 1);
    std::vector<uint8_t> b (static_cast<size_t> (container));
    for (int k = 0; k < container; ++k)
        b[static_cast<size_t> (k)] = static_cast<uint8_t> (u >> (8 * (container - 1 - k)));
    return b;
}

struct layoutcase
{
    const char* what;
    const char* name;
    int bits;           // significant bits (for floats: 32 or 64)
    int container;      // bytes per sample
    bool floating = false;
    bool extensible = false;
    bool sowt = false; // AIFC, little-endian
};

// A stereo WAV or AIFF file of `signal`, and the decoded values it must give.
juce::MemoryBlock pcmfile (const layoutcase& c, const juce::AudioBuffer<float>& signal, juce::AudioBuffer<float>& expected)
{
    const bool aiff = juce::File (c.name).hasFileExtension ("aiff");
    const int channels = signal.getNumChannels(), frames = signal.getNumSamples();
    expected.setSize (channels, frames);
    juce::MemoryOutputStream data;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
        {
            const float x = signal.getSample (ch, i);
            std::vector<uint8_t> b;
            if (c.floating)
            {
                uint64_t raw = 0;
                if (c.container == 8)
                {
                    const double d = x;
                    std::memcpy (&raw, &d, 8);
                }
                else
                {
                    uint32_t r32;
                    std::memcpy (&r32, &x, 4);
                    raw = r32;
                }
                for (int k = c.container - 1; k >= 0; --k)
                    b.push_back (static_cast<uint8_t> (raw >> (8 * k)));
                expected.setSample (ch, i, x);
            }
            else
            {
                const auto q = quantise (x, c.bits);
                b = containerbytes (q, c.bits, c.container, ! aiff && c.container == 1);
                expected.setSample (ch, i, decoded (q, c.bits));
            }
            if (! aiff || c.sowt)
                std::reverse (b.begin(), b.end());
            data.write (b.data(), b.size());
        }
    const auto bytes = static_cast<uint32_t> (data.getDataSize());

    juce::MemoryOutputStream out;
    if (! aiff)
    {
        out.write ("RIFF", 4);
        out.writeInt (static_cast<int> (4 + 8 + (c.extensible ? 40 : 16) + 8 + bytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (c.extensible ? 40 : 16);
        out.writeShort (static_cast<short> (c.extensible ? 0xfffe : (c.floating ? 3 : 1)));
        out.writeShort (static_cast<short> (channels));
        out.writeInt (44100);
        out.writeInt (44100 * channels * c.container);
        out.writeShort (static_cast<short> (channels * c.container));
        out.writeShort (static_cast<short> (c.extensible ? 8 * c.container : c.bits));
        if (c.extensible)
        {
            out.writeShort (22);
            out.writeShort (static_cast<short> (c.bits));
            out.writeInt (3); // front left and right
            const uint8_t guid[16] = { static_cast<uint8_t> (c.floating ? 3 : 1), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
            out.write (guid, 16);
        }
        out.write ("data", 4);
        out.writeInt (static_cast<int> (bytes));
        out << data.getMemoryBlock();
        return out.getMemoryBlock();
    }
    const bool aifc = c.floating || c.sowt;
    const uint32_t commsize = aifc ? 24 : 18;
    out.write ("FORM", 4);
    out.writeIntBigEndian (static_cast<int> (4 + 8 + commsize + 8 + 8 + bytes));
    out.write (aifc ? "AIFC" : "AIFF", 4);
    out.write ("COMM", 4);
    out.writeIntBigEndian (static_cast<int> (commsize));
    out.writeShortBigEndian (static_cast<short> (channels));
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian (static_cast<short> (c.bits));
    const uint8_t rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate44100, 10);
    if (aifc)
    {
        out.write (c.sowt ? "sowt" : (c.container == 8 ? "fl64" : "fl32"), 4);
        out.writeShort (0); // an empty name, padded
    }
    out.write ("SSND", 4);
    out.writeIntBigEndian (static_cast<int> (8 + bytes));
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out << data.getMemoryBlock();
    return out.getMemoryBlock();
}
} // namespace

// A burst of samples near the float limit leaves every output sample finite
// and the dry signal after it intact, in float and in 24-bit output.
TEST (RenderHostile, HugeSamplesRenderFinite)
{
    scratch s;
    auto signal = testsignal (2, rate, 0.5);
    for (int c = 0; c < 2; ++c)
        for (int i = 2400; i < 2500; ++i)
            signal.setSample (c, i, 3.0e38f);
    ASSERT_TRUE (writeaudio (s.file ("burst.wav"), signal, rate, 32));
    juce::AudioBuffer<float> everywhere (1, 22050);
    for (int i = 0; i < everywhere.getNumSamples(); ++i)
        everywhere.setSample (0, i, i % 2 == 0 ? 3.4e38f : -3.4e38f);
    ASSERT_TRUE (writeaudio (s.file ("huge.wav"), everywhere, rate, 32));

    for (const char* name : { "burst.wav", "huge.wav" })
        for (const bool floatoutput : { true, false })
        {
            std::vector<std::string> arguments { "-q", "--set", "length=0.2s", "--set", "wet=100%", name, "out.wav" };
            if (floatoutput)
                arguments.insert (arguments.begin(), "--float");
            const auto r = rendertool::run (arguments, s.folder);
            ASSERT_EQ (r.code, 0) << name << ": " << r.output << " signal " << r.signal;
            EXPECT_EQ (r.output, "") << name;
            const auto out = readaudio (s.file ("out.wav"));
            ASSERT_GT (out.buffer.getNumSamples(), 0);
            int bad = 0;
            for (int c = 0; c < out.buffer.getNumChannels(); ++c)
                for (int i = 0; i < out.buffer.getNumSamples(); ++i)
                    bad += std::isfinite (out.buffer.getSample (c, i)) ? 0 : 1;
            EXPECT_EQ (bad, 0) << name << (floatoutput ? ", float" : ", 24-bit");
            EXPECT_GT (out.buffer.getMagnitude (0, out.buffer.getNumSamples()), 0.0f);
        }

    // Dry only, 24-bit: after the burst the output is the input again.
    const auto r = rendertool::run ({ "-q", "--no-tail", "--set", "dry=100%", "--set", "wet=0%", "burst.wav", "dry.wav" }, s.folder);
    ASSERT_EQ (r.code, 0) << r.output;
    const auto out = readaudio (s.file ("dry.wav"));
    ASSERT_EQ (out.buffer.getNumSamples(), signal.getNumSamples());
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 2500; i < signal.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (out.buffer.getSample (c, i) - signal.getSample (c, i)));
    EXPECT_LT (worst, 1.0e-6f);
    EXPECT_EQ (out.buffer.getSample (0, 2400), 1.0f - 1.0f / 8388608.0f); // full scale, not wrapped or zero
}

// Every integer size from 1 to 32 bits, left-justified in the container the
// format gives it, and 64-bit floats: decoded exactly, never as silence.
TEST (RenderHostile, EveryPcmSampleSizeIsDecodedExactly)
{
    scratch s;
    auto signal = testsignal (2, rate, 0.1);
    signal.applyGain (1.9f); // peaks near -1, so that even one bit is not all silence
    const layoutcase cases[] = {
        { "WAV 1-bit", "b1.wav", 1, 1 },
        { "WAV 4-bit", "b4.wav", 4, 1 },
        { "WAV 7-bit", "b7.wav", 7, 1 },
        { "WAV 8-bit", "b8.wav", 8, 1 },
        { "WAV 12-bit", "b12.wav", 12, 2 },
        { "WAV 16-bit", "b16.wav", 16, 2 },
        { "WAV 17-bit", "b17.wav", 17, 3 },
        { "WAV 20-bit", "b20.wav", 20, 3 },
        { "WAV 20-bit in 24 (extensible)", "e20.wav", 20, 3, false, true },
        { "WAV 24-bit in 32 (extensible)", "e24.wav", 24, 4, false, true },
        { "WAV 28-bit", "b28.wav", 28, 4 },
        { "WAV 32-bit", "b32.wav", 32, 4 },
        { "WAV 64-bit float", "f64.wav", 64, 8, true },
        { "AIFF 7-bit", "b7.aiff", 7, 1 },
        { "AIFF 12-bit", "b12.aiff", 12, 2 },
        { "AIFF 20-bit", "b20.aiff", 20, 3 },
        { "AIFF 24-bit", "b24.aiff", 24, 3 },
        { "AIFC 12-bit little-endian", "s12.aiff", 12, 2, false, false, true },
        { "AIFC 64-bit float", "f64.aiff", 64, 8, true },
    };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> expected;
        ASSERT_TRUE (writebytes (s.file (c.name), pcmfile (c, signal, expected)));
        const auto r = rendertool::run (with (dryonly, { c.name, "out.wav" }), s.folder);
        ASSERT_EQ (r.code, 0) << c.what << ": " << r.output;
        EXPECT_EQ (r.output, "") << c.what;
        const auto out = readaudio (s.file ("out.wav"));
        ASSERT_EQ (out.buffer.getNumSamples(), expected.getNumSamples()) << c.what;
        // Exact, but for JUCE's readers' integer scale (1 / (2^31 - 1)).
        int differences = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                differences += std::abs (out.buffer.getSample (ch, i) - expected.getSample (ch, i)) > 2.0e-7f ? 1 : 0;
        EXPECT_EQ (differences, 0) << c.what;
        ASSERT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.0f) << c.what;
    }
}

// What no decoder can take is refused in words, never rendered as silence.
TEST (RenderHostile, ImpossibleSampleFormatsAreRefused)
{
    scratch s;
    const auto signal = testsignal (2, rate, 0.05);
    juce::AudioBuffer<float> unused;
    auto aiff = pcmfile ({ "", "x.aiff", 16, 2 }, signal, unused);
    aiff[26] = static_cast<char> (17680 >> 8); // the COMM chunk's sample size: 17680 bits
    aiff[27] = static_cast<char> (17680 & 0xff);
    ASSERT_TRUE (writebytes (s.file ("wide.aiff"), aiff));
    ASSERT_TRUE (writebytes (s.file ("f16.wav"), pcmfile ({ "", "x.wav", 16, 2, true }, signal, unused)));
    auto wav = pcmfile ({ "", "x.wav", 16, 2 }, signal, unused);
    wav[32] = 6; // block alignment 6 for 16-bit stereo
    ASSERT_TRUE (writebytes (s.file ("odd.wav"), wav));
    wav = pcmfile ({ "", "x.wav", 16, 2 }, signal, unused);
    wav[32] = 10;
    wav[34] = 40; // 40-bit samples in 5-byte containers
    ASSERT_TRUE (writebytes (s.file ("b40.wav"), wav));

    const std::vector<refusal> cases {
        { "AIFF 17680-bit", { "wide.aiff", "out.wav" }, 1, "input wide.aiff: unsupported sample format (17680-bit samples)" },
        { "WAV 16-bit float", { "f16.wav", "out.wav" }, 1, "input f16.wav: unsupported sample format (16-bit float samples)" },
        { "WAV 40-bit", { "b40.wav", "out.wav" }, 1, "input b40.wav: unsupported sample format (40-bit samples)" },
        { "WAV sizes disagree", { "odd.wav", "out.wav" }, 1,
          "input odd.wav: unsupported sample format (the header's sample sizes disagree: 16 bits per sample, 6-byte frames of 2 channels)" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);
}

// Every output must differ from every file the run reads and from every
// other output, by identity: a symbolic link or a hard link to an input is
// that input. A mistake on the command line: exit 2, both named.
TEST (RenderHostile, NoOutputIsAFileTheRunReads)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    ASSERT_TRUE (writeaudio (s.file ("s.wav"), testsignal (1, rate, 0.1), rate, 16));
    // Outputs are checked before anything is read, except the shimmer
    // impulse's file (known once the sound is): that state must be valid.
    const juce::String state = "0\n0\n0\n";
    ASSERT_TRUE (s.file ("s.png").replaceWithText (state, false, false, "\n"));
    {
        VelloranAudioProcessor p;
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        ASSERT_TRUE (writebytes (s.file ("x-shimmer.wav"), chunk));
    }
    ASSERT_TRUE (s.file ("pr.wav").replaceWithText ("0,1,\n", false, false, "\n"));
    ASSERT_TRUE (s.file ("sub").createDirectory());
    ASSERT_EQ (::symlink ("s.png", s.file ("link.png").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::link (s.file ("s.png").getFullPathName().toRawUTF8(), s.file ("hard.png").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("in.wav", s.file ("inlink.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("..", s.file ("sub/up").getFullPathName().toRawUTF8()), 0);

    const std::vector<refusal> cases {
        { "picture over the state", { "--state", "s.png", "--picture", "s.png", "in.wav", "out.wav" }, 2,
          "--picture s.png: is the same file as --state s.png; choose another name" },
        { "output over the state", { "--state", "s.wav", "in.wav", "s.wav" }, 2,
          "the output s.wav: is the same file as --state s.wav; choose another name" },
        { "impulse over the preset", { "--preset", "pr.wav", "--impulse", "pr.wav", "in.wav", "out.wav" }, 2,
          "--impulse pr.wav: is the same file as --preset pr.wav; choose another name" },
        { "picture through a symbolic link", { "--state", "s.png", "--picture", "link.png", "in.wav", "out.wav" }, 2,
          "--picture link.png: is the same file as --state s.png" },
        { "picture through a hard link", { "--state", "s.png", "--picture", "hard.png", "in.wav", "out.wav" }, 2,
          "--picture hard.png: is the same file as --state s.png" },
        { "output through a linked folder", { "in.wav", "sub/up/in.wav" }, 2,
          "the output sub/up/in.wav: is the same file as the input in.wav" },
        { "output over the input's link", { "inlink.wav", "in.wav" }, 2, "the output in.wav: is the same file as the input inlink.wav" },
        { "impulse and output named alike", { "--impulse", "o.wav", "in.wav", "o.wav" }, 2,
          "--impulse o.wav: is the same file as the output o.wav; choose another name" },
        { "impulse and output through a folder", { "--impulse", "sub/../o.wav", "-o", "o.wav", "in.wav" }, 2,
          "--impulse sub/../o.wav: is the same file as the output o.wav" },
        { "shimmer impulse over the state", { "--state", "x-shimmer.wav", "--impulse", "x.wav", "in.wav", "out.wav" }, 2,
          "--impulse's shimmer file x-shimmer.wav: is the same file as --state x-shimmer.wav" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);
    EXPECT_EQ (s.file ("s.png").loadFileAsString(), state);
}

// An option that takes one value is given once.
TEST (RenderHostile, RepeatedOptionsAreRefused)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::vector<refusal> cases {
        { "-o twice", { "-o", "a.wav", "-o", "b.wav", "in.wav" }, 2, "--output is given twice ('a.wav' and 'b.wav')" },
        { "--output and -o", { "--output=a.wav", "-o", "b.wav", "in.wav" }, 2, "--output is given twice" },
        { "--program twice", { "--program", "2", "--program", "3", "in.wav", "out.wav" }, 2, "--program is given twice ('2' and '3')" },
        { "-p and --program", { "-p", "room", "--program=hall", "in.wav", "out.wav" }, 2, "--program is given twice ('room' and 'hall')" },
        { "--seed twice", { "--seed", "1", "--seed", "2", "in.wav", "out.wav" }, 2, "--seed is given twice ('1' and '2')" },
        { "--state twice", { "--state", "a", "--state", "b", "in.wav", "out.wav" }, 2, "--state is given twice" },
        { "--preset twice", { "--preset", "a", "--preset", "b", "in.wav", "out.wav" }, 2, "--preset is given twice" },
        { "--impulse twice", { "--impulse", "a.wav", "--impulse", "b.wav", "in.wav", "out.wav" }, 2, "--impulse is given twice" },
        { "--picture twice", { "--picture", "a.png", "--picture", "b.png", "in.wav", "out.wav" }, 2, "--picture is given twice" },
        { "--set of one id twice", { "--set", "wet=10%", "-s", "wet=20%", "in.wav", "out.wav" }, 2, "--set wet is given twice ('10%' and '20%')" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);
    // Different ids, and flags given twice, are fine.
    const auto r = rendertool::run ({ "-q", "-q", "--no-tail", "--set", "wet=10%", "--set", "dry=50%", "in.wav", "out.wav" }, s.folder);
    EXPECT_EQ (r.code, 0) << r.output;
}

// Random command lines built from the options' own words: each parses or is
// refused as a mistake on the command line, and a value option never ends
// up holding two values.
TEST (RenderHostile, FuzzedCommandLinesParseOrAreRefused)
{
    const std::vector<std::string> words { "-o", "--output", "--output=a.wav", "-p", "--program", "--program=2", "--seed",
                                           "--seed=9", "--state", "--preset", "--set", "-s", "wet=1e400%", "--impulse",
                                           "--picture", "x.png", "i.wav", "o.wav", "--float", "--no-tail", "-q", "--",
                                           "", "-", "--bogus", "3", "a=b", "--help", "--list-presets", "--impulse=i.wav" };
    juce::Random random (7);
    int parsed = 0, refused = 0;
    for (int n = 0; n < 5000; ++n)
    {
        std::vector<std::string> arguments;
        for (int k = random.nextInt (8); k > 0; --k)
            arguments.push_back (words[static_cast<size_t> (random.nextInt (static_cast<int> (words.size())))]);
        try
        {
            const auto o = parseoptions (arguments);
            EXPECT_FALSE (o.output.empty());
            ++parsed;
        }
        catch (const rendererror& e)
        {
            ASSERT_TRUE (e.usage) << e.what();
            ++refused;
        }
    }
    EXPECT_GT (parsed, 100);
    EXPECT_GT (refused, 100);
}

// A number beyond the double range is limited to the parameter's range like
// any other number beyond it: the same bytes as the range's end.
TEST (RenderHostile, NumbersBeyondTheDoubleRangeAreClamped)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    const std::string nines (400, '9');
    struct pair
    {
        const char* what;
        std::string set, same;
    };
    const pair cases[] = {
        { "wet 1e400%", "wet=1e400%", "wet=100%" },
        { "wet -1e400%", "wet=-1e400%", "wet=0%" },
        { "length of 400 nines", "length=" + nines, "length=6s" },
        { "lowpass 1e999 kHz", "lowpass=1e999k", "lowpass=20000hz" },
        { "density 1e400", "density=1e400", "density=1" },
    };
    for (const auto& c : cases)
    {
        const auto a = rendertool::run ({ "-q", "--no-tail", "--set", c.set, "in.wav", "a.wav" }, s.folder);
        const auto b = rendertool::run ({ "-q", "--no-tail", "--set", c.same, "in.wav", "b.wav" }, s.folder);
        ASSERT_EQ (a.code, 0) << c.what << ": " << a.output;
        ASSERT_EQ (b.code, 0) << c.what << ": " << b.output;
        EXPECT_EQ (bytesof (s.file ("a.wav")), bytesof (s.file ("b.wav"))) << c.what;
    }
}

// --set reads a text as the editor and a host read it: a decimal comma is a
// decimal point and the stepped parameters honour an exponent. Text after the
// number that is not one of the parameter's units is a mistake on the command
// line, not dropped.
TEST (RenderHostile, SetTextsTakeCommasAndExponentsAndRefuseTrailingText)
{
    VelloranAudioProcessor p;
    struct same
    {
        const char* id;
        const char* text;
        const char* as;
    };
    const same sames[] = { { "length", "1,5s", "1.5s" },   { "length", "1,5", "1500ms" }, { "sync", "1e1", "10" },
                           { "sync", "1e400", "16" },      { "shimmerpitch", "-1e400", "-24" }, { "wet", "60,5%", "60.5%" },
                           { "lowpass", "1,5 kHz", "1500hz" }, { "shimmerpitch", "7 semitones", "7" }, { "length", "2 s", "2000ms" } };
    for (const auto& c : sames)
    {
        setparametertext (p, c.id, c.as);
        const float expected = testsupport::plainvalue (p, c.id);
        setparametertext (p, "length", "3s");
        setparametertext (p, "sync", "3");
        setparametertext (p, "shimmerpitch", "3");
        setparametertext (p, "wet", "3%");
        setparametertext (p, "lowpass", "300hz");
        setparametertext (p, c.id, c.text);
        EXPECT_EQ (testsupport::plainvalue (p, c.id), expected) << c.id << "=" << c.text;
    }
    const same refused[] = { { "length", "1,5x", "\"x\" after the number is not a unit of Length (it takes ms, s)" },
                             { "length", "2 5", "\"5\" after the number" },
                             { "density", "0.5s", "not a unit of Density (it takes a plain number)" },
                             { "wet", "50%%", "\"%%\" after the number" },
                             { "sync", "4qnx", "not a unit of Length (quarter note)" },
                             { "depth", "0.5.5", "\".5\" after the number" } };
    for (const auto& c : refused)
    {
        try
        {
            setparametertext (p, c.id, c.text);
            ADD_FAILURE() << c.id << "=" << c.text << " was taken";
        }
        catch (const rendererror& e)
        {
            EXPECT_TRUE (e.usage) << c.text;
            EXPECT_NE (std::string (e.what()).find (c.as), std::string::npos) << e.what();
        }
    }
}

// Rates print as they are: whole numbers without decimals; --help states the range.
TEST (RenderHostile, UnsupportedRatesAreNamedWithTheRange)
{
    scratch s;
    for (const int r : { 4000, 7999, 768001 })
    {
        juce::AudioBuffer<float> unused;
        auto bytes = pcmfile ({ "", "x.wav", 16, 2 }, testsignal (2, rate, 0.05), unused);
        for (int k = 0; k < 4; ++k)
            bytes[24 + static_cast<size_t> (k)] = static_cast<char> ((r >> (8 * k)) & 0xff);
        const auto name = "r" + std::to_string (r) + ".wav";
        ASSERT_TRUE (writebytes (s.file (name), bytes));
        expectrefused (s, { "rate", { name, "out.wav" }, 1,
                            ("input " + name + ": unsupported sample rate " + std::to_string (r) + " (8000 to 768000 Hz)\n").c_str() });
    }
    expecthelpnames (s, "8000 to 768000");
}

// An AIFF header's own rate and channel count are the ones named: a rate with
// a fraction keeps it, and 65535 channels are not taken for -1.
TEST (RenderHostile, AiffRatesAndChannelCountsAreNamedAsTheHeaderGivesThem)
{
    scratch s;
    juce::AudioBuffer<float> unused;
    const auto aiff = pcmfile ({ "", "x.aiff", 16, 2 }, testsignal (2, rate, 0.05), unused);
    // The COMM chunk's fields: channels at byte 20, the rate (80-bit extended) at 28.
    auto withrate = aiff;
    int exponent = 0;
    const double mantissa = std::frexp (7999.99, &exponent);
    const auto bits = static_cast<uint64_t> (std::ldexp (mantissa, 64));
    const int field = exponent - 1 + 16383;
    auto* b = static_cast<uint8_t*> (withrate.getData());
    b[28] = static_cast<uint8_t> (field >> 8);
    b[29] = static_cast<uint8_t> (field & 0xff);
    for (int k = 0; k < 8; ++k)
        b[30 + k] = static_cast<uint8_t> (bits >> (56 - 8 * k));
    ASSERT_TRUE (writebytes (s.file ("r.aiff"), withrate));
    expectrefused (s, { "rate with a fraction", { "r.aiff", "out.wav" }, 1,
                        "input r.aiff: unsupported sample rate 7999.99 (8000 to 768000 Hz)\n" });

    auto manychannels = aiff;
    static_cast<uint8_t*> (manychannels.getData())[20] = 0xff;
    static_cast<uint8_t*> (manychannels.getData())[21] = 0xff;
    ASSERT_TRUE (writebytes (s.file ("c.aiff"), manychannels));
    expectrefused (s, { "65535 channels", { "c.aiff", "out.wav" }, 1, "input c.aiff: 65535 channels; at most 64 can be rendered\n" });
}

// A damaged state is refused with what is wrong, where, and what happened;
// programs and curves are named as the user sees them.
TEST (RenderHostile, StateAndPresetRefusalsSayWhatHappened)
{
    scratch s;
    ASSERT_TRUE (writeaudio (s.file ("in.wav"), testsignal (1, rate, 0.1), rate, 16));
    // A whole state, as the plug-in saves it, from the renderer's own processor.
    VelloranAudioProcessor p;
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    const std::string whole (static_cast<const char*> (chunk.getData()), chunk.getSize());
    ASSERT_TRUE (writebytes (s.file ("whole.state"), chunk));
    juce::StringArray lines;
    lines.addTokens (juce::String (whole.c_str()), "\n", {});
    auto damaged = [&lines] (int index, const char* text)
    {
        auto l = lines;
        l.set (index, text);
        return l.joinIntoString ("\n").toStdString();
    };
    ASSERT_TRUE (s.file ("points.state").replaceWithText (damaged (22, "0.5"), false, false, "\n"));      // program 1, volume curve, first x
    ASSERT_TRUE (s.file ("number.state").replaceWithText (damaged (5, "loud"), false, false, "\n"));      // program 1, dry
    ASSERT_TRUE (s.file ("damaged.state").replaceWithText (damaged (6, "0.5#"), false, false, "\n"));     // program 1, wet
    ASSERT_TRUE (s.file ("nan.state").replaceWithText (damaged (6, "nan"), false, false, "\n"));          // program 1, wet
    for (int cut = 1; cut <= 4; ++cut)
        ASSERT_TRUE (writebytes (s.file ("cut" + std::to_string (cut) + ".state"),
                                 juce::MemoryBlock (whole.data(), whole.size() - static_cast<size_t> (cut))));
    const std::string preset (p.get_preset (0, ',').toStdString());
    for (int cut = 1; cut <= 3; ++cut)
        ASSERT_TRUE (s.file ("cut" + std::to_string (cut) + ".txt")
                         .replaceWithText (preset.substr (0, preset.size() - static_cast<size_t> (cut)), false, false, "\n"));

    const std::vector<refusal> cases {
        { "bad point data", { "--state", "points.state", "in.wav", "out.wav" }, 1,
          "velloran-render: --state points.state: not a valid Velloran state (invalid point data in the Volume curve of program 1 (\"hall\")); nothing was rendered\n" },
        { "not a number", { "--state", "number.state", "in.wav", "out.wav" }, 1,
          "--state number.state: not a valid Velloran state (line 6 should hold a number); nothing was rendered\n" },
        { "damaged number", { "--state", "damaged.state", "in.wav", "out.wav" }, 1,
          "--state damaged.state: not a valid Velloran state (line 7 should hold a number); nothing was rendered\n" },
        // The plug-in loads it with Wet at its default; the render would not be the sound saved.
        { "value not a number", { "--state", "nan.state", "in.wav", "out.wav" }, 1,
          "--state nan.state: not a valid Velloran state (the Wet value of program 1 (\"hall\") was not a number (line 7)); nothing was rendered\n" },
        { "state cut by 2", { "--state", "cut2.state", "in.wav", "out.wav" }, 1, "not a valid Velloran state (the state is cut short (line " },
        { "state cut by 3", { "--state", "cut3.state", "in.wav", "out.wav" }, 1, "not a valid Velloran state (the state is cut short (line " },
        { "state cut by 4", { "--state", "cut4.state", "in.wav", "out.wav" }, 1, "not a valid Velloran state (the state is cut short (line " },
        { "preset cut by 1", { "--preset", "cut1.txt", "in.wav", "out.wav" }, 1, "not a valid preset text (the text is cut short); nothing was rendered" },
        { "preset cut by 2", { "--preset", "cut2.txt", "in.wav", "out.wav" }, 1, "not a valid preset text (the text is cut short)" },
        { "preset cut by 3", { "--preset", "cut3.txt", "in.wav", "out.wav" }, 1, "not a valid preset text (the text is cut short)" },
    };
    for (const auto& c : cases)
        expectrefused (s, c);
    // Without its zero byte a state is whole.
    const auto r = rendertool::run ({ "-q", "--no-tail", "--state", "cut1.state", "in.wav", "out.wav" }, s.folder);
    EXPECT_EQ (r.code, 0) << r.output;
}

// Mutated and cut headers, opened in process: each file is read or refused
// with a message, and its length never exceeds what its bytes can hold.
TEST (RenderHostile, FuzzedHeadersAreReadOrRefused)
{
    scratch s;
    const auto signal = testsignal (2, rate, 0.02);
    juce::AudioBuffer<float> unused;
    const layoutcase seeds[] = {
        { "", "a.wav", 12, 2 }, { "", "b.wav", 16, 2 },  { "", "c.wav", 20, 3, false, true }, { "", "d.wav", 64, 8, true },
        { "", "e.aiff", 12, 2 }, { "", "f.aiff", 24, 3 }, { "", "g.aiff", 12, 2, false, false, true },
    };
    constexpr int seedcount = static_cast<int> (std::size (seeds));
    juce::Random random (24);
    int opened = 0, refused = 0;
    juce::AudioBuffer<float> buffer (maxinputchannels, 512);
    for (int n = 0; n < 700; ++n)
    {
        const auto& seed = seeds[n % seedcount];
        auto bytes = pcmfile (seed, signal, unused);
        for (int m = 1 + random.nextInt (4); m > 0; --m)
            bytes[static_cast<size_t> (random.nextInt (64))] = static_cast<char> (random.nextInt (256));
        if (n % 5 == 0)
            bytes.setSize (static_cast<size_t> (random.nextInt (static_cast<int> (bytes.getSize()))));
        const auto file = s.file (juce::String ("fuzz") + juce::File (seed.name).getFileExtension());
        ASSERT_TRUE (writebytes (file, bytes));
        try
        {
            auto input = openinputfile (file.getFullPathName().toStdString(), [] (const std::string&) {});
            ASSERT_LE (input->length(), static_cast<int64_t> (bytes.getSize())) << n;
            ASSERT_LE (input->channels(), maxinputchannels) << n;
            for (int64_t at = 0; at < input->length(); at += 512)
                input->read (buffer, at, static_cast<int> (std::min<int64_t> (512, input->length() - at)));
            ++opened;
        }
        catch (const rendererror& e)
        {
            ASSERT_EQ (std::string (e.what()).find ('\n'), std::string::npos);
            ++refused;
        }
    }
    EXPECT_GT (opened, 100);
    EXPECT_GT (refused, 100);
}

#endif
