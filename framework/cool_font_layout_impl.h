/*
 * Both templates walk the text twice. The first pass records each line's width in `widths` and
 * raises the starting offset by `valign` per line; the second places the quads and passes each to
 * `emit`. The two passes must break lines at the same places, or lines are aligned by another
 * line's width, so a change to one break rule belongs in both.
 */
#pragma once
// Template bodies of cool_font_layout.h.

template <typename Emit>
void layoutstring (const fontmetrics& font, std::string_view text, int channel, float x, float y, float halign,
                   float valign, std::vector<float>& widths, Emit&& emit)
{
    const float s = font.scale;
    const float w = static_cast<float> (font.width), h = static_cast<float> (font.height);
    auto advance = [&] (const glyph* g) { return g == nullptr ? 0.0f : static_cast<float> (g->advance) * s / w; };

    // Measure: the width of every line, and the offset of the first line.
    widths.clear();
    // `o` counts in lines: three lines at valign 0.5 start at -1.5, which centres them on y.
    float p = 0.0f, o = -valign;
    for (const char byte : text)
    {
        if (byte == '\n')
        {
            widths.push_back (p);
            p = 0.0f;
            o -= valign;
            continue;
        }
        const float a = advance (findglyph (font, channel, static_cast<unsigned char> (byte)));
        p += a;
        // The crossing glyph moves to the next line: at 0.95 an advance of 0.1 records 0.95 and
        // starts again with 0.1.
        if (p > 1.0f)
        {
            widths.push_back (p - a);
            p = a;
            o -= valign;
        }
    }
    // Pushed even for empty text, so widths[0] always exists.
    widths.push_back (p);

    // Place the glyphs.
    size_t line = 0;
    float linewidth = widths[0];
    p = 0.0f;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A byte without a glyph is skipped and takes no width, as in the measuring pass.
        const auto* g = text[i] == '\n' ? nullptr : findglyph (font, channel, static_cast<unsigned char> (text[i]));
        if (text[i] == '\n' || (g != nullptr && p + advance (g) > 1.0f))
        {
            p = 0.0f;
            o += 1.0f;
            // The bounds test keeps a break beyond the measured lines from reading past the end.
            linewidth = ++line < widths.size() ? widths[line] : 0.0f;
        }
        if (g == nullptr)
            continue;
        // Distance from the anchor; at halign 1 the line's end falls on x.
        const float rx = static_cast<float> (g->xoffset) * s / w + p - linewidth * halign;
        glyphquad q;
        q.pos[0] = x + rx;
        // Skew is taken at the middle of the advance: 0.1 with a middle 0.2 right of the anchor
        // lowers the glyph by 0.02.
        q.pos[1] = y + font.skew * (rx + static_cast<float> (g->advance) * s / (2.0f * w))
                   + (static_cast<float> (font.lineheight) * o + static_cast<float> (g->yoffset)) * s / h;
        q.pos[2] = static_cast<float> (g->width) * s / w;
        q.pos[3] = static_cast<float> (g->height) * s / h;
        // The tiny offset moves the corner off the exact texel boundary, where rounding could
        // select the neighbour.
        q.texpos[0] = static_cast<float> (g->x) / static_cast<float> (font.atlaswidth) + 0.00001f;
        q.texpos[1] = static_cast<float> (g->y) / static_cast<float> (font.atlasheight) + 0.00001f;
        q.texpos[2] = static_cast<float> (g->width) / static_cast<float> (font.atlaswidth);
        q.texpos[3] = static_cast<float> (g->height) / static_cast<float> (font.atlasheight);
        q.letter = static_cast<int> (i);
        emit (q);
        p += advance (g);
    }
}

template <typename Emit>
void layoutmono (const fontmetrics& font, std::string_view text, float x, float y, float halign, float valign,
                 std::vector<float>& widths, Emit&& emit)
{
    const float s = font.scale;
    const float cw = static_cast<float> (font.cellwidth) * s / static_cast<float> (font.width);
    const float ch = static_cast<float> (font.cellheight) * s / static_cast<float> (font.height);
    // True when the character after column k would not fit. With width 100 and cells of 8, cw is
    // 0.08: column 10 gives 0.96 and goes on, column 11 gives 1.04 and wraps, so a line holds 12.
    auto wrapsafter = [cw] (int k) { return static_cast<float> (k + 2) * cw > 1.0f; };

    // Measure: characters per line (a line feed ends a line and is not drawn).
    widths.clear();
    float o = -valign;
    int k = 0;
    for (const char byte : text)
    {
        if (byte == '\n')
        {
            widths.push_back (static_cast<float> (k));
            k = 0;
            o -= valign;
        }
        else if (wrapsafter (k))
        {
            // The character that triggers the wrap still belongs to this line, hence k + 1.
            widths.push_back (static_cast<float> (k + 1));
            k = 0;
            o -= valign;
        }
        else
            ++k;
    }
    widths.push_back (static_cast<float> (k));

    size_t line = 0;
    k = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char> (text[i]);
        const bool linefeed = c == '\n';
        if (! linefeed)
        {
            glyphquad q;
            // Widths are in characters here, so the alignment is scaled by cw: 12 characters
            // centred start 6 cells left of x.
            q.pos[0] = x + (static_cast<float> (k) - widths[line] * halign) * cw;
            q.pos[1] = y + static_cast<float> (font.lineheight) * o * s / static_cast<float> (font.height);
            q.pos[2] = cw;
            q.pos[3] = ch;
            // Byte 65 is column 1, row 4, so its cell starts at 1/16 and 4/16.
            q.texpos[0] = static_cast<float> (c % 16) / 16.0f + 0.00001f;
            q.texpos[1] = static_cast<float> (c / 16) / 16.0f + 0.00001f;
            q.texpos[2] = 1.0f / 16.0f;
            q.texpos[3] = 1.0f / 16.0f;
            q.letter = static_cast<int> (i);
            emit (q);
        }
        // Tested after drawing, with the k of the character just placed, as in the measuring pass.
        if (linefeed || wrapsafter (k))
        {
            k = 0;
            o += 1.0f;
            // Held at the last measured line so that widths[line] stays in range.
            line = std::min (line + 1, widths.size() - 1);
        }
        else
            ++k;
    }
}
