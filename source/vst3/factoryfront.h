#pragma once
// The VST3 plug-in factory a host gets: JUCE's factory (the inner one, whose
// reference it takes over) with every class, class info and the host context
// as they are, except that an instance of the audio-effect class (the
// component) comes wrapped in a `componentfront`. The class ids and
// everything hosts store stay JUCE's.
//
// Threads: the host's main thread. No exception leaves a call.
#include "source/vst3/comreferences.h"

#include <pluginterfaces/base/ipluginbase.h>

namespace velloranvst3
{
class factoryfront final : public Steinberg::IPluginFactory3
{
public:
    // The module's one front, with a reference for the caller: made around
    // what `makeinner` returns when there is none (at the first call, or
    // after the hosts released the last one), null when that is null.
    static Steinberg::IPluginFactory* shared (Steinberg::IPluginFactory* (*makeinner)());

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.drop (this); }

    // IPluginFactory
    Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString interfaceid, void** obj) override;

    // IPluginFactory2, IPluginFactory3 (kNotImplemented when the inner
    // factory lacks them)
    Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

private:
    explicit factoryfront (Steinberg::IPluginFactory* inner);
    ~factoryfront();
    // Whether `cid` names the inner factory's audio-effect class.
    bool iscomponentclass (Steinberg::FIDString cid);
    Steinberg::tresult createcomponent (Steinberg::FIDString cid, Steinberg::FIDString interfaceid, void** obj);

    friend class comreferences;
    comreferences references;
    Steinberg::IPluginFactory* factory;
    Steinberg::IPluginFactory2* factory2 = nullptr;
    Steinberg::IPluginFactory3* factory3 = nullptr;
};
} // namespace velloranvst3
