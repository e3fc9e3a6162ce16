#pragma once
// In-house base of the audio processor: an AudioProcessor that listens to its
// own parameter tree and owns what is not specific to one effect — the preset
// slots and their text operations, the parameter table, the per-user settings,
// the undo manager and the diagnostic log.
#include "framework/curveguard.h"
#include "framework/debuglog.h"
#include "framework/pluginparams.h"
#include "framework/pluginpreset.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class loomworks_dsp : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int slotcount = 20;

    loomworks_dsp (const BusesProperties& buses, juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~loomworks_dsp() override;

    // Text of slot `index` (message thread).
    virtual juce::String get_preset (int index, char separator);
    // Loads `text` into slot `index`; on failure the slot keeps its contents (message thread).
    virtual void set_preset (const juce::String& text, int index, char separator, bool printerrors);
    // The same character check as the curve text's, with the given separator.
    virtual bool is_valid_preset_string (juce::String text, char separator);

    void debug (const juce::String& message, bool flag = false) { log.debug (message, flag); }
    juce::String getdebugtext() const { return log.text(); }

    // Per-user settings (scale and language). Message thread.
    juce::PropertiesFile* getsettings();
    // Message thread: set the preference and write it to the settings file
    // (saved by the framework 3 s later, or when the processor goes).
    void storeuiscale (double scale);
    void storelanguage (bool isjapanese);
    // Editor scales outside this range are not taken from a settings file.
    static constexpr double minimumscale = 0.1;
    static constexpr double maximumscale = 10.0;
    static std::optional<double> readscale (const juce::String& text);
    static std::optional<int> readinteger (const juce::String& text);

    juce::UndoManager undomanager;
    // Message thread: records the parameter changes made so far in the current
    // undo transaction now. The parameter tree copies parameter values into
    // its state (where the undo manager sees them) only on a timer, which
    // would put them into whatever transaction is current by then.
    void flushundo() { apvts->copyState(); }
    std::unique_ptr<juce::AudioProcessorValueTreeState> apvts;

    std::array<pluginpreset, slotcount> presets;
    relaxed<int> currentpreset { 0 };
    int presetversion = 0;
    int paramcount = 16;
    pluginpreset currentstate;
    relaxed<int> selectedslot { 0 };
    std::atomic<bool> updatevis { false };
    pluginparams pots;
    // Guards the point arrays of every slot's curves (see curveguard).
    curveguard curvelock;

    double uiscale = -1.0;
    bool japanese = false;

protected:
    void opensettings (const juce::String& applicationname);
    void registerparameters();

private:
    juce::ApplicationProperties settings;
    debuglog log;
    juce::StringArray registeredids;
};
