#include "tests/lv2host/uridmap.h"

#include <algorithm>

namespace lv2test
{
uridmap::uridmap()
{
    mapfeature.handle = this;
    mapfeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<uridmap*> (h)->map (uri); };
    unmapfeature.handle = this;
    unmapfeature.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID urid) -> const char*
    {
        auto* self = static_cast<uridmap*> (h);
        const std::lock_guard<std::mutex> held (self->lock);
        return urid >= 1 && urid <= self->uris.size() ? self->uris[urid - 1].c_str() : nullptr;
    };
}

LV2_URID uridmap::map (const std::string& uri)
{
    const std::lock_guard<std::mutex> held (lock);
    const auto found = std::find (uris.begin(), uris.end(), uri);
    if (found != uris.end())
        return static_cast<LV2_URID> (found - uris.begin() + 1);
    uris.push_back (uri);
    return static_cast<LV2_URID> (uris.size());
}

std::string uridmap::unmap (LV2_URID urid) const
{
    const std::lock_guard<std::mutex> held (lock);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : "";
}

std::string uridmap::endingwith (const std::string& suffix) const
{
    const std::lock_guard<std::mutex> held (lock);
    for (auto uri = uris.rbegin(); uri != uris.rend(); ++uri)
        if (uri->size() >= suffix.size() && uri->compare (uri->size() - suffix.size(), suffix.size(), suffix) == 0)
            return *uri;
    return {};
}
} // namespace lv2test
