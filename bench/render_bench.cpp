// The command-line renderer's path, end to end: 60 s of stereo 48 kHz noise
// through the "hall" at length 1.0 (6.0 s of curves, 6.1 s impulse), tail
// included, in blocks of 512 as velloran-render runs it. Each iteration builds
// a fresh processor, sets it up, builds the impulse inline and renders.
//
//   render_file    WAV file in (24-bit), WAV file out (24-bit), through the
//                  tool's own reader, writer and temporary file
//   render_memory  the same audio from memory into nothing: the processor's
//                  share; the difference to render_file is the file I/O
//
// Counters
//   rtf      seconds of input / wall seconds of the whole run
//   rtf_cpu  seconds of input / CPU seconds of the process (all threads)
//   out_s    seconds written (input + tail)
//   rtf_out  seconds written / CPU seconds of the process (comparable with the
//            steady-state rtf of velloran_bench_audio, which has no tail and
//            no impulse build)
#include "audioinput.h"
#include "bench/benchsupport.h"
#include "options.h"
#include "outputpaths.h"
#include "renderer.h"
#include "soundsetup.h"
#include "wavoutput.h"

namespace
{
constexpr double rate = 48000.0;
constexpr double inputseconds = 60.0;

juce::AudioBuffer<float> noise()
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (inputseconds * rate));
    benchsupport::fillnoise (buffer, 0.25f, 11);
    return buffer;
}

renderoptions hall()
{
    renderoptions options;
    options.program = "hall";
    options.sets = { { "length", "6s" } };
    return options;
}

void report (benchmark::State& state, int64_t wall, int64_t cpu, int64_t written)
{
    const double runs = static_cast<double> (state.iterations());
    state.counters["rtf"] = inputseconds * runs / (static_cast<double> (wall) / 1e9);
    state.counters["rtf_cpu"] = inputseconds * runs / (static_cast<double> (cpu) / 1e9);
    state.counters["out_s"] = static_cast<double> (written) / rate;
    state.counters["rtf_out"] = static_cast<double> (written) / rate * runs / (static_cast<double> (cpu) / 1e9);
}

// Times `renderone` once per iteration, from a fresh processor set up for the
// "hall" to the last sample written (`renderone` prepares the processor for
// its input, renders and returns the samples written), and reports.
template <typename Render>
void timedrenders (benchmark::State& state, Render&& renderone)
{
    int64_t wall = 0, cpu = 0, written = 0;
    for (auto _ : state)
    {
        const auto w0 = benchsupport::wallnanos();
        const auto c0 = benchsupport::processcpunanos();
        auto p = std::make_unique<VelloranAudioProcessor>();
        applysound (*p, hall());
        written = renderone (*p);
        wall += benchsupport::wallnanos() - w0;
        cpu += benchsupport::processcpunanos() - c0;
    }
    report (state, wall, cpu, written);
}

void BM_render_file (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("velloran-render-bench", "", false);
    folder.createDirectory();
    const auto in = folder.getChildFile ("in.wav").getFullPathName().toStdString();
    const auto out = folder.getChildFile ("out.wav").getFullPathName().toStdString();
    writewav (in, in, noise(), rate, false);
    timedrenders (state,
                  [&] (VelloranAudioProcessor& p)
                  {
                      auto input = openinputfile (in);
                      prepareprocessor (p, input->channels(), input->rate());
                      pendingfile target (out);
                      wavoutput writer (target.temporary(), out, input->rate(), input->channels(), false);
                      const auto result = render (p, *input, true,
                                                  [&writer] (const juce::AudioBuffer<float>& b, int n) { writer.write (b, n); });
                      writer.finish();
                      target.commit();
                      return result.written;
                  });
    folder.deleteRecursively();
}

void BM_render_memory (benchmark::State& state)
{
    const auto source = noise();
    timedrenders (state,
                  [&] (VelloranAudioProcessor& p)
                  {
                      auto input = bufferinput (source, rate);
                      prepareprocessor (p, input->channels(), input->rate());
                      float sink = 0.0f;
                      const auto result = render (p, *input, true,
                                                  [&sink] (const juce::AudioBuffer<float>& b, int) { sink += b.getSample (0, 0); });
                      benchmark::DoNotOptimize (sink);
                      return result.written;
                  });
}
} // namespace

BENCHMARK (BM_render_file)->Iterations (2)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_render_memory)->Iterations (2)->Unit (benchmark::kMillisecond)->UseRealTime();
