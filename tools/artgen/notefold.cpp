#include "notefold.h"

#include "source/editor/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{
struct vec3
{
    double x = 0, y = 0, z = 0;
    vec3 operator+ (vec3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    vec3 operator- (vec3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    vec3 operator* (double k) const { return { x * k, y * k, z * k }; }
};
double dot (vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross (vec3 a, vec3 b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
vec3 normalised (vec3 a) { return a * (1.0 / std::sqrt (dot (a, a))); }

// Sheet units are box texels; x right, y up, z towards the viewer, origin at the
// sheet's centre. The camera looks straight down from `eye` above the sheet; it
// moves over the half that stays put once the top is folded, and then over the
// quarter that stays put, so that the turning halves are seen in perspective
// rather than edge-on. The page lies `pageheight` below the sheet and is seen
// flat: a flat sheet's shadow is a plain offset of (10, 11) texels as on frame 0.
constexpr double eye = 650.0;
constexpr double pageheight = 40.0;
constexpr double thickness = 1.0;   // lifts each folded layer clear of the one below
const vec3 light = normalised ({ -10.0 / pageheight, 11.0 / pageheight, 1.0 });

constexpr int supersample = 4;            // samples per texel along each axis
constexpr double outlinewidth = 3.5;      // the sheet's outline, as on frame 0
constexpr double creasewidth = 2.0;       // lines where one part of the sheet meets another

// Frame progress in degrees, chosen so that each pose's outline and shadow have
// the proportions of the frame's sprite rectangle; it never goes back.
const float progress[2][chooserstrike] = {
    { 0, 22, 35, 59, 74, 145, 184, 199, 201, 227, 245, 271, 289, 306, 337, 359, 360 },
    { 0, 11, 24, 32, 48, 65, 143, 163, 182, 213, 230, 261, 303, 313, 335, 343, 360 },
};

// One quarter of the sheet: world = o + x·u + y·v for sheet coordinates (x, y).
struct quarter
{
    double x0, x1, y0, y1;
    bool cut;          // the top-right quarter loses its dog-ear corner
    vec3 o, u, v, n;   // n: the printed side's normal
    int group;         // quarters moved alike are one surface (no line between them)
};

// Turns p about the axis parallel to x through (y = 0, z = az).
vec3 aboutx (vec3 p, double a, double az)
{
    double y = p.y, z = p.z - az;
    return { p.x, y * std::cos (a) - z * std::sin (a), az + y * std::sin (a) + z * std::cos (a) };
}

// Turns p about the axis parallel to y through (x = 0, z = az); a > 0 lifts -x.
vec3 abouty (vec3 p, double a, double az)
{
    double x = p.x, z = p.z - az;
    return { x * std::cos (a) + z * std::sin (a), p.y, az - x * std::sin (a) + z * std::cos (a) };
}

double smoothstep (double a, double b, double x)
{
    double t = std::clamp ((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

struct foldedsheet
{
    double halfw, halfh, ear;
    std::array<quarter, 4> quarters;
    vec3 camera;

    foldedsheet (double w, double h, double earsize, double degrees)
        : halfw (w * 0.5), halfh (h * 0.5), ear (earsize),
          camera { halfw * 0.5 * smoothstep (180.0, 240.0, degrees), -halfh * 0.5 * smoothstep (90.0, 180.0, degrees), eye }
    {
        const double pi = juce::MathConstants<double>::pi;
        double a1 = std::min (degrees, 180.0) * pi / 180.0, a2 = std::max (0.0, degrees - 180.0) * pi / 180.0;
        for (int q = 0; q < 4; ++q)
        {
            bool top = q < 2, right = (q % 2) == 1;
            auto move = [&] (vec3 p) {
                if (top)
                    p = aboutx (p, a1, thickness * 0.5);
                if (! right)
                    p = abouty (p, a2, thickness);
                return p;
            };
            quarter& s = quarters[(size_t) q];
            s.x0 = right ? 0.0 : -halfw;
            s.x1 = right ? halfw : 0.0;
            s.y0 = top ? 0.0 : -halfh;
            s.y1 = top ? halfh : 0.0;
            s.cut = top && right;
            s.o = move ({});
            s.u = move ({ 1, 0, 0 }) - s.o;
            s.v = move ({ 0, 1, 0 }) - s.o;
            s.n = cross (s.u, s.v);
            s.group = (top && a1 > 0 ? 1 : 0) + (! right && a2 > 0 ? 2 : 0);
        }
    }

    bool onsheet (const quarter& q, double x, double y) const
    {
        if (x < q.x0 || x > q.x1 || y < q.y0 || y > q.y1)
            return false;
        return ! q.cut || x + y <= halfw + halfh - ear;
    }

    // Nearest quarter hit by the ray from `from` along d (ignoring `skip`), or -1.
    int hit (vec3 from, vec3 d, int skip, double& t, double& x, double& y) const
    {
        int found = -1;
        t = std::numeric_limits<double>::max();
        for (int i = 0; i < 4; ++i)
        {
            if (i == skip)
                continue;
            const quarter& q = quarters[(size_t) i];
            double den = dot (d, q.n);
            if (std::abs (den) < 1e-12)
                continue;
            double ti = dot (q.o - from, q.n) / den;
            if (ti <= 1e-9 || ti >= t)
                continue;
            vec3 p = from + d * ti - q.o;
            double px = dot (p, q.u), py = dot (p, q.v);
            if (! onsheet (q, px, py))
                continue;
            found = i;
            t = ti;
            x = px;
            y = py;
        }
        return found;
    }

    // Corners of the sheet's outline per quarter, in world space.
    std::vector<vec3> corners() const
    {
        std::vector<vec3> out;
        for (auto& q : quarters)
        {
            std::vector<std::pair<double, double>> c { { q.x0, q.y0 }, { q.x1, q.y0 }, { q.x1, q.y1 }, { q.x0, q.y1 } };
            if (q.cut)
            {
                c[2] = { q.x1, q.y1 - ear };
                c.insert (c.begin() + 3, { q.x1 - ear, q.y1 });
            }
            for (auto& [x, y] : c)
                out.push_back (q.o + q.u * x + q.v * y);
        }
        return out;
    }
};

// Screen position (y down, unscaled) of a point on the sheet and of its shadow.
juce::Point<double> onscreen (const foldedsheet& fs, vec3 p)
{
    double k = eye / (eye - p.z);
    return { fs.camera.x + (p.x - fs.camera.x) * k, -(fs.camera.y + (p.y - fs.camera.y) * k) };
}

juce::Point<double> shadowonscreen (vec3 p)
{
    vec3 s = p - light * ((p.z + pageheight) / light.z);
    return { s.x, -s.y };
}

// Squared distance (in samples) of every cell to the nearest marked cell: the
// lower envelope of parabolas along each column, then along each row.
std::vector<float> sqdistance (const std::vector<unsigned char>& marked, int w, int h)
{
    const double inf = 1e20;
    std::vector<double> d (marked.size());
    for (size_t i = 0; i < marked.size(); ++i)
        d[i] = marked[i] ? 0.0 : inf;
    auto pass = [&d, inf] (int n, int count, auto index) {
        std::vector<double> f ((size_t) n), z ((size_t) n + 1);
        std::vector<int> v ((size_t) n);
        for (int line = 0; line < count; ++line)
        {
            for (int q = 0; q < n; ++q)
                f[(size_t) q] = d[index (line, q)];
            auto meet = [&] (int q, int p) {
                return ((f[(size_t) q] + (double) q * q) - (f[(size_t) p] + (double) p * p)) / (2.0 * (q - p));
            };
            int k = 0;
            v[0] = 0;
            z[0] = -inf;
            z[1] = inf;
            for (int q = 1; q < n; ++q)
            {
                double s = meet (q, v[(size_t) k]);
                while (s <= z[(size_t) k])
                    s = meet (q, v[(size_t) --k]);
                ++k;
                v[(size_t) k] = q;
                z[(size_t) k] = s;
                z[(size_t) k + 1] = inf;
            }
            k = 0;
            for (int q = 0; q < n; ++q)
            {
                while (z[(size_t) k + 1] < (double) q)
                    ++k;
                int p = v[(size_t) k];
                d[index (line, q)] = (double) (q - p) * (q - p) + f[(size_t) p];
            }
        }
    };
    pass (h, w, [w] (int x, int y) { return (size_t) y * (size_t) w + (size_t) x; });
    pass (w, h, [w] (int y, int x) { return (size_t) y * (size_t) w + (size_t) x; });
    return std::vector<float> (d.begin(), d.end());
}

float bilinear (const plane& p, double x, double y)
{
    double fx = std::floor (x - 0.5), fy = std::floor (y - 0.5);
    int ix = (int) fx, iy = (int) fy;
    float tx = (float) (x - 0.5 - fx), ty = (float) (y - 0.5 - fy);
    float a = p.get (ix, iy), b = p.get (ix + 1, iy), c = p.get (ix, iy + 1), d = p.get (ix + 1, iy + 1);
    return (a + (b - a) * tx) * (1.0f - ty) + (c + (d - c) * tx) * ty;
}

// How much light a side of the sheet catches: paper white facing the light as
// the open note does, gray when turned away from it.
float lightness (double facing)
{
    float t = (float) std::clamp ((facing - 0.25) / 0.5, 0.0, 1.0);
    return t * t * (3.0f - 2.0f * t);
}

// Screen (unscaled, y down) to sprite box texels: the sheet and its shadow
// fitted into the sprite rectangle with a margin for the outline.
struct screenfit
{
    double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30;   // bounds on the screen
    double sx = 1, sy = 1, ox = 0, oy = 0;                      // scale and offset into the box

    screenfit (const foldedsheet& fs, const int* e, float degrees)
    {
        for (auto c : fs.corners())
            for (auto s : { onscreen (fs, c), shadowonscreen (c) })
            {
                bx0 = std::min (bx0, s.x); bx1 = std::max (bx1, s.x);
                by0 = std::min (by0, s.y); by1 = std::max (by1, s.y);
            }
        const double margin = 2.5, maxstretch = 1.03;
        double rw = e[spritew] - 2.0 * margin, rh = e[spriteh] - 2.0 * margin;
        sx = rw / (bx1 - bx0);
        sy = rh / (by1 - by0);
        if (sx > sy * maxstretch || sy > sx * maxstretch)
            std::printf ("  folding note at %.0f degrees: %.1f %% of the rectangle left blank\n", (double) degrees,
                         100.0 * (1.0 - std::min (sx, sy) * maxstretch / std::max (sx, sy)));
        sx = std::min (sx, sy * maxstretch);
        sy = std::min (sy, sx * maxstretch);
        ox = e[spritedx] + margin + (rw - (bx1 - bx0) * sx) * 0.5;
        oy = e[spritedy] + margin + (rh - (by1 - by0) * sy) * 0.5;
    }

    juce::Point<double> toscreen (double px, double py) const { return { bx0 + (px - ox) / sx, by0 + (py - oy) / sy }; }
};

// What each ray sees, on a grid of `supersample` x `supersample` samples per texel
// of the sprite rectangle.
struct raysamples
{
    int w, h;
    std::vector<signed char> id;   // surface group, -1 for the page
    std::vector<float> lit;        // on the sheet: light it catches; on the page: its shadow
    std::vector<float> ink;        // printing seen on the front

    raysamples (int width, int height)
        : w (width), h (height), id ((size_t) (w * h), -1), lit ((size_t) (w * h), 0.0f), ink ((size_t) (w * h), 0.0f) {}
};

raysamples castrays (const notesheet& sheet, const foldedsheet& fs, const screenfit& fit, const int* e)
{
    raysamples r (e[spritew] * supersample, e[spriteh] * supersample);
    const vec3 camera = fs.camera;
    const double cx = sheet.body.getCentreX(), cy = sheet.body.getCentreY();
    double t, x, y;
    for (int j = 0; j < r.h; ++j)
        for (int i = 0; i < r.w; ++i)
        {
            auto scr = fit.toscreen (e[spritedx] + (i + 0.5) / supersample, e[spritedy] + (j + 0.5) / supersample);
            vec3 d = vec3 { scr.x, -scr.y, 0.0 } - camera;
            size_t k = (size_t) (j * r.w + i);
            int q = fs.hit (camera, d, -1, t, x, y);
            if (q < 0)
            {
                vec3 page { scr.x, -scr.y, -pageheight };
                r.lit[k] = fs.hit (page, light, -1, t, x, y) >= 0 ? 1.0f : 0.0f;
                continue;
            }
            const quarter& s = fs.quarters[(size_t) q];
            vec3 p = camera + d * t;
            bool front = dot (s.n, camera - p) > 0.0;
            vec3 facing = front ? s.n : s.n * -1.0;
            double sheetx = cx + x, sheety = cy - y;
            bool shaded = fs.hit (p + facing * 0.25, light, q, t, x, y) >= 0;
            float l = shaded ? 0.0f : lightness (dot (facing, light));
            if (front)
            {
                l *= 1.0f - bilinear (sheet.unlit, sheetx, sheety);
                r.ink[k] = bilinear (sheet.print, sheetx, sheety);
            }
            r.id[k] = (signed char) s.group;
            r.lit[k] = l;
        }
    return r;
}

// Per sample, whether it lies on a line: the sheet's outline where it meets the
// page, a thinner line where two parts of the sheet meet.
std::vector<unsigned char> lines (const raysamples& r)
{
    std::vector<unsigned char> edge (r.id.size(), 0), crease (r.id.size(), 0);
    for (int j = 0; j < r.h; ++j)
        for (int i = 0; i < r.w; ++i)
        {
            size_t k = (size_t) (j * r.w + i);
            for (size_t n : { i + 1 < r.w ? k + 1 : k, j + 1 < r.h ? k + (size_t) r.w : k })
                if (r.id[n] != r.id[k])
                {
                    auto& m = (r.id[n] < 0 || r.id[k] < 0) ? edge : crease;
                    m[k] = m[n] = 1;
                }
        }
    auto de = sqdistance (edge, r.w, r.h), dc = sqdistance (crease, r.w, r.h);
    const float re = (float) (outlinewidth * 0.5 * supersample), rc = (float) (creasewidth * 0.5 * supersample);
    std::vector<unsigned char> on (r.id.size());
    for (size_t k = 0; k < on.size(); ++k)
        on[k] = de[k] < re * re || dc[k] < rc * rc;
    return on;
}
} // namespace

float foldprogress (bool japanese, int frame)
{
    return progress[japanese ? 1 : 0][std::clamp (frame, 0, chooserstrike - 1)];
}

rgbplanes foldedframe (const notesheet& sheet, float degrees, const int* e, uint32_t seed)
{
    const foldedsheet fs (sheet.body.getWidth(), sheet.body.getHeight(), sheet.ear, degrees);
    const screenfit fit (fs, e, degrees);
    const raysamples r = castrays (sheet, fs, fit, e);
    const std::vector<unsigned char> online = lines (r);

    // Average the samples of each texel.
    rgbplanes out (chooserbox, chooserbox);
    plane outline (chooserbox, chooserbox);
    const float persample = 1.0f / (float) (supersample * supersample);
    for (int y = 0; y < e[spriteh]; ++y)
        for (int x = 0; x < e[spritew]; ++x)
        {
            float body = 0, lit = 0, printed = 0, line = 0;
            for (int j = 0; j < supersample; ++j)
                for (int i = 0; i < supersample; ++i)
                {
                    size_t k = (size_t) ((y * supersample + j) * r.w + x * supersample + i);
                    body += r.id[k] >= 0 ? 1.0f : 0.0f;
                    lit += r.lit[k];
                    printed += r.ink[k];
                    line += online[k];
                }
            int bx = e[spritedx] + x, by = e[spritedy] + y;
            outline.at (bx, by) = line * persample;
            out.r.at (bx, by) = printed * persample;
            out.g.at (bx, by) = lit * persample;
            out.b.at (bx, by) = body * persample;
        }
    wear (outline, seed, 0.1f, 2.0f);
    for (size_t i = 0; i < out.r.v.size(); ++i)
        out.r.v[i] = std::max (out.r.v[i], outline.v[i]);
    return out;
}
