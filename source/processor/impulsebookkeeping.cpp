// The impulse bookkeeping at the start of every block (audio thread): tempo
// tracking, debounce countdowns, build start and hand-off.
#include "source/curves/curveparams.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "source/parameters/mappings.h"
#include "source/parameters/parametertable.h"

#include <cmath>
#include <mutex>

void VelloranAudioProcessor::impulsebookkeeping (bool offline)
{
    // Another thread is starting a build (a load or an edit while the host sends
    // no blocks, or a debounced request that fell due): the bookkeeping waits
    // for the next block, which costs the countdowns one block at most.
    if (! builder.tryclaim())
        return;
    tracktempo();
    // A ready impulse is switched to first (in `refresh`), so a build started
    // here takes a free slot and never replaces one about to play.
    builder.startifdue ([this] { return loadbuildinputs(); }, offline, false);
    builder.release();
}

// Any thread but the audio thread, and the background pool's: starts a due
// build now instead of at the next block. A host that sends blocks only while
// its transport plays would otherwise play the first blocks after loading a
// session, or after an edit, with the impulse from before. A ready impulse that
// never played is replaced by the newer one. Offline, the blocks start their
// builds themselves (the same bytes on every run).
void VelloranAudioProcessor::startbuildnow()
{
    if (isNonRealtime() || ! builder.tryclaim())
        return;
    // While no impulse plays yet, a debounced request has nothing to protect.
    if (playinglength.load() == 0 && builder.debouncing())
        builder.request();
    startifprepared (false, true);
    builder.release();
}

// Holder of the builder's claim: starts a due build once the processor is
// prepared (the generator is configured only then).
void VelloranAudioProcessor::startifprepared (bool offline, bool replaceready)
{
    if (channelcount > 0 && blocksize > 0 && samplerate > 0)
        builder.startifdue ([this] { return loadbuildinputs(); }, offline, replaceready);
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
        builder.requestdebounced();
        hostbpm = tempo;
    }
}

bool VelloranAudioProcessor::loadbuildinputs()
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
    const double seconds = sync > 0.0 ? std::min (sync * 60.0 / hosttempo, maxsyncedseconds) : mapping::lengthseconds (length);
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

    gen.shimmerinuse = shimmerenabled && gen.curveinuse[static_cast<size_t> (curveindex::shimmer)];
    gen.curvevalues = { 0.0, values[paramindex::highpass], values[paramindex::highpassres],
                        values[paramindex::lowpass], values[paramindex::lowpassres], 0.5,
                        values[paramindex::density], 0.0 };
    return true;
}

