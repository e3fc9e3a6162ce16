#pragma once

// Text outlines from the system's free fonts, and hinted one-bit glyphs.

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace fontfile
{
constexpr const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* sansbold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* condensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
constexpr const char* condensedbold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
constexpr const char* mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* gothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
} // namespace fontfile

juce::Font loadfont (const char* file, float height);

// Outline of a line of text with its baseline at y = 0 and its pen start at x = 0.
juce::Path textpath (const juce::Font& font, const juce::String& text);
// Outline of every glyph of a line of text, separately.
std::vector<juce::Path> glyphpaths (const juce::Font& font, const juce::String& text);
// Text placed with its ink box centred on (cx, cy).
juce::Path centredtext (const juce::Font& font, const juce::String& text, float cx, float cy);
// Text placed with the ink box's left (align 0), centre (0.5) or right (1) edge at x
// and its ink centred vertically on cy.
juce::Path alignedtext (const juce::Font& font, const juce::String& text, float x, float cy, float align);

// A hinted one-bit rendering of one character.
struct monoglyph
{
    int width = 0, height = 0;
    int left = 0, top = 0;   // bitmap offset from the pen (top = rows above the baseline)
    int advance = 0;
    std::vector<unsigned char> bits;   // width * height, 0 or 1
    bool ink (int x, int y) const { return bits[(size_t) (y * width + x)] != 0; }
};
monoglyph renderglyphmono (const char* file, int pixelsize, unsigned int code);
