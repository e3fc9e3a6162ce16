// "clap.remote-controls": two pages of eight controls for a hardware
// controller. The first holds the six knobs of the panel and the two stepped
// settings a player changes while the sound runs (the tempo-synced length and
// the shimmer pitch; the filter knobs do nothing while a curve holds their
// filter, as in most factory presets); the second the four curve slots and the
// filter knobs. Controls show the parameters' own names, which are the
// panel's. The pages never change. Main thread.
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/binding/claptext.h"

#include <cstring>

namespace velloranclap
{
namespace
{
struct remotepagedefinition
{
    const char* section;
    clap_id id;
    const char* name;
    const char* parameters[clap_remote_controls_count];
};

constexpr remotepagedefinition remotepages[] = {
    { "Main", 1, "Knobs", { "dry", "wet", "density", "length", "depth", "speed", "sync", "shimmerpitch" } },
    { "Curves", 2, "Curves and filters",
      { "curve1", "curve2", "curve3", "curve4", "highpass", "highpassres", "lowpass", "lowpassres" } },
};

uint32_t remotecount (const clap_plugin* p) { return instance::from (p)->remotepagecount(); }
bool remoteget (const clap_plugin* p, uint32_t index, clap_remote_controls_page* page)
{
    return page != nullptr && instance::from (p)->remotepage (index, *page);
}
} // namespace

const clap_plugin_remote_controls remotecontrolsextension { remotecount, remoteget };

uint32_t instance::remotepagecount() const { return static_cast<uint32_t> (std::size (remotepages)); }

bool instance::remotepage (uint32_t index, clap_remote_controls_page& page) const
{
    assertmainthread();
    if (index >= remotepagecount())
        return false;
    const auto& definition = remotepages[index];
    page = clap_remote_controls_page {};
    copytext (definition.section, page.section_name, sizeof (page.section_name));
    page.page_id = definition.id;
    copytext (definition.name, page.page_name, sizeof (page.page_name));
    for (uint32_t k = 0; k < clap_remote_controls_count; ++k)
        page.param_ids[k] = clapidof (definition.parameters[k]);
    page.is_for_preset = false;
    return true;
}
} // namespace velloranclap
