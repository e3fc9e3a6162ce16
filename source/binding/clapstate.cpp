// "clap.state" and "clap.state-context": the processor's state chunk through
// the host's streams (main thread). Streams may move any number of bytes per
// call.
//
// Contexts: a project save and a duplicate hold everything (every program, the
// current one, the editor's selected curve slot), as clap.state does; a preset
// save holds the current program alone. Whichever way a preset is loaded it
// replaces the current program only, and a full chunk loaded as a preset gives
// its current program, so that the three orders the standard calls equivalent
// (state save loaded as a preset, preset save loaded through clap.state, preset
// save loaded as a preset) give the same sound.
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/binding/clapthreads.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <vector>

namespace velloranclap
{
namespace
{
// Largest state chunk accepted from a host.
constexpr size_t maxstatesize = 64u << 20;

bool statesavein (const clap_plugin* p, const clap_ostream* stream, uint32_t context)
{
    return stream != nullptr && stream->write != nullptr && instance::from (p)->save (*stream, context);
}
bool stateloadin (const clap_plugin* p, const clap_istream* stream, uint32_t context)
{
    return stream != nullptr && stream->read != nullptr && instance::from (p)->load (*stream, context);
}
bool statesave (const clap_plugin* p, const clap_ostream* stream)
{
    return statesavein (p, stream, clap_state_context_for_project);
}
bool stateload (const clap_plugin* p, const clap_istream* stream)
{
    return stateloadin (p, stream, clap_state_context_for_project);
}
} // namespace

const clap_plugin_state stateextension { statesave, stateload };
const clap_plugin_state_context statecontextextension { statesavein, stateloadin };

bool instance::save (const clap_ostream& stream, uint32_t context)
{
    assertmainthread();
    if (processor == nullptr)
        return false;
    juce::MemoryBlock chunk;
    // An unknown context saves everything.
    if (context == clap_state_context_for_preset)
        processor->getprogramstate (chunk);
    else
        processor->getStateInformation (chunk);
    const auto* data = static_cast<const char*> (chunk.getData());
    const uint64_t size = chunk.getSize();
    uint64_t written = 0;
    while (written < size)
    {
        const int64_t n = stream.write (&stream, data + written, size - written);
        if (n <= 0 || static_cast<uint64_t> (n) > size - written)
            return false;
        written += static_cast<uint64_t> (n);
    }
    return true;
}

bool instance::load (const clap_istream& stream, uint32_t context)
{
    assertmainthread();
    if (processor == nullptr)
        return false;
    std::vector<char> chunk;
    char piece[4096];
    for (;;)
    {
        const int64_t n = stream.read (&stream, piece, sizeof (piece));
        if (n < 0 || n > static_cast<int64_t> (sizeof (piece)))
            return false;
        if (n == 0)
            break;
        if (chunk.size() + static_cast<size_t> (n) > maxstatesize)
            return false;
        chunk.insert (chunk.end(), piece, piece + n);
    }
    if (chunk.empty())
        return false;
    {
        // The processor reads the whole chunk before it changes anything and
        // refuses a damaged or foreign one, so the instance keeps its state.
        const scopedflag fromhost (applyingfromhost, this);
        const bool loaded = processor->loadstate (chunk.data(), static_cast<int> (chunk.size()),
                                                  context == clap_state_context_for_preset);
        forwardlog(); // a refused or repaired chunk is logged
        if (! loaded)
            return false;
    }
    // The host rereads the values from the main-thread callback it runs
    // next, not from inside this call: a host opening a session loads the
    // state and then restores its own copies of the values from the session,
    // and one that compared them now (before that) would take the load for
    // an edit and show the session as modified.
    valuesrescanpending = true;
    if (host != nullptr && host->request_callback != nullptr)
        host->request_callback (host);
    return true;
}
} // namespace velloranclap
