// The panel's base artwork (base_en, base_jp) and its displacement map (disp).

#include "art.h"

#include "source/editor/sprites.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace juce;

namespace
{
// Size of the full artwork. piecemap() writes up to column 735 and row 667 with no bounds check,
// so W must be at least 736 and H at least 668.
constexpr int W = basewidth, H = baseheight;

// Title letters: cell boundaries on even texels.
const int lettercells[9] = { 14, 54, 96, 136, 176, 216, 258, 298, 338 };
// Knob-label piece boundaries (piece 47 on the left .. 43 on the right).
const int labelcells[6] = { 0, 126, 368, 490, 610, 736 };
// Five pieces carry six labels: the second, 126..367, is wide enough for both knob 1 (centre
// 186.21) and knob 2 (centre 307.41).
const int labelpieces[5] = { 47, 46, 45, 44, 43 };
// Ring geometry: centre on a texel corner, bands of equal width.
constexpr float ringcx = 307.0f, ringcy = 320.0f, ringouter = 268.0f;
// Logo emblem rectangle inside the logo box.
const Rectangle<int> emblemrect (446, 26, 68, 68);

// Centre x of knob label j, for j from 0 to 5: 65.01 for the first and 671.01 for the last. Both
// the boxes and their texts take their position from here, so they stay aligned.
float knobx (int j) { return 65.01f + 121.2f * (float) j; }

// The three channels of one image, drawn separately and only joined when the PNG is encoded. They
// start at full panel size; makebase() swaps in shorter planes for the Japanese image.
struct layers
{
    plane r { W, H }, g { W, H }, b { W, H };
};

// --- title lettering ----------------------------------------------------------

Path letterstrokes (char c, Rectangle<float> box, float sw)
{
    // Centre lines sit half a pen width inside the box, so the stroke's outer edge lands on the
    // box edge. For the first title letter (box x 18 to 50, pen 11) xl is 23.5 and xr is 44.5.
    float h = sw * 0.5f;
    float xl = box.getX() + h, xr = box.getRight() - h, yt = box.getY() + h, yb = box.getBottom() - h;
    float cx = box.getCentreX(), ym = box.getCentreY();
    // Open stroke ends run this far past the box. titleletter() clips them off, which leaves flat
    // ends flush with the box even on slanted strokes.
    float over = sw * 2.0f;
    Path p;
    auto line = [&p] (float x0, float y0, float x1, float y1) {
        p.startNewSubPath (x0, y0);
        p.lineTo (x1, y1);
    };
    // Only the letters of the title have a shape; any other character gives an empty path and so
    // draws nothing.
    switch (c)
    {
        case 'V':
            line (box.getX() + h * 0.6f, box.getY() - over, cx, box.getBottom());
            line (box.getRight() - h * 0.6f, box.getY() - over, cx, box.getBottom());
            break;
        case 'E':
            line (xl, box.getY() - over, xl, box.getBottom() + over);
            line (xl, yt, box.getRight() + over, yt);
            line (xl, ym, xr - sw * 0.3f, ym);
            line (xl, yb, box.getRight() + over, yb);
            break;
        case 'L':
            line (xl, box.getY() - over, xl, yb);
            line (xl, yb, box.getRight() + over, yb);
            break;
        case 'O':
            // The corner radius is half the width of the centre line, so the top and bottom become
            // half circles joined by straight sides.
            p.addRoundedRectangle (xl, yt, xr - xl, yb - yt, (xr - xl) * 0.5f);
            break;
        case 'R':
        {
            // Bowl radius, a little over a quarter of the stem's height, so the bowl closes just
            // below the middle. In the title box yt is 25.5 and ym is 63, giving r = 19.85 and a
            // lower edge at 65.2.
            float r = (ym - yt) * 0.5f + h * 0.2f;
            line (xl, box.getBottom() + over, xl, yt);
            p.lineTo (xr - r, yt);
            // JUCE measures arc angles clockwise from the top, so 0 to pi is the right-hand half.
            // The final false continues the stem's sub-path, which keeps the corners mitred
            // instead of leaving separate ends.
            p.addCentredArc (xr - r, yt + r, r, r, 0.0f, 0.0f, MathConstants<float>::pi, false);
            p.lineTo (xl, yt + 2 * r);
            line (xl + (xr - xl) * 0.45f, yt + 2 * r, xr + h * 0.5f, box.getBottom() + over);
            break;
        }
        case 'A':
            line (cx, box.getY() - sw * 0.2f, box.getX() + h * 0.4f, box.getBottom() + over);
            line (cx, box.getY() - sw * 0.2f, box.getRight() - h * 0.4f, box.getBottom() + over);
            line (xl + sw * 0.4f, yt + (yb - yt) * 0.68f, xr - sw * 0.4f, yt + (yb - yt) * 0.68f);
            break;
        case 'N':
            line (xl, box.getY() - over, xl, box.getBottom() + over);
            line (xr, box.getY() - over, xr, box.getBottom() + over);
            line (xl - h * 0.3f, yt - h, xr + h * 0.3f, yb + h);
            break;
        default:
            break;
    }
    return p;
}

// Renders one letter on a full-size plane. The clip trims the overshoot from letterstrokes() and
// also keeps the ink inside the letter's own cell, so none of it falls into the neighbouring piece
// of the map.
plane titleletter (char c, Rectangle<float> box, float sw)
{
    Path p = letterstrokes (c, box, sw);
    return render (W, H, [&] (Graphics& g) {
        g.reduceClipRegion (box.getSmallestIntegerContainer());
        g.strokePath (p, PathStrokeType (sw, PathStrokeType::mitered, PathStrokeType::butt));
    });
}

// --- the maker's name -----------------------------------------------------

struct namelayout
{
    // The whole name as one outline, already in panel coordinates.
    Path path;
    int partx[8];   // piece boundaries: part k spans partx[k] .. partx[k + 1] - 1
};

// Fits the name into its target rectangle and finds where to cut it into seven pieces. Drawing and
// piece map must use the same result, or the cuts would run through letters.
namelayout makername()
{
    Font f = loadfont (fontfile::sansbold, 100.0f);
    String name ("orchardly");
    auto glyphs = glyphpaths (f, name);
    Path all;
    for (auto& gp : glyphs)
        all.addPath (gp);
    auto b = all.getBounds();
    Rectangle<float> target (531.0f, 40.0f, 199.0f, 56.0f);
    float sx = target.getWidth() / b.getWidth();
    // Width sets the scale; the height may be stretched up to 1.3 times as much, but never beyond
    // the target's 56 texels.
    float sy = std::min (sx * 1.3f, target.getHeight() / b.getHeight());
    // The order matters: the outline moves to the origin before scaling, so that scaling does not
    // shift it, and is then placed at the left edge and centred vertically.
    auto t = AffineTransform::translation (-b.getX(), -b.getY())
                 .scaled (sx, sy)
                 .translated (target.getX(), target.getCentreY() - b.getHeight() * sy * 0.5f);
    namelayout out;
    out.path = all;
    out.path.applyTransform (t);
    // groups of glyphs per piece: "or" c h a r d "ly"
    const int groupstart[8] = { 0, 2, 3, 4, 5, 6, 7, 9 };
    // The outer cuts are fixed and leave a margin around the lettering, which spans 531 to 730.
    // 526 directly follows the last column of the logo box piece.
    out.partx[0] = 526;
    out.partx[7] = 736;
    for (int k = 1; k < 7; ++k)
    {
        // The last glyph of one group and the first of the next, as copies, because the
        // untransformed originals are still needed for the following cuts.
        Path left = glyphs[(size_t) groupstart[k] - 1], right = glyphs[(size_t) groupstart[k]];
        left.applyTransform (t);
        right.applyTransform (t);
        float mid = (left.getBounds().getRight() + right.getBounds().getX()) * 0.5f;
        // Halving, rounding and doubling puts the cut on an even texel near the middle of the gap:
        // 573.4 becomes 286.7, then 287, then 574.
        out.partx[k] = 2 * (int) std::lround (mid * 0.5f);
    }
    return out;
}

// --- piece map ------------------------------------------------------------

std::vector<int> piecemap (const namelayout& name)
{
    // One id per texel in row order, with -1 where no piece lies. Later fills overwrite earlier
    // ones, so the order below decides who owns an overlap.
    std::vector<int> ids ((size_t) (W * H), -1);
    // Both ends of each range are inclusive, hence the "- 1" wherever a caller passes the next
    // piece's start.
    auto fill = [&ids] (int id, int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ids[(size_t) (y * W + x)] = id;
    };
    const int bary[3][2] = { { 14, 41 }, { 48, 75 }, { 82, 109 } };
    for (int k = 0; k < 3; ++k)
        fill (k, 0, 13, bary[k][0], bary[k][1]);
    for (int i = 0; i < 8; ++i)
        fill (3 + i, lettercells[i], lettercells[i + 1] - 1, 12, 109);
    // Ids 11 to 19 run row by row: row 1, column 2 is id 16 and covers x 402..433, y 46..77.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fill (11 + r * 3 + c, 338 + 32 * c, 338 + 32 * c + 31, 14 + 32 * r, 14 + 32 * r + 31);
    fill (20, 434, 525, 14, 105);
    // Must follow the logo box, since the emblem takes its texels out of the middle of piece 20.
    fill (21, emblemrect.getX(), emblemrect.getRight() - 1, emblemrect.getY(), emblemrect.getBottom() - 1);
    for (int k = 0; k < 7; ++k)
        fill (22 + k, name.partx[k], name.partx[k + 1] - 1, 34, 105);
    for (int y = 120; y <= 519; ++y)
        for (int x = 0; x < W; ++x)
        {
            // Distance is measured from the texel's centre, which keeps the rings symmetric about
            // a centre that lies on a texel corner.
            float d = std::hypot ((float) x + 0.5f - ringcx, (float) y + 0.5f - ringcy);
            // Seven bands of about 38.29 texels get ids 29 to 35 from the inside out: a distance
            // of 100 gives 2.61, so band 2 and id 31. The min guards against rounding up to an
            // eighth band at the rim.
            if (d < ringouter)
                ids[(size_t) (y * W + x)] = 29 + std::min (6, (int) (d / (ringouter / 7.0f)));
        }
    // Piece 42 is laid across the full width, then 41 takes the middle for the title. What remains
    // of 42 is two separate parts, one for each arm of the bracket.
    fill (42, 492, 735, 530, 557);
    fill (41, 554, 673, 530, 557);
    for (int k = 0; k < 5; ++k)
        fill (labelpieces[k], labelcells[k], labelcells[k + 1] - 1, 616, 667);
    return ids;
}

// --- drawing ----------------------------------------------------------------

void drawtitleband (layers& L, const namelayout& name)
{
    // bars at the left edge
    const int bary[3][2] = { { 14, 41 }, { 48, 75 }, { 82, 109 } };
    for (auto& b : bary)
        maxinto (L.r, render (W, H, [&] (Graphics& g) {
                     // Each bar keeps two texels clear of its piece's edges: the piece at rows
                     // 14..41 gets ink on rows 16..39, and 12 of its 14 columns.
                     g.fillRect (Rectangle<int> (0, b[0] + 2, 12, b[1] - b[0] - 3));
                 }));
    // rule under and over the band
    maxinto (L.r, render (W, H, [] (Graphics& g) {
                 g.fillRect (Rectangle<float> (14.0f, 6.0f, 420.0f, 3.0f));
             }));

    const char* title = "VELLORAN";
    for (int i = 0; i < 8; ++i)
    {
        // Four texels of space on each side of the cell, so neighbouring letters stand eight
        // apart.
        Rectangle<float> box ((float) lettercells[i] + 4.0f, 20.0f, (float) (lettercells[i + 1] - lettercells[i]) - 8.0f, 86.0f);
        maxinto (L.r, titleletter (title[i], box, 11.0f));
    }
    // seed grid: nine squares
    maxinto (L.r, render (W, H, [] (Graphics& g) {
                 for (int r = 0; r < 3; ++r)
                     for (int c = 0; c < 3; ++c)
                         g.fillRoundedRectangle ((float) (338 + 32 * c + 3), (float) (14 + 32 * r + 3), 26.0f, 26.0f, 2.5f);
             }));
    // logo box with the emblem knocked out: an orchard fruit with a leaf
    plane logo = render (W, H, [] (Graphics& g) { g.fillRoundedRectangle (436.0f, 16.0f, 88.0f, 88.0f, 12.0f); });
    Path emblem;
    emblem.addEllipse (459.0f, 45.0f, 42.0f, 40.0f);
    Path leaf;
    leaf.startNewSubPath (0.0f, 0.0f);
    leaf.quadraticTo (9.0f, -10.0f, 22.0f, 0.0f);
    leaf.quadraticTo (9.0f, 10.0f, 0.0f, 0.0f);
    // The leaf is drawn from its stem end at the origin, so it turns about that point, tip
    // upwards, before moving onto the fruit. The whole emblem has to stay inside emblemrect to
    // belong to piece 21.
    leaf.applyTransform (AffineTransform::rotation (-0.6f).translated (482.0f, 42.0f));
    emblem.addPath (leaf);
    plane em = render (W, H, [&] (Graphics& g) {
        g.fillPath (emblem);
        g.strokePath ([] { Path s; s.startNewSubPath (480.0f, 48.0f); s.quadraticTo (479.0f, 38.0f, 474.0f, 31.0f); return s; }(),
                      PathStrokeType (3.5f, PathStrokeType::curved, PathStrokeType::rounded));
    });
    // a bite of shine on the fruit stays inked
    plane dot = render (W, H, [] (Graphics& g) { g.fillEllipse (466.0f, 54.0f, 9.0f, 12.0f); });
    // The shine has to leave the emblem before the emblem is cut from the logo box; the other way
    // round it would be cut out with the fruit.
    knockout (em, dot);
    knockout (logo, em);
    maxinto (L.r, logo);
    maxinto (L.r, renderpath (W, H, name.path));

    // the shine: a parallelogram leaning right
    Path para;
    para.startNewSubPath (246.0f, 106.0f);
    para.lineTo (340.0f, 106.0f);
    para.lineTo (434.0f, 14.0f);
    para.lineTo (340.0f, 14.0f);
    para.closeSubPath();
    // The shine overlaps the last letters and the seed grid, but in the green channel, so it stays
    // separate from their red ink.
    maxinto (L.g, renderpath (W, H, para));
}

void drawmiddleband (layers& L)
{
    // frame of the curve area
    maxinto (L.r, render (W, H, [] (Graphics& g) {
                 // The stroke is centred on the rectangle, so its inner edge falls on x 24 to 592
                 // and y 120 to 520, the same area the rings are clipped to.
                 g.drawRoundedRectangle (Rectangle<float> (22.5f, 118.5f, 571.0f, 403.0f), 5.0f, 3.0f);
             }));
    // ruler ticks along the top and bottom edges of the frame
    maxinto (L.r, render (W, H, [] (Graphics& g) {
                 for (int k = 1; k < 16; ++k)
                 {
                     // Fifteen inner ticks, 35.5 texels apart, every fourth one longer; the first
                     // long one is at x = 166. Both rows of ticks start at the frame's outer edge
                     // and grow away from it.
                     float x = 24.0f + 568.0f * (float) k / 16.0f;
                     float len = (k % 4 == 0) ? 7.0f : 4.0f;
                     g.fillRect (Rectangle<float> (x - 1.0f, 113.0f - len + 4.0f, 2.0f, len));
                     g.fillRect (Rectangle<float> (x - 1.0f, 523.0f, 2.0f, len));
                 }
             }));
    // tab column: volume tab and the four slot tabs
    maxinto (L.r, render (W, H, [] (Graphics& g) {
                 g.fillRoundedRectangle (601.0f, 121.0f, 37.0f, 398.0f, 7.0f);
                 for (int c = 0; c < 2; ++c)
                     for (int r = 0; r < 2; ++r)
                         g.fillRoundedRectangle (641.0f + 40.0f * (float) c, 121.0f + 200.0f * (float) r, 37.0f, 198.0f, 7.0f);
             }));

    // the seven concentric rings, clipped to the curve area
    plane rings = render (W, H, [] (Graphics& g) {
        // The outermost ring has a radius of about 249 but the area reaches only 200 above and
        // below the centre, so without the clip it would run over the frame.
        g.reduceClipRegion (Rectangle<int> (24, 120, 568, 400));
        for (int i = 0; i < 7; ++i)
        {
            // Each line runs along the middle of its band in piecemap(): ring 2 has radius 95.7,
            // halfway through the band that carries id 31.
            float r = ((float) i + 0.5f) * ringouter / 7.0f;
            g.drawEllipse (ringcx - r, ringcy - r, 2 * r, 2 * r, i == 6 ? 2.0f : 2.5f);
        }
        // centre mark
        g.fillEllipse (ringcx - 3.0f, ringcy - 3.0f, 6.0f, 6.0f);
    });
    // Worn before merging, so this wear touches the rings alone and not the crackle added to the
    // same channel later.
    wear (rings, 71, 0.18f, 4.0f);
    maxinto (L.b, rings);
}

// Draws vibrato title, knob labels and crackle in base coordinates for either language. The height
// comes from the red plane, so the planes must have their final size before the call.
void drawbottomband (layers& L, bool japanese, int rowoffset)
{
    // rowoffset: image row of base row 0 (negative for base_jp)
    auto t = AffineTransform::translation (0.0f, (float) rowoffset);
    int h = L.r.h;
    auto draw = [&] (const std::function<void (Graphics&)>& fn) {
        return render (W, h, [&] (Graphics& g) {
            g.addTransform (t);
            fn (g);
        });
    };

    // vibrato bracket and title
    Path bracket;
    // The arms end at 552 and start again at 676, just outside the title's piece (554..673), so
    // each stays within piece 42.
    bracket.startNewSubPath (500.0f, 557.0f);
    bracket.lineTo (500.0f, 543.0f);
    bracket.lineTo (552.0f, 543.0f);
    bracket.startNewSubPath (676.0f, 543.0f);
    bracket.lineTo (727.0f, 543.0f);
    bracket.lineTo (727.0f, 557.0f);
    maxinto (L.r, draw ([&] (Graphics& g) {
                 g.strokePath (bracket, PathStrokeType (3.0f, PathStrokeType::mitered, PathStrokeType::butt));
             }));
    // The bytes are wrapped in CharPointer_UTF8 because a JUCE String made from a plain char
    // pointer expects ASCII.
    Path title = japanese ? centredtext (loadfont (fontfile::gothic, 19.0f), String (CharPointer_UTF8 ("\xe3\x83\x93\xe3\x83\x96\xe3\x83\xa9\xe3\x83\xbc\xe3\x83\x88")), 613.5f, 543.0f)
                          : centredtext (loadfont (fontfile::sansbold, 19.5f), "VIBRATO", 613.5f, 543.0f);
    maxinto (L.r, draw ([&] (Graphics& g) { g.fillPath (title); }));

    // knob-label boxes with their names knocked out
    const char* en[6] = { "DRY", "WET", "DENSITY", "LENGTH", "DEPTH", "SPEED" };
    const char* jp[6] = { "\xe3\x83\x89\xe3\x83\xa9\xe3\x82\xa4",                         // ドライ
                          "\xe3\x82\xa6\xe3\x82\xa7\xe3\x83\x83\xe3\x83\x88",             // ウェット
                          "\xe5\xaf\x86\xe5\xba\xa6",                                     // 密度
                          "\xe9\x95\xb7\xe3\x81\x95",                                     // 長さ
                          "\xe6\xb7\xb1\xe3\x81\x95",                                     // 深さ
                          "\xe9\x80\x9f\xe3\x81\x95" };                                   // 速さ
    maxinto (L.r, draw ([&] (Graphics& g) {
                 for (int j = 0; j < 6; ++j)
                     g.fillRoundedRectangle (knobx (j) - 52.0f, 618.0f, 104.0f, 46.0f, 9.0f);
             }));
    Font enfont = loadfont (fontfile::sansbold, 21.0f);
    Font jpfont = loadfont (fontfile::gothic, 21.0f);
    // The names go into green at the same places as the red boxes, so box and text remain separate
    // channels until encoding.
    maxinto (L.g, draw ([&] (Graphics& g) {
                 for (int j = 0; j < 6; ++j)
                     g.fillPath (japanese ? centredtext (jpfont, String (CharPointer_UTF8 (jp[j])), knobx (j), 648.0f)
                                          : centredtext (enfont, en[j], knobx (j), 648.0f));
             }));

    // crackle: borders of a jittered cell pattern, broken up by noise
    plane crackle (W, h);
    const float cell = 38.0f;
    for (int y = 0; y < h; ++y)
    {
        // The pattern is computed from the base row, not the image row, so both languages get the
        // same cracks at the same place on the panel.
        int by = y - rowoffset;
        if (by < basebottomrow)
            continue;
        for (int x = 0; x < W; ++x)
        {
            float px = (float) x + 0.5f, py = (float) by + 0.5f;
            int cx = (int) std::floor (px / cell), cy = (int) std::floor (py / cell);
            float d1 = 1e9f, d2 = 1e9f;
            // Finds the distances to the nearest and second nearest cell points, searching the
            // texel's own cell and its eight neighbours, because a jittered point next door may be
            // closer.
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                {
                    float sx = ((float) (cx + i) + 0.15f + 0.7f * hashunit (cx + i, cy + j, 901)) * cell;
                    float sy = ((float) (cy + j) + 0.15f + 0.7f * hashunit (cx + i, cy + j, 902)) * cell;
                    float d = std::hypot (px - sx, py - sy);
                    // The old nearest distance moves down to second place before it is
                    // overwritten.
                    if (d < d1) { d2 = d1; d1 = d; }
                    else if (d < d2) d2 = d;
                }
            // On a border both points are equally far away, so the difference is 0 and the line is
            // solid. It fades as the difference grows: 0.8 gives 0.48, and from about 1.33 on
            // nothing is left.
            float edge = std::clamp (1.2f - (d2 - d1) * 0.9f, 0.0f, 1.0f);
            // Noise up to 0.52 erases the crack, from about 0.69 it stays whole, and values
            // between fade it.
            float keep = std::clamp ((fbm (px / 60.0f, py / 60.0f, 77, 3) - 0.52f) * 6.0f, 0.0f, 1.0f);
            crackle.at (x, y) = edge * keep;
        }
    }
    maxinto (L.b, crackle);
}

layers drawbase (const namelayout& name)
{
    layers L;
    drawtitleband (L, name);
    drawmiddleband (L);
    drawbottomband (L, false, 0);
    // Comes last so that the red art of all three bands is worn in one pass.
    wear (L.r, 11, 0.12f, 2.5f);
    return L;
}
} // namespace

void makebase (const outputs& out)
{
    // One layout serves the artwork and the displacement map, which keeps the cuts between the
    // letters.
    namelayout name = makername();
    layers en = drawbase (name);
    writefile (out.resources + "base_en.png", encodepalette8 (en.r, en.g, en.b, 6));

    // Japanese bottom band: base rows 501..667 at full resolution; the rows
    // above the band repeat the English image.
    const int jh = H - basejpfirstrow;
    // The full-size planes made here are replaced at once by short ones that begin at base row
    // basejpfirstrow.
    layers jp;
    jp.r = plane (W, jh);
    jp.g = plane (W, jh);
    jp.b = plane (W, jh);
    drawbottomband (jp, true, -basejpfirstrow);
    wear (jp.r, 11, 0.12f, 2.5f);
    // Copied after the wear above, since these rows were already worn in the English image and
    // would otherwise be worn twice.
    for (int y = 0; y < basebottomrow - basejpfirstrow; ++y)
        for (int x = 0; x < W; ++x)
        {
            jp.r.at (x, y) = en.r.at (x, y + basejpfirstrow);
            jp.g.at (x, y) = en.g.at (x, y + basejpfirstrow);
            jp.b.at (x, y) = en.b.at (x, y + basejpfirstrow);
        }
    writefile (out.resources + "base_jp.png", encodepalette8 (jp.r, jp.g, jp.b, 6));

    // displacement: ramps across each piece's bounding rectangle, ids in blue
    auto ids = piecemap (name);
    // Smallest rectangle around each id, grown texel by texel. It spans gaps and overwritten parts
    // too, so piece 42 runs from 492 to 735 although 41 sits in its middle.
    std::map<int, Rectangle<int>> bounds;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            int id = ids[(size_t) (y * W + x)];
            if (id < 0)
                continue;
            auto it = bounds.find (id);
            Rectangle<int> px (x, y, 1, 1);
            if (it == bounds.end())
                bounds.emplace (id, px);
            else
                it->second = it->second.getUnion (px);
        }
    // Texels outside all pieces keep 0.5 in red and green and 1.0 in blue, which no id can
    // produce: the highest, 47, gives about 0.73.
    plane dr (W, H, 0.5f), dg (W, H, 0.5f), db (W, H, 1.0f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            int id = ids[(size_t) (y * W + x)];
            if (id < 0)
                continue;
            db.at (x, y) = (float) id / 64.0f;
            // Ring pieces get a constant 1 instead of ramps. Another piece's last corner also
            // reaches 1 in both channels, so only the id in blue tells them apart.
            if (id >= 29 && id <= 35)
            {
                dr.at (x, y) = dg.at (x, y) = 1.0f;
                continue;
            }
            auto b = bounds[id];
            // Runs from 0 on the first column to 1 on the last: 10 columns into a 40-wide piece is
            // 10/39, about 0.26. A piece one texel wide takes 0.5, which avoids dividing by zero.
            dr.at (x, y) = b.getWidth() > 1 ? (float) (x - b.getX()) / (float) (b.getWidth() - 1) : 0.5f;
            dg.at (x, y) = b.getHeight() > 1 ? (float) (y - b.getY()) / (float) (b.getHeight() - 1) : 0.5f;
        }
    writefile (out.resources + "disp.png", encodergb (dr, dg, db));
}
