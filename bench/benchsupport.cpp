// The benchmark programs' main() and shared helpers (see benchsupport.h).
#include "bench/benchsupport.h"
#include "bench/childprocess.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace benchsupport
{
// ---- the processor ----------------------------------------------------------------
void setnormalised (VelloranAudioProcessor& p, const juce::String& id, float normalised)
{
    p.apvts().getParameter (id)->setValueNotifyingHost (normalised);
}

// Tests done before each block, so a condition that already holds plays nothing. The 60 s limit is
// wall time, tested between blocks.
bool playuntil (VelloranAudioProcessor& p, int channels, int block, const std::function<bool()>& done)
{
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    const auto end = wallnanos() + static_cast<int64_t> (60e9);
    // The processor must already be prepared: the pace comes from its sample rate, 256 samples at
    // 48 kHz giving one block every 5.33 ms.
    pacer pace (static_cast<double> (block) / p.getSampleRate());
    for (int64_t i = 0; ! done(); ++i)
    {
        if (wallnanos() > end)
            return false;
        // The block index is the seed, so successive blocks differ while each call of playuntil
        // plays the same sequence.
        fillnoise (buffer, 0.1f, i);
        pace.wait();
        p.processBlock (buffer, midi);
    }
    return true;
}

bool settle (VelloranAudioProcessor& p, int channels, int block, double extraseconds)
{
    if (! playuntil (p, channels, block, [&] { return p.usingimpulse() && p.engine().holding() == 1 && ! p.engine().pending(); }))
        return false;
    // Rounded down plus one, so the stretch is not shorter than asked: 0.25 s at 48 kHz in blocks
    // of 256 is 46.875, giving 47 blocks.
    const int blocks = static_cast<int> (extraseconds * p.getSampleRate() / block) + 1;
    int played = 0;
    // The condition counts its own calls, one before each block: with 47 blocks it is false 47
    // times, then true, so exactly 47 are played.
    playuntil (p, channels, block, [&] { return played++ == blocks; });
    // Let the loader release what was let go.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    return true;
}

std::unique_ptr<VelloranAudioProcessor> makehall (double rate, int announced)
{
    auto p = std::make_unique<VelloranAudioProcessor>();
    setnormalised (*p, "length", 1.0f);
    setnormalised (*p, "curve4", 0.0f); // 7 = Shimmer, 0 = none
    prepare (*p, 2, rate, announced);
    return p;
}

std::string readyhall (VelloranAudioProcessor& p, int block)
{
    // Settled through the impulse's whole length: its longest partitions are
    // transformed when first needed, so only then does it hold all it will.
    if (! waitforimpulse (p, 2, block) || ! settle (p, 2, block, hallseconds + 0.25))
        return "the first impulse never came into use";
    if (p.findcurve (7) != -1)
        return "a Shimmer curve is assigned";
    // 6.1 s at 48 kHz is 292800 samples. The product is rounded because 6.1 has no exact binary
    // form, and the check below allows one sample either way.
    const auto expected = static_cast<int> (std::round (hallseconds * p.getSampleRate()));
    if (std::abs (p.impulselength() - expected) > 1)
        return "the impulse is " + std::to_string (p.impulselength()) + " samples, not " + std::to_string (expected);
    return {};
}

void fillnoise (juce::AudioBuffer<float>& buffer, float gain, int64_t seed)
{
    // minstd_rand turns a seed of 0 into 1, so without the + 1 seeds 0 and 1 would give the same
    // noise.
    std::minstd_rand random (static_cast<unsigned> (seed + 1));
    std::uniform_real_distribution<float> uniform (-gain, gain);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = uniform (random);
    }
}
} // namespace benchsupport

int main (int argc, char** argv)
{
    // The processor's parameters need JUCE's message manager; this thread is
    // its message thread and the benchmarks' "audio" thread.
    const juce::ScopedJuceInitialiser_GUI juceinitialiser;
    // Must come before the benchmark library's argument check, which does not know the child
    // option and would end the program with status 1. JUCE is already up here, so a child's
    // function can use it.
    if (int status = 0; benchsupport::runchildifasked (argc, argv, status))
        return status;
    benchmark::AddCustomContext ("juce", juce::SystemStats::getJUCEVersion().toStdString());
    benchmark::AddCustomContext ("fft", "engine: FFTW3f (single precision); JUCE cases: JUCE fallback FFT (FFTW off)");
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
