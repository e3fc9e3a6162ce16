/*
 * Stands between the host and an inner VST3 component, passing the component and processor calls
 * on inside a guard that turns an exception into a return code. The constructor asks the inner
 * object for its audio interface, so the front holds two references, which the destructor gives
 * up. The block size that setupProcessing accepts is kept in largestblock, and process compares
 * each block with it before the inner object sees the data. A setup or activation that ends in
 * kInternalError puts it back to 0, which silences blocks until the next accepted setup.
 */
#include "source/vst3/componentfront.h"

#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/hostlimits.h"
#include "source/vst3/guardedcall.h"

#include <algorithm>
#include <stdexcept>

namespace velloranvst3
{
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Every output channel of `data` cleared and flagged silent. Audio thread;
// allocates nothing.
void silenceoutputs (ProcessData& data) noexcept
{
    // With no samples there is nothing to clear, and the silence flags are left as they were.
    if (data.outputs == nullptr || data.numSamples <= 0)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b)
    {
        auto& bus = data.outputs[b];
        for (int32 c = 0; c < bus.numChannels; ++c)
        {
            if (data.symbolicSampleSize == kSample64)
            {
                if (bus.channelBuffers64 != nullptr && bus.channelBuffers64[c] != nullptr)
                    std::fill_n (bus.channelBuffers64[c], data.numSamples, 0.0);
            }
            else if (bus.channelBuffers32 != nullptr && bus.channelBuffers32[c] != nullptr)
                std::fill_n (bus.channelBuffers32[c], data.numSamples, 0.0f);
        }
        // One bit per channel: two channels give (1 << 2) - 1 = 3. From 64 channels on the shift
        // would be undefined, so all bits are set directly; a negative count is taken as 0 and
        // flags nothing.
        bus.silenceFlags = bus.numChannels >= 64 ? ~uint64 (0) : (uint64 (1) << std::max (bus.numChannels, int32 (0))) - 1;
    }
}

// The pointer returned carries the reference that queryInterface added, so the caller must release
// it. Null when the interface is refused.
IAudioProcessor* audioprocessorof (IComponent& component)
{
    void* processor = nullptr;
    if (component.queryInterface (IAudioProcessor::iid, &processor) != kResultOk || processor == nullptr)
        return nullptr;
    return static_cast<IAudioProcessor*> (processor);
}
} // namespace

componentfront::componentfront (IComponent* inner)
    : component (inner)
{
    processor = guardedcall (nullptr, [&] { return audioprocessorof (*component); });
    if (processor == nullptr)
    {
        // The destructor does not run when a constructor throws, so the reference taken over from
        // the caller has to be released here.
        component->release();
        throw std::invalid_argument ("the component offers no IAudioProcessor");
    }
}

componentfront::~componentfront()
{
    processor->release();
    component->release();
}

tresult PLUGIN_API componentfront::queryInterface (const TUID interfaceid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    // Both bases derive from FUnknown, so a plain conversion would be ambiguous. FUnknown is
    // answered through the IComponent base each time, because hosts compare that pointer to tell
    // whether two interfaces belong to one object.
    if (FUnknownPrivate::iidEqual (interfaceid, FUnknown::iid) || FUnknownPrivate::iidEqual (interfaceid, IPluginBase::iid)
        || FUnknownPrivate::iidEqual (interfaceid, IComponent::iid))
        *obj = static_cast<IComponent*> (this);
    else if (FUnknownPrivate::iidEqual (interfaceid, IAudioProcessor::iid))
        *obj = static_cast<IAudioProcessor*> (this);
    else
        return guardedcall (kNoInterface, [&] { return component->queryInterface (interfaceid, obj); });
    // Counts the reference for the front's own interfaces only; one handed out by the inner object
    // returned above, counted there.
    addRef();
    return kResultOk;
}

tresult PLUGIN_API componentfront::initialize (FUnknown* context)
{
    return guardedcall (kInternalError, [&] { return component->initialize (context); });
}

tresult PLUGIN_API componentfront::terminate()
{
    return guardedcall (kInternalError, [&] { return component->terminate(); });
}

tresult PLUGIN_API componentfront::getControllerClassId (TUID classId)
{
    return guardedcall (kInternalError, [&] { return component->getControllerClassId (classId); });
}

tresult PLUGIN_API componentfront::setIoMode (IoMode mode)
{
    return guardedcall (kInternalError, [&] { return component->setIoMode (mode); });
}

int32 PLUGIN_API componentfront::getBusCount (MediaType type, BusDirection dir)
{
    return guardedcall (int32 (0), [&] { return component->getBusCount (type, dir); });
}

tresult PLUGIN_API componentfront::getBusInfo (MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    return guardedcall (kInternalError, [&] { return component->getBusInfo (type, dir, index, bus); });
}

tresult PLUGIN_API componentfront::getRoutingInfo (RoutingInfo& inInfo, RoutingInfo& outInfo)
{
    return guardedcall (kInternalError, [&] { return component->getRoutingInfo (inInfo, outInfo); });
}

tresult PLUGIN_API componentfront::activateBus (MediaType type, BusDirection dir, int32 index, TBool state)
{
    return guardedcall (kInternalError, [&] { return component->activateBus (type, dir, index, state); });
}

// An activation that fails half-way leaves the component inactive and its
// blocks silent until a setup is accepted again.
tresult PLUGIN_API componentfront::setActive (TBool state)
{
    const auto result = guardedcall (kInternalError, [&] { return component->setActive (state); });
    // Other refusals, such as kResultFalse, leave largestblock alone. kInternalError counts as a
    // failure whether the guard or the component itself returned it.
    if (result == kInternalError)
    {
        largestblock = 0;
        // Undoes what a failed activation may have begun. The outcome of this second call is
        // dropped, and the host gets the result of the first.
        if (state != 0)
            guardedcall (kInternalError, [&] { return component->setActive (false); });
    }
    return result;
}

tresult PLUGIN_API componentfront::setState (IBStream* state)
{
    return guardedcall (kInternalError, [&] { return component->setState (state); });
}

tresult PLUGIN_API componentfront::getState (IBStream* state)
{
    return guardedcall (kInternalError, [&] { return component->getState (state); });
}

tresult PLUGIN_API componentfront::setBusArrangements (SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts)
{
    return guardedcall (kInternalError, [&] { return processor->setBusArrangements (inputs, numIns, outputs, numOuts); });
}

tresult PLUGIN_API componentfront::getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    return guardedcall (kInternalError, [&] { return processor->getBusArrangement (dir, index, arr); });
}

tresult PLUGIN_API componentfront::canProcessSampleSize (int32 symbolicSampleSize)
{
    return guardedcall (kInternalError, [&] { return processor->canProcessSampleSize (symbolicSampleSize); });
}

uint32 PLUGIN_API componentfront::getLatencySamples()
{
    return guardedcall (uint32 (0), [&] { return processor->getLatencySamples(); });
}

bool componentfront::isacceptable (const ProcessSetup& setup)
{
    // The range is checked before the rate; both ends are allowed, so a block of exactly
    // maxhostblock frames passes.
    return setup.maxSamplesPerBlock >= 1 && setup.maxSamplesPerBlock <= maxhostblock
           && VelloranAudioProcessor::israteaccepted (setup.sampleRate);
}

tresult PLUGIN_API componentfront::setupProcessing (ProcessSetup& setup)
{
    if (! isacceptable (setup))
        return kResultFalse;
    // The limit is raised only after the inner object has accepted the setup, so process never
    // lets through a length its buffers were not prepared for. A result that is neither success
    // nor kInternalError keeps the earlier limit.
    const auto result = guardedcall (kInternalError, [&] { return processor->setupProcessing (setup); });
    if (result == kResultTrue)
        largestblock = setup.maxSamplesPerBlock;
    else if (result == kInternalError)
        largestblock = 0;
    return result;
}

tresult PLUGIN_API componentfront::setProcessing (TBool state)
{
    return guardedcall (kInternalError, [&] { return processor->setProcessing (state); });
}

// A block longer than the setup allowed is the host's fault: silence, and
// kResultFalse to say it was not processed.
tresult PLUGIN_API componentfront::process (ProcessData& data)
{
    if (data.numSamples < 0)
        return kInvalidArgument;
    // While largestblock is 0, any block with samples is silenced, but one of length 0 still goes
    // on to the inner object. Relaxed order is enough, as the number alone is used and no other
    // data is read on the strength of it.
    if (data.numSamples > largestblock.load (std::memory_order_relaxed))
    {
        silenceoutputs (data);
        return kResultFalse;
    }
    const auto result = guardedcall (kInternalError, [&] { return processor->process (data); });
    // The inner object may have written part of the outputs before it failed, so they are cleared
    // over whatever it left.
    if (result == kInternalError)
        silenceoutputs (data);
    return result;
}

uint32 PLUGIN_API componentfront::getTailSamples()
{
    return guardedcall (uint32 (0), [&] { return processor->getTailSamples(); });
}
} // namespace velloranvst3
