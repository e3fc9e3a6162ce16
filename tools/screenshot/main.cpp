// velloran-screenshot: writes a PNG of the editor in a chosen state.
#include "editorshot.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
const char* const usage = R"(usage: velloran-screenshot [options] OUTPUT.png

Opens the editor in a window (needs an X display; Xvfb will do), sets it up
as asked, lets the animations run, and writes one frame as a PNG.

  --program N        program 0..17 (default 0, "hall")
  --slot N           selected curve slot 0..4
  --hover CODE       hover code: 0..5 knobs, 6+2j point j, 7+2j handle j,
                     -14 curve area, -30.. slider rows, -15 seed, -16 logo,
                     with --chooser: 0..7 the chooser cells
  --chooser N        open the curve chooser of slot 1..4
  --frame N          chooser note frame 0 (open) .. 16 (folded)
  --japanese         the Japanese face
  --scale S          UI scale (default 1.5)
  --log TEXT         a line in the diagnostic log
  --ticks N          animation ticks (33 ms) before the frame (default 30)
  --seed N           seed of the animation's random draws (default 1)
)";

// Text of other characters or none at all is refused before parsing, since getIntValue would turn
// it into 0, a valid setting. On failure `out` keeps its value.
bool readint (const juce::String& text, int& out)
{
    if (! text.trim().containsOnly ("-0123456789") || text.trim().isEmpty())
        return false;
    out = text.getIntValue();
    return true;
}
} // namespace

// Exit codes: 0 for a written image or the help text, 1 when rendering or writing fails, 2 for bad
// arguments.
int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last: JUCE has to stay initialised while the editor
    // and its image exist.
    juce::ScopedJuceInitialiser_GUI gui;
    shotsettings s;
    juce::String output;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Takes the following argument and moves `i` past it, so the loop does not read a value as
        // an option. After the last argument it gives an empty string, which readint refuses.
        auto next = [&] () -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        // In the chain below, && calls next() only for the option that matched. With "--program
        // abc", readint fails, no later test matches "--program", and the final else reports it. A
        // second output name ends there too.
        int n = 0;
        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            return 0;
        }
        else if (arg == "--program" && readint (next(), n)) s.program = n;
        else if (arg == "--slot" && readint (next(), n)) s.selectedslot = n;
        else if (arg == "--hover" && readint (next(), n)) s.hover = n;
        else if (arg == "--chooser" && readint (next(), n)) s.chooserslot = n;
        else if (arg == "--frame" && readint (next(), n)) s.chooserframe = n;
        else if (arg == "--ticks" && readint (next(), n)) s.ticks = n;
        else if (arg == "--seed" && readint (next(), n)) s.seed = n;
        else if (arg == "--japanese") s.japanese = true;
        else if (arg == "--scale") s.scale = next().getFloatValue();
        else if (arg == "--log") s.logmessage = next();
        else if (! arg.startsWith ("-") && output.isEmpty()) output = arg;
        else
        {
            std::cerr << "velloran-screenshot: bad option or value: " << arg << "\n" << usage;
            return 2;
        }
    }
    // The negated range also turns down NaN, and a missing or non-numeric scale, which reads as 0.
    if (output.isEmpty() || ! (s.scale >= 0.5f && s.scale <= 10.0f) || s.program < 0 || s.program > 17)
    {
        std::cerr << usage;
        return 2;
    }
    const auto image = shoteditor (s);
    if (! image.isValid())
    {
        std::cerr << "velloran-screenshot: the editor did not render (is there an X display?)\n";
        return 1;
    }
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (output);
    // FileOutputStream appends to an existing file, so without this the new PNG would land behind
    // the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "velloran-screenshot: cannot write " << output << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << "\n";
    return 0;
}
