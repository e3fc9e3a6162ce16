#pragma once
// The VST3 component a host holds: a front for JUCE's component (the inner
// object), which it owns one reference to. It answers IComponent and
// IAudioProcessor itself, forwarding every call, and hands every other
// interface the host asks for (IConnectionPoint, IUnitInfo, ...) out of the
// inner object.
//
// What it adds to JUCE's component:
// - setupProcessing refuses (kResultFalse, nothing forwarded, the last
//   accepted setup kept) a largest block outside 1 to `maxhostblock` frames
//   and a rate the processor does not run at. JUCE's component sizes its
//   scratch buffers by the largest block before the plug-in hears of it
//   (a float and a double per frame and channel: 48 GiB in stereo at
//   INT32_MAX), and throws std::bad_alloc when it cannot.
// - process outputs silence for a block longer than the accepted largest
//   block (JUCE's component would copy it into those buffers past their end),
//   and refuses a negative length.
// - No exception leaves a call: each returns kInternalError (or 0) instead.
//   After one in setupProcessing or setActive the inner buffers are in an
//   unknown state, so blocks are silent until a setup is accepted again.
//
// Threads: the host's main thread for everything but process (its audio
// thread); the accepted largest block is the only thing both read, an atomic.
// process allocates nothing, takes no lock and makes no system call.
#include "source/vst3/comreferences.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>

namespace velloranvst3
{
class componentfront final : public Steinberg::Vst::IComponent, public Steinberg::Vst::IAudioProcessor
{
public:
    // Takes over the caller's reference to `inner`, which must offer
    // IAudioProcessor (throws std::invalid_argument otherwise, releasing it).
    explicit componentfront (Steinberg::Vst::IComponent* inner);

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.drop (this); }

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                              Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                               Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // Whether the front takes `setup` to JUCE's component at all.
    static bool isacceptable (const Steinberg::Vst::ProcessSetup& setup);

private:
    ~componentfront();

    friend class comreferences;
    comreferences references;
    Steinberg::Vst::IComponent* component;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    // The largest block of the last accepted setup: 0 before one (or after a
    // failure), when every block is silent.
    std::atomic<Steinberg::int32> largestblock { 0 };
};
} // namespace velloranvst3
