// The shared object's two exported entries: the plug-in (lv2_descriptor) and
// its editor (lv2ui_descriptor), both under the plug-in's URI.
#include "source/lv2/lv2instance.h"
#include "source/lv2/lv2ui.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>

namespace
{
using velloranlv2::lv2instance;
lv2instance* self (LV2_Handle h) { return static_cast<lv2instance*> (h); }

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    // Ownership passes to the host as the opaque handle, and comes back through cleanup. A refused
    // create gives null, which tells the host that instantiation failed.
    return velloranlv2::lv2instance::create (rate, features).release();
}
void connect (LV2_Handle h, uint32_t port, void* data) { self (h)->connect (port, data); }
void activate (LV2_Handle h) { self (h)->activate(); }
void run (LV2_Handle h, uint32_t frames) { self (h)->run (frames); }
void deactivate (LV2_Handle h) { self (h)->deactivate(); }
// Takes back what instantiate released. The destructor deactivates first if the host left the
// instance active.
void cleanup (LV2_Handle h) { delete self (h); }

LV2_State_Status save (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
{
    return self (h)->save (store, handle);
}
LV2_State_Status restore (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
{
    return self (h)->restore (retrieve, handle);
}
// Static, because the host keeps using the pointer it gets from extensiondata.
const LV2_State_Interface stateinterface { save, restore };

const void* extensiondata (const char* uri)
{
    // Hosts ask for each extension by URI, and null means it is not supported; state is the one
    // offered here.
    return uri != nullptr && std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateinterface : nullptr;
}

const LV2_Descriptor descriptor { VELLORAN_LV2_URI, instantiate, connect, activate, run, deactivate, cleanup, extensiondata };
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // Hosts count the index up from 0 until they get null, so the null for index 1 ends the list
    // after one plug-in.
    return index == 0 ? &descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    // The same index protocol as lv2_descriptor, for the editor.
    return index == 0 ? &velloranlv2::uidescriptor() : nullptr;
}
