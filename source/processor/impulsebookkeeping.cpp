// The impulse bookkeeping at the start of every block (audio thread): tempo
// tracking, debounce countdowns, build start and hand-off.
#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/parameters.h"

#include <cmath>
#include <mutex>

void VelloranAudioProcessor::impulsebookkeeping (int samples)
{
    tracktempo();
    countdown (samples);
    if (! impulsegen.building.load() && ! impulsegen.impulseready.load() && rebuildrequested.load())
        startbuild();
    if (! impulsegen.building.load() && impulsegen.impulseready.load())
        handoff();
}

void VelloranAudioProcessor::tracktempo()
{
    if (currentstate.values[paramindex::sync] <= 0.0f)
        return;
    auto* playhead = getPlayHead();
    if (playhead == nullptr)
        return;
    const auto position = playhead->getPosition();
    if (! position.hasValue())
        return;
    const auto bpm = position->getBpm();
    // A tempo below 1 BPM (or not finite) has no synced length; it is not taken over.
    if (! bpm.hasValue() || ! std::isfinite (*bpm) || *bpm < 1.0 || *bpm > 100000.0)
        return;
    const int tempo = static_cast<int> (*bpm);
    if (tempo != hostbpm)
    {
        tempocountdown = 0.5f;
        hostbpm = tempo;
    }
}

void VelloranAudioProcessor::countdown (int samples)
{
    const float step = static_cast<float> (samples) / static_cast<float> (samplerate);
    const float rebuild = rebuildcountdown.load();
    if (rebuild > 0.0f)
    {
        rebuildcountdown.exchange (rebuild - step);
        if (rebuild - step <= 0.0f)
            requestrebuild();
    }
    if (tempocountdown > 0.0f)
    {
        tempocountdown -= step;
        if (tempocountdown <= 0.0f)
            requestrebuild();
    }
}

// Starts a build. Returns false, leaving the request standing, while the
// previous worker thread is still alive or a curve writer holds the curves.
bool VelloranAudioProcessor::startbuild()
{
    if (impulsegen.isThreadRunning() || ! loadworkerinputs())
        return false;

    rebuildrequested.exchange (false);
    rebuildcountdown.exchange (-1.0f);
    tempocountdown = -1.0f;
    ++buildsstarted;

    impulsegen.building.exchange (true);
    if (isNonRealtime())
        impulsegen.run();
    else
        impulsegen.startThread();
    return true;
}

bool VelloranAudioProcessor::loadworkerinputs()
{
    std::unique_lock<curveguard> guard (curvelock, std::try_to_lock);
    if (! guard.owns_lock())
        return false;

    const auto& values = currentstate.values;
    const double sync = values[paramindex::sync];
    const double length = values[paramindex::length];
    // A synced length at an absurdly slow host tempo is held at 30 s (16 quarter
    // notes at 32 BPM), so that neither the build nor the engines explode.
    const double seconds = sync > 0.0 ? std::min (sync * 60.0 / hostbpm, maxsyncedseconds) : length * length * 5.9 + 0.1;
    // At least two samples of content, so that every curve can be sampled.
    impulsegen.contentlength = std::max (2, static_cast<int> (std::round (seconds * samplerate)));
    impulsegen.impulselength = impulsegen.contentlength + static_cast<int> (std::round (samplerate * 0.1));

    const auto& slot = presets[static_cast<size_t> (currentpreset.load())];
    impulsegen.curveinuse.fill (false);
    impulsegen.volumeiterator.reset (slot.curves[0], impulsegen.contentlength);
    for (size_t s = 0; s < 4; ++s)
    {
        const int c = std::clamp (static_cast<int> (values[paramindex::curve1 + s]), 0, 7);
        impulsegen.slotiterators[s].reset (slot.curves[static_cast<size_t> (c)], impulsegen.contentlength);
        impulsegen.curveinuse[static_cast<size_t> (c)] = true;
        impulsegen.slotcurves[s] = c;
    }
    guard.unlock();

    impulsegen.curvevalues = { 0.0, values[paramindex::highpass], values[paramindex::highpassres],
                               values[paramindex::lowpass], values[paramindex::lowpassres], 0.5,
                               values[paramindex::density], 0.0 };
    impulsegen.seed = slot.seed;
    return true;
}

// Moves the finished impulses into the engines: no copy, no lock, no allocation
// here; each engine builds its new partitions on the shared loader thread and
// crossfades into them. Rendering offline, the new engines are made active
// before the block is processed.
void VelloranAudioProcessor::handoff()
{
    impulsegen.impulseready.exchange (false);
    const bool stereo = channelcount == 2;
    for (size_t k = 0; k < reverbconvolvers.size(); ++k)
    {
        reverbconvolvers[k]->loadImpulseResponse (std::move (impulsegen.reverbimpulse[k]), samplerate,
                                                  stereo ? juce::dsp::Convolution::Stereo::yes : juce::dsp::Convolution::Stereo::no,
                                                  juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        shimmerconvolvers[k]->loadImpulseResponse (std::move (impulsegen.shimmerimpulse[k]), samplerate,
                                                   stereo ? juce::dsp::Convolution::Stereo::yes : juce::dsp::Convolution::Stereo::no,
                                                   juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    }
    if (isNonRealtime())
        activateloadedengines();
}

// Offline only (may block): runs the loader's pending work now and swaps the
// engines in without crossfade, so the first block already carries the reverb.
void VelloranAudioProcessor::activateloadedengines()
{
    const juce::dsp::ProcessSpec spec { static_cast<double> (samplerate), static_cast<juce::uint32> (piecesize()),
                                        static_cast<juce::uint32> (channelcount <= 2 ? channelcount : 1) };
    for (auto* list : { &reverbconvolvers, &shimmerconvolvers })
        for (auto& engine : *list)
        {
            engine->reset();
            engine->prepare (spec);
        }
}
