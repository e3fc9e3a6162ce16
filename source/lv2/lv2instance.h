#pragma once
// One plug-in instance as an LV2 host sees it: owns one
// VelloranAudioProcessor and answers the host's calls (lv2entry.cpp).
//
// Threads. The constructor (instantiate), activate, deactivate, save, restore
// and the destructor run on a host thread that is not the audio thread
// (LV2's instantiation class); run on the audio thread. The UI, when open,
// runs on the host's UI thread (lv2ui.h) and calls `tellotherlisteners`.
//
// Parameters are control input ports, read at the start of every run: a port
// whose value changed since the last run (and is a finite number) is clamped
// to its range, rounded for stepped parameters, and applied without a lock as
// the CLAP binding applies a host change on the audio thread; the other
// listeners of the parameter (the editor) hear of it from the UI's idle call.
// After a state restore the ports' next values are taken as they are, not
// applied: the restored chunk holds every parameter, and a host that had no
// ports to restore (sessions of the earlier build) would otherwise reset them
// to its defaults. A bundled preset (a program number) is the exception: the
// program is switched to, and the preset's port values the host sets apply.
// The host's bypass (the enabled port at 0) passes the input through and
// resets the processor.
//
// Blocks of any length are processed in chunks of at most `chunkframes`
// through the instance's own buffer; nothing is sized by the host's largest
// block, and nothing is allocated in run.
#include "source/lv2/lv2playhead.h"
#include "source/lv2/lv2ports.h"
#include "source/parameters/parametertable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

class VelloranAudioProcessor;

namespace velloranlv2
{
class lv2instance
{
public:
    // Null when the host's features or sample rate are refused (the reason
    // goes to the processor's log when there is a processor to log to).
    static std::unique_ptr<lv2instance> create (double rate, const LV2_Feature* const* features);
    ~lv2instance();

    void connect (uint32_t port, void* data);
    void activate();
    void deactivate();
    void run (uint32_t frames);

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    VelloranAudioProcessor& audioprocessor() const { return *processor; }
    // UI thread: the editor and other listeners hear of the changes the host
    // made through the ports since the last call.
    void tellotherlisteners();
    // The parameter's port (firstparameter + k) for a processor parameter
    // index; -1 for none.
    int portofparameter (int juceindex) const;
    // The plain value of parameter k (port order).
    float plainvalue (int k) const;
    // True on the thread that is telling listeners of host changes (their
    // callbacks must not send them back to the host).
    static bool tellingfromhost();

    static constexpr uint32_t chunkframes = 4096;

private:
    lv2instance() = default;
    bool readoptions (const LV2_Feature* const* features);
    void bindparameters();
    void readcontrols();
    void readfreewheel();
    void render (uint32_t start, uint32_t end);
    void bypass (uint32_t frames);
    void writenotifications();

    struct boundparameter
    {
        const parameterentry* entry = nullptr;
        juce::RangedAudioParameter* parameter = nullptr;
        juce::String paramid;
        std::atomic<float>* raw = nullptr;
        float lastport = 0.0f;
    };

    LV2_URID_Map* map = nullptr;
    LV2_URID statekey = 0, jucestatekey = 0, juceprogramkey = 0, stringtype = 0, chunktype = 0, inttype = 0, sequencetype = 0;
    bool jucereferenced = false;
    std::unique_ptr<VelloranAudioProcessor> processor;
    std::array<boundparameter, parametercount> params;
    std::array<int, 64> portbyjuceindex {};

    lv2playhead playhead;
    double rate = 0.0;
    int64_t maxblock = 4096;
    bool active = false;
    bool offline = false;
    bool firstrun = true;
    bool bypassed = false;
    std::atomic<bool> resyncports { false };
    std::atomic<uint32_t> toldbyhost { 0 };

    std::array<float*, 4> audio {};
    const LV2_Atom_Sequence* eventsin = nullptr;
    LV2_Atom_Sequence* notificationsout = nullptr;
    float* latencyout = nullptr;
    const float* freewheelin = nullptr;
    const float* enabledin = nullptr;
    std::array<const float*, parametercount> controls {};

    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
};
} // namespace velloranlv2
