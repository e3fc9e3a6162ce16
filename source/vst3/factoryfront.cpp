/*
 * Wraps an inner plug-in factory so that the components it creates reach the host inside a
 * componentfront. The module shares one front: shared makes it on demand, and the destructor
 * clears the pointer so that a later call can make another. Class queries are forwarded under a
 * guard, the newer ones only if the inner factory offered the matching interface at construction.
 * createInstance looks up the class's category first, and sends audio-effect classes through
 * createcomponent and the rest straight to the inner factory.
 */
#include "source/vst3/factoryfront.h"

#include "source/vst3/componentfront.h"
#include "source/vst3/guardedcall.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace velloranvst3
{
using namespace Steinberg;

namespace
{
// Holds no reference of its own: the front lives only as long as its callers' references, and its
// destructor sets this back to null.
factoryfront* current = nullptr;

// `interface` of `object` with a reference of its own, or null.
template <typename interface>
interface* queried (FUnknown& object)
{
    void* found = nullptr;
    if (object.queryInterface (interface::iid, &found) != kResultOk)
        return nullptr;
    return static_cast<interface*> (found);
}
} // namespace

IPluginFactory* factoryfront::shared (IPluginFactory* (*makeinner)())
{
    return guardedcall (nullptr, [&]() -> IPluginFactory*
    {
        if (current != nullptr)
        {
            // A caller after the first needs a reference added; a front just made already starts
            // with a count of 1, which goes to its first caller.
            current->addRef();
            return current;
        }
        auto* inner = makeinner();
        if (inner != nullptr)
            current = new factoryfront (inner);
        return current;
    });
}

factoryfront::factoryfront (IPluginFactory* inner)
    : factory (inner)
{
    // Null here means the inner factory lacks the interface or threw when asked. The methods that
    // depend on it then return kNotImplemented, and queryInterface does not offer it.
    factory2 = guardedcall (nullptr, [&] { return queried<IPluginFactory2> (*factory); });
    factory3 = guardedcall (nullptr, [&] { return queried<IPluginFactory3> (*factory); });
}

factoryfront::~factoryfront()
{
    if (current == this)
        current = nullptr;
    // Each non-null pointer stands for a reference of its own, even where all three lead to the
    // same object, so each is released once.
    for (FUnknown* held : { static_cast<FUnknown*> (factory3), static_cast<FUnknown*> (factory2), static_cast<FUnknown*> (factory) })
        if (held != nullptr)
            guardedcall (0u, [&] { return held->release(); });
}

tresult PLUGIN_API factoryfront::queryInterface (const TUID interfaceid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    // The two newer interfaces are offered only when the inner factory has them, so a host never
    // obtains one whose calls could not be forwarded.
    const bool offered = FUnknownPrivate::iidEqual (interfaceid, FUnknown::iid) || FUnknownPrivate::iidEqual (interfaceid, IPluginFactory::iid)
                         || (factory2 != nullptr && FUnknownPrivate::iidEqual (interfaceid, IPluginFactory2::iid))
                         || (factory3 != nullptr && FUnknownPrivate::iidEqual (interfaceid, IPluginFactory3::iid));
    if (! offered)
        return kNoInterface;
    *obj = static_cast<IPluginFactory3*> (this);
    // The factory interfaces derive from one another in a single line, so the one pointer stored
    // above serves for every interface offered.
    addRef();
    return kResultOk;
}

tresult PLUGIN_API factoryfront::getFactoryInfo (PFactoryInfo* info)
{
    return guardedcall (kInternalError, [&] { return factory->getFactoryInfo (info); });
}

int32 PLUGIN_API factoryfront::countClasses()
{
    return guardedcall (int32 (0), [&] { return factory->countClasses(); });
}

tresult PLUGIN_API factoryfront::getClassInfo (int32 index, PClassInfo* info)
{
    return guardedcall (kInternalError, [&] { return factory->getClassInfo (index, info); });
}

tresult PLUGIN_API factoryfront::getClassInfo2 (int32 index, PClassInfo2* info)
{
    if (factory2 == nullptr)
        return kNotImplemented;
    return guardedcall (kInternalError, [&] { return factory2->getClassInfo2 (index, info); });
}

tresult PLUGIN_API factoryfront::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    if (factory3 == nullptr)
        return kNotImplemented;
    return guardedcall (kInternalError, [&] { return factory3->getClassInfoUnicode (index, info); });
}

tresult PLUGIN_API factoryfront::setHostContext (FUnknown* context)
{
    if (factory3 == nullptr)
        return kNotImplemented;
    return guardedcall (kInternalError, [&] { return factory3->setHostContext (context); });
}

bool factoryfront::iscomponentclass (FIDString cid)
{
    if (cid == nullptr)
        return false;
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo info {};
        // A class id is 16 raw bytes that may contain zeros, so it is compared with memcmp, not as
        // a string. The first class with that id settles the answer by its category.
        if (factory->getClassInfo (i, &info) == kResultOk && std::memcmp (info.cid, cid, sizeof (TUID)) == 0)
            return std::strncmp (info.category, kVstAudioEffectClass, PClassInfo::kCategorySize) == 0;
    }
    return false;
}

tresult PLUGIN_API factoryfront::createInstance (FIDString cid, FIDString interfaceid, void** obj)
{
    return guardedcall (kInternalError, [&]
    {
        // Null arguments and classes of other categories go to the inner factory unchanged, which
        // decides what to answer.
        if (obj != nullptr && interfaceid != nullptr && iscomponentclass (cid))
            return createcomponent (cid, interfaceid, obj);
        return factory->createInstance (cid, interfaceid, obj);
    });
}

// JUCE's component, asked for as IComponent, inside a front that answers the
// host's interface.
tresult factoryfront::createcomponent (FIDString cid, FIDString interfaceid, void** obj)
{
    *obj = nullptr;
    void* inner = nullptr;
    const auto created = factory->createInstance (cid, Vst::IComponent::iid, &inner);
    // A failure code is passed on as it is; success without an object becomes kNoInterface, so the
    // host never sees success with a null pointer.
    if (created != kResultOk || inner == nullptr)
        return created != kResultOk ? created : kNoInterface;
    componentfront* front = nullptr;
    try
    {
        front = new componentfront (static_cast<Vst::IComponent*> (inner));
    }
    catch (const std::bad_alloc&)
    {
        // When the allocation fails, the constructor has not taken over the reference, so it is
        // still ours to release.
        static_cast<Vst::IComponent*> (inner)->release();
        return kOutOfMemory;
    }
    catch (const std::invalid_argument&)
    {
        return kNoInterface; // the front has released the component
    }
    TUID wanted;
    // The host's id arrives as a char pointer, while queryInterface takes a TUID, hence the copy
    // of its 16 bytes.
    std::memcpy (wanted, interfaceid, sizeof (TUID));
    const auto result = front->queryInterface (wanted, obj);
    // Drops the creator's reference. After a successful query for IComponent the count goes 1, 2,
    // 1 and the host owns what is left; after a refused one it reaches 0 and the front is deleted.
    front->release();
    return result;
}
} // namespace velloranvst3
