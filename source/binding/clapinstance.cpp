#include "source/binding/clapinstance.h"

#include "source/curves/curveparams.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace velloranclap
{
namespace
{
// Which instance is applying a change that came from the host on this thread
// (its listener callbacks must not send it back), and which instance runs
// process or an active flush on this thread (no request_flush from there).
thread_local const instance* applyingfromhost = nullptr;
thread_local const instance* onaudiothread = nullptr;

class scopedflag
{
public:
    scopedflag (const instance*& flagin, const instance* value) : flag (flagin), previous (flagin) { flag = value; }
    ~scopedflag() { flag = previous; }

private:
    const instance*& flag;
    const instance* previous;
};

// JUCE's message manager and shared objects, held while any instance lives.
// Created and released on the host's main thread.
std::mutex jucelock;
int juceusers = 0;
juce::ScopedJuceInitialiser_GUI* juceinitialiser = nullptr;

void acquirejuce()
{
    const std::lock_guard<std::mutex> guard (jucelock);
    if (juceusers++ == 0)
        juceinitialiser = new juce::ScopedJuceInitialiser_GUI();
}

void releasejuce()
{
    const std::lock_guard<std::mutex> guard (jucelock);
    if (--juceusers == 0)
    {
        delete juceinitialiser;
        juceinitialiser = nullptr;
    }
}

// Largest state chunk accepted from a host.
constexpr size_t maxstatesize = 64u << 20;

// ---- trampolines ----------------------------------------------------------

bool plugininit (const clap_plugin* p) { return instance::from (p)->init(); }
void plugindestroy (const clap_plugin* p) { delete instance::from (p); }
bool pluginactivate (const clap_plugin* p, double rate, uint32_t minframes, uint32_t maxframes)
{
    return instance::from (p)->activate (rate, minframes, maxframes);
}
void plugindeactivate (const clap_plugin* p) { instance::from (p)->deactivate(); }
bool pluginstart (const clap_plugin* p) { return instance::from (p)->startprocessing(); }
void pluginstop (const clap_plugin* p) { instance::from (p)->stopprocessing(); }
void pluginreset (const clap_plugin* p) { instance::from (p)->reset(); }
clap_process_status pluginprocess (const clap_plugin* p, const clap_process* process)
{
    return process == nullptr ? clap_process_error : instance::from (p)->process (*process);
}
const void* pluginextension (const clap_plugin* p, const char* id) { return instance::from (p)->getextension (id); }
void pluginmainthread (const clap_plugin* p) { instance::from (p)->onmainthread(); }

uint32_t portscount (const clap_plugin* p, bool isinput) { return instance::from (p)->portcount (isinput); }
bool portsget (const clap_plugin* p, uint32_t index, bool isinput, clap_audio_port_info* info)
{
    return info != nullptr && instance::from (p)->portinfo (index, isinput, *info);
}
const clap_plugin_audio_ports audioportsextension { portscount, portsget };

uint32_t paramscount (const clap_plugin* p) { return instance::from (p)->paramcount(); }
bool paramsinfo (const clap_plugin* p, uint32_t index, clap_param_info* info)
{
    return info != nullptr && instance::from (p)->paraminfo (index, *info);
}
bool paramsvalue (const clap_plugin* p, clap_id id, double* value)
{
    return value != nullptr && instance::from (p)->paramvalue (id, *value);
}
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
const clap_plugin_params paramsextension { paramscount, paramsinfo, paramsvalue, paramstotext, paramsfromtext, paramsflush };

bool statesave (const clap_plugin* p, const clap_ostream* stream)
{
    return stream != nullptr && stream->write != nullptr && instance::from (p)->save (*stream);
}
bool stateload (const clap_plugin* p, const clap_istream* stream)
{
    return stream != nullptr && stream->read != nullptr && instance::from (p)->load (*stream);
}
const clap_plugin_state stateextension { statesave, stateload };

uint32_t latencyget (const clap_plugin*) { return 0; }
const clap_plugin_latency latencyextension { latencyget };

uint32_t tailget (const clap_plugin* p) { return instance::from (p)->tail(); }
const clap_plugin_tail tailextension { tailget };

bool renderhardrealtime (const clap_plugin*) { return false; }
bool renderset (const clap_plugin* p, clap_plugin_render_mode mode) { return instance::from (p)->setrendermode (mode); }
const clap_plugin_render renderextension { renderhardrealtime, renderset };

void copytext (const juce::String& text, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    const char* utf8 = text.toRawUTF8();
    size_t length = std::min (std::strlen (utf8), capacity - 1);
    // Never cut a multi-byte character in two.
    while (length > 0 && length < std::strlen (utf8) && (static_cast<unsigned char> (utf8[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy (out, utf8, length);
    out[length] = 0;
}
} // namespace

const clap_plugin_descriptor& descriptor()
{
    static const char* const features[] = { "audio-effect", "reverb", "mono", "stereo", "surround", "ambisonic", nullptr };
    static const clap_plugin_descriptor d {
        clap_version_current,
        "com.orchardly.Velloran",
        "Velloran",
        "orchardly",
        "https://orchardly.example/velloran",
        "",
        "",
        "1.0.0",
        "Multi-curve reverb delay.",
        features,
    };
    return d;
}

// ---- lifecycle --------------------------------------------------------------

instance::instance (const clap_host* hostin) : host (hostin)
{
    clapplugin.desc = &descriptor();
    clapplugin.plugin_data = this;
    clapplugin.init = plugininit;
    clapplugin.destroy = plugindestroy;
    clapplugin.activate = pluginactivate;
    clapplugin.deactivate = plugindeactivate;
    clapplugin.start_processing = pluginstart;
    clapplugin.stop_processing = pluginstop;
    clapplugin.reset = pluginreset;
    clapplugin.process = pluginprocess;
    clapplugin.get_extension = pluginextension;
    clapplugin.on_main_thread = pluginmainthread;
}

instance::~instance()
{
    if (processor != nullptr)
    {
        if (active)
            deactivate();
        processor->removeListener (this);
        processor->setPlayHead (nullptr);
        processor.reset();
    }
    if (jucereferenced)
        releasejuce();
}

bool instance::init()
{
    if (processor != nullptr)
        return true;
    try
    {
        acquirejuce();
        jucereferenced = true;
        processor = std::make_unique<VelloranAudioProcessor>();
    }
    catch (...)
    {
        return false;
    }
    processor->setPlayHead (&playhead);

    const auto& all = processor->getParameters();
    byjuceindex.assign (static_cast<size_t> (all.size()), -1);
    for (const auto& known : parameterids)
    {
        auto* parameter = processor->apvts->getParameter (known.name);
        if (parameter == nullptr)
            continue;
        boundparameter b;
        b.id = known.id;
        b.parameter = parameter;
        b.paramid = parameter->paramID;
        b.raw = processor->apvts->getRawParameterValue (known.name);
        const auto& range = parameter->getNormalisableRange();
        b.minimum = range.start;
        b.maximum = range.end;
        b.defaultvalue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        b.isenum = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
        b.stepped = b.isenum || dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr;
        const int juceindex = parameter->getParameterIndex();
        if (juceindex >= 0 && juceindex < static_cast<int> (byjuceindex.size()))
            byjuceindex[static_cast<size_t> (juceindex)] = static_cast<int> (params.size());
        params.push_back (b);
    }
    processor->addListener (this);

    if (host != nullptr && host->get_extension != nullptr)
    {
        hostparams = static_cast<const clap_host_params*> (host->get_extension (host, clapids::params));
        hosttail = static_cast<const clap_host_tail*> (host->get_extension (host, clapids::tail));
    }
    return true;
}

bool instance::activate (double samplerate, uint32_t, uint32_t maxframes)
{
    if (processor == nullptr || active || ! std::isfinite (samplerate) || samplerate < 1.0 || maxframes < 1
        || maxframes > static_cast<uint32_t> (INT32_MAX))
        return false;
    tellotherlisteners();

    const int block = static_cast<int> (maxframes);
    channelcount = 2;
    aliasscratch.assign (static_cast<size_t> (channelcount) * maxframes, 0.0f);
    midi.ensureSize (16);

    processor->setRateAndBufferSizeDetails (samplerate, block);
    processor->setNonRealtime (offline);
    // The processor takes its channel count from its bus layout, so the first
    // block finds everything allocated and the first build under way.
    processor->prepareToPlay (samplerate, block);

    activerate = samplerate;
    maxblock = maxframes;
    reportedtail = tail();
    playhead.clear();
    active = true;
    return true;
}

void instance::deactivate()
{
    if (! active)
        return;
    processor->releaseResources();
    active = false;
    tellotherlisteners();
}

void instance::reset()
{
    if (processor != nullptr)
        processor->reset();
}

const void* instance::getextension (const char* id) const
{
    if (id == nullptr)
        return nullptr;
    if (std::strcmp (id, clapids::audioports) == 0)
        return &audioportsextension;
    if (std::strcmp (id, clapids::params) == 0)
        return &paramsextension;
    if (std::strcmp (id, clapids::state) == 0)
        return &stateextension;
    if (std::strcmp (id, clapids::latency) == 0)
        return &latencyextension;
    if (std::strcmp (id, clapids::tail) == 0)
        return &tailextension;
    if (std::strcmp (id, clapids::render) == 0)
        return &renderextension;
    return nullptr;
}

void instance::onmainthread() { tellotherlisteners(); }

// ---- audio ------------------------------------------------------------------

clap_process_status instance::process (const clap_process& p)
{
    if (processor == nullptr || ! active)
        return clap_process_error;
    const scopedflag audio (onaudiothread, this);

    sendoutgoing (p.out_events);

    if (p.transport != nullptr)
        playhead.update (*p.transport);
    else
        playhead.clear();

    const uint32_t frames = p.frames_count;
    channelcount = 0;
    if (p.audio_outputs_count > 0 && p.audio_outputs != nullptr && p.audio_outputs[0].data32 != nullptr)
    {
        const auto& out = p.audio_outputs[0];
        channelcount = static_cast<int> (std::min<uint32_t> (out.channel_count, maxchannels));
        for (int c = 0; c < channelcount; ++c)
            channels[c] = out.data32[c];
        p.audio_outputs[0].constant_mask = 0;

        const clap_audio_buffer* in = p.audio_inputs_count > 0 && p.audio_inputs != nullptr
                                          && p.audio_inputs[0].data32 != nullptr
                                          ? &p.audio_inputs[0]
                                          : nullptr;
        const int inchannels = in != nullptr ? static_cast<int> (std::min<uint32_t> (in->channel_count, maxchannels)) : 0;
        // Inputs are copied into the outputs first; an input that is another
        // channel's output goes through the scratch buffer.
        bool crossed = false;
        for (int c = 0; c < std::min (inchannels, channelcount); ++c)
            for (int d = 0; d < channelcount; ++d)
                crossed = crossed || (d != c && in->data32[c] == channels[d]);
        const bool scratchfits = aliasscratch.size() >= static_cast<size_t> (channelcount) * frames;
        for (int c = 0; c < channelcount; ++c)
        {
            if (c >= inchannels || in->data32[c] == nullptr)
                std::fill (channels[c], channels[c] + frames, 0.0f);
            else if (crossed && scratchfits)
                std::copy (in->data32[c], in->data32[c] + frames, aliasscratch.data() + static_cast<size_t> (c) * frames);
            else if (in->data32[c] != channels[c])
                std::memmove (channels[c], in->data32[c], frames * sizeof (float));
        }
        if (crossed && scratchfits)
            for (int c = 0; c < std::min (inchannels, channelcount); ++c)
                if (in->data32[c] != nullptr)
                    std::copy (aliasscratch.data() + static_cast<size_t> (c) * frames,
                               aliasscratch.data() + static_cast<size_t> (c + 1) * frames, channels[c]);
    }

    // Host events at their sample position: the block is split there.
    uint32_t position = 0;
    const uint32_t count = p.in_events != nullptr && p.in_events->size != nullptr ? p.in_events->size (p.in_events) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const clap_event_header* e = p.in_events->get (p.in_events, i);
        if (e == nullptr)
            continue;
        const uint32_t time = std::min (e->time, frames);
        if (time > position)
        {
            render (position, time);
            position = time;
        }
        applyevent (*e, true);
    }
    render (position, frames);

    const uint32_t newtail = tail();
    if (newtail != reportedtail)
    {
        reportedtail = newtail;
        if (hosttail != nullptr && hosttail->changed != nullptr)
            hosttail->changed (host);
    }
    return clap_process_continue;
}

void instance::render (uint32_t start, uint32_t end)
{
    if (end <= start || channelcount == 0)
        return;
    view.setDataToReferTo (channels, channelcount, static_cast<int> (start), static_cast<int> (end - start));
    processor->processBlock (view, midi);
}

uint32_t instance::tail() const
{
    if (processor == nullptr || activerate <= 0.0)
        return 0;
    const double seconds = processor->getTailLengthSeconds();
    if (! std::isfinite (seconds) || seconds <= 0.0)
        return 0;
    const double samples = std::ceil (seconds * activerate - 1e-6);
    return static_cast<uint32_t> (std::min (samples, static_cast<double> (INT32_MAX - 1)));
}

bool instance::setrendermode (clap_plugin_render_mode mode)
{
    if (mode != clap_render_realtime && mode != clap_render_offline)
        return false;
    offline = mode == clap_render_offline;
    if (processor != nullptr)
        processor->setNonRealtime (offline);
    return true;
}

// ---- audio ports ------------------------------------------------------------

uint32_t instance::portcount (bool) const { return 1; }

bool instance::portinfo (uint32_t index, bool isinput, clap_audio_port_info& info) const
{
    if (index != 0)
        return false;
    info = clap_audio_port_info {};
    info.id = 0;
    copytext (isinput ? "Input" : "Output", info.name, sizeof (info.name));
    info.flags = clap_audio_port_is_main;
    info.channel_count = 2;
    info.port_type = clapids::portstereo;
    info.in_place_pair = 0; // the port with id 0 on the other side
    return true;
}

// ---- parameters -------------------------------------------------------------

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

double instance::clampvalue (const boundparameter& b, double value) const
{
    value = std::clamp (value, b.minimum, b.maximum);
    return b.stepped ? std::round (value) : value;
}

bool instance::paraminfo (uint32_t index, clap_param_info& info) const
{
    if (index >= params.size())
        return false;
    const auto& b = params[index];
    info = clap_param_info {};
    info.id = b.id;
    info.flags = clap_param_is_automatable | (b.stepped ? clap_param_is_stepped : 0u) | (b.isenum ? clap_param_is_enum : 0u);
    info.cookie = nullptr;
    copytext (b.parameter->getName (static_cast<int> (clap_name_size - 1)), info.name, sizeof (info.name));
    info.module[0] = 0;
    info.min_value = b.minimum;
    info.max_value = b.maximum;
    info.default_value = b.defaultvalue;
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
        const int index = choice->choices.indexOf (string, true);
        if (index < 0)
            return false;
        value = index;
        return true;
    }
    const float normalised = juce::jlimit (0.0f, 1.0f, b->parameter->getValueForText (string));
    value = clampvalue (*b, b->parameter->convertFrom0to1 (normalised));
    return std::isfinite (value);
}

void instance::applyevent (const clap_event_header& e, bool audiothread)
{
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
    else if (e.type == clap_event_transport_type && e.size >= sizeof (clap_event_transport) && audiothread)
        playhead.update (reinterpret_cast<const clap_event_transport&> (e));
}

void instance::applyonaudiothread (int index, double value)
{
    auto& b = params[static_cast<size_t> (index)];
    b.parameter->setValue (b.parameter->convertTo0to1 (static_cast<float> (clampvalue (b, value))));
    const float plain = b.parameter->convertFrom0to1 (b.parameter->getValue());
    if (b.raw != nullptr)
        b.raw->store (plain);
    processor->parameterChanged (b.paramid, plain);

    const uint32_t bit = 1u << static_cast<uint32_t> (index);
    if (toldbyhost.fetch_or (bit) == 0 && host != nullptr && host->request_callback != nullptr)
        host->request_callback (host);
}

void instance::applyonmainthread (int index, double value)
{
    auto& b = params[static_cast<size_t> (index)];
    const scopedflag fromhost (applyingfromhost, this);
    b.parameter->setValueNotifyingHost (b.parameter->convertTo0to1 (static_cast<float> (clampvalue (b, value))));
}

// Main thread: the listeners other than the processor (which heard it on the
// audio thread) hear of host changes here. The parameter tree passes a change
// on only when its stored value differs, so that value is first invalidated;
// the processor is taken off the tree's list meanwhile so that it does not
// hear the change twice (a second curve-slot change would rebuild again).
void instance::tellotherlisteners()
{
    if (processor == nullptr)
        return;
    uint32_t pending = toldbyhost.exchange (0);
    const scopedflag fromhost (applyingfromhost, this);
    for (size_t i = 0; pending != 0 && i < params.size(); ++i, pending >>= 1)
    {
        if ((pending & 1u) == 0)
            continue;
        auto& b = params[i];
        if (b.raw != nullptr)
            b.raw->store (std::numeric_limits<float>::quiet_NaN());
        processor->apvts->removeParameterListener (b.paramid, processor.get());
        b.parameter->sendValueChangedMessageToListeners (b.parameter->getValue());
        processor->apvts->addParameterListener (b.paramid, processor.get());
    }
}

void instance::flush (const clap_input_events* in, const clap_output_events* out)
{
    if (processor == nullptr)
        return;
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
            g.header = { sizeof (g), 0, clap_core_event_space_id, e.type, 0 };
            g.param_id = id;
            out->try_push (out, &g.header);
        }
    }
}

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
    const int index = byjuceindex[static_cast<size_t> (juceindex)];
    if (index < 0)
        return;
    outgoingevent e;
    e.type = type;
    e.parameter = static_cast<uint16_t> (index);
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

// ---- state ------------------------------------------------------------------

bool instance::save (const clap_ostream& stream)
{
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
        if (! processor->loadstate (chunk.data(), static_cast<int> (chunk.size())))
            return false;
    }
    if (hostparams != nullptr && hostparams->rescan != nullptr)
        hostparams->rescan (host, clap_param_rescan_values);
    return true;
}

} // namespace velloranclap
