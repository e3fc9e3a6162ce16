#pragma once
// The data of the host's feature `uri`, or null when the host offers none.
#include <lv2/core/lv2.h>

#include <cstring>

namespace velloranlv2
{
inline const void* featuredata (const LV2_Feature* const* features, const char* uri)
{
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        if ((*f)->URI != nullptr && std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}
} // namespace velloranlv2
