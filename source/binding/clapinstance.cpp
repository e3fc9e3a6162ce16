// Lifecycle of one instance: creation, init, activation, reset, the
// extension lookup and the main-thread callback. The extensions live in
// their own files (clapextensions.h lists them).
#include "source/binding/clapinstance.h"

#include "source/binding/clapextensions.h"
#include "source/binding/juceshared.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace velloranclap
{
namespace
{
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

// Every extension the plug-in offers, by its id and, where hosts written
// against its draft still ask by that name, the draft's id. The gui is
// offered to every host, so that a scanning host (which often offers no
// event loop) records that the plug-in has an editor; creating it needs the
// host's timers or descriptors and is refused without them.
struct offeredextension
{
    const char* id;
    const char* draftid;
    const void* extension;
};
const offeredextension offeredextensions[] = {
    { clapids::audioports, nullptr, &audioportsextension },
    { clapids::params, nullptr, &paramsextension },
    { clapids::state, nullptr, &stateextension },
    { clapids::statecontext, nullptr, &statecontextextension },
    { clapids::remotecontrols, clapids::remotecontrolsdraft, &remotecontrolsextension },
    { clapids::latency, nullptr, &latencyextension },
    { clapids::tail, nullptr, &tailextension },
    { clapids::render, nullptr, &renderextension },
    { clapids::audioportsconfig, nullptr, &audioportsconfigextension },
    { clapids::configurableaudioports, clapids::configurableaudioportsdraft, &configurableportsextension },
    { clapids::surround, clapids::surrounddraft, &surroundextension },
    { clapids::ambisonic, clapids::ambisonicdraft, &ambisonicextension },
    { clapids::presetload, clapids::presetloaddraft, &presetloadextension },
    { clapids::timersupport, nullptr, &timerextension },
    { clapids::posixfdsupport, nullptr, &fdextension },
    { clapids::contextmenu, clapids::contextmenudraft, &contextmenuextension },
    { clapids::gui, nullptr, &guiextension },
};
} // namespace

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
    gui.reset();
    loop.reset();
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
    // A build that fails (on the background pool) is logged, and the host is
    // asked for the main-thread callback that forwards the log: no timer runs
    // while no editor is open. No build runs before the first activation.
    processor->onbuildfailure ([this] (const juce::String& message)
    {
        processor->debug (message);
        if (host != nullptr && host->request_callback != nullptr)
            host->request_callback (host);
    });
    bindparameters();
    processor->addListener (this);

    if (host != nullptr && host->get_extension != nullptr)
    {
        const auto find = [this] (const char* id, const char* draftid = nullptr)
        {
            const void* e = host->get_extension (host, id);
            return e == nullptr && draftid != nullptr ? host->get_extension (host, draftid) : e;
        };
        hostparams = static_cast<const clap_host_params*> (find (clapids::params));
        hosttail = static_cast<const clap_host_tail*> (find (clapids::tail));
        hostaudioports = static_cast<const clap_host_audio_ports*> (find (clapids::audioports));
        hostpresetload = static_cast<const clap_host_preset_load*> (find (clapids::presetload, clapids::presetloaddraft));
        hostlog = static_cast<const clap_host_log*> (find (clapids::log));
        hostthreadcheck = static_cast<const clap_host_thread_check*> (find (clapids::threadcheck));
        hostgui = static_cast<const clap_host_gui*> (find (clapids::gui));
        hostcontextmenu = static_cast<const clap_host_context_menu*> (find (clapids::contextmenu, clapids::contextmenudraft));
    }
    assertmainthread();
    loop = messageloop::create (host);
    return true;
}

bool instance::activate (double samplerate, uint32_t, uint32_t maxframes)
{
    assertmainthread();
    if (processor == nullptr || active || maxframes < 1 || maxframes > static_cast<uint32_t> (INT32_MAX))
        return false;
    // A rate the engines are not made for is refused (the host may offer
    // another) and logged, rather than run at 10 MHz or at 1 Hz.
    if (! VelloranAudioProcessor::israteaccepted (samplerate))
    {
        processor->debug (VelloranAudioProcessor::unsupportedratetext (samplerate) + "; activation refused");
        forwardlog();
        return false;
    }
    tellotherlisteners();

    const int block = static_cast<int> (maxframes);
    channelcount = static_cast<int> (layout.channels);
    // Nothing here is sized by the largest block (which may be INT32_MAX
    // frames): the processor works in pieces, and blocks reach it in chunks.
    // Whatever cannot be allocated refuses the activation; no exception
    // crosses the C interface.
    try
    {
        blockchunk = std::min (maxframes, chunkframes);
        scratch.setSize (std::max (channelcount, 1), static_cast<int> (blockchunk));
        midi.ensureSize (16);
        processor->setRateAndBufferSizeDetails (samplerate, block);
        processor->setNonRealtime (offline);
        // The processor takes its channel count from its bus layout, so the first
        // block finds everything allocated and the first build under way.
        processor->prepareToPlay (samplerate, block);
    }
    catch (const std::exception& e)
    {
        processor->releaseResources();
        scratch = {};
        processor->debug ("Could not activate at " + juce::String (samplerate, 0) + " Hz with " + juce::String (channelcount)
                          + " channels: " + (dynamic_cast<const std::bad_alloc*> (&e) != nullptr ? juce::String ("not enough memory") : juce::String (e.what())));
        forwardlog();
        return false;
    }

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
    for (const auto& offered : offeredextensions)
        if (std::strcmp (id, offered.id) == 0 || (offered.draftid != nullptr && std::strcmp (id, offered.draftid) == 0))
            return offered.extension;
    return nullptr;
}

void instance::onmainthread()
{
    assertmainthread();
    tellotherlisteners();
    if (std::exchange (valuesrescanpending, false) && hostparams != nullptr && hostparams->rescan != nullptr)
        hostparams->rescan (host, clap_param_rescan_values);
    if (processor != nullptr)
        processor->reportnonfiniteinput();
    forwardlog();
}
} // namespace velloranclap
