/*
 * Runs the binding inside the test process and drives its editor step by step. The constructor
 * sets the processor to known settings, create makes the editor and takes over its animation, and
 * embed puts it into a host window. After that the editor moves on only while until runs the
 * host's event loop or tick calls the timer by hand. tick and still use the editor pointer
 * directly, so create must have succeeded first.
 */
#include "tests/claphost/embeddedgui.h"

#include "source/processor/VelloranAudioProcessor.h"

#include <gtest/gtest.h>

namespace claphost
{
embeddedgui::embeddedgui (host& h, float uiscale) : hosted (h), binding (h.get())
{
    // When init fails, processor and gui stay null, and create then returns false instead of using
    // them.
    if (! binding.init())
        return;
    processor = binding.audioprocessor();
    processor->setuiscale (uiscale);
    processor->setjapanese (false);
    processor->reseed (1707551331622); // "hall" takes a new seed per instance
    gui = static_cast<const clap_plugin_gui*> (binding.getextension (clapids::gui));
}

embeddedgui::~embeddedgui()
{
    // Runs before the members are destroyed, so the editor is gone before the window it sits in
    // closes and before the binding ends.
    if (gui != nullptr && editor != nullptr)
        gui->destroy (binding.plugin());
}

bool embeddedgui::create (bool floating)
{
    if (gui == nullptr || ! gui->create (binding.plugin(), "x11", floating))
        return false;
    editor = dynamic_cast<VelloranAudioProcessorEditor*> (processor->getActiveEditor());
    if (editor == nullptr)
        return false;
    editor->stopTimer();
    // Replaces the motion state the editor started with; the cubes take the seed the constructor
    // fixed through reseed, so each run starts alike.
    editor->motion = animation (1);
    editor->motion.randcubes (processor->livestate().seed);
    return true;
}

bool embeddedgui::embed (double hostscale)
{
    // Each step that fails says so (the caller only sees false).
    const auto failed = [] (const char* step)
    {
        ADD_FAILURE() << "embedding failed at " << step;
        return false;
    };
    if (editor == nullptr && ! create())
        return failed ("create");
    if (! gui->set_scale (binding.plugin(), hostscale))
        return failed ("set_scale");
    // Read after set_scale, so that a new window gets the scaled size. A window left from an
    // earlier embed is reused as it is.
    const auto [w, h] = size();
    if (window == nullptr)
        window = std::make_unique<xwindow> (static_cast<int> (w), static_cast<int> (h));
    if (! window->isopen())
        return failed ("the host's window");
    clap_window parent {};
    parent.api = "x11";
    parent.x11 = window->id();
    if (! gui->set_parent (binding.plugin(), &parent))
        return failed ("set_parent");
    if (! gui->show (binding.plugin()))
        return failed ("show");
    // JUCE draws the first frame by itself once the window shows.
    if (! until ([this] { return editor->renderscale > 0.0f; }))
        return failed ("the first frame");
    tick (1); // takes the rescale the first frame asks for
    return true;
}

bool embeddedgui::until (const std::function<bool()>& done)
{
    // 400 rounds of 50 ms give the 20 s. The condition is tested before each round, so one that
    // already holds costs no wait, and once more after the last round.
    for (int i = 0; i < 400; ++i)
    {
        if (done())
            return true;
        hosted.runeventloop (binding.plugin(), std::chrono::milliseconds (50));
    }
    return done();
}

void embeddedgui::tick (int n)
{
    for (int i = 0; i < n; ++i)
        editor->timerCallback();
}

juce::Image embeddedgui::still()
{
    // With the timer stopped, these neutral values stay in place until the frame is captured. A
    // capture that does not arrive in time gives an empty image.
    editor->motion.randomid = { -1, -1, -1, -1 };
    editor->motion.unalignedamount = { 0.0f, 0.0f };
    editor->requestcapture();
    if (! until ([this] { return editor->framecaptured.load(); }))
        return {};
    return editor->capturedframe;
}

std::pair<uint32_t, uint32_t> embeddedgui::size() const
{
    uint32_t w = 0, h = 0;
    gui->get_size (binding.plugin(), &w, &h);
    return { w, h };
}

juce::File saveshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("clap-output");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an older shot has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
} // namespace claphost
