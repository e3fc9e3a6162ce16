// velloran-render, run as a child process on small files made here.
#include "support/rendertool.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>
#include <string>
#include <vector>

#ifdef VELLORAN_RENDER_PATH

namespace
{
using rendertool::readaudio;
using rendertool::scratch;
using rendertool::testsignal;

// Runs the render tool as a child process and judges it from outside, by its exit code, its
// printed text and the files it leaves. Each test that runs it makes its own scratch folder,
// writes the inputs there, passes that folder to runtool so that the plain file names in the
// arguments are found, and reads the results back. The checks go from byte-for-byte repeatability
// and an untouched dry signal to a convolution computed separately with FFTW, and end with the
// error exits. All of this is compiled only where VELLORAN_RENDER_PATH is defined; otherwise one
// skipped test takes its place.
rendertool::result runtool (const std::vector<std::string>& arguments, const juce::File& folder)
{
    return rendertool::run (arguments, folder);
}

// Returns void because ASSERT_TRUE needs that. A failed write is recorded as a failure but ends
// only this helper, and the calling test runs on.
void writewav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bits)
{
    ASSERT_TRUE (rendertool::writeaudio (file, buffer, rate, bits));
}

constexpr double rate = 44100.0;
} // namespace

TEST (Render, SameInputsAndSeedGiveTheSameBytes)
{
    scratch s;
    writewav (s.file ("in.wav"), testsignal (2, rate, 0.5), rate, 24);
    for (const char* out : { "a.wav", "b.wav" })
    {
        const auto r = runtool ({ "-q", "--set", "length=0.4s", "--seed", "11", "in.wav", out }, s.folder);
        ASSERT_EQ (r.code, 0) << r.output;
    }
    // Only the seed and the output name differ from the two runs before.
    const auto r = runtool ({ "-q", "--set", "length=0.4s", "--seed", "12", "in.wav", "c.wav" }, s.folder);
    ASSERT_EQ (r.code, 0) << r.output;

    juce::MemoryBlock a, b, c;
    ASSERT_TRUE (s.file ("a.wav").loadFileAsData (a));
    ASSERT_TRUE (s.file ("b.wav").loadFileAsData (b));
    ASSERT_TRUE (s.file ("c.wav").loadFileAsData (c));
    // Two files with a header and no samples would be equal as well, so the size is checked first.
    EXPECT_GT (a.getSize(), 1000u);
    EXPECT_TRUE (a == b);
    EXPECT_FALSE (a == c); // the seed reaches the impulse
}

TEST (Render, DryOnlyReproducesTheInput)
{
    scratch s;
    struct format
    {
        const char* name;
        int channels;
    };
    // Each reader's samples (as JUCE decodes them) come back unchanged in 32-bit float.
    for (const auto& f : { format { "in.wav", 1 }, format { "in.wav", 2 }, format { "in.wav", 6 }, format { "in.aiff", 2 },
                           format { "in.flac", 2 } })
    {
        const auto file = s.file (f.name);
        // The three WAV cases share one name, so the file of the case before is removed first.
        file.deleteFile();
        const auto signal = testsignal (f.channels, rate, 0.5);
        // Each format at the width the reader gives back exactly in float.
        ASSERT_TRUE (rendertool::writeaudio (file, signal, rate, file.hasFileExtension ("wav") ? 32 : 24)) << f.name;
        // The output is compared with what the reader returns, not with the generated signal, so
        // rounding to 24 bits in the AIFF and FLAC files does not count as a difference.
        const auto input = readaudio (file);
        ASSERT_EQ (input.buffer.getNumChannels(), f.channels) << f.name;

        // --float keeps the output from being rounded, and --no-tail makes it as long as the
        // input. From the second case on out.wav already exists, so the tool also has to replace
        // it.
        const auto r = runtool ({ "-q", "--float", "--no-tail", "--set", "dry=100%", "--set", "wet=0%", "--set",
                                  "length=0.2s", f.name, "out.wav" },
                                s.folder);
        ASSERT_EQ (r.code, 0) << r.output;
        const auto out = readaudio (s.file ("out.wav"));
        ASSERT_EQ (out.buffer.getNumChannels(), f.channels);
        ASSERT_EQ (out.buffer.getNumSamples(), input.buffer.getNumSamples());
        EXPECT_EQ (out.rate, rate);
        EXPECT_EQ (out.bits, 32);
        // Differences are counted with an exact comparison and reported once, so a broken render
        // gives one total instead of a failure for each sample.
        int differences = 0;
        for (int c = 0; c < f.channels; ++c)
            for (int i = 0; i < input.buffer.getNumSamples(); ++i)
                differences += out.buffer.getSample (c, i) != input.buffer.getSample (c, i) ? 1 : 0;
        EXPECT_EQ (differences, 0) << f.name << ", " << f.channels << " channels";
    }
}

TEST (Render, TheTailIsRendered)
{
    scratch s;
    const auto input = testsignal (2, rate, 0.5);
    writewav (s.file ("in.wav"), input, rate, 24);
    // The two runs differ only in --no-tail, so the extra length of tail.wav comes from the tail
    // alone.
    ASSERT_EQ (runtool ({ "-q", "--set", "length=0.5s", "in.wav", "tail.wav" }, s.folder).code, 0);
    ASSERT_EQ (runtool ({ "-q", "--set", "length=0.5s", "--no-tail", "in.wav", "cut.wav" }, s.folder).code, 0);

    const auto tail = readaudio (s.file ("tail.wav"));
    const auto cut = readaudio (s.file ("cut.wav"));
    EXPECT_EQ (tail.bits, 24);
    EXPECT_EQ (cut.buffer.getNumSamples(), input.getNumSamples());
    // At least the impulse (0.5 s of curves and 0.1 s of ring-out) follows the input.
    const int end = input.getNumSamples();
    // 0.6 s is 26460 samples. This must be an ASSERT, because the magnitude below reads 8820
    // samples past the end of the input and would leave a shorter buffer.
    ASSERT_GE (tail.buffer.getNumSamples(), end + static_cast<int> (0.6 * rate));
    EXPECT_GT (tail.buffer.getMagnitude (end, static_cast<int> (0.2 * rate)), 1.0e-3f); // reverb after the input
    // The last 10 ms, 441 samples, must stay below 1.0e-4, which is -80 dB of full scale; a tail
    // cut off while still sounding would fail here.
    const int last = static_cast<int> (0.01 * rate);
    EXPECT_LT (tail.buffer.getMagnitude (tail.buffer.getNumSamples() - last, last), 1.0e-4f); // died away
}

TEST (Render, PictureAndImpulseAreWrittenAndDecodable)
{
    scratch s;
    writewav (s.file ("in.wav"), testsignal (2, rate, 0.3), rate, 24);
    // The default program has the Shimmer curve assigned: a shimmer impulse too.
    const auto r = runtool ({ "-q", "--set", "length=0.5s", "--picture", "preset.png", "--impulse", "ir.wav", "in.wav", "out.wav" },
                            s.folder);
    ASSERT_EQ (r.code, 0) << r.output;

    const auto picture = juce::ImageFileFormat::loadFrom (s.file ("preset.png"));
    ASSERT_TRUE (picture.isValid());
    // Lower bounds only, so a larger picture still passes.
    EXPECT_GE (picture.getWidth(), 800);
    EXPECT_GE (picture.getHeight(), 500);

    // 22050 samples of curves and 4410 of ring-out make 26460. Each part is rounded by itself, and
    // the check below allows 2 samples either way.
    const int expected = static_cast<int> (std::round (0.5 * rate)) + static_cast<int> (std::round (0.1 * rate));
    // The shimmer impulse gets its name from the one given, with -shimmer put before the
    // extension.
    for (const char* name : { "ir.wav", "ir-shimmer.wav" })
    {
        const auto impulse = readaudio (s.file (name));
        EXPECT_EQ (impulse.buffer.getNumChannels(), 2) << name;
        EXPECT_NEAR (impulse.buffer.getNumSamples(), expected, 2) << name;
        // The impulses are 32-bit even though this run does not ask for --float.
        EXPECT_EQ (impulse.bits, 32) << name;
        // A silent file of the right length would pass the checks above.
        EXPECT_GT (impulse.buffer.getMagnitude (0, impulse.buffer.getNumSamples()), 0.0f) << name;
    }
}

// The rendered reverb against an independent convolution of the input with the
// impulse the tool exports: one double-precision FFT of the whole signal.
TEST (Render, OutputIsTheInputConvolvedWithTheExportedImpulse)
{
    scratch s;
    writewav (s.file ("in.wav"), testsignal (2, rate, 0.5), rate, 32);
    // No dry signal, no depth and no curves, so that one fixed impulse describes the whole output.
    // The comparison below applies no gain, so wet=50% has to come out at the level of the plain
    // convolution.
    const auto r = runtool ({ "-q", "--float", "--set", "dry=0%", "--set", "wet=50%", "--set", "depth=0", "--set",
                              "curve1=None", "--set", "curve2=None", "--set", "curve3=None", "--set", "curve4=None",
                              "--set", "length=0.7s", "--impulse", "ir.wav", "in.wav", "out.wav" },
                            s.folder);
    ASSERT_EQ (r.code, 0) << r.output;
    // Read back from the file, so that the reference starts from the same samples as the tool.
    const auto input = readaudio (s.file ("in.wav"));
    const auto impulse = readaudio (s.file ("ir.wav"));
    const auto out = readaudio (s.file ("out.wav"));
    ASSERT_EQ (impulse.buffer.getNumChannels(), 2);
    ASSERT_EQ (out.buffer.getNumChannels(), 2);

    const int n = input.buffer.getNumSamples(), l = impulse.buffer.getNumSamples();
    // Multiplying spectra convolves in a circle, so the transform must hold all n + l - 1 samples
    // of the result or its end would wrap onto the start. For example, 22050 and 35280 samples add
    // up to 57330, which gives 65536 points.
    int points = 1;
    while (points < n + l)
        points *= 2;
    std::vector<double> a (static_cast<size_t> (points)), b (static_cast<size_t> (points));
    std::vector<fftw_complex> fa (static_cast<size_t> (points / 2 + 1)), fb (fa.size());
    // The plans keep the addresses of these vectors, which must not be resized while the plans are
    // in use. One set serves both channels, as the data is filled in anew for each.
    const auto forwarda = fftw_plan_dft_r2c_1d (points, a.data(), fa.data(), FFTW_ESTIMATE);
    const auto forwardb = fftw_plan_dft_r2c_1d (points, b.data(), fb.data(), FFTW_ESTIMATE);
    const auto inverse = fftw_plan_dft_c2r_1d (points, fa.data(), a.data(), FFTW_ESTIMATE);
    double worst = 0.0, peak = 0.0;
    for (int c = 0; c < 2; ++c)
    {
        // After the first channel a holds that channel's result, and everything beyond the copied
        // samples has to be zero for the padding to work.
        std::fill (a.begin(), a.end(), 0.0);
        std::fill (b.begin(), b.end(), 0.0);
        for (int i = 0; i < n; ++i)
            a[static_cast<size_t> (i)] = input.buffer.getSample (c, i);
        for (int i = 0; i < l; ++i)
            b[static_cast<size_t> (i)] = impulse.buffer.getSample (c, i);
        fftw_execute (forwarda);
        fftw_execute (forwardb);
        for (size_t k = 0; k < fa.size(); ++k)
        {
            // Both parts are computed before either is stored, because the product overwrites fa,
            // which both of them read.
            const double re = fa[k][0] * fb[k][0] - fa[k][1] * fb[k][1];
            const double im = fa[k][0] * fb[k][1] + fa[k][1] * fb[k][0];
            // FFTW does not scale its transforms: forward and back multiplies by the number of
            // points, which is divided out here.
            fa[k][0] = re / points;
            fa[k][1] = im / points;
        }
        // This transform may destroy its input fa, which does no harm, as forwarda fills it again
        // for the next channel.
        fftw_execute (inverse);
        // Sample i is compared with sample i, so a delay left in the output would show as an
        // error. The loop stops at the shorter of the two signals.
        for (int i = 0; i < std::min (out.buffer.getNumSamples(), n + l - 1); ++i)
        {
            peak = std::max (peak, std::abs (a[static_cast<size_t> (i)]));
            worst = std::max (worst, std::abs (a[static_cast<size_t> (i)] - out.buffer.getSample (c, i)));
        }
    }
    fftw_destroy_plan (forwarda);
    fftw_destroy_plan (forwardb);
    fftw_destroy_plan (inverse);
    // Since the loop stops at a short output, the length needs this check of its own.
    EXPECT_GE (out.buffer.getNumSamples(), n + static_cast<int> (0.7 * rate));
    EXPECT_GT (peak, 0.01);
    // The limit scales with the peak: one part in a million is -120 dB, so a peak of 0.5 allows an
    // error of 5e-7.
    EXPECT_LT (worst, 1e-6 * peak) << "worst " << worst << " of peak " << peak;
}

TEST (Render, EveryErrorExitsNonZeroWithItsMessageAndWritesNothing)
{
    scratch s;
    writewav (s.file ("in.wav"), testsignal (2, rate, 0.2), rate, 24);
    s.file ("empty.wav").deleteFile();
    // A WAV without samples, to tell a file that holds no audio from one that cannot be read.
    writewav (s.file ("empty.wav"), juce::AudioBuffer<float> (2, 0), rate, 24);
    s.file ("notes.txt").replaceWithText ("not audio");
    s.file ("garbage.wav").replaceWithText ("RIFF? no, just text pretending to be a WAV file");
    s.file ("bad-preset.txt").replaceWithText ("0,1,hello\n");
    s.file ("bad.state").replaceWithText ("garbage\n");
    // Has to exist for sub/../in.wav to lead back to the input by another spelling.
    s.file ("sub").createDirectory();

    // what names the case in failure messages; message is a fragment that the tool's output must
    // contain.
    struct errorcase
    {
        const char* what;
        std::vector<std::string> arguments;
        const char* message;
    };
    const std::vector<errorcase> cases {
        { "unknown program", { "--program", "nosuch", "in.wav", "out.wav" }, "unknown program 'nosuch'" },
        { "unknown parameter", { "--set", "size=3", "in.wav", "out.wav" }, "unknown parameter 'size'" },
        { "value without number", { "--set", "length=long", "in.wav", "out.wav" }, "Length needs a number" },
        { "unknown curve name", { "--set", "curve4=Sparkle", "in.wav", "out.wav" }, "not a curve name" },
        { "not a seed", { "--seed", "abc", "in.wav", "out.wav" }, "--seed needs a whole number" },
        { "unknown option", { "--loud", "in.wav", "out.wav" }, "unknown option --loud" },
        { "missing input", { "missing.wav", "out.wav" }, "no such file" },
        { "empty input", { "empty.wav", "out.wav" }, "holds no audio" },
        { "unsupported input", { "notes.txt", "out.wav" }, "unsupported file type" },
        { "damaged input", { "garbage.wav", "out.wav" }, "not a readable WAV" },
        { "output is the input", { "in.wav", "sub/../in.wav" }, "the output sub/../in.wav: is the same file as the input in.wav" },
        { "output folder missing", { "in.wav", "nowhere/out.wav" }, "does not exist" },
        { "output not a WAV name", { "in.wav", "out.flac" }, "must end in .wav" },
        { "bad preset text", { "--preset", "bad-preset.txt", "in.wav", "out.wav" }, "not a valid preset text" },
        { "missing preset file", { "--preset", "none.txt", "in.wav", "out.wav" }, "--preset none.txt: no such file" },
        { "bad state", { "--state", "bad.state", "in.wav", "out.wav" }, "not a valid Velloran state" },
    };

    juce::MemoryBlock inputbefore;
    ASSERT_TRUE (s.file ("in.wav").loadFileAsData (inputbefore));
    // Listed once all inputs and the subfolder exist, so that anything beyond them was left by the
    // tool.
    const auto before = s.folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
    for (const auto& c : cases)
    {
        const auto r = runtool (c.arguments, s.folder);
        EXPECT_NE (r.code, 0) << c.what;
        EXPECT_NE (r.output.find (c.message), std::string::npos) << c.what << ": " << r.output;
        // One line, and only the error.
        EXPECT_EQ (r.output.rfind ("velloran-render: ", 0), 0u) << c.what << ": " << r.output;
        // A usage text or a second message after the error would add line ends and fail here.
        EXPECT_EQ (std::count (r.output.begin(), r.output.end(), '\n'), 1) << c.what << ": " << r.output;
        // Looked up after each case, so a leftover shows first at the case that made it. The later
        // ones then fail too, as the list from before is not renewed.
        const auto after = s.folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
        EXPECT_EQ (after.size(), before.size()) << c.what << ": a file was left behind";
    }
    // The number of files cannot show that one was overwritten, and one case names the input as
    // its output, so the bytes are compared as well.
    juce::MemoryBlock inputafter;
    ASSERT_TRUE (s.file ("in.wav").loadFileAsData (inputafter));
    EXPECT_TRUE (inputbefore == inputafter);
}

#else

// Keeps the Render tests visible in the report as skipped instead of leaving them out silently.
TEST (Render, ToolNotBuilt) { GTEST_SKIP() << "velloran-render is not part of this build"; }

#endif
