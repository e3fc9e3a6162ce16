// The embedded artwork: sizes and PNG types, resource lookup, sprite tables,
// the displacement pieces and the glyph tables against their atlases.

#include "BinaryData.h"
#include "framework/cool_font_glyphs.h"
#include "framework/cool_font_layout.h"
#include "source/editor/controls.h"
#include "source/editor/handmedownglyphs.h"
#include "source/editor/sprites.h"
#include "tests/support/smallfont.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// What one embedded resource must look like: its lookup name, its original file name and the
// picture's measures.
struct resourcerow
{
    const char* name;
    const char* file;
    int width, height;
    int bitdepth, colourtype;   // PNG header: 0 gray, 2 RGB, 3 palette
};

// The order counts: the lookup test compares this table with BinaryData's lists index by index, so
// a new resource needs its row at the same place.
const resourcerow resources[] = {
    { "base_en_png", "base_en.png", 736, 668, 8, 3 },
    { "base_jp_png", "base_jp.png", 736, 167, 8, 3 },
    { "disp_png", "disp.png", 736, 668, 8, 2 },
    { "overlay_png", "overlay.png", 1200, 1200, 8, 0 },
    { "tahoma8_png", "tahoma8.png", 128, 64, 2, 3 },
    { "handmedown_png", "handmedown.png", 128, 128, 8, 3 },
    { "curvelabels_png", "curvelabels.png", 320, 200, 8, 2 },
    { "paper_en_png", "paper_en.png", 1897, 1355, 8, 2 },
    { "paper_jp_png", "paper_jp.png", 1714, 1504, 8, 2 },
    { "hands_png", "hands.png", 2048, 509, 8, 2 },
    { "none_png", "none.png", 572, 404, 8, 2 },
};

// Gives an invalid image for an unknown name, which callers check with isValid or through the
// size. Converting to ARGB lets the tests read palette, gray and RGB files alike.
juce::Image decode (const char* name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    if (data == nullptr)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size).convertedToFormat (juce::Image::ARGB);
}

// 0 is red, 1 is green, and any other number gives blue.
int channel (const juce::Image& img, int x, int y, int c)
{
    auto p = img.getPixelAt (x, y);
    return c == 0 ? p.getRed() : c == 1 ? p.getGreen() : p.getBlue();
}

// Whether at least one pixel of the rectangle reaches 128, about half of full strength, in the
// given channel. An empty rectangle has no ink.
bool hasink (const juce::Image& img, int x, int y, int w, int h, int c)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (channel (img, i, j, c) >= 128)
                return true;
    return false;
}
} // namespace

TEST (Artwork, EveryResourceDecodesToItsListedSizeAndType)
{
    for (auto& r : resources)
    {
        SCOPED_TRACE (r.name);
        int size = -1;
        const auto* data = reinterpret_cast<const unsigned char*> (BinaryData::getNamedResource (r.name, size));
        ASSERT_NE (data, nullptr);
        // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes in all.
        // Asserting more than that keeps the reads at 24 and 25 below, the bit depth and colour
        // type, inside the data.
        ASSERT_GT (size, 33);
        EXPECT_EQ (data[size], 0);   // terminating zero outside the count
        EXPECT_EQ (data[24], r.bitdepth);
        EXPECT_EQ (data[25], r.colourtype);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.name), r.file);
        auto img = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (img.isValid());
        EXPECT_EQ (img.getWidth(), r.width);
        EXPECT_EQ (img.getHeight(), r.height);
    }
}

TEST (Artwork, NamedResourceLookupFindsEachNameAndNothingElse)
{
    // Must be an assertion: the loop below indexes the table by BinaryData's count and would run
    // past its end if that were larger.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], resources[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resources[i].file);
    }
    // Near misses: an empty name, the file name, a name without its suffix, another letter case,
    // and the framework font, which is embedded but must not be found by this lookup.
    for (const char* name : { "", "base_en.png", "base_en", "ownfont_png", "BASE_EN_PNG" })
    {
        SCOPED_TRACE (name);
        // Starts at a value other than 0, so the check below proves that a failed lookup writes
        // the size.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
    int size = 123;
    // A null name must behave like an unknown one: no data, and the size set to 0.
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (Artwork, SpriteRectanglesLieInsideTheirAtlasesAndFitTheirBoxes)
{
    // One atlas with its table of six-number rows; box is the side of the square that every entry
    // of the sheet is placed in.
    struct sheet
    {
        const char* atlas;
        const int (*entries)[6];
        int count, box;
    };
    const sheet sheets[] = {
        { "paper_en_png", choosersprites[0], chooserentries, chooserbox },
        { "paper_jp_png", choosersprites[1], chooserentries, chooserbox },
        { "hands_png", handsprites, handentries, handbox },
    };
    for (auto& s : sheets)
    {
        auto img = decode (s.atlas);
        ASSERT_TRUE (img.isValid());
        for (int i = 0; i < s.count; ++i)
        {
            SCOPED_TRACE (std::string (s.atlas) + " entry " + std::to_string (i));
            const int* e = s.entries[i];
            EXPECT_GT (e[spritew], 0);
            EXPECT_GT (e[spriteh], 0);
            EXPECT_GE (e[spritesx], 0);
            EXPECT_GE (e[spritesy], 0);
            // Position plus size is the first column beyond the sprite, so it may equal the atlas
            // width but not exceed it. The same holds for the height, and for the box below.
            EXPECT_LE (e[spritesx] + e[spritew], img.getWidth());
            EXPECT_LE (e[spritesy] + e[spriteh], img.getHeight());
            EXPECT_GE (e[spritedx], 0);
            EXPECT_GE (e[spritedy], 0);
            EXPECT_LE (e[spritedx] + e[spritew], s.box);
            EXPECT_LE (e[spritedy] + e[spriteh], s.box);
            EXPECT_TRUE (hasink (img, e[spritesx], e[spritesy], e[spritew], e[spriteh], 0)); // an outline or marks
        }
    }
    // The same numbers as in the resource table above: the width of paper_en.png and the height of
    // paper_jp.png. They tie the editor's constants to the files.
    EXPECT_EQ (paperwidth[0], 1897);
    EXPECT_EQ (paperheight[1], 1504);

    // the chooser note's table is fixed row by row: the frames are drawn to fit it
    const int chooser[choosersheets][chooserentries][6] = {
        { { 745, 894, 439, 436, 104, 105 }, { 1186, 915, 479, 439, 71, 96 }, { 241, 868, 502, 419, 53, 104 },
          { 1085, 560, 521, 332, 34, 153 }, { 525, 239, 552, 273, 7, 183 },  { 247, 1, 549, 233, 9, 224 },
          { 1, 236, 522, 271, 29, 223 },    { 1079, 260, 493, 277, 53, 222 }, { 1175, 1, 450, 257, 92, 226 },
          { 1, 509, 437, 293, 109, 216 },   { 679, 539, 404, 327, 140, 214 }, { 1608, 560, 288, 353, 198, 216 },
          { 1, 804, 238, 356, 198, 215 },   { 440, 514, 237, 326, 196, 228 }, { 1574, 266, 255, 292, 177, 230 },
          { 1627, 1, 264, 263, 169, 230 },  { 1, 1, 244, 231, 187, 230 },     { 798, 1, 375, 236, 130, 218 } },
        { { 1000, 1, 425, 454, 105, 96 },  { 511, 381, 442, 458, 89, 97 },   { 955, 457, 444, 432, 93, 94 },
          { 1, 799, 459, 420, 88, 94 },    { 516, 1, 482, 378, 73, 117 },    { 1, 233, 508, 312, 55, 155 },
          { 1, 1, 513, 230, 43, 224 },     { 1, 547, 481, 250, 67, 224 },    { 462, 841, 431, 239, 104, 229 },
          { 895, 891, 411, 269, 116, 225 }, { 1, 1221, 383, 282, 138, 224 }, { 1427, 1, 286, 308, 180, 220 },
          { 736, 1162, 221, 325, 190, 217 }, { 959, 1162, 224, 316, 187, 217 }, { 1185, 1162, 241, 299, 170, 220 },
          { 1428, 311, 239, 279, 172, 221 }, { 1308, 891, 237, 243, 175, 221 }, { 386, 1221, 348, 227, 133, 243 } },
    };
    // Compares every number of every row. Should chooserentries grow without new rows above, the
    // missing ones are filled with zeros and the comparison fails.
    for (int lang = 0; lang < choosersheets; ++lang)
        for (int i = 0; i < chooserentries; ++i)
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ (choosersprites[lang][i][k], chooser[lang][i][k]) << "chooser " << lang << " entry " << i;

    // the fixed rows of the hands table
    const std::map<int, std::array<int, 6>> fixed {
        { 0, { 741, 331, 77, 148, 94, 62 } },   { 4, { 1, 1, 143, 77, 52, 95 } },
        { 16, { 1066, 341, 86, 150, 77, 60 } }, { 32, { 988, 338, 76, 149, 85, 61 } },
        { 48, { 1333, 352, 73, 156, 87, 58 } }, { 63, { 1154, 346, 88, 153, 84, 60 } },
    };
    // Only the entries listed are pinned; the other hands may be packed elsewhere as long as they
    // pass the bounds checks above.
    for (auto& [entry, row] : fixed)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (handsprites[entry][k], row[(size_t) k]) << "hand entry " << entry;
}

TEST (Artwork, StrikeMarksSitInTheChooserCellsTheyName)
{
    // cell grid of the chooser hit test, in panel units of the 320-unit note box
    struct grid
    {
        // u0 to u1 is the grid's width with split between its two columns; v0 is the top of the
        // first of four rows, each rowh high. Cells are numbered 0 to 7, left to right and then
        // down.
        float u0, u1, split, v0, rowh;
    };
    const grid grids[2] = { { 60, 266, 163, 106, 32 }, { 61, 255, 158, 117, 31 } };
    const char* atlases[2] = { "paper_en_png", "paper_jp_png" };
    for (int lang = 0; lang < 2; ++lang)
    {
        SCOPED_TRACE (atlases[lang]);
        auto img = decode (atlases[lang]);
        const int* e = choosersprites[lang][chooserstrike];
        std::set<int> cells;
        for (int y = 0; y < e[spriteh]; ++y)
            for (int x = 0; x < e[spritew]; ++x)
            {
                // In this entry the blue channel names the cell a mark belongs to, as 32 times its
                // number, and red is the mark's strength. Texels without a number, or fainter than
                // 128, are passed over.
                int blue = channel (img, e[spritesx] + x, e[spritesy] + y, 2);
                if (blue == 0 || channel (img, e[spritesx] + x, e[spritesy] + y, 0) < 128)
                    continue;
                // A blue value between two multiples of 32 would name no cell, which could happen
                // if the atlas were resampled or its colours altered. 224, for instance, is cell
                // 7.
                ASSERT_EQ (blue % 32, 0);
                int k = blue / 32;
                cells.insert (k);
                // Takes the texel's centre, at its place in the box, and halves it, as two texels
                // make one panel unit: column 200 lies at u = 100.25.
                float u = ((float) (e[spritedx] + x) + 0.5f) * 0.5f, v = ((float) (e[spritedy] + y) + 0.5f) * 0.5f;
                const grid& g = grids[lang];
                ASSERT_TRUE (u >= g.u0 && u < g.u1 && v >= g.v0 && v < g.v0 + 4 * g.rowh);
                // On the first sheet u = 200, v = 150 gives floor ((150 - 106) / 32) = 1 for the
                // row and, being right of 163, the second column: 2 * 1 + 1 = cell 3, which must
                // carry blue 96.
                int cell = 2 * (int) std::floor ((v - g.v0) / g.rowh) + (u >= g.split ? 1 : 0);
                ASSERT_EQ (cell, k) << "at " << u << ", " << v;
            }
        // Cell 0 cannot occur, since its blue value would be 0 and is skipped above. Each of the
        // other seven needs at least one strong texel.
        EXPECT_EQ (cells, (std::set<int> { 1, 2, 3, 4, 5, 6, 7 }));
    }
}

TEST (Artwork, EveryPieceCarriesItsIdInDispAndNoOtherTexelDoes)
{
    auto disp = decode ("disp_png");
    ASSERT_EQ (disp.getWidth(), basewidth);
    // Maps every id to its piece. A piece may own a range of ids, which then share one bounding
    // box.
    std::map<int, const artworkpiece*> owner;
    for (auto& p : artworkpieces)
        for (int id = p.firstid; id <= p.lastid; ++id)
            owner[id] = &p;
    std::map<int, int> seen;
    std::map<const artworkpiece*, juce::Rectangle<int>> extent;
    for (int y = 0; y < baseheight; ++y)
        for (int x = 0; x < basewidth; ++x)
        {
            int b = channel (disp, x, y, 2);
            if (b >= 242)   // 0.95 or more: no piece
            {
                // Texels outside the pieces must hold exactly 128 in red and green; a value one
                // off already fails.
                ASSERT_EQ (channel (disp, x, y, 0), 128) << x << ", " << y;
                ASSERT_EQ (channel (disp, x, y, 1), 128) << x << ", " << y;
                continue;
            }
            // Blue stores the id as a fraction of 64, and rounding undoes the 8-bit loss: id 5 is
            // stored as 20, which gives 5.02 and so 5 again. Neighbouring ids lie about four blue
            // levels apart.
            int id = (int) std::lround ((float) b / 255.0f * 64.0f);
            auto it = owner.find (id);
            ASSERT_NE (it, owner.end()) << "id " << id << " at " << x << ", " << y;
            const artworkpiece& p = *it->second;
            ASSERT_TRUE (x >= p.x0 && x <= p.x1 && y >= p.y0 && y <= p.y1) << "id " << id << " at " << x << ", " << y;
            ++seen[id];
            juce::Rectangle<int> px (x, y, 1, 1);
            auto& ext = extent[&p];
            // The first texel of a piece starts its rectangle, and each later one widens it just
            // enough to take that texel in.
            ext = ext.isEmpty() ? px : ext.getUnion (px);
        }
    // Catches an id that no texel carries: seen[id] then creates a count of 0. The piece's extent
    // alone would not show it when other ids of the range fill the box.
    for (auto& [id, p] : owner)
        EXPECT_GT (seen[id], 0) << "piece " << id << " is missing";
    for (auto& p : artworkpieces)
    {
        SCOPED_TRACE (p.firstid);
        // The corners of a piece are inclusive, hence the + 1: x0 = 10 and x1 = 12 are 3 columns.
        // Equality also means that the listed box must be tight, not merely large enough.
        EXPECT_EQ (extent[&p], juce::Rectangle<int> (p.x0, p.y0, p.x1 - p.x0 + 1, p.y1 - p.y0 + 1));
    }
}

TEST (Artwork, GlyphRecordsLieInsideTheirAtlasesAndHaveInk)
{
    // A glyph table with the colour channel its shapes are read from, as one atlas holds two sets
    // of shapes in red and green.
    struct table
    {
        const char* atlas;
        const glyph* glyphs;
        int count, channel;
    };
    // The two small-font faces have a table each, while the other font uses one table for both
    // channels, so each of its glyphs needs ink in both.
    const table tables[] = {
        { "tahoma8_png", smallfontglyphs[0], smallfontglyphcount, 0 },
        { "tahoma8_png", smallfontglyphs[1], smallfontglyphcount, 1 },
        { "handmedown_png", handmedownglyphs, handmedownglyphcount, 0 },
        { "handmedown_png", handmedownglyphs, handmedownglyphcount, 1 },
    };
    for (auto& t : tables)
    {
        auto img = decode (t.atlas);
        ASSERT_TRUE (img.isValid());
        std::set<int> codes;
        // Larger than any glyph, so the first row passes the order check whatever its height.
        int lastheight = 1 << 30;
        for (int i = 0; i < t.count; ++i)
        {
            const glyph& g = t.glyphs[i];
            SCOPED_TRACE (std::string (t.atlas) + " channel " + std::to_string (t.channel) + " code " + std::to_string (g.code));
            // A row with code -1 is no glyph. It may stand only at the end of the table, and none
            // of the checks below apply to it.
            if (g.code == -1)
            {
                EXPECT_EQ (i, t.count - 1);
                continue;
            }
            // insert reports false for a code already in the set, so a duplicate row fails here.
            EXPECT_TRUE (codes.insert (g.code).second);
            EXPECT_GE (g.advance, 0);
            if (t.glyphs != handmedownglyphs)
            {
                EXPECT_LE (g.height, lastheight);   // tallest first
                lastheight = g.height;
            }
            // Only the space may be without a shape. It leaves before the atlas checks, but its
            // advance has been checked above.
            if (g.width == 0 || g.height == 0)
            {
                EXPECT_EQ (g.code, 32);
                continue;
            }
            EXPECT_GE (g.x, 0);
            EXPECT_GE (g.y, 0);
            EXPECT_LE (g.x + g.width, img.getWidth());
            EXPECT_LE (g.y + g.height, img.getHeight());
            EXPECT_TRUE (hasink (img, g.x, g.y, g.width, g.height, t.channel));
        }
        if (t.glyphs != handmedownglyphs)
        {
            // 96 different codes, the lowest 32 and the highest 127, leave no room for a gap: 127
            // - 32 + 1 = 96, so every code between them is there.
            EXPECT_EQ (codes.size(), 96u);
            EXPECT_EQ (*codes.begin(), 32);
            EXPECT_EQ (*codes.rbegin(), 127);
        }
    }

    // the fixed rows of the small font
    auto find = [] (int table, int code) {
        for (auto& g : smallfontglyphs[table])
            if (g.code == code)
                return g;
        // A code that is not in the table yields a row of -1, which equals none of the expected
        // rows, so the comparison fails without a separate check.
        return glyph { -1, -1, -1, -1, -1, -1, -1, -1 };
    };
    auto same = [] (const glyph& a, const glyph& b) {
        return a.code == b.code && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height
            && a.xoffset == b.xoffset && a.yoffset == b.yoffset && a.advance == b.advance;
    };
    EXPECT_TRUE (same (find (0, 65), glyph { 65, 8, 34, 6, 8, 0, 3, 7 }));
    EXPECT_TRUE (same (find (1, 65), glyph { 65, 1, 45, 7, 8, 0, 3, 8 }));
    EXPECT_TRUE (same (find (0, 48), glyph { 48, 103, 24, 5, 8, 0, 3, 6 }));
    EXPECT_TRUE (same (find (0, 32), glyph { 32, 9, 52, 0, 0, 0, 11, 5 }));
    EXPECT_TRUE (same (find (0, 41), glyph { 41, 1, 1, 3, 11, 0, 2, 4 }));
}

TEST (Artwork, FrameworkFontIsAOneBitGridOfPrintableCells)
{
    // This font is reached through its own symbols, not the lookup by name. As above, more than 33
    // bytes makes the header reads at 24 and 25 valid.
    ASSERT_GT (ownfont_pngSize, 33);
    EXPECT_EQ (ownfont_png[24], 1);   // one bit per pixel
    EXPECT_EQ (ownfont_png[25], 0);   // gray
    auto img = juce::ImageFileFormat::loadFrom (ownfont_png, (size_t) ownfont_pngSize).convertedToFormat (juce::Image::ARGB);
    ASSERT_EQ (img.getWidth(), ownfontatlaswidth);
    ASSERT_EQ (img.getHeight(), ownfontatlasheight);
    // The atlas is 16 cells by 16, indexed by byte: 65 lies in column 1 of row 4. The check works
    // both ways, so the cells of the space, 127 and the other unprintable bytes must be blank.
    for (int c = 0; c < 256; ++c)
    {
        bool printable = c > 32 && c < 127;
        EXPECT_EQ (hasink (img, (c % 16) * ownfontcellwidth, (c / 16) * ownfontcellheight, ownfontcellwidth, ownfontcellheight, 0), printable)
            << "byte " << c;
    }
}

TEST (Artwork, EverySliderRowLeavesAGapBetweenNameAndValue)
{
    // The slider list draws each name left-aligned at x = 204 (regular face) and
    // its value right-aligned at x = 297 (bold face) of the 368-unit panel.
    const auto font = testsupport::smallfont();

    // ink extent of a laid-out text, in panel units
    auto ink = [&] (const juce::String& text, int channel, float x, float halign) {
        std::vector<float> widths;
        // The limits start the wrong way round, so that the first quad with ink sets both.
        float left = 1e9f, right = -1e9f;
        // The layout works in fractions of the panel's width, so x is divided by 368 on the way in
        // and the quads are multiplied by 368 on the way out.
        layoutstring (font, text.toStdString(), channel, x / 368.0f, 0.5f, halign, 1.0f, widths, [&] (const glyphquad& q) {
            // A quad without width, such as a space, draws nothing and must not widen the extent.
            if (q.pos[2] <= 0.0f)
                return;
            left = std::min (left, q.pos[0] * 368.0f);
            right = std::max (right, (q.pos[0] + q.pos[2]) * 368.0f);
        });
        return std::make_pair (left, right);
    };

    // every value each slider can show over its raw range (cut-offs and
    // resonances 0..1, pitch -24..24 semitones)
    const char* labels[5] = { "highpass:", "hp resonance:", "lowpass:", "lp resonance:", "pitch:" };
    for (int slider = 0; slider < 5; ++slider)
    {
        // A set, because many of the 4001 steps round to the same text and each distinct text
        // needs measuring only once.
        std::set<juce::String> values;
        if (slider == 4)
            for (int st = -24; st <= 24; ++st)
                values.insert (slidertext (slider, (float) st));
        else
            for (int k = 0; k <= 4000; ++k)
                values.insert (slidertext (slider, (float) k / 4000.0f));
        // The name grows rightwards from 204, so its right edge is what counts; of the value,
        // which grows leftwards from 297, it is the left edge.
        const float nameright = ink (labels[slider], 0, 204.0f, 0.0f).second;
        for (auto& v : values)
        {
            const float gap = ink (v, 1, 297.0f, 1.0f).first - nameright;
            // Three panel units is the least gap allowed. A longer label, a wider glyph or another
            // number format in slidertext can each break it.
            EXPECT_GE (gap, 3.0f) << labels[slider] << v;
        }
    }
}
