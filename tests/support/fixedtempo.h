#pragma once
// A host's playhead that tells a tempo and nothing else (stopped, no position;
// a test changes `bpm` between blocks), and a processor whose length follows it.
#include "tests/support/testsupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace testsupport
{
struct fixedtempo : juce::AudioPlayHead
{
    explicit fixedtempo (double beatsperminute) : bpm (beatsperminute) {}
    double bpm;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

// `p` rendering offline under `head` with its length synced to `quarters`
// quarter notes, prepared for stereo blocks of 480 samples at 48 kHz.
inline void syncedoffline (VelloranAudioProcessor& p, fixedtempo& head, float quarters)
{
    p.setNonRealtime (true);
    p.setPlayHead (&head);
    setplain (p, "sync", quarters);
    prepare (p, 2, 48000.0, 480);
}
} // namespace testsupport
