// The editor's cost on Mesa's software renderer (llvmpipe: every frame is
// drawn by the CPU, so these figures are an upper bound for a GPU): the time of
// one frame at two scales, the CPU the open editor takes while nothing moves,
// and the audio path's real-time factor with and without the editor beside it.
// Needs an X display (Xvfb will do); skipped without one.
#include "bench/benchsupport.h"
#include "editorshot.h"
#include "source/editor/VelloranAudioProcessorEditor.h"

#include <X11/Xlib.h>

#include <atomic>
#include <thread>

namespace
{
bool hasdisplay()
{
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return false;
    XCloseDisplay (d);
    return true;
}

struct shownedtor
{
    explicit shownedtor (VelloranAudioProcessor& p, float scale)
    {
        installlenientxerrorhandler();
        p.setuiscale (scale);
        editor.reset (static_cast<VelloranAudioProcessorEditor*> (p.createEditor()));
        editor->addToDesktop (0);
        editor->setVisible (true);
        ok = pumpuntil ([this] { return editor->renderscale > 0.0f && ! editor->rescalepending; });
    }
    std::unique_ptr<VelloranAudioProcessorEditor> editor;
    bool ok = false;
};

// Wall time of one complete frame (all passes, glFinish), drawn on the render thread.
void BM_editorframe (benchmark::State& state)
{
    if (! hasdisplay())
        return state.SkipWithError ("no X display");
    VelloranAudioProcessor p;
    shownedtor shown (p, static_cast<float> (state.range (0)) / 100.0f);
    if (! shown.ok)
        return state.SkipWithError ("the editor did not render");
    auto& e = *shown.editor;
    e.stopTimer();
    int64_t wall = 0;
    for (auto _ : state)
    {
        e.context.executeOnGLThread ([&] (juce::OpenGLContext&)
        {
            const auto w0 = benchsupport::wallnanos();
            e.renderOpenGL();
            juce::gl::glFinish();
            wall += benchsupport::wallnanos() - w0;
        }, true);
    }
    state.counters["frame_ms"] = static_cast<double> (wall) / 1e6 / static_cast<double> (state.iterations());
    state.counters["pixels"] = e.getWidth() * e.getHeight();
}
BENCHMARK (BM_editorframe)->ArgName ("scale_percent")->Arg (150)->Arg (300)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (60);

// The whole process's CPU while the editor is open and nothing moves: the
// timer's 30 frames a second, each a full redraw.
void BM_editoridle (benchmark::State& state)
{
    if (! hasdisplay())
        return state.SkipWithError ("no X display");
    VelloranAudioProcessor p;
    shownedtor shown (p, 1.5f);
    if (! shown.ok)
        return state.SkipWithError ("the editor did not render");
    double percent = 0.0;
    shown.editor->ticks = shown.editor->framesrequested = 0;
    for (auto _ : state)
    {
        const auto c0 = benchsupport::processcpunanos();
        const auto w0 = benchsupport::wallnanos();
        pumpuntil ([] { return false; }, 5000);
        percent = 100.0 * static_cast<double> (benchsupport::processcpunanos() - c0)
                  / static_cast<double> (benchsupport::wallnanos() - w0);
    }
    state.counters["cpu_percent_of_a_core"] = percent;
    state.counters["ticks"] = shown.editor->ticks;
    state.counters["frames"] = shown.editor->framesrequested;
}
BENCHMARK (BM_editoridle)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (1);

// The audio path on its own thread (stereo, 48 kHz, block 256, "hall"), with
// the editor closed (0) or open beside it (1): the audio thread's own CPU per
// second of audio, so the figure shows whether the editor slows the audio.
void BM_audiowitheditor (benchmark::State& state)
{
    const bool open = state.range (0) != 0;
    if (open && ! hasdisplay())
        return state.SkipWithError ("no X display");
    VelloranAudioProcessor p;
    benchsupport::prepare (p, 2, 48000.0, 256);
    if (! benchsupport::settle (p, 2, 256))
        return state.SkipWithError ("no impulse");
    std::unique_ptr<shownedtor> shown;
    if (open)
        shown = std::make_unique<shownedtor> (p, 1.5f);
    std::atomic<bool> stop { false };
    int64_t cpu = 0, blocks = 0;
    for (auto _ : state)
    {
        stop = false;
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            const auto c0 = benchsupport::threadcpunanos();
            while (! stop.load())
            {
                benchsupport::fillnoise (buffer, 0.1f, blocks);
                p.processBlock (buffer, midi);
                ++blocks;
                // Paced at about twice real time, as a busy host would call.
                std::this_thread::sleep_for (std::chrono::microseconds (2600));
            }
            cpu = benchsupport::threadcpunanos() - c0;
        });
        pumpuntil ([] { return false; }, 5000);
        stop = true;
        audio.join();
    }
    const double audioseconds = static_cast<double> (blocks) * 256.0 / 48000.0;
    state.counters["rtf_audio"] = audioseconds / (static_cast<double> (cpu) / 1e9);
    state.counters["blocks"] = static_cast<double> (blocks);
}
BENCHMARK (BM_audiowitheditor)->ArgName ("editor_open")->Arg (0)->Arg (1)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (1);
} // namespace
