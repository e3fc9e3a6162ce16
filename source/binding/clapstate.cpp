// "clap.state": the processor's state chunk through the host's streams
// (main thread). Streams may move any number of bytes per call.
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

bool statesave (const clap_plugin* p, const clap_ostream* stream)
{
    return stream != nullptr && stream->write != nullptr && instance::from (p)->save (*stream);
}
bool stateload (const clap_plugin* p, const clap_istream* stream)
{
    return stream != nullptr && stream->read != nullptr && instance::from (p)->load (*stream);
}
} // namespace

const clap_plugin_state stateextension { statesave, stateload };

bool instance::save (const clap_ostream& stream)
{
    assertmainthread();
    if (processor == nullptr)
        return false;
    juce::MemoryBlock chunk;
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

bool instance::load (const clap_istream& stream)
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
        const bool loaded = processor->loadstate (chunk.data(), static_cast<int> (chunk.size()));
        forwardlog(); // a refused or repaired chunk is logged
        if (! loaded)
            return false;
    }
    if (hostparams != nullptr && hostparams->rescan != nullptr)
        hostparams->rescan (host, clap_param_rescan_values);
    return true;
}
} // namespace velloranclap
