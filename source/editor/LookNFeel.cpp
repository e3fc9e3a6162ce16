/*
 * Measures and paints the popup menu. The constructor picks the font families once; sizes are
 * worked out from scale at each call, so a changed scale needs no other update.
 * getIdealPopupMenuItemSize and drawPopupMenuItem both treat a leading apostrophe as a style mark
 * and must agree on margins and font limits, or text no longer fits its entry.
 */
#include "source/editor/LookNFeel.h"

#include <cmath>

namespace
{
juce::Font sized (const juce::String& family, float height)
{
    // Keeps the height positive even when scale is 0.
    const float h = juce::jlimit (0.1f, 10000.0f, height);
    // "None" is the font search's answer when no listed family is installed; the default font then
    // steps in.
    if (family == "None")
        return juce::Font (h);
    return juce::Font (family, "Regular", h);
}
} // namespace

LookNFeel::LookNFeel()
{
    cjkfont = find_font (cjkpreferences);
    if (cjkfont == "None")
        cjkfont = find_font (cjkfallbacks);
    monofont = find_font (monopreferences);
    // The panel's rounded corners leave small areas unpainted, so the stock background colour must
    // not show there.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
}

juce::Font LookNFeel::getPopupMenuFont() { return sized (monofont, 14.0f * scale); }

juce::Font LookNFeel::getcjkfont() const { return sized (cjkfont, 20.0f * scale); }

int LookNFeel::getPopupMenuBorderSize() { return static_cast<int> (std::floor (2.0f * scale)); }

void LookNFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (backgroundcolour);
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), 2.0f * scale);
}

// Looks at the second byte because that covers both entry styles: a Japanese first character has a
// continuation byte there, and after an apostrophe the same place holds the character's lead byte.
// Both are 0x80 or above, while ASCII is below.
bool LookNFeel::usescjkfont (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return text.getNumBytesAsUTF8() > 1 && static_cast<unsigned char> (bytes[1]) >= 0x80;
}

void LookNFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isseparator, bool isactive,
                                   bool ishighlighted, bool isticked, bool hassubmenu, const juce::String& text,
                                   const juce::String& shortcuttext, const juce::Drawable* icon,
                                   const juce::Colour* textcolourin)
{
    if (isseparator)
    {
        const int w = static_cast<int> (static_cast<float> (area.getWidth()) - 10.0f * scale);
        const int h = static_cast<int> (scale);
        g.setColour (dimcolour);
        g.fillRoundedRectangle (static_cast<float> (area.getX() + (area.getWidth() - w) / 2),
                                static_cast<float> (area.getY() + (area.getHeight() - h) / 2), static_cast<float> (w),
                                static_cast<float> (h), 0.5f * scale);
        return;
    }

    juce::Colour colour;
    // Only an active entry gets the highlight bar, with text in the background colour for
    // contrast. A colour passed in by the caller wins in every state.
    if (ishighlighted && isactive)
    {
        g.setColour (textcolour);
        g.fillRect (area);
        colour = textcolourin != nullptr ? *textcolourin : backgroundcolour;
    }
    else
        colour = textcolourin != nullptr ? *textcolourin : (isactive ? textcolour : dimcolour);

    const bool plain = text.startsWithChar ('\'');
    const auto shown = plain ? text.substring (1) : text;
    // An ordinary entry keeps a square on the left for the tick or icon; an apostrophe entry gets
    // just 5 units times scale. Neither margin may exceed the entry's width.
    const int margin = plain ? std::min (static_cast<int> (5.0f * scale), area.getWidth())
                             : std::min (area.getWidth(), area.getHeight());
    auto textarea = area.withTrimmedLeft (margin);

    auto font = getPopupMenuFont();
    // Leaves room above and below the monospaced text: an entry 18 high limits the font to about
    // 12.4, so the nominal 14 at scale 1 shrinks. CJK text may use the full height.
    float maximum = static_cast<float> (area.getHeight()) / 1.45f;
    if (usescjkfont (text))
    {
        font = getcjkfont();
        maximum = static_cast<float> (area.getHeight());
    }
    // An inactive apostrophe entry is drawn bold, which sets it apart like a heading.
    if (plain && ! isactive)
        font = font.boldened();
    if (font.getHeight() > maximum)
        font.setHeight (maximum);

    // Tick column: a square of the item's height centred on the left margin.
    const auto h = static_cast<float> (area.getHeight());
    const juce::Rectangle<float> tickbox (static_cast<float> (area.getX()) + static_cast<float> (margin) * 0.5f - h * 0.5f,
                                          static_cast<float> (area.getY()), h, h);
    // An icon takes the place of the tick, so a ticked entry with an icon shows no dot.
    if (icon != nullptr)
    {
        // The 2 pixel inset on each side would leave nothing of an entry 4 high or less.
        if (h - 4.0f > 0.0f)
            icon->drawWithin (g, tickbox.reduced (2.0f), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isticked)
    {
        g.setColour (colour);
        g.fillEllipse (tickbox.reduced (0.3f * h));
    }

    if (hassubmenu)
    {
        const float a = 0.35f * h;
        // Centres the arrow half an entry height from the right edge: with h 20, a is 7 and the
        // triangle runs from 12.45 to 7.55 left of that edge.
        const float x = static_cast<float> (area.getRight()) - 0.5f * h - 0.35f * a;
        const float cy = static_cast<float> (area.getY() + area.getHeight() / 2);
        juce::Path arrow;
        arrow.addTriangle (x, cy - a / 2.0f, x + 0.7f * a, cy, x, cy + a / 2.0f);
        g.setColour (colour);
        g.fillPath (arrow);
    }

    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (shown, textarea, juce::Justification::centredLeft, 1);
    if (shortcuttext.isNotEmpty())
    {
        auto small = font.withHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcuttext, textarea, juce::Justification::centredRight, true);
    }
}

void LookNFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isseparator, int standardheight, int& idealwidth,
                                           int& idealheight)
{
    if (isseparator)
    {
        idealwidth = static_cast<int> (50.0f * scale);
        idealheight = static_cast<int> (10.0f * scale);
        return;
    }
    auto font = getPopupMenuFont();
    // A standard height of 0 or less sets no limit.
    if (standardheight > 0 && font.getHeight() > static_cast<float> (standardheight) / 1.3f)
        font.setHeight (static_cast<float> (standardheight) / 1.3f);
    const bool plain = text.startsWithChar ('\'');
    const auto shown = plain ? text.substring (1) : text;
    const int lineheight = static_cast<int> (std::floor (font.getHeight() * 1.3f));
    juce::StringArray lines;
    lines.addLines (shown.trim());
    int widest = 0;
    for (const auto& line : lines)
        widest = std::max (widest, static_cast<int> (std::ceil (font.getStringWidthFloat (line))));
    // The ordinary width adds one line height for the square left margin. At scale 1 a line is 18
    // high, so text 70 wide asks for 88, or for 101 with an apostrophe.
    idealwidth = plain ? static_cast<int> (2.0f * static_cast<float> (lineheight) - 5.0f * scale + static_cast<float> (widest))
                       : lineheight + widest;
    // The extra 0.3 of a line is shared by all lines: at font height 14, one line gives 18 and two
    // give 32.
    idealheight = static_cast<int> (std::floor (font.getHeight() * (static_cast<float> (lines.size()) + 0.3f)));
}
