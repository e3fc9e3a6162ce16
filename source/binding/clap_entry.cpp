// The exported entry point and the plug-in factory. The binding sources are
// built into the .clap module only, never into the shared library.
#include "source/binding/clap_abi.h"
#include "source/binding/clapinstance.h"
#include "source/binding/clapprograms.h"

#include <malloc.h>

#include <atomic>
#include <cstring>
#include <new>

namespace velloranclap
{
namespace
{
// init and deinit may be called more than once; only counted, nothing else to
// do (JUCE is brought up by the first plug-in instance's init).
std::atomic<int> initcount { 0 };

bool entryinit (const char*)
{
    ++initcount;
    return true;
}

// The last deinit gives the C library's free memory back to the system: by
// now the instances and JUCE's shared state are gone, and what they freed
// after the instances' own return would otherwise stay resident in the host
// (a scanning host loads and unloads the plug-in many times).
void entrydeinit()
{
    if (initcount.load() > 0 && --initcount == 0)
        malloc_trim (0);
}

// Made before every other static object of the module, so unmade after all
// of them when a host unloads the plug-in: what their destructors freed (the
// shared threads, the FFT plans) goes back to the system as well.
struct returnatunload
{
    ~returnatunload() { malloc_trim (0); }
};
[[maybe_unused]] __attribute__ ((init_priority (101))) const returnatunload freememoryatunload {};

uint32_t factorycount (const clap_plugin_factory*) { return 1; }

const clap_plugin_descriptor* factorydescriptor (const clap_plugin_factory*, uint32_t index)
{
    return index == 0 ? &descriptor() : nullptr;
}

// Must not call the host: the instance only remembers it until init.
const clap_plugin* factorycreate (const clap_plugin_factory*, const clap_host* host, const char* pluginid)
{
    if (host == nullptr || pluginid == nullptr || std::strcmp (pluginid, descriptor().id) != 0)
        return nullptr;
    auto* created = new (std::nothrow) instance (host);
    return created != nullptr ? created->plugin() : nullptr;
}

const clap_plugin_factory factory { factorycount, factorydescriptor, factorycreate };

const void* entryfactory (const char* factoryid)
{
    if (factoryid == nullptr)
        return nullptr;
    if (std::strcmp (factoryid, clapids::pluginfactory) == 0)
        return &factory;
    if (std::strcmp (factoryid, clapids::presetdiscoveryfactory) == 0
        || std::strcmp (factoryid, clapids::presetdiscoveryfactorydraft) == 0)
        return presetdiscoveryfactory();
    return nullptr;
}
} // namespace
} // namespace velloranclap

extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry clap_entry {
    clap_version_current,
    velloranclap::entryinit,
    velloranclap::entrydeinit,
    velloranclap::entryfactory,
};
