// The overlay scan, the curve tab labels and the None pattern.

#include "art.h"

#include <cmath>

using namespace juce;

// Index i means the same curve in both name tables and also picks the label column starting at x =
// 40 * i, so the two lists must keep the same order and length.
const char* const curvenames_en[8] = { "Volume", "High Pass", "HP Res", "Low Pass", "LP Res", "Pan", "Density", "Shimmer" };
const char* const curvenames_jp[8] = {
    "\xe9\x9f\xb3\xe9\x87\x8f",                                      // 音量
    "\xe3\x83\x8f\xe3\x82\xa4\xe3\x83\x91\xe3\x82\xb9",              // ハイパス
    "HP\xe3\x83\xac\xe3\x82\xbe",                                    // HPレゾ
    "\xe3\x83\xad\xe3\x83\xbc\xe3\x83\x91\xe3\x82\xb9",              // ローパス
    "LP\xe3\x83\xac\xe3\x82\xbe",                                    // LPレゾ
    "\xe3\x83\x91\xe3\x83\xb3",                                      // パン
    "\xe5\xaf\x86\xe5\xba\xa6",                                      // 密度
    "\xe3\x82\xb7\xe3\x83\x9e\xe3\x83\xbc",                          // シマー
};

// Sums three separately made layers into one gray plane: noise grain, blurred crease bands and
// sharp marks. The random draws all come from the one generator r, so adding or moving a draw
// changes everything drawn after it.
void makeoverlay (const outputs& out)
{
    const int N = 1200;
    rng r (20240607);
    // fine paper grain
    plane grain (N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
        {
            float n = fbm ((float) x / 3.0f, (float) y / 3.0f, 5, 2);
            float m = fbm ((float) x / 90.0f, (float) y / 90.0f, 6, 3);
            // Both noise terms are shifted down so that only their higher parts leave grain, and
            // the floor at 0 drops the rest. With n = 0.65 and m = 0.6 the result is 0.036 + 0.008
            // = 0.044.
            grain.at (x, y) = std::max (0.0f, (n - 0.45f) * 0.18f + (m - 0.5f) * 0.08f);
        }
    // creases: a soft light band with a sharp ridge
    std::vector<Line<float>> creases;
    for (int i = 0; i < 4; ++i)
    {
        Point<float> a (r.range (0, (float) N), r.range (0, (float) N));
        float ang = r.range (0, MathConstants<float>::twoPi);
        Point<float> d (std::cos (ang), std::sin (ang));
        // The line runs 1800 texels both ways from a. That is more than the sheet's diagonal of
        // about 1697, so a crease crosses the whole sheet at whatever point and angle were drawn.
        creases.emplace_back (a - d * 1800.0f, a + d * 1800.0f);
    }
    plane soft = render (N, N, [&] (Graphics& g) {
        for (auto& l : creases)
        {
            g.setColour (Colours::white.withAlpha (0.35f));
            g.drawLine (l, 10.0f);
        }
    });
    // Blurring happens before the marks exist, so it softens the wide bands only. The ridges drawn
    // next reuse the same lines and stay sharp in the middle of their bands.
    soft = blurred (soft, 5.0f);
    plane marks = render (N, N, [&] (Graphics& g) {
        for (auto& l : creases)
        {
            g.setColour (Colours::white.withAlpha (0.55f));
            g.drawLine (l, 1.2f);
        }
        // scratches and hairs
        for (int i = 0; i < 70; ++i)
        {
            Point<float> a (r.range (0, (float) N), r.range (0, (float) N));
            float ang = r.range (0, MathConstants<float>::twoPi), len = r.range (15.0f, 260.0f);
            Point<float> b = a + Point<float> (std::cos (ang), std::sin (ang)) * len;
            // The control point is the midpoint moved by up to a quarter of the length on each
            // axis, so longer scratches bow more: at len = 200 it moves by up to 50 texels.
            Point<float> c = (a + b) * 0.5f + Point<float> (r.range (-1, 1), r.range (-1, 1)) * len * 0.25f;
            Path p;
            p.startNewSubPath (a);
            p.quadraticTo (c, b);
            g.setColour (Colours::white.withAlpha (r.range (0.25f, 0.9f)));
            g.strokePath (p, PathStrokeType (r.range (0.6f, 1.6f), PathStrokeType::curved, PathStrokeType::rounded));
        }
        // dust
        for (int i = 0; i < 2200; ++i)
        {
            float x = r.range (0, (float) N), y = r.range (0, (float) N);
            float s = r.unit();
            // The cube favours small specks: s = 0.5 gives a radius of 0.81, and only s near 1
            // comes close to 3.
            float rad = 0.5f + 2.5f * s * s * s;
            g.setColour (Colours::white.withAlpha (r.range (0.3f, 1.0f)));
            g.fillEllipse (x - rad, y - rad * r.range (0.6f, 1.0f), 2 * rad, 2 * rad);
        }
    });
    plane o (N, N);
    // One flat index serves all the planes because each is N by N. The cap keeps overlapping marks
    // within white: 0.04 + 0.3 * 0.5 + 0.55 gives 0.74, while larger sums stop at 1.
    for (size_t i = 0; i < o.v.size(); ++i)
        o.v[i] = std::min (1.0f, grain.v[i] + soft.v[i] * 0.5f + marks.v[i]);
    writefile (out.resources + "overlay.png", encodegray8 (o));
}

// Draws each English label into red and the Japanese one into green at the same column, so a
// reader switches language by switching channel. Nothing is drawn into blue.
void makecurvelabels (const outputs& out)
{
    const int w = 320, h = 200;
    plane red (w, h), green (w, h), blue (w, h);
    Font en = loadfont (fontfile::sansbold, 23.0f);
    Font jp = loadfont (fontfile::gothic, 25.0f);
    for (int i = 0; i < 8; ++i)
    {
        float cx = 40.0f * (float) i + 20.0f;
        float cy = i == 0 ? 100.0f : 84.0f;
        // English: rotated a quarter turn clockwise so that it reads downwards
        Path p = centredtext (en, curvenames_en[i], 0.0f, 0.0f);
        // The text was centred on the origin because the rotation turns about that point; moving
        // it first would swing it out of its column.
        p.applyTransform (AffineTransform::rotation (MathConstants<float>::halfPi).translated (cx, cy));
        maxinto (red, render (w, h, [&] (Graphics& g) {
                     // The clip leaves 3 texels free on either side of a 40 texel column, so a
                     // long label cannot run into its neighbour. Column 2 may draw from x = 83 to
                     // 116.
                     g.reduceClipRegion (Rectangle<int> (40 * i + 3, 3, 34, h - 6));
                     g.fillPath (p);
                 }));
        // Japanese: upright characters stacked top to bottom
        String name = String (CharPointer_UTF8 (curvenames_jp[i]));
        // This counts characters, not UTF-8 bytes: the first name has length 2 although it takes
        // six bytes.
        int n = name.length();
        float pitch = 25.0f;
        // Centres the stack on cy. Four characters around 84 start at 34, which puts their centres
        // at 46.5, 71.5, 96.5 and 121.5.
        float top = cy - pitch * (float) n * 0.5f;
        Path q;
        for (int k = 0; k < n; ++k)
        {
            juce_wchar c = name[k];
            Path gp = centredtext (jp, String::charToString (c), 0.0f, 0.0f);
            if (c == 0x30fc) // the long vowel mark stands upright in vertical text
                gp.applyTransform (AffineTransform::rotation (MathConstants<float>::halfPi));
            gp.applyTransform (AffineTransform::translation (cx, top + pitch * ((float) k + 0.5f)));
            q.addPath (gp);
        }
        maxinto (green, render (w, h, [&] (Graphics& g) {
                     g.reduceClipRegion (Rectangle<int> (40 * i + 3, 3, 34, h - 6));
                     g.fillPath (q);
                 }));
    }
    writefile (out.resources + "curvelabels.png", encodergb (red, green, blue));
}

void makenone (const outputs& out)
{
    const int w = 572, h = 404;
    plane red (w, h), green (w, h), blue (w, h);
    // English tile: 150 x 206 texels at the bottom left, black word on white
    {
        // The tile size is repeated as fractions in previewnone, 150 / 572 = 0.2622 and 206 / 404
        // = 0.5099, so a change here has to be made there too.
        Rectangle<int> tile (0, h - 206, 150, 206);
        plane word = renderpath (w, h, centredtext (loadfont (fontfile::sansbold, 46.0f), "None",
                                                    (float) tile.getCentreX(), (float) tile.getCentreY()));
        for (int y = tile.getY(); y < tile.getBottom(); ++y)
            for (int x = tile.getX(); x < tile.getRight(); ++x)
                red.at (x, y) = 1.0f - word.at (x, y);
    }
    // Japanese tile: 125 x 125 texels at the bottom left
    {
        // This tile covers some of the same texels as the English one, which works because it goes
        // into another channel. Its fractions in previewnone are 125 / 572 = 0.2185 and 125 / 404
        // = 0.3094.
        Rectangle<int> tile (0, h - 125, 125, 125);
        plane word = renderpath (w, h, centredtext (loadfont (fontfile::gothic, 44.0f),
                                                    String (CharPointer_UTF8 ("\xe3\x81\xaa\xe3\x81\x97")), // なし
                                                    (float) tile.getCentreX(), (float) tile.getCentreY()));
        for (int y = tile.getY(); y < tile.getBottom(); ++y)
            for (int x = tile.getX(); x < tile.getRight(); ++x)
                green.at (x, y) = 1.0f - word.at (x, y);
    }
    // rounded frame along the edge
    blue = render (w, h, [&] (Graphics& g) {
        // The 4 texel stroke is centred on a rectangle inset by 3, so it covers the band from 1 to
        // 5 texels inside the edge.
        g.drawRoundedRectangle (Rectangle<float> (3.0f, 3.0f, (float) w - 6.0f, (float) h - 6.0f), 10.0f, 4.0f);
    });
    writefile (out.resources + "none.png", encodergb (red, green, blue));
}
