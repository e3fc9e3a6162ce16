#include "editorshot.h"

#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <X11/Xlib.h>

namespace
{
int ignorexerror (Display*, XErrorEvent*) { return 0; }

} // namespace

bool pumpuntil (const std::function<bool()>& done, int timeoutms)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutms);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

void installlenientxerrorhandler() { XSetErrorHandler (ignorexerror); }

bool showdriven (VelloranAudioProcessorEditor& editor)
{
    // Timer callbacks only run from the message loop, which has not run since
    // the constructor started the timer: no tick has happened yet.
    editor.stopTimer();
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.requestframe();
    if (! pumpuntil ([&] { return editor.renderscale > 0.0f; }))
        return false;
    editor.applyrescale();
    return true;
}

void tickeditor (VelloranAudioProcessorEditor& editor, int count)
{
    for (int i = 0; i < count; ++i)
        editor.timerCallback();
}

juce::Image captureframe (VelloranAudioProcessorEditor& editor)
{
    editor.requestcapture();
    if (! pumpuntil ([&] { return editor.framecaptured.load(); }))
        return {};
    return editor.capturedframe;
}

juce::Image shoteditor (const shotsettings& s)
{
    // Without an X display JUCE knows no screen, and its GL attachment would
    // use a null X connection.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return {};
    installlenientxerrorhandler();
    auto processor = std::make_unique<VelloranAudioProcessor>();
    // The user's settings are not touched: the scale and language are given.
    processor->setuiscale (s.scale);
    processor->setjapanese (s.japanese);
    processor->setCurrentProgram (s.program);
    processor->selectcurveslot (s.selectedslot);
    if (s.logmessage.isNotEmpty())
        processor->debug (s.logmessage);
    if (s.prepare)
        s.prepare (*processor);

    auto editor = std::make_unique<VelloranAudioProcessorEditor> (*processor, s.seed);
    juce::Image frame;
    if (showdriven (*editor))
    {
        editor->panel.chooserslot = std::clamp (s.chooserslot, 0, 4);
        if (s.hover)
            editor->panel.hover = *s.hover;
        tickeditor (*editor, std::max (0, s.ticks));
        if (s.hover)
            editor->panel.hover = *s.hover;
        if (s.chooserframe)
            editor->motion.chooserframe = std::clamp (*s.chooserframe, 0, 17);
        if (s.beforeshot)
            s.beforeshot (*editor);
        frame = captureframe (*editor);
    }
    editor.reset();
    processor.reset();
    return frame;
}
