/*
 * Draws one picture of a program's curves and of the impulse made from them, and writes it as a
 * PNG. drawpicture lays out two panels with the same left edge, width and time span, so that a
 * moment in the upper one lies straight above the same moment in the lower one. The panel type
 * maps seconds and 0..1 values to pixels; curvepath and envelopepath build their outlines through
 * it, and drawpicture fills and strokes them. Later drawing covers earlier drawing, so the order
 * of the steps decides what stays visible. writepng is separate and takes any finished image.
 */
#include "picture.h"

#include "filecheck.h"
#include "fileoutput.h"
#include "rendererror.h"
#include "source/curves/curveiterator.h"
#include "source/curves/curveparams.h"
#include "source/parameters/parametertable.h"

#include <cmath>

namespace
{
// The plug-in's three tones, and one colour per curve slot.
const juce::Colour ink (40, 37, 35);
const juce::Colour gray (195, 198, 198);
const juce::Colour paper (252, 252, 249);
// Indexed by slot number less one; a curve's line, its points, its legend entry and the shimmer
// envelope share the colour.
const juce::Colour slotcolours[4] = { juce::Colour (0, 122, 140), juce::Colour (214, 112, 24),
                                      juce::Colour (122, 72, 170), juce::Colour (196, 38, 74) };

constexpr int width = 1280;
constexpr int height = 820;
// The margins leave 1280 - 84 - 36 = 1160 pixels for both panels; the value labels are drawn
// inside the left one.
constexpr float left = 84.0f, right = 36.0f;

juce::Font font (float size, bool bold = false)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), size, bold ? juce::Font::bold : juce::Font::plain);
}

// Picks the smallest step that divides the span into at most 12 parts: for 5 s, 0.25 would give 20
// parts, so 0.5 is taken and gives 10. Spans over 120 s get 20 s steps, however many that makes.
double tickstep (double seconds)
{
    for (double step : { 0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0 })
        if (seconds / step <= 12.0)
            return step;
    return 20.0;
}

juce::String secondstext (double s, double step)
{
    return juce::String (s, step < 0.1 ? 2 : (step < 1.0 ? 1 : 0)) + " s";
}

// A panel's frame, horizontal grid with labels and a vertical time grid.
struct panel
{
    juce::Rectangle<float> area;
    // Has to be above zero, since x() divides by it.
    double seconds; // the time span of the x axis

    float x (double t) const { return area.getX() + static_cast<float> (t / seconds) * area.getWidth(); }
    // Values 0..1 keep a little room from the frame, so that a curve held at 0
    // or 1 stays visible.
    float y (double v) const { return area.getBottom() - 6.0f - static_cast<float> (v) * (area.getHeight() - 12.0f); }

    void frame (juce::Graphics& g, const juce::String& title, const juce::String& note) const
    {
        g.setColour (ink);
        g.setFont (font (17.0f, true));
        g.drawText (title, area.withY (area.getY() - 30.0f).withHeight (24.0f).toNearestInt(), juce::Justification::bottomLeft);
        g.setFont (font (13.0f));
        g.setColour (ink.withAlpha (0.7f));
        g.drawText (note, area.withY (area.getY() - 30.0f).withHeight (24.0f).toNearestInt(), juce::Justification::bottomRight);

        const double step = tickstep (seconds);
        g.setFont (font (13.0f));
        // The small tolerance keeps the last tick when rounding pushes it past the end: 6 * 0.05
        // comes out just above 0.3, which would drop the tick at the end of a 0.3 s span.
        for (int k = 0; k * step <= seconds + 1e-9; ++k)
        {
            const float px = x (k * step);
            g.setColour (gray.withAlpha (0.55f));
            g.drawVerticalLine (juce::roundToInt (px), area.getY(), area.getBottom());
            g.setColour (ink);
            g.drawText (secondstext (k * step, step), juce::Rectangle<float> (px - 40.0f, area.getBottom() + 4.0f, 80.0f, 18.0f).toNearestInt(),
                        juce::Justification::centredTop);
        }
        g.setColour (ink);
        // Drawn after the vertical lines, so that the frame covers those at its left and right
        // edges.
        g.drawRect (area, 1.5f);
    }

    void horizontal (juce::Graphics& g, double value, const juce::String& label) const
    {
        const float py = y (value);
        g.setColour (gray.withAlpha (0.55f));
        g.drawHorizontalLine (juce::roundToInt (py), area.getX(), area.getRight());
        g.setColour (ink);
        g.setFont (font (13.0f));
        g.drawText (label, juce::Rectangle<float> (area.getX() - 80.0f, py - 9.0f, 72.0f, 18.0f).toNearestInt(),
                    juce::Justification::centredRight);
    }
};

// One curve sampled once per pixel column over its span (the content length),
// through the same iterator the impulse generator uses.
juce::Path curvepath (const curve& c, const panel& pn, double contentseconds)
{
    // At least two columns, because the x positions below divide by columns - 1. With 3 s of
    // content in a 4 s panel 1160 pixels wide, this gives 870 columns.
    const int columns = std::max (2, juce::roundToInt (pn.x (contentseconds) - pn.area.getX()));
    curveiterator it;
    it.reset (c, columns);
    juce::Path path;
    for (int i = 0; i < columns; ++i)
    {
        const double v = it.next();
        // Spreads the samples so that the first lies on the panel's left edge and the last exactly
        // where the content ends.
        const float px = pn.area.getX() + static_cast<float> (i) * (pn.x (contentseconds) - pn.area.getX()) / static_cast<float> (columns - 1);
        if (i == 0)
            path.startNewSubPath (px, pn.y (v));
        else
            path.lineTo (px, pn.y (v));
    }
    return path;
}

void drawpoints (juce::Graphics& g, const curve& c, const panel& pn, double contentseconds, juce::Colour colour)
{
    for (const auto& pt : c.points)
    {
        // A point's x is a fraction of the content length, not of the panel: 0.5 with 3 s of
        // content lies at 1.5 s.
        const float px = pn.x (pt.x * contentseconds), py = pn.y (pt.y);
        g.setColour (paper);
        // The disc in the background colour hides the curve under the point, so the ring drawn
        // next looks hollow.
        g.fillEllipse (px - 4.5f, py - 4.5f, 9.0f, 9.0f);
        g.setColour (colour);
        g.drawEllipse (px - 4.5f, py - 4.5f, 9.0f, 9.0f, 2.0f);
    }
}

// Peak level per pixel column over all channels, in dB below the impulse's peak.
juce::Path envelopepath (const juce::AudioBuffer<float>& buffer, const panel& pn, double rate, float reference,
                         double floordb)
{
    const int length = buffer.getNumSamples();
    const int columns = juce::roundToInt (pn.area.getWidth());
    juce::Path path;
    // Starts at the bottom left corner and ends at the bottom right one, so that the closed shape
    // can be filled as well as stroked.
    path.startNewSubPath (pn.area.getX(), pn.area.getBottom());
    for (int i = 0; i < columns; ++i)
    {
        const auto first = static_cast<int> (static_cast<double> (i) / columns * pn.seconds * rate);
        // The extra sample gives each column at least one to look at, even when there are more
        // columns than samples. For 2 s at 48 kHz over 1160 columns, the first takes samples 0 to
        // 82 and the second 82 to 165. The limit stops the range at the buffer's end; columns
        // beyond it count as silent.
        const auto last = std::min (length, static_cast<int> (static_cast<double> (i + 1) / columns * pn.seconds * rate) + 1);
        float peak = 0.0f;
        if (first < last)
            peak = buffer.getMagnitude (first, last - first);
        // Silence is set to the floor directly, as the logarithm of zero has no finite value.
        const double db = peak > 0.0f ? 20.0 * std::log10 (peak / reference) : floordb;
        // Maps the floor to 0 and the reference to 1: with a floor of -60, -30 dB gives 0.5.
        // Levels outside that range are held at the panel's limits, which matters for a buffer
        // louder than the reference. The floor has to be negative.
        const double v = juce::jlimit (0.0, 1.0, 1.0 - db / floordb);
        path.lineTo (pn.area.getX() + static_cast<float> (i) + 0.5f, pn.y (v));
    }
    path.lineTo (pn.area.getRight(), pn.area.getBottom());
    path.closeSubPath();
    return path;
}

juce::String paramtext (VelloranAudioProcessor& p, const char* id)
{
    auto* parameter = p.apvts().getParameter (id);
    // An id without a parameter gives empty text, so the settings line then shows the name with no
    // value.
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}
} // namespace

juce::Image drawpicture (VelloranAudioProcessor& p, const impulsepair& impulse, double rate)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (paper);

    const double content = impulse.contentlength / rate;
    // The whole impulse sets the time span of both panels; the curves cover only the content part
    // of it.
    const double total = impulse.reverb.getNumSamples() / rate;
    const auto& slot = p.currentprogram();
    const auto names = curvenames();

    // Title and settings.
    g.setColour (ink);
    g.setFont (font (28.0f, true));
    // The middle dot is written as its two UTF-8 bytes, so the string has to be built with
    // fromUTF8; the plain constructor expects ASCII.
    g.drawText (juce::String::fromUTF8 ("Velloran \xc2\xb7 ") + p.getProgramName (p.getCurrentProgram()), 28, 16, width - 56, 36, juce::Justification::centredLeft);
    g.setFont (font (15.0f));
    juce::String settings;
    settings << "length " << juce::String (content, 2) << " s   seed " << juce::String (slot.seed.load()) << "   "
             << juce::String (rate / 1000.0, 1) << " kHz, " << p.channels() << (p.channels() == 1 ? " channel" : " channels")
             << "   dry " << paramtext (p, "dry") << "   wet " << paramtext (p, "wet") << "   density "
             << paramtext (p, "density") << "   high-pass " << paramtext (p, "highpass") << "   low-pass "
             << paramtext (p, "lowpass") << "   shimmer " << paramtext (p, "shimmerpitch");
    g.drawText (settings, 28, 52, width - 56, 22, juce::Justification::centredLeft);

    // Curves.
    const panel curves { { left, 128.0f, width - left - right, 330.0f }, total };
    curves.frame (g, "Curves over the tail", {});
    for (double v : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        curves.horizontal (g, v, juce::String (v, 2));
    g.setColour (gray.withAlpha (0.35f));
    // Shades the time after the curves' end. It is done before the curves are drawn, so their
    // lines and points stay on top.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (curves.x (content), curves.area.getY(), curves.area.getRight(),
                                                               curves.area.getBottom()));

    struct legendentry
    {
        juce::String text;
        juce::Colour colour;
        float thickness;
    };
    std::vector<legendentry> legend;
    // Goes from the last slot to the first, so that slot 1 is painted over the others. Inserting
    // each entry at the front still leaves the legend in ascending order.
    for (int s = 3; s >= 0; --s)
    {
        // Relies on the four curve parameters following each other in the table, starting at
        // curve1.
        const int c = static_cast<int> (p.livestate().values[static_cast<size_t> (paramindex::curve1 + s)]);
        // Curve 0 is drawn separately below as the volume curve, so a slot set to it is skipped,
        // as is a number beyond the program's curves.
        if (c <= 0 || c >= static_cast<int> (slot.curves.size()))
            continue;
        const auto path = curvepath (slot.curves[static_cast<size_t> (c)], curves, content);
        g.setColour (slotcolours[s]);
        g.strokePath (path, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        drawpoints (g, slot.curves[static_cast<size_t> (c)], curves, content, slotcolours[s]);
        legend.insert (legend.begin(), { "slot " + juce::String (s + 1) + ": " + names[c], slotcolours[s], 2.5f });
    }
    {
        const auto path = curvepath (slot.curves[0], curves, content);
        // The fill works on a copy closed along the panel's bottom; the stroke uses the open path,
        // so no line is drawn down the sides or along the bottom.
        juce::Path fill (path);
        fill.lineTo (curves.x (content), curves.area.getBottom());
        fill.lineTo (curves.area.getX(), curves.area.getBottom());
        fill.closeSubPath();
        g.setColour (ink.withAlpha (0.10f));
        g.fillPath (fill);
        g.setColour (ink);
        g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        drawpoints (g, slot.curves[0], curves, content, ink);
        // Added last and at the front, so Volume leads the legend.
        legend.insert (legend.begin(), { "Volume", ink, 4.0f });
    }

    // Legend: one row above the panel, right-aligned.
    {
        g.setFont (font (14.0f));
        float x = curves.area.getRight();
        const float y = curves.area.getY() - 17.0f;
        // Places the entries from the right edge leftwards, last one first. From x = 1244, a text
        // 60 wide starts at 1184, its line sample runs from 1150 to 1176, and the next entry's
        // text ends at 1128.
        for (auto k = legend.size(); k-- > 0;)
        {
            const float textwidth = static_cast<float> (g.getCurrentFont().getStringWidth (legend[k].text)) + 4.0f;
            x -= textwidth;
            g.setColour (ink);
            g.drawText (legend[k].text, juce::Rectangle<float> (x, y - 10.0f, textwidth, 20.0f).toNearestInt(),
                        juce::Justification::centredLeft);
            x -= 34.0f;
            g.setColour (legend[k].colour);
            g.drawLine (x, y, x + 26.0f, y, legend[k].thickness);
            x -= 22.0f;
        }
    }

    // Impulse envelope.
    const double floordb = -60.0;
    const panel envelope { { left, 530.0f, width - left - right, 240.0f }, total };
    // The shimmer is drawn only if a slot holds its curve, the channel count allows it and its
    // impulse is not all zeros; the panel's note mentions it under the same condition.
    const bool shimmer = p.findcurve (curveindex::shimmer) != -1
                         && p.channels() <= VelloranAudioProcessor::maxshimmerchannels && impulse.shimmer.getMagnitude (0, impulse.shimmer.getNumSamples()) > 0.0f;
    envelope.frame (g, "Impulse envelope", juce::String ("peak level per pixel, all channels, dB below the impulse's peak")
                                              + (shimmer ? "; shimmer impulse in colour" : ""));
    // Uses the same mapping as envelopepath, so the lines match the levels: -12 dB lies at 0.8.
    for (double db : { 0.0, -12.0, -24.0, -36.0, -48.0, -60.0 })
        envelope.horizontal (g, 1.0 - db / floordb, juce::String (static_cast<int> (db)) + " dB");
    // The lower limit avoids dividing by zero when the reverb impulse is silent.
    const float reference = std::max (impulse.reverb.getMagnitude (0, impulse.reverb.getNumSamples()), 1.0e-12f);
    const auto reverbpath = envelopepath (impulse.reverb, envelope, rate, reference, floordb);
    g.setColour (ink.withAlpha (0.45f));
    g.fillPath (reverbpath);
    if (shimmer)
    {
        // Turns the slot number into an index from 0, which must stay within the four colours.
        const int s = p.findcurve (curveindex::shimmer) - 1;
        // Measured against the reverb's peak, not its own, so that the two envelopes can be
        // compared by height.
        const auto shimmerpath = envelopepath (impulse.shimmer, envelope, rate, reference, floordb);
        g.setColour (slotcolours[s].withAlpha (0.35f));
        g.fillPath (shimmerpath);
        g.setColour (slotcolours[s]);
        g.strokePath (shimmerpath, juce::PathStrokeType (1.2f));
    }
    g.setColour (ink); // the reverb's outline stays on top
    g.strokePath (reverbpath, juce::PathStrokeType (1.2f));
    // One x position serves both panels, because they share their left edge, width and time span.
    const float end = envelope.x (content);
    for (const auto* pn : { &curves, &envelope })
    {
        const float dash[] = { 6.0f, 4.0f };
        g.setColour (ink.withAlpha (0.8f));
        g.drawDashedLine (juce::Line<float> (end, pn->area.getY(), end, pn->area.getBottom()), dash, 2, 1.5f);
    }
    g.setColour (ink);
    g.setFont (font (13.0f));
    // The text's box ends 4 pixels left of the dashed line.
    g.drawText ("curves end", juce::Rectangle<float> (end - 90.0f, envelope.area.getY() + 4.0f, 86.0f, 16.0f).toNearestInt(),
                juce::Justification::centredRight);
    g.drawText ("time", juce::Rectangle<float> (left, height - 26.0f, width - left - right, 18.0f).toNearestInt(),
                juce::Justification::centred);
    return image;
}

// Writes to path but names the file as name in messages, so the two can differ, as when a
// temporary file stands in for the target.
void writepng (const juce::Image& image, const std::string& path, const std::string& name)
{
    fileoutput out (path);
    if (! out.opened())
        throw rendererror ("picture " + name + ": cannot create the file (" + oserrortext (out.error()) + ")");
    juce::PNGImageFormat png;
    const bool encoded = png.writeImageToStream (image, out);
    // Flushed before the error is read, so that a failure in writing the last buffered bytes is
    // noticed too.
    out.flush();
    // Checked before the encoder's result: a failed write can make the encoder fail as well, and
    // the system's error tells the user more.
    if (out.error() != 0)
        throw rendererror (writefailure ("picture", name, out.error()));
    if (! encoded)
        throw rendererror ("picture " + name + ": encoding the PNG failed");
}
