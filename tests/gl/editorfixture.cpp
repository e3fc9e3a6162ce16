/*
 * Plays mouse gestures on a real editor and its processor, so that tests can check what a gesture
 * leaves in both. Setting up shows the editor, hooks a recorder to the parameters and empties the
 * undo history. The gesture helpers call the editor's mouse callbacks directly; a press stores its
 * place and time, which later drags and releases report as their origin, so it has to come first.
 * Releases and double-clicks end by comparing the processor's curves with the editor's copy.
 */
#include "tests/gl/editorfixture.h"

#include "editorshot.h"

namespace
{
::testing::AssertionResult samecurves (const pluginpreset& slot, const std::array<std::vector<point>, 8>& copy)
{
    for (size_t c = 0; c < copy.size(); ++c)
    {
        const auto& stored = slot.curves[c].points;
        // The sizes must match before the loop below, which uses one index for both lists.
        if (stored.size() != copy[c].size())
            return ::testing::AssertionFailure() << "curve " << c << ": " << stored.size() << " points in the processor, "
                                                 << copy[c].size() << " in the editor";
        for (size_t j = 0; j < stored.size(); ++j)
        {
            const auto &a = stored[j], &b = copy[c][j];
            // Compared exactly, without a tolerance. A point still disabled on either side also
            // fails, so one marked for deletion must be gone when the gesture ends.
            if (a.x != b.x || a.y != b.y || a.tension != b.tension || ! a.enabled || ! b.enabled)
                return ::testing::AssertionFailure()
                       << "curve " << c << " point " << j << ": processor (" << a.x << ", " << a.y << ", " << a.tension << ", "
                       << a.enabled << "), editor (" << b.x << ", " << b.y << ", " << b.tension << ", " << b.enabled << ")";
        }
    }
    return ::testing::AssertionSuccess();
}
} // namespace

void editorongl::SetUp()
{
    GL_TEST_OR_SKIP();
    processor = std::make_unique<VelloranAudioProcessor>();
    processor->setuiscale (1.0); // also keeps the user's settings file as it is
    processor->setjapanese (false);
    editor = std::make_unique<VelloranAudioProcessorEditor> (*processor, 1);
    // No animation runs: the gestures only need the first frame.
    ASSERT_TRUE (showdriven (*editor)) << "the editor rendered no frame";
    ASSERT_FLOAT_EQ (editor->currentscale(), 1.0f);
    recorder = std::make_unique<gesturerecorder> (gestures);
    for (auto* p : processor->getParameters())
        p->addListener (recorder.get());
    // The values have to reach the parameter tree before the history is cleared; copied later,
    // they could show up as an undo step in the test.
    settle();
    processor->undomanager().clearUndoHistory();
}

void editorongl::TearDown()
{
    // googletest calls this even when SetUp skipped or failed early. The recorder is then null,
    // and the processor may be too.
    if (recorder != nullptr)
        for (auto* p : processor->getParameters())
            p->removeListener (recorder.get());
    // The editor was built on a reference to the processor, so it goes first.
    editor.reset();
    processor.reset();
}

juce::MouseEvent editorongl::event (juce::Point<float> at, int modifiers, int clicks, bool dragged) const
{
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods (modifiers),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             editor.get(),
             editor.get(),
             juce::Time::getCurrentTime(),
             downat,
             downtime,
             clicks,
             dragged };
}

void editorongl::move (juce::Point<float> at) { editor->mouseMove (event (at, 0, 0, false)); }

void editorongl::press (juce::Point<float> at, int keys, int clicks)
{
    downat = at;
    downtime = juce::Time::getCurrentTime();
    editor->mouseDown (event (at, keys | mods::leftButtonModifier, clicks, false));
}

void editorongl::dragto (juce::Point<float> at, int keys) { editor->mouseDrag (event (at, keys | mods::leftButtonModifier, 1, true)); }

void editorongl::release (juce::Point<float> at, int keys, int clicks)
{
    // The last argument says whether the mouse moved since the press: it compares only the two end
    // positions, so a drag that returns to its start counts as unmoved.
    editor->mouseUp (event (at, keys | mods::leftButtonModifier, clicks, at != downat));
    expectcurvesinstep();
}

void editorongl::click (juce::Point<float> at)
{
    press (at);
    release (at);
}

void editorongl::doubleclick (juce::Point<float> at)
{
    click (at);
    press (at, 0, 2);
    release (at, 0, 2);
    // JUCE reports a double-click after the second release, hence this order. The callback can
    // edit the curve after the check in release, so the curves are compared again below.
    editor->mouseDoubleClick (event (at, 0, 2, false));
    expectcurvesinstep();
}

void editorongl::wheel (juce::Point<float> at, float deltay, int keys)
{
    move (at);
    juce::MouseWheelDetails details { 0.0f, deltay, false, false, false };
    editor->mouseWheelMove (event (at, keys, 0, false), details);
}

juce::Point<float> editorongl::cell (int c)
{
    // Grid u 60..163..266, v 106 + 32 per row; panel x = u - 2, y = v + 1.
    const float u = c % 2 == 0 ? 111.5f : 214.5f, v = 106.0f + 32.0f * static_cast<float> (c / 2) + 16.0f;
    // Cell 5 is in the right column of row 2: u = 214.5 and v = 106 + 64 + 16 = 186, which gives
    // the panel point (212.5, 187).
    return { u - 2.0f, v + 1.0f };
}

void editorongl::usecurve (int index, std::initializer_list<std::array<float, 3>> xyt)
{
    std::vector<point> points;
    for (const auto& p : xyt)
        points.push_back ({ p[0], p[1], p[2], true });
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE (processor->replacecurvepoints (index, points));
    processor->requestcurvereload();
    // The tick is run by hand so that the editor has reloaded its copy before this returns.
    editor->timerCallback();
    ASSERT_FALSE (processor->curvereloadpending());
}

void editorongl::setplain (const juce::String& id, float value)
{
    auto* parameter = processor->apvts().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float editorongl::plain (const juce::String& id)
{
    auto* parameter = processor->apvts().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

const std::vector<point>& editorongl::processorcurve() const
{
    // This is a reference into the current program, not a snapshot: later edits show through it.
    return processor->currentprogram().curves[static_cast<size_t> (processor->selectedcurve())].points;
}

void editorongl::settle()
{
    // JUCE's parameter tree copies values into its state (where the undo
    // manager sees them) on a timer of its own: wait until it has copied all.
    const auto& tree = processor->apvts();
    const bool copied = pumpuntil ([&]
    {
        for (auto* p : processor->getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            if (ranged == nullptr)
                continue;
            const auto stored = tree.state.getChildWithProperty ("id", ranged->paramID).getProperty ("value");
            // A parameter without an entry in the tree yet gives a void value and counts as not
            // copied. Both sides are compared in plain units, not 0 to 1.
            if (stored.isVoid() || ! juce::approximatelyEqual (static_cast<float> (stored), ranged->convertFrom0to1 (ranged->getValue())))
                return false;
        }
        return true;
    });
    ASSERT_TRUE (copied) << "the parameter tree never copied the values";
}

void editorongl::expectcurvesinstep() const
{
    EXPECT_TRUE (samecurves (processor->currentprogram(), editor->panel.curves))
        << "after a finished gesture";
}
