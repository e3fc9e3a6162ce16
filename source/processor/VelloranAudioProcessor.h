#pragma once
// The plug-in's audio processor. Construction, layouts, reset and parameter
// handling live in this class's lifecycle files; the real-time path in
// processblock.cpp and impulsebookkeeping.cpp; presets and state in source/presets.
#include "framework/functions.h"
#include "framework/loomworks_dsp.h"
#include "source/impulse/createimpulse.h"
#include "source/presets/linereader.h"

#include "source/processor/shimmershifter.h"
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

class VelloranAudioProcessor : public loomworks_dsp
{
public:
    static constexpr int programcount = 18;
    static constexpr int maxshimmerchannels = 16;
    static constexpr double maxsyncedseconds = 30.0;

    VelloranAudioProcessor();
    ~VelloranAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return "Velloran"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    // Clears the delay line, the engines' and the pitch shifter's signal state
    // (audio thread; no allocation). The impulse in use stays.
    void reset() override;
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
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // juce::AudioProcessorValueTreeState::Listener — any thread; lock-free.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // loomworks_dsp preset operations (message thread).
    juce::String get_preset (int index, char separator) override;
    void set_preset (const juce::String& text, int index, char separator, bool printerrors) override;

    // First slot 1..4 whose curve-slot parameter holds `curvenumber` (1..7); -1 if none.
    int findcurve (int curvenumber) const;

    // Curve edits on the selected curve of the current slot (message thread).
    // The selected curve: curve 0 for slot 0 or an empty slot, else the slot's curve.
    int selectedcurve() const;
    // Callers pass a valid point index (middle points only for deletepoint).
    void movetension (int point, float tension);
    void deletepoint (int point);
    // Inserts (x, y) before the first later point; returns its index.
    int insertpoint (float x, float y);
    void movepoint (int point, float x, float y);
    void resetcurve();
    // A text that does not parse leaves the curve as it was.
    void pastecurve (const juce::String& text);
    juce::String copycurve();

    // Buffers, engines and filters for the current channel count and block size.
    // Cancels a build under way and waits for the worker to leave `run` first.
    void reseteverything();

    // Copies the current slot's curves, the knob values and the seed into the
    // worker's inputs (allocates: the curve copies). Audio thread, or any thread
    // while no build runs and no audio is processed (tools). Returns false when a
    // curve writer holds the curves.
    bool loadworkerinputs();

    // Cancels a build under way (any thread).
    void cancelbuild() { impulsegen.building.exchange (false); }
    // Asks for a new impulse at the start of the next block (any thread).
    void requestrebuild() { rebuildrequested.exchange (true); }

    int channelcount = 0;
    int blocksize = 0;
    int samplerate = 44100;
    int hostbpm = 120;

    std::atomic<bool> rebuildrequested { true };
    std::atomic<float> rebuildcountdown { -1.0f };
    float tempocountdown = -1.0f;
    // Number of builds started since construction (diagnostics and tests).
    std::atomic<int> buildsstarted { 0 };

    createimpulse impulsegen;

    // Engines and their shared loader thread (declared before the engines so
    // that it outlives them).
    std::unique_ptr<juce::dsp::ConvolutionMessageQueue> convolutionqueue;
    std::vector<std::unique_ptr<juce::dsp::Convolution>> reverbconvolvers;
    std::vector<std::unique_ptr<juce::dsp::Convolution>> shimmerconvolvers;

    shimmershifter pitchshifter;
    std::vector<float> interleaved;
    int currentpitch = 0;

    juce::AudioBuffer<float> delaybuffer;
    juce::AudioBuffer<float> wetbuffer;
    juce::AudioBuffer<float> shimmerbuffer;
    int vibratowritepos = 0;
    double vibratophase = 0.0;
    functions::dampendvalue vibratodamper;

    // Largest piece the audio path processes at once; longer host blocks are
    // split. Keeps every FFT of the engines within the sizes that run without
    // allocating.
    static constexpr int maxpiece = 2048;
    // Samples per piece: the block size, at most `maxpiece`.
    int piecesize() const { return std::min (blocksize, maxpiece); }
    // Head size of the convolution engines' first partition for a piece size.
    static int headsize (int piece);

private:
    void loadfactorypresets();
    // Sets every host parameter from the current slot (notifying host and
    // listeners), then the seed, and requests a rebuild and an editor reload.
    // With `jumpsmoothers` the ramps jump to the new values.
    void applycurrentslot (bool jumpsmoothers);
    bool readpreset (const std::string& text, int index, char separator);
    void restoreslot (const juce::String& backup, const pluginpreset& saved, int index);
    // Replaces what breaks the curve invariants or is not finite by defaults.
    void sanitiseslot (pluginpreset& slot);
    void readstate (std::string_view text);
    void readstatecurve (linereader& lines, int slotindex, size_t curveindex);
    float clampedvalue (int parameterindex, float value) const;

    // Audio thread.
    void processpiece (juce::AudioBuffer<float>& buffer, int start, int length);
    void impulsebookkeeping (int samples);
    void tracktempo();
    void countdown (int samples);
    bool startbuild();
    void handoff();
    void activateloadedengines();
    void takeoverparametertargets();
    void vibrato (const juce::AudioBuffer<float>& input, int start, int length);
    void shimmer (int length, bool assigned);
    void convolve (int length, bool assigned);
    void mix (juce::AudioBuffer<float>& buffer, int start, int length, bool assigned);
    void waitforworker();
    template <typename Change>
    void editselectedcurve (Change&& change);
    void prepareengines();

    bool shimmerenabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelloranAudioProcessor)
};
