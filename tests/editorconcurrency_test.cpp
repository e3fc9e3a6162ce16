// The editor while host automation arrives on another thread: the listener
// only stores values there, the message thread's timer ticks take them over.
// Run under ThreadSanitizer by the test command.
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "tests/support/headlesseditor.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The timer's ticks, run here on the message thread one after the other, so
// that their number does not depend on how busy the machine is.
void runticks (VelloranAudioProcessorEditor& editor, int count)
{
    for (int i = 0; i < count; ++i)
        editor.timerCallback();
}
} // namespace

// The editor is never put on the desktop: no window and no GL context are
// needed for its listener, timer and model, so this runs without a display.
TEST (Concurrency, EditorParameterStormDuringTimerTicks)
{
    VelloranAudioProcessor p;
    testsupport::headlesseditor headless (p);
    auto& editor = headless.editor;

    const juce::StringArray ids { "dry", "density", "length", "sync", "curve1", "curve3", "highpass", "lowpassres", "shimmerpitch" };
    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    std::thread automation ([&]
    {
        juce::Random random (21);
        while (! stop.load())
        {
            for (const auto& id : ids)
                p.apvts().getParameter (id)->setValueNotifyingHost (random.nextFloat());
            ++rounds;
        }
    });
    // Slot 1's and slot 3's curves change under the selected slot, so the
    // curve view is rebuilt during the storm.
    for (int slot : { 1, 3, 0 })
    {
        editor.panel.selectedslot = slot;
        // Bounded by work on both sides: at least ten ticks, and ticks until
        // the automation has gone through its parameters 50 more times.
        const int until = rounds.load() + 50;
        runticks (editor, 10);
        while (rounds.load() < until)
            runticks (editor, 1);
    }
    stop = true;
    automation.join();
    runticks (editor, 2);

    // After the storm the model shows the parameters' last values.
    for (const auto& k : editor.panel.knobs)
    {
        if (k.id == "length")
            continue; // shows sync or length, checked through the readout
        EXPECT_NEAR (k.value, p.apvts().getParameter (k.id)->getValue(), 1e-6) << k.id;
    }
    EXPECT_EQ (editor.panel.syncvalue, static_cast<int> (testsupport::plainvalue (p, "sync")));
    EXPECT_EQ (editor.panel.lengthlabel, lengthtext (testsupport::plainvalue (p, "length"), editor.panel.syncvalue));
    EXPECT_EQ (editor.panel.curveslots[1], static_cast<int> (testsupport::plainvalue (p, "curve1")));
    EXPECT_EQ (editor.panel.curveslots[3], static_cast<int> (testsupport::plainvalue (p, "curve3")));
}
