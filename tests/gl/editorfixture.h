#pragma once
// The real editor on the desktop at UI scale 1 (panel units are pixels), with
// its first frame rendered and its timer stopped, driven by mouse events made
// here with the Desktop's main mouse source. Every finished gesture (release,
// double-click) checks that the processor's curves equal the editor's copy.
//
//   press (oncurve (0.5f, 0.5f)); dragto (..., shift); release (...);
//
// Needs an X display (Xvfb will do); without one the tests skip themselves.
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/gl/glwindow.h"

#include <gtest/gtest.h>

#include <memory>

class editorongl : public ::testing::Test
{
protected:
    using mods = juce::ModifierKeys;
    static constexpr int shift = mods::shiftModifier, ctrl = mods::ctrlModifier, alt = mods::altModifier;

    void SetUp() override;
    void TearDown() override;

    // Pointer events at panel positions; `keys` are keyboard modifiers.
    void move (juce::Point<float> at);
    void press (juce::Point<float> at, int keys = 0, int clicks = 1);
    void dragto (juce::Point<float> at, int keys = 0);
    void release (juce::Point<float> at, int keys = 0, int clicks = 1);
    void click (juce::Point<float> at);
    // Two clicks and the double-click JUCE sends after the second release.
    void doubleclick (juce::Point<float> at);
    void wheel (juce::Point<float> at, float deltay, int keys = 0);

    // Panel position of a curve position of the curve editor, of knob k, of
    // chooser cell c (note unturned, English face).
    static juce::Point<float> oncurve (float x, float y) { return { 12.0f + 284.0f * x, 260.0f - 200.0f * y }; }
    static juce::Point<float> knob (int k) { return { 32.505f + 60.6f * static_cast<float> (k), 294.975f }; }
    static juce::Point<float> cell (int c);

    // Replaces curve `index` of the current program and lets the editor pick it up.
    void usecurve (int index, std::initializer_list<std::array<float, 3>> xyt);
    void setplain (const juce::String& id, float plain);
    float plain (const juce::String& id);
    // The processor's selected curve.
    const std::vector<point>& processorcurve() const;
    // Lets JUCE's parameter tree record pending parameter changes in the undo
    // history (it does so on its own timer).
    void settle();
    // The undo step a user would undo next.
    juce::String undoname() { return processor->undomanager().getUndoDescription(); }
    // Every begin and end of a parameter gesture: (parameter index, begin).
    std::vector<std::pair<int, bool>> gestures;

    std::unique_ptr<VelloranAudioProcessor> processor;
    std::unique_ptr<VelloranAudioProcessorEditor> editor;

private:
    juce::MouseEvent event (juce::Point<float> at, int modifiers, int clicks, bool dragged) const;
    void expectcurvesinstep() const;

    struct gesturerecorder : juce::AudioProcessorParameter::Listener
    {
        explicit gesturerecorder (std::vector<std::pair<int, bool>>& l) : log (l) {}
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override { log.push_back ({ index, starting }); }
        std::vector<std::pair<int, bool>>& log;
    };
    std::unique_ptr<gesturerecorder> recorder;
    juce::Point<float> downat;
    juce::Time downtime;
};
