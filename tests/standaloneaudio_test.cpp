// The standalone app's audio devices: JACK (which PipeWire's JACK also
// serves) is offered beside ALSA, so that a machine without a sound card
// that runs JACK or PipeWire has devices to choose.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

TEST (StandaloneAudio, JackIsOfferedBesideAlsa)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioDeviceManager manager;
    juce::StringArray types;
    for (auto* type : manager.getAvailableDeviceTypes())
        types.add (type->getTypeName());
    EXPECT_TRUE (types.contains ("JACK")) << types.joinIntoString (", ").toStdString();
    EXPECT_TRUE (types.contains ("ALSA")) << types.joinIntoString (", ").toStdString();
}
