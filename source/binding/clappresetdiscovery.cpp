// "clap.preset-discovery-factory": one provider that declares the programs as
// one location bundled in the plug-in, and lists each program with its name
// and its number as load key (loaded through "clap.preset-load"). Factory
// calls are thread-safe (static data only); a provider is used by one thread
// at a time and never calls the indexer before its init.
#include "source/binding/clap_abi.h"
#include "source/binding/clapinstance.h"
#include "source/binding/clapprograms.h"

#include <cstring>
#include <new>
#include <string>

namespace velloranclap
{
namespace
{
const clap_preset_discovery_provider_descriptor providerdescriptor {
    clap_version_current,
    "com.orchardly.Velloran.programs",
    "Velloran programs",
    "orchardly",
};

// Joins the C interface the host sees to its state. provider_data points back to this object,
// which is how the callbacks find it from the interface pointer.
struct provider
{
    clap_preset_discovery_provider clap {};
    // Borrowed from the host and not freed here; it has to stay valid until init has used it.
    const clap_preset_discovery_indexer* indexer = nullptr;
};

const clap_preset_discovery_indexer* indexerof (const clap_preset_discovery_provider* p)
{
    return static_cast<const provider*> (p->provider_data)->indexer;
}

bool providerinit (const clap_preset_discovery_provider* p)
{
    const auto* indexer = indexerof (p);
    // The callback is checked here and not at creation, because the factory must leave the indexer
    // alone until init.
    if (indexer->declare_location == nullptr)
        return false;
    const clap_preset_discovery_location location {
        clap_preset_discovery_is_factory_content,
        "Velloran programs",
        clap_preset_discovery_location_plugin,
        nullptr,
    };
    return indexer->declare_location (indexer, &location);
}

// Frees the object that contains p itself, so the host must not use the pointer afterwards.
void providerdestroy (const clap_preset_discovery_provider* p) { delete static_cast<provider*> (p->provider_data); }

bool providermetadata (const clap_preset_discovery_provider*, uint32_t kind, const char*,
                       const clap_preset_discovery_metadata_receiver* receiver)
{
    // Nothing can be listed without begin_preset, so it is required; the receiver's other
    // callbacks are optional and checked before each use.
    if (receiver == nullptr || receiver->begin_preset == nullptr)
        return false;
    if (kind != clap_preset_discovery_location_plugin)
    {
        if (receiver->on_error != nullptr)
            receiver->on_error (receiver, 0, "Velloran keeps its presets inside the plug-in, not in files");
        return false;
    }
    // The id is taken from the plug-in's own descriptor, so the presets stay tied to it if that id
    // changes.
    const clap_universal_plugin_id plugin { "clap", descriptor().id };
    for (int k = 0; k < programcount(); ++k)
    {
        const std::string name = programname (k);
        // programforkey reverses this: program 7 is listed as "7", and loading "7" selects program
        // 7. A change to the format must be made in both places.
        const std::string key = std::to_string (k);
        // A refusal ends the listing early but still counts as success. The calls below describe
        // the preset just begun, so they must follow it.
        if (! receiver->begin_preset (receiver, name.c_str(), key.c_str()))
            break;
        if (receiver->add_plugin_id != nullptr)
            receiver->add_plugin_id (receiver, &plugin);
        if (receiver->set_flags != nullptr)
            receiver->set_flags (receiver, clap_preset_discovery_is_factory_content);
    }
    return true;
}

const void* providerextension (const clap_preset_discovery_provider*, const char*) { return nullptr; }

uint32_t factorycount (const clap_preset_discovery_factory*) { return 1; }

const clap_preset_discovery_provider_descriptor* factorydescriptor (const clap_preset_discovery_factory*, uint32_t index)
{
    // Must agree with factorycount: index 0 is the single valid one.
    return index == 0 ? &providerdescriptor : nullptr;
}

// Must not call the indexer.
const clap_preset_discovery_provider* factorycreate (const clap_preset_discovery_factory*,
                                                     const clap_preset_discovery_indexer* indexer, const char* id)
{
    if (indexer == nullptr || id == nullptr || std::strcmp (id, providerdescriptor.id) != 0)
        return nullptr;
    // Failure to allocate becomes a null result, as an exception must not cross the C interface.
    auto* created = new (std::nothrow) provider;
    if (created == nullptr)
        return nullptr;
    // The indexer and provider_data must be set before the host gets the pointer, since
    // providerinit reads both. Ownership passes to the host, which ends it through destroy.
    created->indexer = indexer;
    created->clap.desc = &providerdescriptor;
    created->clap.provider_data = created;
    created->clap.init = providerinit;
    created->clap.destroy = providerdestroy;
    created->clap.get_metadata = providermetadata;
    created->clap.get_extension = providerextension;
    return &created->clap;
}

const clap_preset_discovery_factory factory { factorycount, factorydescriptor, factorycreate };
} // namespace

const void* presetdiscoveryfactory() { return &factory; }
} // namespace velloranclap
