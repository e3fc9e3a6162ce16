#pragma once
// The plug-in's audio processor. Construction, layouts, reset and parameter
// handling live in this class's lifecycle files; the real-time path in
// processblock.cpp and impulsebookkeeping.cpp; presets and state in source/presets.
#include "framework/curveguard.h"
#include "framework/functions.h"
#include "framework/loomworks_dsp.h"
#include "source/curves/curveparams.h"
#include "source/impulse/impulsebuilder.h"
#include "source/parameters/parametertable.h"
#include "source/presets/linereader.h"
#include "source/presets/pluginpreset.h"

#include "source/convolution/convolver.h"
#include "source/processor/nonfiniteinput.h"
#include "source/processor/shimmershifter.h"
#include "source/processor/vibratoclock.h"
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

class VelloranAudioProcessor : public loomworks_dsp
{
    // The first member, so the last to go: once an instance's engines and
    // buffers are freed, the C library gives the free memory back to the
    // system. It keeps large freed blocks otherwise, and a host that loads and
    // unloads the plug-in (a scan) would grow by a megabyte or more each time.
    struct freememoryreturn
    {
        ~freememoryreturn();
    } const returnfreememory {};

public:
    static constexpr int programcount = 18;
    // SoundTouch declares 16 channels, but its multi-channel filter asserts
    // fewer than 16 (and the Debian build keeps the assertion): a 16-channel
    // layout (third-order ambisonic) would abort the host.
    static constexpr int maxshimmerchannels = 15;
    static constexpr double maxsyncedseconds = 30.0;
    // Sample rates the processor runs at; at any other rate blocks pass
    // through untouched (and the CLAP binding refuses to activate).
    static constexpr double minimumrate = 8000.0;
    static constexpr double maximumrate = 768000.0;
    static bool israteaccepted (double rate) { return rate >= minimumrate && rate <= maximumrate; }
    // "Sample rate 4000 Hz is not supported (8000 to 768000 Hz)".
    static juce::String unsupportedratetext (double rate);
    // A rate as a message names it: "44100", "44100.5", "nan".
    static juce::String ratetext (double rate);
    // The wet path's input is limited to this magnitude (+120 dBFS): far above
    // any real signal, and low enough that the vibrato, the pitch shifter and
    // the convolution (the longest impulse sums some 2e7 products) stay finite
    // for any finite input.
    static constexpr float wetinputlimit = 1.0e6f;

    VelloranAudioProcessor();
    ~VelloranAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return "Velloran"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    // Forgets the signal (delay line, vibrato phase, engines' history and
    // tails, pitch shifter), as at every locate: audio thread, constant work,
    // no allocation. The impulse in use stays.
    void reset() override;
    // Input samples that are not finite numbers are replaced by silence in
    // place (dry path included) and counted in `nonfinite`.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return programcount; }
    int getCurrentProgram() override { return currentpreset; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    // Loads a chunk through `loadstate`.
    void setStateInformation (const void* data, int sizeInBytes) override;
    // What a state load found, for a caller that reports it in its own words
    // (the renderer); the log gets the same facts.
    struct stateproblems
    {
        // Why the chunk was refused ("stof", "the state is cut short") and the
        // line where reading stopped; empty when the chunk loaded.
        juce::String error;
        int line = 0;
        // Curves that broke the curve rules and were reset to their defaults:
        // "Invalid point data in the Volume curve of program 1 ("hall")".
        juce::StringArray resetcurves;
        // Values that were not numbers ("nan" or "inf" on a value line) and
        // were set to their defaults: "The Dry value of program 1 ("hall") was
        // not a number (line 7)".
        juce::StringArray resetvalues;
    };
    // Loads a state chunk (host thread). The whole chunk is read before anything
    // changes: a chunk that does not read, or is cut short (its last line
    // without its line feed), is refused, logged, and leaves every program,
    // the current program and the selection as they were; returns false then.
    // On success the current slot is applied to the parameters. A program
    // chunk, or any chunk with `currentprogramonly` (the chunk's current
    // program then), replaces the current slot only.
    bool loadstate (const void* data, int sizeInBytes, bool currentprogramonly = false, stateproblems* problems = nullptr);
    // The current program alone as a chunk that `loadstate` and
    // setStateInformation read (a host's preset; host thread).
    void getprogramstate (juce::MemoryBlock& destData);
    // Program names are one line of at most this many characters (longer
    // names, from a state or the host, are cut there).
    static constexpr int maxnamelength = 256;
    static juce::String programname (const juce::String& name);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // juce::AudioProcessorValueTreeState::Listener — any thread; lock-free.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // Host modulation of parameter `index` (table order): `offset` in plain
    // units on top of the parameter's value, for the audio path and the impulse
    // builds only; the parameter, the current slot and the saved state keep the
    // unmodulated value. 0 ends it. Any thread (the audio thread while
    // processing); lock-free, no allocation.
    void modulate (int index, float offset);
    // `value` of parameter `index` with its modulation, within the range.
    float modulatedvalue (int index, float value) const;

    // loomworks_dsp preset operations (message thread).
    juce::String get_preset (int index, char separator) override;
    void set_preset (const juce::String& text, int index, char separator, bool printerrors) override;
    // The same character check as the curve text's.
    bool is_valid_preset_string (juce::String text, char separator) override;

    // The preset slots: the first `programcount` are the host's programs.
    static constexpr int slotcount = 20;
    // Slot `index` (0 to slotcount - 1). Its values and seed may be read on any
    // thread; its name on the message thread; its curves inside `readprogram`,
    // or on the one thread that loads and edits (a tool with no host).
    const pluginpreset& program (int index) const { return presets[static_cast<size_t> (index)]; }
    const pluginpreset& currentprogram() const { return program (currentpreset); }
    // Calls `read` with slot `index` while holding the curve guard (message
    // thread; waits while the audio thread copies curves, never the reverse).
    template <typename Read>
    void readprogram (int index, Read&& read) const
    {
        const std::lock_guard<curveguard> guard (curvelock);
        read (program (index));
    }
    // What the audio path and the impulse builds use now: the current slot's
    // values as last set, and its seed (any thread; curves unused).
    const pluginpreset& livestate() const { return currentstate; }
    // Sets slot `index`'s seed; for the current slot the live seed too, and a
    // new impulse is requested (message thread).
    void seedprogram (int index, int64_t seed);

    // The curve slot the editor shows and edits: 0 the tail's volume curve,
    // 1 to 4 the slots (any thread reads; the message thread selects).
    int selectedcurveslot() const { return selectedslot; }
    void selectcurveslot (int slot) { selectedslot = std::clamp (slot, 0, 4); }

    // The editor reloads its curves once a state or preset load, a paste or a
    // reset changed them (any thread asks; the editor's timer takes it).
    void requestcurvereload() { updatevis = true; }
    bool curvereloadpending() const { return updatevis.load(); }
    bool takecurvereload() { return updatevis.exchange (false); }

    // First slot 1..4 whose curve-slot parameter holds `curvenumber` (1..7); -1 if none.
    int findcurve (int curvenumber) const;

    // Curve edits on the selected curve of the current slot (message thread).
    // The selected curve: curve 0 for slot 0 or an empty slot, else the slot's curve.
    int selectedcurve() const;
    // Replaces curve `index` (0..7) of the current slot with `points`;
    // refuses points that break the curve invariants.
    bool replacecurvepoints (int index, const std::vector<point>& points);
    // Callers pass a valid point index (middle points only for deletepoint).
    void movetension (int point, float tension);
    void deletepoint (int point);
    // Inserts (x, y) before the first later point; returns its index.
    int insertpoint (float x, float y);
    void movepoint (int point, float x, float y);
    // Replaces the selected curve's points (a drag that reordered points);
    // refuses points that break the curve invariants.
    bool replacecurvepoints (const std::vector<point>& points);
    // The current program's seed (the editor's seed button); no undo step.
    void reseed (int64_t seed);
    void resetcurve();
    // A text that does not parse leaves the curve as it was.
    void pastecurve (const juce::String& text);
    juce::String copycurve();

    // Buffers, engines and filters for the current channel count and block size.
    // Cancels a build under way and waits for its pool thread to leave `run` first.
    void reseteverything();

    // Copies the current slot's curves, the knob values and the seed into the
    // build's inputs (no allocation while the curves fit the iterators' reserved
    // room). Audio thread, or any thread while no build runs and no audio is
    // processed. Returns false when a curve writer holds the curves.
    bool loadbuildinputs();
    // Builds the impulse for the current settings now, on the calling thread
    // (tools and tests; no audio may be processed meanwhile). The impulse then
    // waits in `builder.impulsegen` until the next block start loads it.
    bool buildimpulsenow();

    // Input samples that were not finite numbers: counted by the audio thread.
    const nonfiniteinput& nonfiniteinputs() const { return nonfinite; }
    // A thread that may log (message thread, CLAP main thread): writes one log
    // line for each burst of such samples not reported yet.
    void reportnonfiniteinput();

    // Cancels a build under way (any thread).
    void cancelbuild() { builder.cancel(); }
    // Asks for a new impulse (any thread): built at the next block, or at once
    // on the background pool while no blocks arrive.
    void requestrebuild()
    {
        builder.request();
        builder.poke();
    }
    void startbuildnow();

    // Channels of the current layout (0 before the first prepare or block).
    int channels() const { return channelcount; }
    // Integer part of the host's tempo as last seen (a change rebuilds).
    int tempobpm() const { return hostbpm; }

    // The impulse builds: requests, the build in progress, the impulse waiting
    // to be taken into use (read-only; tools and tests).
    const impulsebuilder& impulses() const { return builder; }
    // Before the first prepare: `report` gets the message of a build that
    // failed, on the build's thread (a binding forwards it to its host).
    void onbuildfailure (std::function<void (const juce::String&)> report) { builder.impulsegen.onfailure = std::move (report); }
    // Tests: `hook` runs on the build's thread after it copied its inputs.
    void afterbuildinputs (std::function<void()> hook) { builder.afterinputs = std::move (hook); }
    // Length in samples of the impulse in use; 0 before the first impulse.
    // Written by the audio thread, read by any.
    int64_t impulselength() const { return playinglength.load(); }
    // The engine convolves with a synthesised impulse; until then blocks pass
    // through (audio thread, or any thread while no blocks run).
    bool usingimpulse() const { return impulseinuse; }

    // The convolution of the wet signal (group 0) and of the pitch-shifted wet
    // signal (group 1), summed per channel: one impulse per channel and group.
    static constexpr int wetgroup = 0, shimmergroup = 1;
    const convolver& engine() const { return convolution; }

    // Convolution paths (one per channel and impulse group) and outputs (one
    // per channel) of the current layout.
    size_t convolutioninputcount() const { return convolutioninputs.size(); }
    size_t convolutionoutputcount() const { return convolutionoutputs.size(); }
    // The vibrato's phase in cycles (0..1).
    double vibratocycle() const { return vibratophase; }

    // Largest piece the audio path processes at once; longer host blocks are
    // split, so that the buffers sized for it suffice.
    static constexpr int maxpiece = 2048;
    // Samples per piece: the block size, at most `maxpiece`.
    int piecesize() const { return std::min (blocksize, maxpiece); }

private:
    std::array<pluginpreset, slotcount> presets;
    relaxed<int> currentpreset { 0 };
    // The version number written first in states and preset texts.
    static constexpr int presetversion = 0;
    pluginpreset currentstate;
    relaxed<int> selectedslot { 0 };
    std::atomic<bool> updatevis { false };
    // Guards the point arrays of every slot's curves (see curveguard).
    mutable curveguard curvelock;
    nonfiniteinput nonfinite;
    int channelcount = 0;
    int blocksize = 0;
    // Integer part of the host tempo (a change rebuilds) and the exact tempo
    // that synced lengths are computed from.
    int hostbpm = 120;
    double hosttempo = 120.0;
    // Requests, start, cancellation and hand-off of the impulse builds.
    impulsebuilder builder;
    std::atomic<int64_t> playinglength { 0 };
    bool impulseinuse = false;
    convolver convolution;

    void loadfactorypresets();
    template <typename Change>
    void editcurve (int index, Change&& change);
    // The current slot's value of parameter `index` with its modulation, to the
    // audio path (its ramp target when smoothed). Any thread.
    void takevalue (int index);
    // Whether a change of parameter `index` asks for a new impulse after the
    // debounce (the knobs whose curve no slot holds).
    bool rebuildson (int index) const;
    // Sets every host parameter from the current slot (notifying host and
    // listeners), then the seed, and requests a rebuild and an editor reload.
    // With `jumpsmoothers` the ramps jump to the new values.
    void applycurrentslot (bool jumpsmoothers);
    pluginpreset parsepreset (const std::string& text, char separator) const;
    bool readpreset (const std::string& text, int index, char separator);
    void restoreslot (const juce::String& backup, const pluginpreset& saved, int index);
    // Replaces what breaks the curve invariants or is not finite by defaults.
    void sanitiseslot (pluginpreset& slot);
    struct stateresets
    {
        juce::StringArray curves, values;
    };
    struct parsedstate
    {
        int currentpreset = 0;
        int selectedslot = 0;
        // A program chunk: one slot, no current program or selection.
        bool oneprogram = false;
        std::vector<pluginpreset> slots;
        // Curves and values replaced by their defaults, for the log.
        stateresets resets;
    };
    parsedstate parsestate (linereader& lines) const;
    // Slot `k`'s lines (name, seed, values, curves); throws on a bad number.
    pluginpreset parsestateslot (linereader& lines, int k, stateresets& resets) const;
    // Slot `k` as state lines (the caller holds the curve guard).
    std::string slottext (int k) const;
    static std::vector<point> readstatecurve (linereader& lines);
    float clampedvalue (int parameterindex, float value) const;
    float storedvalue (int parameterindex, float value) const;

    // Audio thread.
    void processpiece (juce::AudioBuffer<float>& buffer, int start, int length);
    void impulsebookkeeping (bool offline);
    // Audio thread: a ready impulse is taken into use, then a due build started
    // (offline it is built, and in use, at once).
    void beginpiece (bool offline);
    void startifprepared (bool offline, bool replaceready);
    void settleforoffline();
    void resetsignal();
    void tracktempo();
    void takeoverparametertargets();
    void followtransport (int samples);
    // After a load: the host is told every value again from the next block.
    void askretellhost();
    void retellhost();
    std::atomic<bool> retellpending { false };
    void silencenonfinite (juce::AudioBuffer<float>& buffer);
    void vibrato (const juce::AudioBuffer<float>& input, int start, int length);
    void sweepvibrato (int length);
    void vibratochannel (const float* in, int channel, int length);
    void shimmer (int length, bool assigned);
    void convolve (int length, bool assigned);
    void mix (juce::AudioBuffer<float>& buffer, int start, int length);
    void prepareengines();

    int samplerate = 44100;
    // Length in samples of the output still to come if the input stopped
    // (longer than the impulse in use while an older, longer one rings out).
    // Written by the audio thread, read by any.
    std::atomic<int64_t> ringingsamples { 0 };
    std::vector<const float*> convolutioninputs;
    std::vector<float*> convolutionoutputs;
    shimmershifter pitchshifter;
    std::vector<float> interleaved;
    int currentpitch = 0;

    juce::AudioBuffer<float> delaybuffer;
    juce::AudioBuffer<float> wetbuffer;
    juce::AudioBuffer<float> shimmerbuffer;
    int vibratowritepos = 0;
    // Samples written into the delay line since the last reset (at most its length).
    int vibratofill = 0;
    double vibratophase = 0.0;
    // The excursion swept towards the depth's (one for every channel).
    functions::dampendvalue vibratodamper;
    // Per sample of the piece: the swept excursion and the cycle, and one
    // channel's read positions.
    std::vector<double> vibratosweeps, vibratocycles;
    std::vector<float> vibratopositions;
    // Sets the vibrato's phase from the host's transport position.
    vibratoclock vibratotime;

    bool shimmerenabled = true;
    // The last block was rendered offline.
    bool lastoffline = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelloranAudioProcessor)
};
