// A knob turned in the editor embedded in a CLAP host reaches the host as a
// parameter gesture: begin, values, end. The binding runs in-process, the
// host embeds the real editor in its X window and drives its event loop.
// Needs an X display (Xvfb); skipped without one.
#include "source/binding/clapinstance.h"
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/processor/VelloranAudioProcessor.h"
#include "tests/claphost/editorhost.h"

#include <gtest/gtest.h>

namespace
{
// Builds a left-button event by hand, with no real pointer involved. Both points are in the
// coordinates of `c`, which is event component and originator at once; `down` stays at the press
// position through a whole drag, so the distance dragged is `at` minus `down`.
juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::Point<float> down, bool dragged)
{
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             juce::Time::getCurrentTime(),
             down,
             juce::Time::getCurrentTime(),
             1,
             dragged };
}
} // namespace

TEST (ClapGui, AKnobDragInTheEmbeddedEditorIsAHostGesture)
{
    // Declared before the binding, so the window and the host outlive the plug-in instance that
    // refers to them.
    claphost::editorhost setup (560, 520);
    SKIP_WITHOUT_X_DISPLAY (setup.window);
    auto& host = setup.host;
    velloranclap::instance binding (host.get());
    ASSERT_TRUE (binding.init());
    const auto* gui = static_cast<const clap_plugin_gui*> (binding.getextension (clapids::gui));
    ASSERT_NE (gui, nullptr);
    ASSERT_TRUE (gui->create (binding.plugin(), "x11", false));
    clap_window parent {};
    parent.api = "x11";
    parent.x11 = setup.window.id();
    ASSERT_TRUE (gui->set_parent (binding.plugin(), &parent));
    ASSERT_TRUE (gui->show (binding.plugin()));
    auto* editor = dynamic_cast<VelloranAudioProcessorEditor*> (binding.audioprocessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    // `renderscale` stays negative until a frame is rendered, and that takes turns of the host's
    // loop: at most 100 turns of 50 ms, about 5 s.
    for (int i = 0; i < 100 && editor->renderscale < 0.0f; ++i)
        host.runeventloop (binding.plugin(), std::chrono::milliseconds (50));
    ASSERT_GT (editor->renderscale, 0.0f) << "the embedded editor rendered no frame";

    // Drag the dry knob 40 pixels down (from 1.0 towards 0.8).
    const float s = editor->currentscale();
    // The knob's centre is given at scale 1 and multiplied by the current scale, so the press hits
    // it at any editor size. The drag distances below are not scaled.
    const juce::Point<float> knob (32.505f * s, 294.975f * s);
    const int flushes = host.flushrequests;
    editor->mouseDown (event (*editor, knob, knob, false));
    // Four moves, at 10, 20, 30 and 40 pixels, each measured from the press point and not from the
    // move before.
    for (int dy = 10; dy <= 40; dy += 10)
        editor->mouseDrag (event (*editor, knob + juce::Point<float> (0.0f, static_cast<float> (dy)), knob, true));
    editor->mouseUp (event (*editor, knob + juce::Point<float> (0.0f, 40.0f), knob, true));
    EXPECT_GT (host.flushrequests, flushes);

    // With no input events, what comes out of the flush stems from the drag.
    claphost::inputevents none;
    claphost::outputevents out;
    binding.flush (none.get(), out.get());
    // Begin, at least one value, end; how many values lie between is left open. This also keeps
    // the index `size() - 2` below in range.
    ASSERT_GE (out.events.size(), 3u);
    constexpr clap_id dry = 1;
    EXPECT_EQ (out.header (0).type, clap_event_param_gesture_begin_type);
    EXPECT_EQ (reinterpret_cast<const clap_event_param_gesture&> (out.header (0)).param_id, dry);
    for (size_t i = 1; i + 1 < out.events.size(); ++i)
    {
        ASSERT_EQ (out.header (i).type, clap_event_param_value_type);
        EXPECT_EQ (reinterpret_cast<const clap_event_param_value&> (out.header (i)).param_id, dry);
    }
    // The last value sits just before the gesture's end: 1.0 less 0.2 for 40 pixels, or 0.005 a
    // pixel.
    const auto& last = reinterpret_cast<const clap_event_param_value&> (out.header (out.events.size() - 2));
    EXPECT_NEAR (last.value, 0.8, 1e-6);
    EXPECT_EQ (out.header (out.events.size() - 1).type, clap_event_param_gesture_end_type);
    EXPECT_EQ (binding.audioprocessor()->undomanager().getUndoDescription(), "Decreased Dry");
    gui->destroy (binding.plugin());
}
