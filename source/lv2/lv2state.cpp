// The state interface (a host thread, not concurrently with run unless the
// host says otherwise; the processor's loader is made for loads while audio
// runs, as in CLAP).
//
// Saved: the processor's chunk (every program, the current one, the editor's
// selected curve slot: UTF-8 lines and a zero byte) as an atom:String under
// <plug-in URI#state>. Restored, in this order of preference:
// - <plug-in URI#state>: that chunk (a String, or a Chunk of the same bytes);
// - <plug-in URI:StateString>: the chunk as the earlier, JUCE-wrapped build
//   saved it (jucestatetext.h), so that its sessions and presets load;
// - <plug-in URI:Program>: a program number (the bundle's presets, and those
//   of the earlier build), switched to as the plug-in's program list does.
// Every chunk goes through the processor's one loader, which refuses a chunk
// that does not read and then keeps everything as it was.
#include "source/lv2/jucestatetext.h"
#include "source/lv2/lv2instance.h"

#include "source/processor/VelloranAudioProcessor.h"

#include <cstring>

namespace velloranlv2
{
namespace
{
// Largest state accepted from a host (as in the CLAP binding).
constexpr size_t maxstatesize = 64u << 20;
} // namespace

LV2_State_Status lv2instance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (store == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    // An atom:String's bytes end with exactly one zero byte, which the chunk has.
    if (chunk.getSize() == 0 || static_cast<const char*> (chunk.getData())[chunk.getSize() - 1] != '\0')
        chunk.append ("", 1);
    return store (handle, statekey, chunk.getData(), chunk.getSize(), stringtype, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status lv2instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (retrieve == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    size_t size = 0;
    uint32_t type = 0, flags = 0;

    const auto loadchunk = [this] (const void* data, size_t bytes)
    {
        if (data == nullptr || bytes == 0 || bytes > maxstatesize)
            return LV2_STATE_ERR_UNKNOWN;
        if (! processor->loadstate (data, static_cast<int> (bytes)))
            return LV2_STATE_ERR_UNKNOWN;
        resyncports = true;
        return LV2_STATE_SUCCESS;
    };

    if (const void* data = retrieve (handle, statekey, &size, &type, &flags))
    {
        if (type != stringtype && type != chunktype)
            return LV2_STATE_ERR_BAD_TYPE;
        return loadchunk (data, size);
    }
    if (const void* data = retrieve (handle, jucestatekey, &size, &type, &flags))
    {
        if (type != stringtype)
            return LV2_STATE_ERR_BAD_TYPE;
        const auto chunk = decodejucestate (static_cast<const char*> (data), size, maxstatesize);
        if (! chunk.has_value())
        {
            processor->debug ("Error loading saved data: the state text is damaged");
            return LV2_STATE_ERR_UNKNOWN;
        }
        return loadchunk (chunk->data(), chunk->size());
    }
    if (const void* data = retrieve (handle, juceprogramkey, &size, &type, &flags))
    {
        if (type != inttype || size != sizeof (int32_t))
            return LV2_STATE_ERR_BAD_TYPE;
        int32_t program = 0;
        std::memcpy (&program, data, sizeof (program));
        if (program < 0 || program >= processor->getNumPrograms())
            return LV2_STATE_ERR_UNKNOWN;
        // The preset's port values (the program's) follow from the host.
        processor->setCurrentProgram (program);
        return LV2_STATE_SUCCESS;
    }
    return LV2_STATE_ERR_NO_PROPERTY;
}
} // namespace velloranlv2
