// velloran_artgen: draws the editor's artwork and writes resources/*.png and
// the generated glyph and sprite tables. Usage: velloran_artgen [repository root]

#include "art.h"

#include <cstdio>
#include <exception>

int main (int argc, char** argv)
{
    outputs out;
    out.root = argc > 1 ? argv[1] : VELLORAN_SOURCE_DIR;
    // Paths are built by plain concatenation, so the root must end in a slash. An empty root stays
    // empty and means the working directory.
    if (! out.root.empty() && out.root.back() != '/')
        out.root += '/';
    out.resources = out.root + "resources/";
    juce::File (out.resources).createDirectory();

    struct step { const char* name; void (*fn) (const outputs&); };
    const step steps[] = {
        { "base, base_jp, disp", makebase },   { "overlay", makeoverlay },  { "curvelabels", makecurvelabels },
        { "none", makenone },                  { "paper", makepaper },      { "hands", makehands },
        { "fonts", makefonts },
    };
    try
    {
        // Steps run in table order. The first exception ends the run with exit code 1, leaving
        // files from earlier steps in place.
        for (auto& s : steps)
        {
            std::printf ("%s\n", s.name);
            // Flushed so the step's name shows before its work starts.
            std::fflush (stdout);
            s.fn (out);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
