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

juce::Image shoteditor (const shotsettings& s)
{
    // Without an X display JUCE knows no screen, and its GL attachment would
    // use a null X connection.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return {};
    installlenientxerrorhandler();
    auto processor = std::make_unique<VelloranAudioProcessor>();
    // The user's settings are not touched: the scale and language are given.
    processor->uiscale = s.scale;
    processor->japanese = s.japanese;
    processor->setCurrentProgram (s.program);
    processor->selectedslot = std::clamp (s.selectedslot, 0, 4);
    if (s.logmessage.isNotEmpty())
        processor->debug (s.logmessage);
    if (s.prepare)
        s.prepare (*processor);

    std::unique_ptr<VelloranAudioProcessorEditor> editor (static_cast<VelloranAudioProcessorEditor*> (processor->createEditor()));
    editor->motion.random.setSeed (s.seed);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::Image frame;
    if (pumpuntil ([&] { return editor->renderscale > 0.0f && ! editor->rescalepending; }, 20000))
    {
        editor->panel.chooserslot = std::clamp (s.chooserslot, 0, 4);
        if (s.hover)
            editor->panel.hover = *s.hover;
        const int until = editor->ticks + std::max (0, s.ticks);
        pumpuntil ([&] { return editor->ticks >= until; }, s.ticks * 200 + 5000);
        editor->stopTimer();
        if (s.hover)
            editor->panel.hover = *s.hover;
        if (s.chooserframe)
            editor->motion.chooserframe = std::clamp (*s.chooserframe, 0, 17);
        if (s.beforeshot)
            s.beforeshot (*editor);
        editor->requestcapture();
        if (pumpuntil ([&] { return editor->framecaptured.load(); }, 20000))
            frame = editor->capturedframe;
    }
    editor.reset();
    processor.reset();
    return frame;
}
