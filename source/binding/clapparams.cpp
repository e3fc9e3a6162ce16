// "clap.params": the processor's parameters under stable CLAP ids, their
// text, and the two directions of change — host events (applied on the audio
// thread while active, on the main thread while not) and edits made inside the
// plug-in (queued lock-free and sent to the host from the next process or
// flush as gesture begin / value / gesture end).
//
// The continuous parameters take host modulation: a PARAM_MOD event sets an
// offset on top of the parameter's value that only the sound follows (the
// value, the host's automation and the saved state stay as they are) until the
// host sends 0. Only whole-instance offsets apply: the parameters declare no
// per-note, key, channel or port modulation.
#include "source/binding/clapextensions.h"
#include "source/binding/clapinstance.h"
#include "source/binding/claptext.h"
#include "source/binding/clapthreads.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloranclap
{
namespace
{
uint32_t paramscount (const clap_plugin* p) { return instance::from (p)->paramcount(); }
bool paramsinfo (const clap_plugin* p, uint32_t index, clap_param_info* info)
{
    return info != nullptr && instance::from (p)->paraminfo (index, *info);
}
bool paramsvalue (const clap_plugin* p, clap_id id, double* value)
{
    return value != nullptr && instance::from (p)->paramvalue (id, *value);
}
// Passes `out` on unchecked, because valuetotext itself refuses a null or empty buffer; the
// neighbours that turn a pointer into a reference must test it first.
bool paramstotext (const clap_plugin* p, clap_id id, double value, char* out, uint32_t capacity)
{
    return instance::from (p)->valuetotext (id, value, out, capacity);
}
bool paramsfromtext (const clap_plugin* p, clap_id id, const char* text, double* value)
{
    return text != nullptr && value != nullptr && instance::from (p)->texttovalue (id, text, *value);
}
void paramsflush (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
{
    instance::from (p)->flush (in, out);
}
} // namespace

// Filled by position, so the order has to follow the members of clap_plugin_params.
const clap_plugin_params paramsextension { paramscount, paramsinfo, paramsvalue, paramstotext, paramsfromtext, paramsflush };

// Reads the parameter table alone, so it works without an instance or a processor.
clap_id clapidof (std::string_view parameterid)
{
    const int index = parameterindexof (parameterid);
    return index < 0 ? clap_invalid_id : parameterat (index).clapid;
}

// Main thread, from init: resolves every parameter once.
void instance::bindparameters()
{
    const auto& all = processor->getParameters();
    // -1 marks a processor parameter that has no bound entry; queueoutgoing drops changes to
    // those.
    byjuceindex.assign (static_cast<size_t> (all.size()), -1);
    for (int j = 0; j < paramindex::count; ++j)
    {
        const auto& entry = parameterat (j);
        auto* parameter = processor->apvts().getParameter (entry.id);
        // A table entry the processor lacks is skipped, so a position in `params` can fall behind
        // the table index. If entry 2 were missing, entry 3 would sit at params[2] with index 3.
        // `index` is what the processor's own calls take; byjuceindex, the toldbyhost bits and
        // queued events use the position.
        if (parameter == nullptr)
            continue;
        boundparameter b;
        b.entry = &entry;
        b.index = j;
        b.id = entry.clapid;
        b.parameter = parameter;
        b.paramid = parameter->paramID;
        b.raw = processor->apvts().getRawParameterValue (entry.id);
        const int juceindex = parameter->getParameterIndex();
        // Must come before the push_back: the current size is the position this parameter is about
        // to take.
        if (juceindex >= 0 && juceindex < static_cast<int> (byjuceindex.size()))
            byjuceindex[static_cast<size_t> (juceindex)] = static_cast<int> (params.size());
        params.push_back (b);
    }
}

// Returns the position in `params`, not the table index. If two entries shared an id, the first
// would win.
int instance::findindex (clap_id id) const
{
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].id == id)
            return static_cast<int> (i);
    return -1;
}

const instance::boundparameter* instance::find (clap_id id) const
{
    const int i = findindex (id);
    return i < 0 ? nullptr : &params[static_cast<size_t> (i)];
}

// Takes and returns plain units. With a stepped range of 0 to 4, 9 becomes 4 and 2.5 becomes 3, as
// std::round takes halves away from zero. NaN passes through both steps, so callers check for
// finite values themselves.
double instance::clampvalue (const boundparameter& b, double value) const
{
    value = std::clamp (value, static_cast<double> (b.entry->minimum), static_cast<double> (b.entry->maximum));
    return b.entry->isstepped() ? std::round (value) : value;
}

bool instance::paraminfo (uint32_t index, clap_param_info& info) const
{
    if (index >= params.size())
        return false;
    const auto& b = params[index];
    info = clap_param_info {};
    info.id = b.id;
    const bool isenum = b.entry->kind == parameterkind::choice;
    info.flags = clap_param_is_automatable | (b.entry->isstepped() ? clap_param_is_stepped : 0u) | (isenum ? clap_param_is_enum : 0u)
                 | (b.modulatable() ? clap_param_is_modulatable : 0u);
    // With no cookie handed out, events are matched by param_id through findindex.
    info.cookie = nullptr;
    copytext (b.parameter->getName (static_cast<int> (clap_name_size - 1)), info.name, sizeof (info.name));
    info.module[0] = 0;
    // The range is in the entry's plain units, the same that paramvalue returns and value events
    // carry, not JUCE's 0 to 1.
    info.min_value = b.entry->minimum;
    info.max_value = b.entry->maximum;
    info.default_value = b.entry->defaultvalue;
    return true;
}

bool instance::paramvalue (clap_id id, double& value) const
{
    const auto* b = find (id);
    if (b == nullptr)
        return false;
    value = b->parameter->convertFrom0to1 (b->parameter->getValue());
    return true;
}

bool instance::valuetotext (clap_id id, double value, char* out, uint32_t capacity) const
{
    const auto* b = find (id);
    if (b == nullptr || out == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;
    const float normalised = b->parameter->convertTo0to1 (static_cast<float> (clampvalue (*b, value)));
    // One byte is kept for the terminator: a capacity of 256 asks for at most 255 characters.
    // Capacity 0 was refused above, since subtracting 1 from it would wrap to a huge number.
    const int maxlength = static_cast<int> (std::min<uint32_t> (capacity - 1, 1024));
    copytext (b->parameter->getText (normalised, maxlength), out, capacity);
    return true;
}

bool instance::texttovalue (clap_id id, const char* text, double& value) const
{
    const auto* b = find (id);
    if (b == nullptr)
        return false;
    const auto string = juce::String::fromUTF8 (text).trim();
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (b->parameter))
    {
        // The whole trimmed text must match a choice, ignoring case. The value is the choice's
        // position, so the third choice gives 2.
        const int index = choice->choices.indexOf (string, true);
        if (index < 0)
            return false;
        value = index;
        return true;
    }
    // getValueForText answers in 0 to 1. The result is limited there, turned into plain units and
    // clamped again, which also rounds stepped parameters. A NaN survives all of this and is
    // refused by the last line.
    const float normalised = juce::jlimit (0.0f, 1.0f, b->parameter->getValueForText (string));
    value = clampvalue (*b, b->parameter->convertFrom0to1 (normalised));
    return std::isfinite (value);
}

void instance::applyevent (const clap_event_header& e, bool audiothread)
{
    // Type numbers have meaning only within their event space, so this test precedes any look at
    // the type. Each branch then checks the size before its cast, so that a short event is not
    // read past its end. Transport events count only on the audio thread.
    if (e.space_id != clap_core_event_space_id)
        return;
    if (e.type == clap_event_param_value_type && e.size >= sizeof (clap_event_param_value))
    {
        const auto& v = reinterpret_cast<const clap_event_param_value&> (e);
        const int index = findindex (v.param_id);
        if (index < 0 || ! std::isfinite (v.value))
            return;
        if (audiothread)
            applyonaudiothread (index, v.value);
        else
            applyonmainthread (index, v.value);
    }
    else if (e.type == clap_event_param_mod_type && e.size >= sizeof (clap_event_param_mod))
    {
        const auto& m = reinterpret_cast<const clap_event_param_mod&> (e);
        const int index = findindex (m.param_id);
        // CLAP uses -1 for "any" in these four fields. An offset for key 60 alone, say, is ignored
        // rather than spread over the whole instance.
        if (index < 0 || m.note_id != -1 || m.port_index != -1 || m.channel != -1 || m.key != -1)
            return;
        const auto& b = params[static_cast<size_t> (index)];
        if (b.modulatable())
            processor->modulate (b.index, static_cast<float> (m.amount));
    }
    else if (e.type == clap_event_transport_type && e.size >= sizeof (clap_event_transport) && audiothread)
        playhead.update (reinterpret_cast<const clap_event_transport&> (e));
}

void instance::applyonaudiothread (int index, double value)
{
    auto& b = params[static_cast<size_t> (index)];
    // setValue stores without calling the parameter's listeners. The parameter tree therefore does
    // not refresh its raw value by itself, and the store below does it.
    b.parameter->setValue (b.parameter->convertTo0to1 (static_cast<float> (clampvalue (b, value))));
    // Read back from the parameter, so the raw value and the processor get what it really holds
    // after conversion, not the number the host sent.
    const float plain = b.parameter->convertFrom0to1 (b.parameter->getValue());
    if (b.raw != nullptr)
        b.raw->store (plain);
    processor->parameterChanged (b.paramid, plain);

    // Bit n stands for params[n], so the mask has room for positions 0 to 31. The host is asked
    // for a callback only when the mask was empty: position 3 sets 8 and asks, position 5 then
    // makes it 40 and rides on the same callback.
    const uint32_t bit = 1u << static_cast<uint32_t> (index);
    if (toldbyhost.fetch_or (bit) == 0 && host != nullptr && host->request_callback != nullptr)
        host->request_callback (host);
}

void instance::applyonmainthread (int index, double value)
{
    auto& b = params[static_cast<size_t> (index)];
    // setValueNotifyingHost calls this instance's own listener methods too. While this flag
    // stands, queueoutgoing drops what they report, so the host's change is not echoed back to it.
    const scopedflag fromhost (applyingfromhost, this);
    b.parameter->setValueNotifyingHost (b.parameter->convertTo0to1 (static_cast<float> (clampvalue (b, value))));
}

// Main thread: the listeners other than the processor (which heard it on the
// audio thread) hear of host changes here (the processor not twice: a second
// curve-slot change would rebuild again).
void instance::tellotherlisteners()
{
    if (processor == nullptr)
        return;
    // Taken and cleared in one step: a change that arrives during the loop finds an empty mask and
    // asks for another callback, so it is not lost.
    uint32_t pending = toldbyhost.exchange (0);
    const scopedflag fromhost (applyingfromhost, this);
    // Ends once no set bits remain. A mask of 40 reaches positions 3 and 5, and stops there.
    for (size_t i = 0; pending != 0 && i < params.size(); ++i, pending >>= 1)
    {
        if ((pending & 1u) == 0)
            continue;
        processor->tellotherlisteners (params[i].index);
    }
}

void instance::flush (const clap_input_events* in, const clap_output_events* out)
{
    if (processor == nullptr)
        return;
    // A missing event list counts as empty; the queued edits still go out, which is what a flush
    // asked for by requestflush needs.
    const uint32_t count = in != nullptr && in->size != nullptr ? in->size (in) : 0;
    if (active)
    {
        // Audio thread, not concurrently with process.
        const scopedflag audio (onaudiothread, this);
        sendoutgoing (out);
        for (uint32_t i = 0; i < count; ++i)
            if (const auto* e = in->get (in, i))
                applyevent (*e, true);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (const auto* e = in->get (in, i))
            applyevent (*e, false);
    sendoutgoing (out);
}

void instance::sendoutgoing (const clap_output_events* out)
{
    outgoingevent e;
    // Drains the queue even when there is nowhere to send, so without an output list the pending
    // edits are discarded, not kept for later.
    while (outgoing.pop (e))
    {
        if (out == nullptr || out->try_push == nullptr || e.parameter >= params.size())
            continue;
        const clap_id id = params[e.parameter].id;
        if (e.type == clap_event_param_value_type)
        {
            clap_event_param_value v {};
            v.header = { sizeof (v), 0, clap_core_event_space_id, clap_event_param_value_type, 0 };
            v.param_id = id;
            v.cookie = nullptr;
            // -1 in all four fields addresses the whole instance rather than a note, port, channel
            // or key.
            v.note_id = -1;
            v.port_index = -1;
            v.channel = -1;
            v.key = -1;
            v.value = e.value;
            out->try_push (out, &v.header);
        }
        else
        {
            clap_event_param_gesture g {};
            // The type is passed on as queued, either gesture begin or gesture end.
            g.header = { sizeof (g), 0, clap_core_event_space_id, e.type, 0 };
            g.param_id = id;
            out->try_push (out, &g.header);
        }
    }
}

// CLAP does not allow request_flush on the audio thread. A change made there stays in the queue.
void instance::requestflush()
{
    if (onaudiothread == this)
        return; // sent at the end of the flush or process under way
    if (hostparams != nullptr && hostparams->request_flush != nullptr)
        hostparams->request_flush (host);
}

void instance::queueoutgoing (uint16_t type, int juceindex, float normalised)
{
    if (applyingfromhost == this || juceindex < 0 || juceindex >= static_cast<int> (byjuceindex.size()))
        return;
    // Turns JUCE's parameter index into a position in `params`, which is what sendoutgoing looks
    // up.
    const int index = byjuceindex[static_cast<size_t> (juceindex)];
    if (index < 0)
        return;
    outgoingevent e;
    e.type = type;
    e.parameter = static_cast<uint16_t> (index);
    // JUCE reports 0 to 1 while the host expects plain units. Gestures carry no value, so the 0.0f
    // their callbacks pass is not read.
    if (type == clap_event_param_value_type)
        e.value = params[static_cast<size_t> (index)].parameter->convertFrom0to1 (normalised);
    if (outgoing.push (e))
        requestflush();
}

void instance::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    queueoutgoing (clap_event_param_value_type, parameterIndex, newValue);
}

void instance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    queueoutgoing (clap_event_param_gesture_begin_type, parameterIndex, 0.0f);
}

void instance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    queueoutgoing (clap_event_param_gesture_end_type, parameterIndex, 0.0f);
}

} // namespace velloranclap
