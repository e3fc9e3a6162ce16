// Sprite atlases: the curve chooser note (paper_en, paper_jp) and the hands.

#include "art.h"
#include "notefold.h"

#include "source/editor/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

using namespace juce;

namespace
{
// Copies the box region (dx, dy, w, h) into the atlas at (sx, sy).
void blit (rgbplanes& atlas, const rgbplanes& box, const int* e)
{
    for (int y = 0; y < e[spriteh]; ++y)
        for (int x = 0; x < e[spritew]; ++x)
        {
            int bx = e[spritedx] + x, by = e[spritedy] + y;
            int ax = e[spritesx] + x, ay = e[spritesy] + y;
            atlas.r.at (ax, ay) = box.r.get (bx, by);
            atlas.g.at (ax, ay) = box.g.get (bx, by);
            atlas.b.at (ax, ay) = box.b.get (bx, by);
        }
}

// Ink outside the sprite rectangle (lost by clipping), for the generator's log.
float lostink (const rgbplanes& box, const int* e)
{
    float lost = 0;
    for (int y = 0; y < box.r.h; ++y)
        for (int x = 0; x < box.r.w; ++x)
        {
            bool in = x >= e[spritedx] && x < e[spritedx] + e[spritew] && y >= e[spritedy] && y < e[spritedy] + e[spriteh];
            if (! in)
                lost += std::max ({ box.r.at (x, y), box.g.at (x, y), box.b.at (x, y) });
        }
    return lost;
}

// Outline of a filled shape: the part of it farther than radius from its outside.
plane edgeof (const plane& body, int radius)
{
    plane e (body.w, body.h);
    for (int y = 0; y < body.h; ++y)
        for (int x = 0; x < body.w; ++x)
        {
            float b = body.at (x, y);
            if (b <= 0.0f)
                continue;
            float m = 1.0f;
            for (int j = -radius; j <= radius && m > 0; ++j)
                for (int i = -radius; i <= radius; ++i)
                    if (i * i + j * j <= radius * radius)
                        m = std::min (m, body.get (x + i, y + j));
            e.at (x, y) = b * (1.0f - m);
        }
    return e;
}

void shadowinto (rgbplanes& p, int ox, int oy)
{
    plane s = shifted (p.b, ox, oy);
    for (size_t i = 0; i < s.v.size(); ++i)
        if (p.b.v[i] <= 0.0f)
            p.g.v[i] = std::max (p.g.v[i], s.v[i]);
}

// ---------------------------------------------------------------- chooser note

struct notestyle
{
    bool japanese;
    Rectangle<float> body;        // frame 0 sheet in box texels
    float cellx0, cellx1, cellsplit, celly0, rowh;
    float textleft, textright;    // column 0 left edge, column 1 right edge
    Font font, titlefont;
    String title;
};

const int cellcurve[8] = { 0, 5, 7, 6, 1, 3, 2, 4 };

String cellname (const notestyle& s, int cell)
{
    int id = cellcurve[cell];
    if (id == 0)
        return s.japanese ? String (CharPointer_UTF8 ("\xe3\x81\xaa\xe3\x81\x97")) : String ("None");
    return s.japanese ? String (CharPointer_UTF8 (curvenames_jp[id])) : String (curvenames_en[id]);
}

Path celltext (const notestyle& s, int cell)
{
    int row = cell / 2, col = cell % 2;
    float cy = s.celly0 + s.rowh * ((float) row + 0.5f);
    return col == 0 ? alignedtext (s.font, cellname (s, cell), s.textleft, cy, 0.0f)
                    : alignedtext (s.font, cellname (s, cell), s.textright, cy, 1.0f);
}

constexpr float earsize = 34.0f;

// The sheet with its top-right corner turned down, and the turned-down flap.
Path sheetoutline (const notestyle& s)
{
    auto& r = s.body;
    Path sheet;
    sheet.startNewSubPath (r.getX(), r.getY());
    sheet.lineTo (r.getRight() - earsize, r.getY());
    sheet.lineTo (r.getRight(), r.getY() + earsize);
    sheet.lineTo (r.getRight(), r.getBottom());
    sheet.lineTo (r.getX(), r.getBottom());
    sheet.closeSubPath();
    return sheet;
}

Path earflap (const notestyle& s)
{
    auto& r = s.body;
    Path flap;
    flap.startNewSubPath (r.getRight() - earsize, r.getY());
    flap.lineTo (r.getRight() - earsize + 3.0f, r.getY() + earsize - 3.0f);
    flap.lineTo (r.getRight(), r.getY() + earsize);
    flap.closeSubPath();
    return flap;
}

// The dog-ear and the crease marks along which the note folds stay gray.
plane unlitmarks (const notestyle& s)
{
    auto& r = s.body;
    return render (chooserbox, chooserbox, [&] (Graphics& g) {
        g.fillPath (earflap (s));
        // fold marks near the edges only, clear of the printing
        for (float k = 0.0f; k < 3.0f; k += 1.0f)
        {
            g.fillRect (Rectangle<float> (r.getX() + 4.0f + 15.0f * k, r.getCentreY() - 1.0f, 9.0f, 2.0f));
            g.fillRect (Rectangle<float> (r.getRight() - 13.0f - 15.0f * k, r.getCentreY() - 1.0f, 9.0f, 2.0f));
            g.fillRect (Rectangle<float> (r.getCentreX() - 1.0f, r.getY() + 4.0f + 15.0f * k, 2.0f, 9.0f));
            g.fillRect (Rectangle<float> (r.getCentreX() - 1.0f, r.getBottom() - 13.0f - 15.0f * k, 2.0f, 9.0f));
        }
    });
}

// The dark ink of the open note: with the sheet's outline for frame 0, without
// it for the printing that the folding frames map onto the sheet.
plane printing (const notestyle& s, bool withoutline)
{
    auto& r = s.body;
    plane ink = render (chooserbox, chooserbox, [&] (Graphics& g) {
        PathStrokeType outline (3.5f, PathStrokeType::curved, PathStrokeType::rounded);
        if (withoutline)
            g.strokePath (sheetoutline (s), outline);
        g.strokePath (earflap (s), outline);
        // heading and its rule
        g.fillPath (centredtext (s.titlefont, s.title, r.getCentreX(), r.getY() + (s.celly0 - r.getY()) * 0.45f));
        g.fillRect (Rectangle<float> (s.cellx0 + 10.0f, s.celly0 - 12.0f, s.cellx1 - s.cellx0 - 20.0f, 3.0f));
        // the eight curve names
        for (int cell = 0; cell < 8; ++cell)
            g.fillPath (celltext (s, cell));
        // fine dotted rules between the rows
        for (int row = 1; row < 4; ++row)
        {
            float y = s.celly0 + s.rowh * (float) row;
            for (float x = s.cellx0 + 14.0f; x < s.cellx1 - 12.0f; x += 9.0f)
                g.fillEllipse (x, y - 1.2f, 2.4f, 2.4f);
        }
    });
    wear (ink, s.japanese ? 41 : 40, 0.1f, 2.0f);
    return ink;
}

rgbplanes openframe (const notestyle& s)
{
    rgbplanes p (chooserbox, chooserbox);
    p.b = renderpath (chooserbox, chooserbox, sheetoutline (s));
    p.g = p.b;
    knockout (p.g, unlitmarks (s));
    p.r = printing (s, true);
    shadowinto (p, 10, 11);
    return p;
}

notesheet foldingsheet (const notestyle& s)
{
    notesheet n;
    n.body = s.body;
    n.ear = earsize;
    n.print = printing (s, false);
    n.unlit = unlitmarks (s);
    return n;
}

rgbplanes strikeframe (const notestyle& s)
{
    rgbplanes p (chooserbox, chooserbox);
    for (int cell = 1; cell < 8; ++cell)
    {
        auto b = celltext (s, cell).getBounds();
        Path line;
        rng rr ((uint64_t) (cell + (s.japanese ? 100 : 0)));
        float x0 = b.getX() - 5.0f, x1 = b.getRight() + 5.0f, y = b.getCentreY();
        line.startNewSubPath (x0, y + rr.range (-3, 3));
        line.cubicTo (x0 + (x1 - x0) * 0.33f, y + rr.range (-5, 5), x0 + (x1 - x0) * 0.66f, y + rr.range (-5, 5), x1, y + rr.range (-3, 3));
        plane mark = strokepath (chooserbox, chooserbox, line, 5.5f);
        maxinto (p.r, mark);
        plane area = dilated (mark, 5, 0.02f);
        for (size_t i = 0; i < area.v.size(); ++i)
            if (area.v[i] > 0.0f)
                p.b.v[i] = (float) (32 * cell) / 255.0f;
    }
    return p;
}

void makesheet (const outputs& out, int lang)
{
    notestyle s;
    s.japanese = lang == 1;
    if (! s.japanese)
    {
        s.body = Rectangle<float> (106.0f, 107.0f, 424.0f, 421.0f);
        s.cellx0 = 120; s.cellx1 = 532; s.cellsplit = 326; s.celly0 = 212; s.rowh = 64;
        s.textleft = 138; s.textright = 498;
        s.font = loadfont (fontfile::sansbold, 33.0f);
        s.titlefont = loadfont (fontfile::sansbold, 40.0f);
        s.title = "Curve";
    }
    else
    {
        s.body = Rectangle<float> (107.0f, 98.0f, 409.0f, 438.0f);
        s.cellx0 = 122; s.cellx1 = 510; s.cellsplit = 316; s.celly0 = 234; s.rowh = 62;
        s.textleft = 141; s.textright = 474;
        s.font = loadfont (fontfile::gothic, 36.0f);
        s.titlefont = loadfont (fontfile::gothic, 44.0f);
        s.title = String (CharPointer_UTF8 ("\xe3\x82\xab\xe3\x83\xbc\xe3\x83\x96")); // カーブ
    }
    rgbplanes atlas (paperwidth[lang], paperheight[lang]);
    const notesheet sheet = foldingsheet (s);
    for (int f = 0; f < chooserentries; ++f)
    {
        const int* e = choosersprites[lang][f];
        rgbplanes box = f == 0               ? openframe (s)
                      : f == chooserstrike   ? strikeframe (s)
                                             : foldedframe (sheet, foldprogress (s.japanese, f), e, (uint32_t) (300 + f + 50 * lang));
        rgbplanes inkonly = box;
        if (f == chooserstrike)   // the cell areas around the marks may be cut
            inkonly.b = plane (chooserbox, chooserbox);
        float lost = lostink (inkonly, e);
        if (lost > 1.0f)
            std::printf ("  paper %d frame %d: %.1f texels of ink clipped\n", lang, f, lost);
        blit (atlas, box, e);
    }
    writefile (out.resources + (lang == 0 ? "paper_en.png" : "paper_jp.png"), encodergb (atlas.r, atlas.g, atlas.b));
}

// ---------------------------------------------------------------------- hands

// A hand pointing up, centred on the origin, in texels (y down).
struct handshape
{
    Path body, lines, glints;
};

handshape makehand (int set)
{
    handshape h;
    auto rr = [] (Path& p, float x, float y, float w, float hh, float r, float angle = 0.0f, Point<float> pivot = {}) {
        Path q;
        q.addRoundedRectangle (x, y, w, hh, r);
        if (angle != 0.0f)
            q.applyTransform (AffineTransform::rotation (angle, pivot.x, pivot.y));
        p.addPath (q);
    };
    // cuff and palm
    rr (h.body, -27, 42, 54, 26, 5);
    rr (h.body, -27, -14, 54, 60, 15);
    if (set == 0)
    {
        // index finger up, the other three curled
        rr (h.body, -23, -68, 17, 66, 8.5f);
        for (int k = 0; k < 3; ++k)
            h.body.addEllipse (-8.0f + 12.5f * (float) k, -22.0f + 2.0f * (float) k, 16.0f, 22.0f);
        rr (h.body, -37, -4, 15, 42, 7.5f, -0.35f, { -30.0f, 34.0f });
        for (int k = 0; k < 2; ++k)
        {
            h.lines.startNewSubPath (4.5f + 12.5f * (float) k, -16.0f + 2.0f * (float) k);
            h.lines.lineTo (4.5f + 12.5f * (float) k, -4.0f + 2.0f * (float) k);
        }
        h.lines.startNewSubPath (-23.0f, -12.0f);
        h.lines.quadraticTo (-16.0f, -8.0f, -8.0f, -12.0f);
        h.glints.startNewSubPath (-18.0f, -60.0f);
        h.glints.lineTo (-18.0f, -36.0f);
        h.glints.startNewSubPath (-2.0f, -16.0f);
        h.glints.quadraticTo (2.0f, -19.0f, 5.0f, -16.0f);
    }
    else
    {
        // open hand, fingers together, thumb spread
        const float tops[4] = { -60, -69, -65, -55 };
        for (int k = 0; k < 4; ++k)
            rr (h.body, -26.0f + 13.0f * (float) k, tops[k], 13.5f, 64.0f - (tops[k] + 60.0f), 6.5f);
        rr (h.body, -38, -6, 15, 44, 7.5f, -0.5f, { -30.0f, 34.0f });
        for (int k = 1; k < 4; ++k)
        {
            h.lines.startNewSubPath (-26.0f + 13.0f * (float) k, tops[k] + 10.0f);
            h.lines.lineTo (-26.0f + 13.0f * (float) k, -6.0f);
        }
        h.glints.startNewSubPath (-7.0f, -60.0f);
        h.glints.lineTo (-7.0f, -40.0f);
        h.glints.startNewSubPath (6.0f, -56.0f);
        h.glints.lineTo (6.0f, -40.0f);
    }
    h.lines.startNewSubPath (-27.0f, 44.0f);
    h.lines.lineTo (27.0f, 44.0f);
    h.glints.startNewSubPath (-18.0f, 50.0f);
    h.glints.lineTo (4.0f, 50.0f);
    return h;
}

// Hand 0 reaches in from the left (a right hand seen from its back), hand 1 is
// its mirror image. Pose p turns the hand p sixteenths of a turn clockwise.
rgbplanes drawhand (int hand, int set, int pose, Point<float> shift = {}, float fit = 1.0f)
{
    handshape h = makehand (set);
    const float angle = (float) pose * MathConstants<float>::pi / 8.0f;
    const float k = 0.84f * fit;
    auto t = AffineTransform::scale (hand == 0 ? -k : k, k)
                 .translated (hand == 0 ? -3.0f : 3.0f, 4.0f)
                 .rotated (angle)
                 .translated (128.0f + shift.x, 128.0f + shift.y);
    h.body.applyTransform (t);
    h.lines.applyTransform (t);
    h.glints.applyTransform (t);
    rgbplanes p (handbox, handbox);
    p.b = renderpath (handbox, handbox, h.body);
    plane ink = edgeof (p.b, 3);
    maxinto (ink, render (handbox, handbox, [&] (Graphics& g) {
                  g.reduceClipRegion (h.body);
                  g.strokePath (h.lines, PathStrokeType (2.5f, PathStrokeType::curved, PathStrokeType::rounded));
              }));
    p.r = ink;
    p.g = render (handbox, handbox, [&] (Graphics& g) {
        g.strokePath (h.glints, PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded));
    });
    knockout (p.g, p.r);
    shadowinto (p, 3, 5);
    return p;
}

Rectangle<int> inkbounds (const rgbplanes& p)
{
    int x0 = p.r.w, y0 = p.r.h, x1 = -1, y1 = -1;
    for (int y = 0; y < p.r.h; ++y)
        for (int x = 0; x < p.r.w; ++x)
            if (tobyte (p.r.at (x, y)) || tobyte (p.g.at (x, y)) || tobyte (p.b.at (x, y)))
            {
                x0 = std::min (x0, x);
                y0 = std::min (y0, y);
                x1 = std::max (x1, x);
                y1 = std::max (y1, y);
            }
    return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

// First-fit placement on an occupancy grid with a summed-area table.
struct packer
{
    int w, h;
    std::vector<int> occ, sat;
    packer (int width, int height) : w (width), h (height), occ ((size_t) (width * height)), sat ((size_t) ((width + 1) * (height + 1))) {}
    void mark (int x, int y, int rw, int rh)
    {
        for (int j = std::max (0, y); j < std::min (h, y + rh); ++j)
            for (int i = std::max (0, x); i < std::min (w, x + rw); ++i)
                occ[(size_t) (j * w + i)] = 1;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                sat[(size_t) ((j + 1) * (w + 1) + i + 1)] = occ[(size_t) (j * w + i)] + sat[(size_t) (j * (w + 1) + i + 1)]
                                                          + sat[(size_t) ((j + 1) * (w + 1) + i)] - sat[(size_t) (j * (w + 1) + i)];
    }
    bool free (int x, int y, int rw, int rh) const
    {
        auto S = [this] (int i, int j) { return sat[(size_t) (j * (w + 1) + i)]; };
        return S (x + rw, y + rh) - S (x, y + rh) - S (x + rw, y) + S (x, y) == 0;
    }
    bool place (int rw, int rh, int& ox, int& oy)
    {
        // one texel of gap around every sprite
        for (int y = 1; y + rh + 1 <= h; ++y)
            for (int x = 1; x + rw + 1 <= w; ++x)
                if (free (x - 1, y - 1, rw + 2, rh + 2))
                {
                    ox = x;
                    oy = y;
                    return true;
                }
        return false;
    }
};
} // namespace

void makepaper (const outputs& out)
{
    makesheet (out, 0);
    makesheet (out, 1);
}

void makehands (const outputs& out)
{
    // Rows of the table that are fixed; the others follow the atlas layout.
    std::map<int, std::array<int, 6>> fixed {
        { 0, { 741, 331, 77, 148, 94, 62 } },    { 4, { 1, 1, 143, 77, 52, 95 } },
        { 16, { 1066, 341, 86, 150, 77, 60 } },  { 32, { 988, 338, 76, 149, 85, 61 } },
        { 48, { 1333, 352, 73, 156, 87, 58 } },  { 63, { 1154, 346, 88, 153, 84, 60 } },
    };
    std::vector<rgbplanes> boxes;
    std::vector<std::array<int, 6>> table (handentries);
    packer pk (handsatlaswidth, handsatlasheight);
    for (auto& [entry, row] : fixed)
        pk.mark (row[0] - 1, row[1] - 1, row[2] + 2, row[3] + 2);
    for (int e = 0; e < handentries; ++e)
    {
        boxes.push_back (drawhand (e / 32, (e / 16) % 2, e % 16));
        if (fixed.count (e))
        {
            // centre the drawing on the fixed rectangle, smaller if it must be
            auto& f = fixed[e];
            table[(size_t) e] = f;
            auto b = inkbounds (boxes.back()).toFloat();
            Rectangle<float> rect ((float) f[4], (float) f[5], (float) f[2], (float) f[3]);
            float fit = std::min ({ 1.0f, (rect.getWidth() - 1.0f) / b.getWidth(), (rect.getHeight() - 1.0f) / b.getHeight() });
            Point<float> shift = rect.getCentre() - (b.getCentre() - Point<float> (128.0f, 128.0f)) * fit - Point<float> (128.0f, 128.0f);
            boxes.back() = drawhand (e / 32, (e / 16) % 2, e % 16, shift, fit);
        }
        else
        {
            auto b = inkbounds (boxes.back());
            table[(size_t) e] = { 0, 0, b.getWidth(), b.getHeight(), b.getX(), b.getY() };
        }
    }
    long area = 0;
    for (int e = 0; e < handentries; ++e)
        area += (long) (table[(size_t) e][2] + 1) * (table[(size_t) e][3] + 1);
    std::printf ("  hand sprites need %ld of %d texels\n", area, handsatlaswidth * handsatlasheight);
    std::vector<int> order;
    for (int e = 0; e < handentries; ++e)
        if (! fixed.count (e))
            order.push_back (e);
    std::stable_sort (order.begin(), order.end(), [&] (int a, int b) { return table[(size_t) a][3] > table[(size_t) b][3]; });
    for (int e : order)
    {
        auto& row = table[(size_t) e];
        if (! pk.place (row[2], row[3], row[0], row[1]))
            throw std::runtime_error ("hands atlas is full");
        pk.mark (row[0], row[1], row[2], row[3]);
    }
    rgbplanes atlas (handsatlaswidth, handsatlasheight);
    for (int e = 0; e < handentries; ++e)
    {
        float lost = lostink (boxes[(size_t) e], table[(size_t) e].data());
        if (lost > 1.0f)
            std::printf ("  hand sprite %d: %.1f texels of ink clipped\n", e, lost);
        blit (atlas, boxes[(size_t) e], table[(size_t) e].data());
    }
    writefile (out.resources + "hands.png", encodergb (atlas.r, atlas.g, atlas.b));

    std::ostringstream src;
    src << "// Generated by tools/artgen from the layout of resources/hands.png; do not edit.\n\n"
           "#include \"source/editor/sprites.h\"\n\n"
           "const int handsprites[handentries][6] = {\n";
    for (int e = 0; e < handentries; ++e)
    {
        auto& r = table[(size_t) e];
        src << "    { " << r[0] << ", " << r[1] << ", " << r[2] << ", " << r[3] << ", " << r[4] << ", " << r[5]
            << " }, // hand " << e / 32 << ", set " << (e / 16) % 2 << ", pose " << e % 16 << "\n";
    }
    src << "};\n";
    writetextfile (out.root + "source/editor/handsprites.cpp", src.str());
}
