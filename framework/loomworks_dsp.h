#pragma once
// In-house base of the audio processor: an AudioProcessor that listens to its
// own parameter tree and owns what is not specific to one effect — the
// parameter tree built from a parameter table, the preset text operations,
// the per-user settings, the undo manager and the diagnostic log.
#include "framework/debuglog.h"
#include "framework/parameterentry.h"
#include "framework/potentiometer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class loomworks_dsp : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // The host parameters are those of `table` (`count` entries, in order).
    loomworks_dsp (const BusesProperties& buses, const parameterentry* table, size_t count);
    ~loomworks_dsp() override;

    // Text of slot `index` (message thread).
    virtual juce::String get_preset (int index, char separator) = 0;
    // Loads `text` into slot `index`; on failure the slot keeps its contents (message thread).
    virtual void set_preset (const juce::String& text, int index, char separator, bool printerrors) = 0;
    // Whether `text` holds only what a preset text may hold, with the given separator.
    virtual bool is_valid_preset_string (juce::String text, char separator) = 0;

    void debug (const juce::String& message, bool flag = false) { log.debug (message, flag); }
    juce::String getdebugtext() const { return log.text(); }

    // Per-user settings (scale and language). Message thread.
    juce::PropertiesFile* getsettings();
    // Message thread: set the preference and write it to the settings file
    // (saved by the framework 3 s later, or when the processor goes).
    void storeuiscale (double newscale);
    void storelanguage (bool newjapanese);
    // Editor scales outside this range are not taken from a settings file.
    static constexpr double minimumscale = 0.1;
    static constexpr double maximumscale = 10.0;
    static std::optional<double> readscale (const juce::String& text);
    static std::optional<int> readinteger (const juce::String& text);

    // The undo history of parameter and curve-slot changes (message thread).
    juce::UndoManager& undomanager() { return undos; }
    // Message thread: records the parameter changes made so far in the current
    // undo transaction now. The parameter tree copies parameter values into
    // its state (where the undo manager sees them) only on a timer, which
    // would put them into whatever transaction is current by then.
    void flushundo() { tree->copyState(); }
    // The host parameters' tree (message thread; its parameters' values and
    // raw values may be read on any thread).
    juce::AudioProcessorValueTreeState& apvts() const { return *tree; }

    // One record per host parameter, in table order: entry, ramp, modulation.
    // Written by the audio thread.
    const std::vector<potentiometer>& potentiometers() const { return pots; }
    const int paramcount;

    // The editor's scale (-1: none chosen yet) and language, as the settings
    // file held them at construction or `store...` set them (message thread).
    double uiscale() const { return scale; }
    bool japanese() const { return isjapanese; }
    // The same for this instance only, the settings file left as it is
    // (tools and tests that draw the editor).
    void setuiscale (double newscale) { scale = newscale; }
    void setjapanese (bool newjapanese) { isjapanese = newjapanese; }

    // A change the processor already heard (on the audio thread, from a host)
    // told to the tree's other listeners (the editor, the host wrappers). The
    // tree passes a change on only when its stored value differs, so that
    // value is first invalidated; the processor is taken off the list
    // meanwhile so that it does not hear the change twice. Message thread.
    void tellotherlisteners (int index);

protected:
    std::vector<potentiometer> pots;

    void opensettings (const juce::String& applicationname);
    // Listens to every parameter, and gives each one's current plain value to
    // `take` (index, plain value) first.
    void registerparameters (const std::function<void (int, float)>& take);

private:
    juce::UndoManager undos;
    std::unique_ptr<juce::AudioProcessorValueTreeState> tree;
    double scale = -1.0;
    bool isjapanese = false;
    juce::ApplicationProperties settings;
    debuglog log;
    juce::StringArray registeredids;
};
