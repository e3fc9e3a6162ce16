// velloran_artpreview: turns the channel-packed artwork into the panel's three
// inks and writes preview sheets. Usage: velloran_artpreview [resources dir] [output dir]

#include <juce_graphics/juce_graphics.h>

#include "framework/cool_font_glyphs.h"
#include "source/editor/handmedownglyphs.h"
#include "source/editor/sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace juce;

namespace
{
// main sets both before anything is loaded or saved. They need to be different folders: previews
// such as base_en.png and hands.png carry the names of input files, and save deletes an existing
// file first.
File resources, outdir;

struct code   // channel code of the composed panel
{
    // All zeros inks as paper white. Fresh buffers and texels outside an image rely on this to
    // count as empty paper.
    float r = 0, g = 0, b = 0;
};

// Red, green and blue of each ink in 0..255. The sheets below repeat these numbers in their Colour
// calls for grids, text and backgrounds, so a changed ink has to be changed there as well.
const float dark[3] = { 40, 37, 35 }, gray[3] = { 195, 198, 198 }, white[3] = { 252, 252, 249 };

// Splits a code into weights for the three inks and mixes them. Red asks for dark, green takes
// dark away again, blue asks for gray in whatever room red and green leave, and white fills the
// rest. So { 1, 0, 0 } is dark, { 0, 0, 1 } is gray, and { 1, 1, 0 } is white.
Colour ink (code c)
{
    float d = std::clamp (std::min (c.r, 1.0f - c.g), 0.0f, 1.0f);
    // Capping gray by the room left keeps d + y at 1 or less, so the white weight cannot go
    // negative. { 0.5, 0, 1 } gives half dark and half gray, with a first channel of 117.5,
    // rounded to 118.
    float y = std::clamp (std::min (c.b, 1.0f - std::min (c.r + c.g, 1.0f)), 0.0f, 1.0f);
    float w = 1.0f - d - y;
    auto ch = [&] (int i) { return (uint8) std::lround (std::clamp (dark[i] * d + gray[i] * y + white[i] * w, 0.0f, 255.0f)); };
    return Colour (ch (0), ch (1), ch (2));
}

// Ends the program with status 1 when the image cannot be read, so callers use the result without
// a check.
Image load (const String& name)
{
    auto img = ImageFileFormat::loadFrom (resources.getChildFile (name));
    if (! img.isValid())
    {
        std::fprintf (stderr, "cannot read %s\n", name.toRawUTF8());
        std::exit (1);
    }
    return img.convertedToFormat (Image::ARGB);
}

code texel (const Image& img, int x, int y)
{
    // Callers count on reads outside the image giving an empty code; the shifted shine lookup in
    // basepanel can go past the left edge.
    if (x < 0 || y < 0 || x >= img.getWidth() || y >= img.getHeight())
        return {};
    auto c = img.getPixelAt (x, y);
    return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() };
}

void save (const Image& img, const String& name)
{
    auto f = outdir.getChildFile (name);
    // FileOutputStream appends to a file that already exists, so without the delete a second run
    // would leave the old image at the front of the file.
    f.deleteFile();
    FileOutputStream os (f);
    PNGImageFormat().writeImageToStream (img, os);
    std::printf ("%s\n", f.getFullPathName().toRawUTF8());
}

// The base pass without glitches: one texel per pixel, with the logo shine at shineprog.
Image basepanel (bool japanese, float shineprog)
{
    // Everything above basebottomrow comes from base_en.png in both languages. base_jp.png only
    // replaces the rows from there down, and its own rows are counted from basejpfirstrow.
    auto base = load ("base_en.png"), jp = load ("base_jp.png");
    Image out (Image::RGB, basewidth, baseheight, true);
    // The shine moves by whole texels. At -0.4 and a width of 736 the shift is -294, so the pixel
    // at x = 434 reads its shine from x = 140.
    int shift = (int) std::lround (shineprog * (float) basewidth);
    for (int y = 0; y < baseheight; ++y)
        for (int x = 0; x < basewidth; ++x)
        {
            code t = texel (base, x, y), c;
            if (y < basetitlerows)
            {
                // In the title rows green is the shine mask and not ink, so it is left out of the
                // colour and read separately below.
                c = { t.r, 0, 0 };
                if (shineprog > -0.65761f && x >= 434)
                {
                    float s = texel (base, x + shift, y).g;
                    // Blue has to be taken before red is reduced. With r = 0.8 and s = 0.25, blue
                    // becomes 0.2 and red 0.6, so dark turns into gray and the sum stays 0.8; in
                    // the other order blue would be 0.15.
                    c.b = s * c.r;
                    c.r *= 1.0f - s;
                }
            }
            else if (y < basebottomrow)
                c = { t.r, 0, t.b };
            else
                c = japanese ? texel (jp, x, y - basejpfirstrow) : t;
            out.setPixelAt (x, y, ink (c));
        }
    return out;
}

// Sprite drawn as the sprite pass does: shadow added, then the body over it.
void drawsprite (std::vector<code>& buf, int bw, const Image& atlas, const int* e, int ox, int oy)
{
    // ox and oy are the corner of the sprite's box in buf, and the entry adds its own offset
    // inside that box. The target index is not clipped, so the box plus offset and size must lie
    // within the buffer.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < e[spriteh]; ++y)
            for (int x = 0; x < e[spritew]; ++x)
            {
                code c = texel (atlas, e[spritesx] + x, e[spritesy] + y);
                auto& d = buf[(size_t) ((oy + e[spritedy] + y) * bw + ox + e[spritedx] + x)];
                if (pass == 0)
                {
                    // Green means shadow only where blue is practically zero. Inside a body with
                    // blue it lightens the gray instead, in the second pass, so it must not be
                    // added here.
                    if (c.b < 0.001f)
                        d.b = std::min (1.0f, d.b + c.g);
                    continue;
                }
                // Red and blue together are the coverage of the body, and the old code shows
                // through by the remainder.
                float a = std::min (1.0f, c.r + c.b);
                // Low blue marks a dark body whose soft edge lives in the coverage alone: { 0.3,
                // 0, 0 } over gray 0.4 gives { 0.3, 0, 0.28 }. With high blue the colour is taken
                // from the texel, and { 0, 0.25, 1 } becomes gray 0.75.
                code s = c.b < 0.5f ? code { 1, 0, 0 } : code { c.r, 0, c.b - c.g };
                d = { d.r * (1 - a) + s.r * a, d.g * (1 - a) + s.g * a, d.b * (1 - a) + s.b * a };
            }
}

Image toimage (const std::vector<code>& buf, int w, int h)
{
    Image out (Image::RGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.setPixelAt (x, y, ink (buf[(size_t) (y * w + x)]));
    return out;
}

void contactsheet (const String& atlasname, const int (*entries)[6], int count, int box, int cols, float scale, const String& outname)
{
    auto atlas = load (atlasname);
    // Rounds up so that a part-filled last row still gets its space: 20 entries in 6 columns make
    // 25 / 6 = 4 rows.
    int rows = (count + cols - 1) / cols;
    int w = cols * box, h = rows * box;
    std::vector<code> buf ((size_t) (w * h));
    for (int i = 0; i < count; ++i)
        drawsprite (buf, w, atlas, entries[i], (i % cols) * box, (i / cols) * box);
    // Codes become colours before the grid and numbers are drawn, so those use plain colours and
    // cannot disturb the ink blending.
    Image img = toimage (buf, w, h);
    Graphics g (img);
    g.setColour (Colour (195, 198, 198));
    for (int i = 0; i <= cols; ++i)
        g.drawVerticalLine (i * box, 0.0f, (float) h);
    for (int j = 0; j <= rows; ++j)
        g.drawHorizontalLine (j * box, 0.0f, (float) w);
    g.setColour (Colour (40, 37, 35));
    g.setFont (14.0f);
    for (int i = 0; i < count; ++i)
        g.drawText (String (i), (i % cols) * box + 4, (i / cols) * box + 2, 40, 16, Justification::topLeft);
    // The numbers are already in the image here, so at scale 0.5 they shrink along with the
    // sprites.
    save (scale == 1.0f ? img : img.rescaled ((int) ((float) w * scale), (int) ((float) h * scale), Graphics::highResamplingQuality), outname);
}

// Open chooser note with the hit-test cells outlined and the strike marks of
// cells 1..7 shown, to check that they line up.
void chooserlayout (int lang)
{
    auto atlas = load (lang == 0 ? "paper_en.png" : "paper_jp.png");
    std::vector<code> buf ((size_t) (chooserbox * chooserbox));
    drawsprite (buf, chooserbox, atlas, choosersprites[lang][0], 0, 0);
    // The strike entry does not go through drawsprite because its blue channel holds a cell
    // number, which would be drawn as gray ink there.
    const int* e = choosersprites[lang][chooserstrike];
    for (int y = 0; y < e[spriteh]; ++y)
        for (int x = 0; x < e[spritew]; ++x)
        {
            code c = texel (atlas, e[spritesx] + x, e[spritesy] + y);
            // Cells are stored in eighths and rounding absorbs the 8-bit error: cell 3 is 0.375,
            // saved as 96, read as 0.3765 and gives 3.01. Zero means that the texel belongs to no
            // cell.
            int cell = (int) std::lround (c.b * 8.0f);
            if (cell > 0 && c.r > 0.5f)
                buf[(size_t) ((e[spritedy] + y) * chooserbox + e[spritedx] + x)] = { 1, 0, 0 };
        }
    Image img = toimage (buf, chooserbox, chooserbox);
    Graphics g (img);
    g.setColour (Colour (195, 198, 198));
    // cell grid in texels of the 640 box (two per panel unit)
    float u0 = lang == 0 ? 60.0f : 61.0f, u1 = lang == 0 ? 266.0f : 255.0f, us = lang == 0 ? 163.0f : 158.0f;
    float v0 = lang == 0 ? 106.0f : 117.0f, rh = lang == 0 ? 32.0f : 31.0f;
    // Five lines enclose four rows. In English they run from y = 2 * 106 = 212 to 2 * (106 + 128)
    // = 468.
    for (int r = 0; r <= 4; ++r)
        g.drawHorizontalLine ((int) (2 * (v0 + rh * (float) r)), 2 * u0, 2 * u1);
    // us separates the two columns, which makes eight cells with the four rows; the English lines
    // are at x = 120, 326 and 532.
    for (float u : { u0, us, u1 })
        g.drawVerticalLine ((int) (2 * u), 2 * v0, 2 * (v0 + 4 * rh));
    save (img, lang == 0 ? "chooser_open_en.png" : "chooser_open_jp.png");
}

void previewdisp()
{
    auto disp = load ("disp.png");
    Image out (Image::RGB, basewidth, baseheight, true);
    for (int y = 0; y < baseheight; ++y)
        for (int x = 0; x < basewidth; ++x)
        {
            code t = texel (disp, x, y);
            code c;
            // Blue at 0.95 or above means that no piece covers the texel, so c stays empty and
            // shows as paper.
            if (t.b < 0.95f)
            {
                // Blue holds the piece id in steps of 1 / 64, about four 8-bit levels apart, so
                // rounding recovers it: id 30 is saved as 120 and reads back as 30.1.
                int id = (int) std::lround (t.b * 64.0f);
                // alternate inks per piece, with the horizontal ramp as dark stripes
                bool ring = id >= 29 && id <= 35;   // rings carry no ramps
                // The ramp repeats its stripe eight times between red 0 and 1. Red 0.5 gives 4.0
                // with fraction 0, a stripe; red 0.55 gives 4.4, no stripe.
                bool stripe = ! ring && std::fmod (t.r * 8.0f, 1.0f) < 0.18f;
                c = stripe ? code { 1, 0, 0 } : (id % 2 ? code { 0, 0, 1 } : code { 1, 0, 0 });
                // Even pieces start out fully dark, which would hide their stripes. Lightening
                // them wherever green is off its own stripe leaves dark lines from both ramps.
                if (! ring && ! stripe && id % 2 == 0 && std::fmod (t.g * 8.0f, 1.0f) > 0.18f)
                    c = { 0.0f, 0.0f, 0.6f };
            }
            out.setPixelAt (x, y, ink (c));
        }
    save (out, "disp_pieces.png");
}

void previewlabels()
{
    auto tex = load ("curvelabels.png");
    // the tab column at texel scale: volume tab 40 x 400, slot tabs 40 x 200
    for (int lang = 0; lang < 2; ++lang)
    {
        // Each tab takes 48 by 212 pixels including its gap, plus a margin of 8, which gives 392
        // by 432.
        Image out (Image::RGB, 8 * 48 + 8, 2 * 212 + 8, true);
        out.clear (out.getBounds(), Colour (252, 252, 249));
        for (int sel = 0; sel < 2; ++sel)
            for (int i = 0; i < 8; ++i)
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 40; ++x)
                    {
                        code t = texel (tex, 40 * i + x, y);
                        float label = lang == 1 ? t.g : t.r;
                        // The upper row shows white text on a dark tab, the lower row the reverse.
                        // In the lower row red stays at 1 and green does the switching: label 1
                        // gives { 1, 0, 0 }, dark, and label 0 gives { 1, 1, 0 }, white.
                        code c = sel == 0 ? code { 1 - label, 0, 0 } : code { 1, 1 - label, 0 };
                        out.setPixelAt (8 + 48 * i + x, 8 + 212 * sel + y, ink (c));
                    }
        save (out, lang == 0 ? "curvelabels_en.png" : "curvelabels_jp.png");
    }
}

void previewnone()
{
    auto tex = load ("none.png");
    const int w = 572, h = 404;
    for (int lang = 0; lang < 2; ++lang)
    {
        Image out (Image::RGB, w, h, true);
        float a = lang == 1 ? -0.0844739358f : -0.0471238898f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Samples pixel centres, with v counted upwards from the bottom edge, where the
                // tiles lie in the texture.
                float u = ((float) x + 0.5f) / (float) w, v = 1.0f - ((float) y + 0.5f) / (float) h;
                // 1.4158 is 572 / 404. Turning the point in these even units and dividing by the
                // ratio afterwards keeps the words from being skewed by the wide picture.
                float lx = (u - 0.5f) * 1.4158415842f, ly = v - 0.5f;
                float lu = (lx * std::cos (a) - ly * std::sin (a)) / 1.4158415842f + 0.5f;
                float lv = lx * std::sin (a) + ly * std::cos (a) + 0.5f;
                if (lang == 0) { lu -= 0.18f; lv -= 0.09f; }
                float tu = lang == 1 ? 0.2185314685f : 0.2622377622f, tv = lang == 1 ? 0.3094059406f : 0.5099009901f;
                // fmod keeps the sign of its input, so a second round is needed left of or below
                // the origin: -0.1 with a tile of 0.2622 becomes 0.1622 instead of staying
                // negative.
                lu = std::fmod (std::fmod (lu, tu) + tu, tu);
                lv = std::fmod (std::fmod (lv, tv) + tv, tv);
                code lt = texel (tex, (int) (lu * (float) w), (int) ((1.0f - lv) * (float) h));
                float logo = lang == 1 ? lt.g : lt.r;
                // The frame goes in as dark and the tile as gray. Since ink gives gray only the
                // room that red leaves, the frame stays on top of the pattern.
                out.setPixelAt (x, y, ink ({ texel (tex, x, y).b, 0, logo }));
            }
        save (out, lang == 0 ? "none_en.png" : "none_jp.png");
    }
}

void previewoverlay()
{
    auto ov = load ("overlay.png");
    Image out (Image::RGB, ov.getWidth(), ov.getHeight(), true);
    for (int y = 0; y < ov.getHeight(); ++y)
        for (int x = 0; x < ov.getWidth(); ++x)
        {
            float o = ov.getPixelAt (x, y).getFloatRed();
            // paper white, screened by the overlay at 18 %; then a stronger view
            float k = 1.0f - (1.0f - 252.0f / 255.0f) * (1.0f - 0.18f * o);
            // The right half shows the overlay inverted at full strength. The left half keeps the
            // 18 % screen but adds a small inverted share, as the screen alone only moves white
            // from 0.988 to 0.990.
            float strong = 1.0f - o;
            out.setPixelAt (x, y, x < ov.getWidth() / 2 ? Colour::fromFloatRGBA (k * 0.75f + 0.2f * (1 - o), k * 0.75f + 0.2f * (1 - o), k * 0.75f + 0.2f * (1 - o), 1.0f)
                                                        : Colour::fromFloatRGBA (strong, strong, strong, 1.0f));
        }
    save (out.rescaled (600, 600, Graphics::highResamplingQuality), "overlay.png");
}

void previewfonts()
{
    // atlases magnified, and sample lines as they are laid out
    auto small = load ("tahoma8.png"), hmd = load ("handmedown.png");
    const int zoom = 4;
    Image out (Image::RGB, 128 * zoom * 2 + 24, 64 * zoom + 128 * 2 + 140, true);
    out.clear (out.getBounds(), Colour (252, 252, 249));
    for (int ch = 0; ch < 2; ++ch)
        for (int y = 0; y < 64 * zoom; ++y)
            for (int x = 0; x < 128 * zoom; ++x)
            {
                code t = texel (small, x / zoom, y / zoom);
                float v = ch == 0 ? t.r : t.g;
                // Magnifies red and green side by side, each holding its own set of glyphs. The
                // faint gray behind them makes the extent of the atlas visible against the white
                // sheet.
                out.setPixelAt (8 + ch * (128 * zoom + 8) + x, 8 + y, ink ({ v, 0, 0.25f * (1 - v) }));
            }
    // Lays out one line in unscaled font units and scales when placing pixels. The table must end
    // with an entry whose code is -1; characters without a glyph are skipped and do not move the
    // pen.
    auto drawtext = [&] (const glyph* table, int channel, const Image& atlas, const char* text, int x, int y, float scale, bool soft) {
        float pen = 0;
        for (const char* p = text; *p; ++p)
        {
            const glyph* g = nullptr;
            for (int i = 0; table[i].code != -1 && i < 200; ++i)
                if (table[i].code == (unsigned char) *p) { g = &table[i]; break; }
            if (g == nullptr)
                continue;
            for (int j = 0; j < (int) ((float) g->height * scale); ++j)
                for (int i = 0; i < (int) ((float) g->width * scale); ++i)
                {
                    // Walks over target pixels and maps each back to its source texel, so
                    // enlarging leaves no holes: at scale 2, columns 0 and 1 both read source
                    // column 0.
                    code t = texel (atlas, g->x + (int) ((float) i / scale), g->y + (int) ((float) j / scale));
                    float v = channel == 0 ? t.r : t.g;
                    if (soft)
                        v = std::clamp ((v - 0.5f) * 3.0f + 0.5f, 0.0f, 1.0f);
                    int px = x + (int) ((pen + (float) g->xoffset) * scale) + i, py = y + (int) ((float) g->yoffset * scale) + j;
                    if (v > 0.5f && px < out.getWidth() && py < out.getHeight())
                        out.setPixelAt (px, py, Colour (40, 37, 35));
                }
            pen += (float) g->advance;
        }
    };
    int y0 = 64 * zoom + 16;
    drawtext (smallfontglyphs[0], 0, small, "Low-pass 12khz  HP Res 0.71  Shimmer pitch +12st (A0)", 8, y0, 2.0f, false);
    drawtext (smallfontglyphs[1], 1, small, "Low-pass 12khz  HP Res 0.71  Shimmer pitch +12st (A0)", 8, y0 + 30, 2.0f, false);
    drawtext (smallfontglyphs[0], 0, small, "The quick brown fox jumps over the lazy dog 0123456789 !?#%&*[]{}", 8, y0 + 60, 1.0f, false);
    // handmedown glyphs carry no terminator: build one
    std::vector<glyph> hm (handmedownglyphs, handmedownglyphs + handmedownglyphcount);
    hm.push_back ({ -1, -1, -1, -1, -1, -1, -1, -1 });
    drawtext (hm.data(), 0, hmd, "1757ms 16q 0.5s", 8, y0 + 80, 2.0f, true);
    drawtext (hm.data(), 1, hmd, "2348ms 9q", 8, y0 + 160, 1.0f, true);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            float v = texel (hmd, x, y).r;
            out.setPixelAt (out.getWidth() - 8 - 128 * 2 + 2 * x, y0 + 100 + 2 * y, ink ({ v, 0, 0.2f }));
        }
    save (out, "fonts.png");

    // the framework font atlas, magnified
    auto own = ImageFileFormat::loadFrom (ownfont_png, (size_t) ownfont_pngSize);
    // This atlas is compiled into the program, so it is decoded from memory and does not depend on
    // the resources folder.
    save (own.rescaled (256, 512, Graphics::lowResamplingQuality), "ownfont.png");
}
} // namespace

int main (int argc, char** argv)
{
    resources = File (argc > 1 ? String (argv[1]) : String (VELLORAN_SOURCE_DIR) + "/resources");
    outdir = File (argc > 2 ? String (argv[2]) : String (VELLORAN_PREVIEW_DIR));
    outdir.createDirectory();

    for (int jp = 0; jp < 2; ++jp)
    {
        // -0.4 is above the limit tested in basepanel, so the shine is part of the preview.
        Image full = basepanel (jp == 1, -0.4f);
        save (full, jp ? "base_jp.png" : "base_en.png");
        // the editor's default scale 1.5: 552 x 501 pixels for the 736 x 668 texels
        save (full.rescaled (552, 501, Graphics::highResamplingQuality), jp ? "base_jp_scale1.5.png" : "base_en_scale1.5.png");
    }
    previewdisp();
    previewlabels();
    previewnone();
    previewoverlay();
    for (int lang = 0; lang < 2; ++lang)
    {
        contactsheet (lang == 0 ? "paper_en.png" : "paper_jp.png", choosersprites[lang], chooserentries, chooserbox, 6, 0.5f,
                      lang == 0 ? "chooser_frames_en.png" : "chooser_frames_jp.png");
        chooserlayout (lang);
    }
    contactsheet ("hands.png", handsprites, handentries, handbox, 16, 0.5f, "hands.png");
    previewfonts();
    return 0;
}
