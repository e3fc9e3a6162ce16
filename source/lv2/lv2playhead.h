#pragma once
// The host's transport as the processor sees it: read from the time:Position
// objects the host sends on the plug-in's event input (when it changes: play,
// stop, locate, tempo), and moved on by the plug-in itself between them, as
// LV2 hosts expect. Audio thread only; no allocation.
#include <juce_audio_basics/juce_audio_basics.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

class lv2playhead : public juce::AudioPlayHead
{
public:
    void mapuris (LV2_URID_Map& map);
    juce::Optional<PositionInfo> getPosition() const override;
    // A time:Position object (anything else is ignored).
    void read (const LV2_Atom* atom);
    // `frames` were processed at `rate` (also the rate positions are given in).
    void advance (uint32_t frames, double rate);
    void clear() { known = false; }

private:
    LV2_URID object = 0, blank = 0, position = 0, floattype = 0, doubletype = 0, inttype = 0, longtype = 0;
    LV2_URID bpm = 0, speedkey = 0, framekey = 0, barkey = 0, barbeat = 0, beatsperbar = 0, beatunit = 0;

    bool known = false;
    bool hastempo = false, hasframe = false, hasbeats = false, hassignature = false;
    double tempo = 120.0, speed = 0.0;
    double frame = 0.0;
    double samplerate = 0.0;
    double ppq = 0.0, barstart = 0.0;
    int64_t bar = 0;
    int numerator = 4, denominator = 4;
};
