// Layout of the bitmap fonts without GL: alignment, wrapping, filtering.
#include "framework/cool_font_layout.h"
#include "source/editor/handmedownglyphs.h"
#include "tests/support/smallfont.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
std::vector<glyphquad> lay (const fontmetrics& font, std::string_view text, int channel, float x, float y, float halign, float valign)
{
    std::vector<glyphquad> quads;
    std::vector<float> widths;
    layoutstring (font, text, channel, x, y, halign, valign, widths, [&] (const glyphquad& q) { quads.push_back (q); });
    return quads;
}
} // namespace

TEST (FontLayout, RightAlignmentEndsTheLastAdvanceAtTheAnchor)
{
    const auto font = testsupport::smallfont();
    const float anchor = 297.0f / 368.0f;
    const auto quads = lay (font, "12khz", 1, anchor, 0.5f, 1.0f, 1.0f);
    ASSERT_EQ (quads.size(), 5u);
    const auto* z = findglyph (font, 1, 'z');
    ASSERT_NE (z, nullptr);
    const float penend = quads.back().pos[0] - static_cast<float> (z->xoffset) / 368.0f + static_cast<float> (z->advance) / 368.0f;
    EXPECT_NEAR (penend, anchor, 1e-6f);
    // valign 1: the line sits just above the anchor.
    EXPECT_NEAR (quads.front().pos[1], 0.5f + (-13.0f + static_cast<float> (findglyph (font, 1, '1')->yoffset)) / 334.0f, 1e-6f);
}

TEST (FontLayout, WrapsBeforeTheGlyphThatWouldCrossTheEdge)
{
    auto font = testsupport::smallfont();
    font.width = 40; // a few glyphs per line
    std::string text (30, 'm');
    const auto quads = lay (font, text, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ (quads.size(), text.size());
    const auto* m = findglyph (font, 0, 'm');
    const int perline = 40 / m->advance;
    for (size_t i = 0; i < quads.size(); ++i)
    {
        const int line = static_cast<int> (i) / perline, column = static_cast<int> (i) % perline;
        EXPECT_NEAR (quads[i].pos[0], static_cast<float> (m->xoffset + column * m->advance) / 40.0f, 1e-5f) << i;
        EXPECT_NEAR (quads[i].pos[1], static_cast<float> (13 * line + m->yoffset) / 334.0f, 1e-5f) << i;
        EXPECT_LE (quads[i].pos[0] - static_cast<float> (m->xoffset) / 40.0f + static_cast<float> (m->advance) / 40.0f, 1.0f + 1e-6f);
    }
}

TEST (FontLayout, LineFeedsMissingGlyphsAndEmptyText)
{
    const auto font = testsupport::smallfont();
    EXPECT_TRUE (lay (font, "", 0, 0.5f, 0.5f, 0.0f, 0.0f).empty());
    const auto quads = lay (font, "ab\ncd", 0, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ (quads.size(), 4u);
    EXPECT_EQ (quads[2].letter, 3);
    EXPECT_NEAR (quads[2].pos[1] - quads[0].pos[1], 13.0f / 334.0f + static_cast<float> (findglyph (font, 0, 'c')->yoffset - findglyph (font, 0, 'a')->yoffset) / 334.0f, 1e-6f);
    // Two lines anchored at the bottom: the second ends just above the anchor.
    EXPECT_NEAR (quads[2].pos[1], (-13.0f + static_cast<float> (findglyph (font, 0, 'c')->yoffset)) / 334.0f, 1e-6f);
    // A byte without a glyph takes no room.
    const auto skipped = lay (font, "a\x01" "b", 0, 0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ (skipped.size(), 2u);
    EXPECT_EQ (skipped[1].letter, 2);
    EXPECT_NEAR (skipped[1].pos[0], static_cast<float> (findglyph (font, 0, 'a')->advance + findglyph (font, 0, 'b')->xoffset) / 368.0f, 1e-6f);
}

TEST (FontLayout, MonospaceGridAndWrap)
{
    fontmetrics font;
    font.width = 84; // 10.5 cells of 8 pixels
    font.height = 160;
    font.mono = true;
    std::vector<glyphquad> quads;
    std::vector<float> widths;
    layoutmono (font, "abcdefghijkl\nA", 0.0f, 1.0f, 0.0f, 1.0f, widths, [&] (const glyphquad& q) { quads.push_back (q); });
    ASSERT_EQ (quads.size(), 13u);
    // A line ends after the character at column k when (k + 2) cells do not fit: ten per line.
    EXPECT_NEAR (quads[9].pos[0], 9.0f * 8.0f / 84.0f, 1e-6f);
    EXPECT_NEAR (quads[10].pos[0], 0.0f, 1e-6f);
    EXPECT_NEAR (quads[10].pos[1] - quads[0].pos[1], 0.1f, 1e-6f);
    // Three lines anchored at the bottom; the last ('A') just above it.
    EXPECT_NEAR (quads[12].pos[1], 1.0f - 0.1f, 1e-6f);
    EXPECT_NEAR (quads[12].texpos[0], static_cast<float> ('A' % 16) / 16.0f + 0.00001f, 1e-6f);
    EXPECT_NEAR (quads[12].texpos[1], static_cast<float> ('A' / 16) / 16.0f + 0.00001f, 1e-6f);
}
