/*
 * Plays the host in preset discovery and gathers what the providers report into one presetscan.
 * The indexer and the receiver are tables of captureless callbacks that find the scan through
 * their data pointer. For each provider, init declares locations through the indexer, then
 * get_metadata is called for each new location and reports presets through the receiver. The scan
 * must therefore stay at its address until the last provider is destroyed.
 */
#include "tests/claphost/presetindexer.h"

#include <gtest/gtest.h>

namespace claphost
{
namespace
{
presetscan& scanof (const clap_preset_discovery_indexer* i) { return *static_cast<presetscan*> (i->indexer_data); }
presetscan& scanof (const clap_preset_discovery_metadata_receiver* r)
{
    return *static_cast<presetscan*> (r->receiver_data);
}
// The preset that begin_preset added last. The callbacks using it need a begin_preset before them,
// since back() on an empty list is undefined.
discoveredpreset& current (const clap_preset_discovery_metadata_receiver* r) { return scanof (r).presets.back(); }

// The receiver keeps a pointer to `scan`, not a copy, so it must not outlive it.
clap_preset_discovery_metadata_receiver makereceiver (presetscan& scan)
{
    clap_preset_discovery_metadata_receiver r {};
    r.receiver_data = &scan;
    r.on_error = [] (const clap_preset_discovery_metadata_receiver* me, int32_t, const char* message)
    { scanof (me).errors.emplace_back (message != nullptr ? message : ""); };
    r.begin_preset = [] (const clap_preset_discovery_metadata_receiver* me, const char* name, const char* key)
    {
        // A null name or key is stored as an empty string. Returning true tells the provider to go
        // on with this preset's metadata.
        discoveredpreset p;
        p.name = name != nullptr ? name : "";
        p.loadkey = key != nullptr ? key : "";
        scanof (me).presets.push_back (p);
        return true;
    };
    r.add_plugin_id = [] (const clap_preset_discovery_metadata_receiver* me, const clap_universal_plugin_id* id)
    { current (me).pluginids.push_back (std::string (id->abi) + ":" + id->id); };
    // Callbacks whose data the scan does not keep are still set, so that a provider can call them
    // without meeting a null pointer.
    r.set_soundpack_id = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
    r.set_flags = [] (const clap_preset_discovery_metadata_receiver* me, uint32_t flags) { current (me).flags = flags; };
    r.add_creator = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
    r.set_description = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
    r.set_timestamps = [] (const clap_preset_discovery_metadata_receiver*, clap_timestamp, clap_timestamp) {};
    r.add_feature = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
    r.add_extra_info = [] (const clap_preset_discovery_metadata_receiver*, const char*, const char*) {};
    return r;
}
} // namespace

presetscan scanpresets (const module& m)
{
    presetscan scan;
    const auto* factory = static_cast<const clap_preset_discovery_factory*> (
        m.entry->get_factory (clapids::presetdiscoveryfactory));
    if (factory == nullptr)
    {
        ADD_FAILURE() << "no preset discovery factory";
        return scan;
    }
    clap_preset_discovery_indexer indexer {};
    indexer.version = clap_version_current;
    indexer.name = "velloran test indexer";
    indexer.indexer_data = &scan;
    indexer.declare_filetype = [] (const clap_preset_discovery_indexer*, const clap_preset_discovery_filetype*) { return true; };
    indexer.declare_location = [] (const clap_preset_discovery_indexer* me, const clap_preset_discovery_location* l)
    {
        // Copies the struct only: its string pointers still point at the provider's memory.
        scanof (me).locations.push_back (*l);
        return true;
    };
    indexer.declare_soundpack = [] (const clap_preset_discovery_indexer*, const clap_preset_discovery_soundpack*) { return true; };
    indexer.get_extension = [] (const clap_preset_discovery_indexer*, const char*) -> const void* { return nullptr; };

    for (uint32_t i = 0; i < factory->count (factory); ++i)
    {
        const auto* d = factory->get_descriptor (factory, i);
        const auto* provider = d != nullptr ? factory->create (factory, &indexer, d->id) : nullptr;
        if (provider == nullptr)
        {
            ADD_FAILURE() << "provider " << i << " could not be created";
            continue;
        }
        // Taken before init, which declares the locations. If earlier providers left 2 and this
        // one adds 3, the loop below covers indices 2 to 4, so no provider is asked about
        // another's locations.
        const size_t firstlocation = scan.locations.size();
        EXPECT_TRUE (provider->init (provider));
        const auto receiver = makereceiver (scan);
        for (size_t l = firstlocation; l < scan.locations.size(); ++l)
        {
            // Marks where this location's presets start: with 10 presets before the call and 14
            // after, entries 10 to 13 get this location's kind. The null check is stored as a flag
            // while the provider, which owns the string, still exists.
            const size_t first = scan.presets.size();
            EXPECT_TRUE (provider->get_metadata (provider, scan.locations[l].kind, scan.locations[l].location, &receiver));
            for (size_t p = first; p < scan.presets.size(); ++p)
            {
                scan.presets[p].locationkind = scan.locations[l].kind;
                scan.presets[p].locationnull = scan.locations[l].location == nullptr;
            }
        }
        // Comes last, after every read through the location pointers this provider declared.
        provider->destroy (provider);
    }
    return scan;
}
} // namespace claphost
