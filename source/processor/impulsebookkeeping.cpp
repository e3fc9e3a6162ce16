// The impulse bookkeeping at the start of every block (audio thread): tempo
// tracking, debounce countdowns, build start and hand-off.
#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/parameters.h"

#include <cmath>
#include <mutex>

void VelloranAudioProcessor::impulsebookkeeping (int samples)
{
    // Another thread is starting a build (a state or program load while the host
    // sends no blocks, see `startbuildnow`): the bookkeeping waits for the next
    // block, which costs the countdowns one block at most.
    if (! builder.tryclaim())
        return;
    tracktempo();
    builder.countdown (static_cast<float> (samples) / static_cast<float> (samplerate));
    startandhandoff();
    builder.release();
}

void VelloranAudioProcessor::startandhandoff()
{
    // A finished impulse is taken over first, so that a due request can start
    // in the same block; offline that build also finishes and is taken over here.
    // While the engine is still preparing the last impulse (or fading out its
    // oldest), a finished one waits in the worker, and no new build starts: at
    // most one impulse is on its way at a time.
    if (! convolution.accepting())
        return;
    if (builder.takefinished())
        handoff();
    if (convolution.accepting() && builder.startifdue ([this] { return loadworkerinputs(); }, isNonRealtime())
        && builder.takefinished())
        handoff();
}

// Any thread but the audio thread, after the current slot was applied (a state
// load, a program switch, a pasted preset): starts the requested build now
// instead of at the next block. A host that sends blocks only while its
// transport plays would otherwise play the first blocks after loading a session
// dry while the first impulse is built. While no impulse plays yet, a debounced
// request has nothing to protect and starts as well. Rendering offline, the
// blocks start their builds themselves (the same bytes on every run).
void VelloranAudioProcessor::startbuildnow()
{
    if (isNonRealtime() || ! builder.tryclaim())
        return;
    if (playinglength.load() == 0 && builder.rebuildcountdown.load() > 0.0f)
        builder.request();
    builder.awaitcancelled();
    startifprepared (false);
    builder.release();
}

// Holder of the builder's claim: starts a due build once the processor is
// prepared (the worker is configured only then).
void VelloranAudioProcessor::startifprepared (bool offline)
{
    if (channelcount > 0 && blocksize > 0 && samplerate > 0)
        builder.startifdue ([this] { return loadworkerinputs(); }, offline);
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
    // Builds use the exact tempo; only a change of its integer part rebuilds.
    hosttempo = *bpm;
    const int tempo = static_cast<int> (*bpm);
    if (tempo != hostbpm)
    {
        builder.requestaftertempochange();
        hostbpm = tempo;
    }
}

bool VelloranAudioProcessor::loadworkerinputs()
{
    std::unique_lock<curveguard> guard (curvelock, std::try_to_lock);
    if (! guard.owns_lock())
        return false;

    auto& gen = builder.impulsegen;
    const auto& values = currentstate.values;
    const double sync = values[paramindex::sync];
    const double length = values[paramindex::length];
    // A synced length at an absurdly slow host tempo is held at 30 s (16 quarter
    // notes at 32 BPM), so that neither the build nor the engines explode.
    const double seconds = sync > 0.0 ? std::min (sync * 60.0 / hosttempo, maxsyncedseconds) : length * length * 5.9 + 0.1;
    // At least two samples of content, so that every curve can be sampled.
    gen.contentlength = std::max (2, static_cast<int> (std::round (seconds * samplerate)));
    gen.impulselength = gen.contentlength + static_cast<int> (std::round (samplerate * 0.1));

    const auto& slot = presets[static_cast<size_t> (currentpreset.load())];
    gen.curveinuse.fill (false);
    gen.volumeiterator.reset (slot.curves[0], gen.contentlength);
    for (size_t s = 0; s < 4; ++s)
    {
        const int c = std::clamp (static_cast<int> (values[paramindex::curve1 + s]), 0, 7);
        gen.slotiterators[s].reset (slot.curves[static_cast<size_t> (c)], gen.contentlength);
        gen.curveinuse[static_cast<size_t> (c)] = true;
        gen.slotcurves[s] = c;
    }
    gen.seed = slot.seed;
    guard.unlock();

    gen.curvevalues = { 0.0, values[paramindex::highpass], values[paramindex::highpassres],
                        values[paramindex::lowpass], values[paramindex::lowpassres], 0.5,
                        values[paramindex::density], 0.0 };
    return true;
}

// Moves the finished impulses into the engine: no copy, no lock, no allocation
// here. The engine transforms them on its loader thread and switches to them in
// a later block; rendering offline, it does so now, so that this block already
// carries the new reverb.
void VelloranAudioProcessor::handoff()
{
    auto& gen = builder.impulsegen;
    convolution.take ({ &gen.reverbimpulse, &gen.shimmerimpulse }, isNonRealtime());
    playinglength.store (gen.impulselength);
}
