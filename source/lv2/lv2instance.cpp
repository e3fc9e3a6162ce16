// Lifecycle of one instance: the host's features and options, activation,
// and the parameter ports' binding to the processor's parameters.
#include "source/lv2/lv2instance.h"

#include "source/lv2/lv2features.h"
#include "source/lv2/lv2juce.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "source/processor/hostlimits.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cstring>

namespace velloranlv2
{
namespace
{
// A whole-number option of the host's (Int or Long); false when it is not one.
bool integeroption (const LV2_Options_Option& o, LV2_URID inttype, LV2_URID longtype, int64_t& out)
{
    if (o.value == nullptr)
        return false;
    // Type and size must both match before the value is read, and the copy avoids assuming that
    // the host's pointer is aligned.
    if (o.type == inttype && o.size == sizeof (int32_t))
    {
        int32_t v;
        std::memcpy (&v, o.value, sizeof (v));
        out = v;
        return true;
    }
    if (o.type == longtype && o.size == sizeof (int64_t))
    {
        std::memcpy (&out, o.value, sizeof (out));
        return true;
    }
    return false;
}
} // namespace

std::unique_ptr<lv2instance> lv2instance::create (double samplerate, const LV2_Feature* const* features)
{
    auto* map = static_cast<LV2_URID_Map*> (const_cast<void*> (featuredata (features, LV2_URID__map)));
    // The URID map is required, since options, state keys and atoms are all told apart by mapped
    // numbers. The rate is checked here too, before anything is built.
    if (map == nullptr || map->map == nullptr || ! VelloranAudioProcessor::israteaccepted (samplerate))
        return nullptr;
    std::unique_ptr<lv2instance> self (new lv2instance());
    // Must be set before readoptions, which maps its option keys through it.
    self->map = map;
    self->rate = samplerate;
    if (! self->readoptions (features))
        return nullptr;
    try
    {
        acquirejuce();
        // Set only once acquirejuce has returned. If constructing the processor then throws, the
        // destructor of self gives the reference back; if acquirejuce itself throws, there is none
        // to give back.
        self->jucereferenced = true;
        self->processor = std::make_unique<VelloranAudioProcessor>();
    }
    catch (...)
    {
        return nullptr;
    }
    const auto m = [map] (const std::string& uri) { return map->map (map->handle, uri.c_str()); };
    const std::string uri = VELLORAN_LV2_URI;
    self->statekey = m (uri + statesuffix);
    self->jucestatekey = m (uri + jucestatesuffix);
    self->juceprogramkey = m (uri + juceprogramsuffix);
    self->stringtype = m (LV2_ATOM__String);
    self->chunktype = m (LV2_ATOM__Chunk);
    self->inttype = m (LV2_ATOM__Int);
    self->sequencetype = m (LV2_ATOM__Sequence);
    self->playhead.mapuris (*map);
    self->processor->setPlayHead (&self->playhead);
    // JUCE's tree starts its timer when constructed, so it is stopped here until a UI needs it.
    runparametertreetimer (self->processor->apvts(), false);
    // Needs the processor, whose tree the parameters are looked up in.
    self->bindparameters();
    return self;
}

// The host's block lengths: a maximum or nominal length that is not a
// positive number up to `maxhostblock` refuses the instance (a host that
// announces -1 or INT32_MAX frames is not sending what it says). None given:
// any length, in chunks.
bool lv2instance::readoptions (const LV2_Feature* const* features)
{
    const auto* options = static_cast<const LV2_Options_Option*> (featuredata (features, LV2_OPTIONS__options));
    if (options == nullptr)
        return true;
    const LV2_URID maxkey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominalkey = map->map (map->handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID inttypeid = map->map (map->handle, LV2_ATOM__Int);
    const LV2_URID longtypeid = map->map (map->handle, LV2_ATOM__Long);
    int64_t nominal = 0;
    bool hasmaximum = false;
    // The array has no length: an entry with both key 0 and a null value ends it.
    for (const auto* o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        if (o->key != maxkey && o->key != nominalkey)
            continue;
        int64_t value = 0;
        if (! integeroption (*o, inttypeid, longtypeid, value) || value < 1 || value > maxhostblock)
            return false;
        if (o->key == maxkey)
        {
            maxblock = value;
            hasmaximum = true;
        }
        else
            nominal = value;
    }
    // A maximum wins over a nominal length whichever comes first in the array. Nominal 512 alone
    // gives 512, nominal 512 with maximum 1024 gives 1024, and neither leaves the default of 4096.
    if (! hasmaximum && nominal > 0)
        maxblock = nominal;
    return true;
}

// The order matters: the processor is released, loses its pointer to the playhead member and is
// destroyed while JUCE's shared objects are still held. Also runs for an instance that create gave
// up on, where processor may be null.
lv2instance::~lv2instance()
{
    if (processor != nullptr)
    {
        if (active)
            deactivate();
        processor->setPlayHead (nullptr);
        processor.reset();
    }
    if (jucereferenced)
        releasejuce();
}

// Links each parameter port to its table entry and to the processor's parameter of the same id,
// and fills the reverse map from JUCE index to port. The two orders may differ, so neither index
// can stand in for the other.
void lv2instance::bindparameters()
{
    portbyjuceindex.fill (-1);
    for (uint32_t k = 0; k < parametercount; ++k)
    {
        auto& b = params[k];
        b.entry = &parameterat (static_cast<int> (k));
        b.paramid = b.entry->id;
        b.parameter = processor->apvts().getParameter (b.paramid);
        b.raw = processor->apvts().getRawParameterValue (b.paramid);
        const int index = b.parameter != nullptr ? b.parameter->getParameterIndex() : -1;
        // Parameter ports start at firstparameter, which is 9, so k = 3 is port 12. A parameter
        // that was not found, or whose index lies beyond the array, gets no entry and
        // portofparameter answers -1 for it.
        if (index >= 0 && index < static_cast<int> (portbyjuceindex.size()))
            portbyjuceindex[static_cast<size_t> (index)] = static_cast<int> (firstparameter + k);
    }
}

int lv2instance::portofparameter (int juceindex) const
{
    return juceindex >= 0 && juceindex < static_cast<int> (portbyjuceindex.size()) ? portbyjuceindex[static_cast<size_t> (juceindex)] : -1;
}

float lv2instance::plainvalue (int k) const
{
    const auto& b = params[static_cast<size_t> (k)];
    // getValue is normalised to 0..1, and the parameter's own range turns it into the value the
    // port carries. An unbound parameter reads as 0.
    return b.parameter == nullptr ? 0.0f : b.parameter->convertFrom0to1 (b.parameter->getValue());
}

// Only stores the pointer; the host may connect ports again between runs, so no value is read
// here. The tests follow the order of the port enum: the first takes the four audio ports, and the
// last is reached only from firstparameter on, so port 12 lands in controls[3]. Numbers from
// portcount up are ignored.
void lv2instance::connect (uint32_t port, void* data)
{
    if (port < events)
        audio[port] = static_cast<float*> (data);
    else if (port == events)
        eventsin = static_cast<const LV2_Atom_Sequence*> (data);
    else if (port == notifications)
        notificationsout = static_cast<LV2_Atom_Sequence*> (data);
    else if (port == latency)
        latencyout = static_cast<float*> (data);
    else if (port == freewheel)
        freewheelin = static_cast<const float*> (data);
    else if (port == enabled)
        enabledin = static_cast<const float*> (data);
    else if (port < portcount)
        controls[port - firstparameter] = static_cast<const float*> (data);
}

// Whatever cannot be allocated leaves the instance inactive (run passes
// silence); no exception crosses the C interface.
void lv2instance::activate()
{
    if (active)
        return;
    const int block = static_cast<int> (maxblock);
    try
    {
        // Sized to the smaller of the host's block and one chunk: a maximum of 8192 gives 4096
        // frames, a maximum of 256 gives 256.
        scratch.setSize (2, static_cast<int> (std::min<int64_t> (maxblock, chunkframes)));
        midi.ensureSize (16);
        // prepareToPlay does not store the rate and block size in JUCE's base class, so they are
        // set first for code that asks the processor for them.
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->setNonRealtime (offline);
        processor->prepareToPlay (rate, block);
    }
    catch (const std::exception& e)
    {
        // Undoes a preparation that stopped halfway. Since active stays false, a later activate
        // starts again from the beginning.
        processor->releaseResources();
        scratch = {};
        processor->debug ("Could not activate at " + juce::String (rate, 0) + " Hz: "
                          + (dynamic_cast<const std::bad_alloc*> (&e) != nullptr ? juce::String ("not enough memory") : juce::String (e.what())));
        return;
    }
    // Forgets the transport of the previous activation: getPosition reports nothing until the host
    // sends a new position.
    playhead.clear();
    active = true;
}

void lv2instance::deactivate()
{
    // Makes a repeated call harmless, and lets the destructor and the host both ask for it.
    if (! active)
        return;
    processor->releaseResources();
    active = false;
}
} // namespace velloranlv2
