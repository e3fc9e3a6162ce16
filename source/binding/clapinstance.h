#pragma once
// One plug-in instance as a CLAP host sees it: owns one VelloranAudioProcessor
// and answers the host's calls and the extensions the plug-in offers
// (audio-ports and their layouts, params with modulation, state and its
// contexts, remote controls, latency, tail, render, preset-load, gui,
// context-menu, timer and fd callbacks). The methods of each extension live in
// that extension's file (see clapextensions.h).
//
// Threads. init, destroy, activate, deactivate, on_main_thread, the state
// calls, the parameter queries and flush-while-inactive run on the host's main
// thread, as do the gui calls and the timer and fd callbacks (which run
// JUCE's message loop there); start/stop_processing, reset, process and flush-while-active on its
// audio thread. The processor's listener callbacks (changes made inside the
// plug-in) run on whichever thread made the change.
//
// Host parameter changes on the audio thread are applied at their sample
// position (the block is split there): the parameter's value and the
// parameter tree's raw value are stored, and the processor's parameterChanged
// is called directly, so the audio thread takes no lock. The other listeners
// of that parameter (editor, attachments) hear of it on the main thread, from
// on_main_thread after request_callback. Changes made inside the plug-in reach
// the host as gesture begin / value / gesture end events from the next process
// or flush; changes that came from the host are never sent back.
#include "source/binding/clap_abi.h"
#include "source/binding/clapgui.h"
#include "source/binding/clapmessageloop.h"
#include "source/binding/clapportlayout.h"
#include "source/binding/clapsupport.h"
#include "source/parameters/parametertable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

class VelloranAudioProcessor;

namespace velloranclap
{
// The plug-in's descriptor (shared by the factory and every instance).
const clap_plugin_descriptor& descriptor();

// The CLAP id of parameter `parameterid` (its entry's `clapid`), or
// clap_invalid_id.
clap_id clapidof (std::string_view parameterid);

class instance final : private juce::AudioProcessorListener
{
public:
    explicit instance (const clap_host* host);
    ~instance() override;

    const clap_plugin* plugin() const { return &clapplugin; }
    // The processor (after init): for the editor and for tests in-process.
    VelloranAudioProcessor* audioprocessor() const { return processor.get(); }
    static instance* from (const clap_plugin* p) { return static_cast<instance*> (p->plugin_data); }

    // clap_plugin
    bool init();
    bool activate (double samplerate, uint32_t minframes, uint32_t maxframes);
    void deactivate();
    bool startprocessing() { return processor != nullptr; }
    void stopprocessing() {}
    void reset();
    clap_process_status process (const clap_process& p);
    const void* getextension (const char* id) const;
    void onmainthread();

    // audio-ports, audio-ports-config, configurable-audio-ports (main thread;
    // a layout is taken only while inactive)
    uint32_t portcount (bool isinput) const;
    bool portinfo (uint32_t index, bool isinput, clap_audio_port_info& info) const;
    bool configinfo (uint32_t index, clap_audio_ports_config& config) const;
    bool selectconfig (clap_id id);
    bool canapplyconfiguration (const clap_audio_port_configuration_request* requests, uint32_t count) const;
    bool applyconfiguration (const clap_audio_port_configuration_request* requests, uint32_t count);
    const portlayout& currentlayout() const { return layout; }

    // surround, ambisonic (main thread)
    bool channelmasksupported (uint64_t mask) const;
    uint32_t channelmap (bool isinput, uint32_t port, uint8_t* map, uint32_t capacity) const;
    bool ambisonicsupported (const clap_ambisonic_config& config) const;
    bool ambisonicconfig (bool isinput, uint32_t port, clap_ambisonic_config& config) const;

    // preset-load (main thread): a program of the bundled location, by its
    // number, switched as setCurrentProgram does.
    bool loadpreset (uint32_t kind, const char* location, const char* key);

    // params
    uint32_t paramcount() const { return static_cast<uint32_t> (params.size()); }
    bool paraminfo (uint32_t index, clap_param_info& info) const;
    bool paramvalue (clap_id id, double& value) const;
    bool valuetotext (clap_id id, double value, char* out, uint32_t capacity) const;
    bool texttovalue (clap_id id, const char* text, double& value) const;
    void flush (const clap_input_events* in, const clap_output_events* out);

    // state and state-context (a context of clap_state_context_*; clap.state
    // saves and loads as for a project)
    bool save (const clap_ostream& stream, uint32_t context);
    bool load (const clap_istream& stream, uint32_t context);

    // remote-controls (main thread)
    uint32_t remotepagecount() const;
    bool remotepage (uint32_t index, clap_remote_controls_page& page) const;

    // tail and render
    uint32_t tail() const;
    bool setrendermode (clap_plugin_render_mode mode);

    // Main thread: the diagnostic log's lines not yet sent go to the host's log.
    void forwardlog();

    // gui (main thread; created only when JUCE's message loop can run from
    // the host's timers or descriptors): embedded or floating
    bool guicreate (bool floating);
    void guidestroy();
    bool guisetscale (double scale);
    bool guisize (uint32_t& width, uint32_t& height) const;
    bool guicanresize() const;
    bool guiadjustsize (uint32_t& width, uint32_t& height) const;
    bool guisetsize (uint32_t width, uint32_t height);
    bool guisetparent (clap_xwnd window);
    bool guisettransient (clap_xwnd window);
    void guisuggesttitle (const char* title);
    bool guisetvisible (bool visible);
    // context-menu (main thread): the plug-in's items in the host's menus
    bool menupopulate (const clap_context_menu_target* target, const clap_context_menu_builder& builder);
    bool menuperform (const clap_context_menu_target* target, clap_id action);
    // timer-support, posix-fd-support (main thread)
    void ontimer (clap_id id);
    void onfd (int fd, clap_posix_fd_flags flags);

private:
    struct boundparameter
    {
        // The parameter's entry and its place in the parameter table.
        const parameterentry* entry = nullptr;
        int index = -1;
        clap_id id = clap_invalid_id;
        juce::RangedAudioParameter* parameter = nullptr;
        juce::String paramid;
        std::atomic<float>* raw = nullptr;
        // Continuous parameters take host modulation.
        bool modulatable() const { return ! entry->isstepped(); }
    };

    void bindparameters();
    const boundparameter* find (clap_id id) const;
    bool uselayout (const portlayout& l);
    void tellhostportschanged();
    // Builds with thread checks (VELLORAN_THREADCHECKS, and debug builds):
    // the host's thread-check confirms the calling thread; a call on the wrong
    // thread is reported to the host's log as host misbehaviour, naming
    // `function` and the thread (no log: printed, then abort). Other builds
    // make no check.
    void assertmainthread (const char* function = __builtin_FUNCTION()) const;
    void assertaudiothread (const char* function = __builtin_FUNCTION()) const;
    void reportwrongthread (const char* function, const char* expected) const;
    int findindex (clap_id id) const;
    double clampvalue (const boundparameter& b, double value) const;

    // Host changes: on the audio thread (lock-free, listeners told later on the
    // main thread) and on the main thread while inactive (everyone told at once).
    void applyonaudiothread (int index, double value);
    void applyonmainthread (int index, double value);
    void applyevent (const clap_event_header& e, bool audiothread);
    void tellotherlisteners();
    void sendoutgoing (const clap_output_events* out);
    void requestflush();
    void render (uint32_t start, uint32_t end);

    // juce::AudioProcessorListener: changes not caused by the host.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void queueoutgoing (uint16_t type, int juceindex, float normalised);

    clap_plugin clapplugin {};
    const clap_host* host;
    const clap_host_params* hostparams = nullptr;
    const clap_host_tail* hosttail = nullptr;
    const clap_host_audio_ports* hostaudioports = nullptr;
    const clap_host_preset_load* hostpresetload = nullptr;
    const clap_host_log* hostlog = nullptr;
    const clap_host_thread_check* hostthreadcheck = nullptr;
    const clap_host_gui* hostgui = nullptr;
    const clap_host_context_menu* hostcontextmenu = nullptr;

    bool jucereferenced = false;
    std::unique_ptr<VelloranAudioProcessor> processor;
    // Destroyed before the processor (the editor refers to it), the loop
    // after the editor and before JUCE goes.
    std::unique_ptr<messageloop> loop;
    std::unique_ptr<clapgui> gui;
    std::vector<boundparameter> params;
    std::vector<int> byjuceindex; // processor parameter index -> index in params

    clapplayhead playhead;
    outgoingqueue outgoing { 4096 };
    std::atomic<uint32_t> toldbyhost { 0 }; // parameters whose other listeners wait for the main thread

    portlayout layout; // stereo until the host asks for another
    juce::String loggedtext; // the diagnostic log as last forwarded

    bool active = false;
    bool offline = false;
    // Main thread: a state load waits for the host's next callback to have
    // the values reread.
    bool valuesrescanpending = false;
    // Main thread: when the loop's timer next forwards the log.
    uint64_t nextlogms = 0;
    double activerate = 0.0;
    uint32_t maxblock = 0;
    uint32_t reportedtail = 0;
    uint32_t seenbursts = 0; // audio thread: bursts of non-finite input already announced

    // Audio scratch, sized in activate.
    // `view` refers to the host's buffers; `scratch` (the layout's channels by
    // `blockchunk` frames) carries blocks whose inputs alias other channels'
    // outputs, and layouts of 32 channels or more (JUCE allocates a buffer's
    // channel list for those whenever it is pointed at other memory).
    juce::AudioBuffer<float> view;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    static constexpr int maxchannels = static_cast<int> (maxlayoutchannels);
    static constexpr int viewchannels = 31;
    static constexpr uint32_t chunkframes = 4096;
    float* channels[maxchannels] {};
    const float* inputs[maxchannels] {};
    int channelcount = 0;
    bool throughscratch = false;
    uint32_t blockchunk = 0;
};
} // namespace velloranclap
