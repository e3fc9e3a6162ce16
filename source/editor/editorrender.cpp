// One frame of the panel (render thread, JUCE holding the message lock): every
// element is drawn into the offscreen buffer in the three-tone channel code,
// then one post pass turns the code into the printed-paper palette in the
// window, and the diagnostic log is drawn over it.
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/editor/sprites.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <cmath>

using namespace juce::gl;

namespace
{
constexpr float panelw = 368.0f, panelh = 334.0f;
// Channel codes that the post pass turns into palette colours, not screen colours themselves.
const float dark[3] { 1.0f, 0.0f, 0.0f };
const float white[3] { 1.0f, 1.0f, 0.0f };

struct glitchoffset
{
    float x = 0.0f, y = 0.0f, blend = 0.0f;
};

// The displacement the glitch animation gives piece `piece`, if any.
glitchoffset glitchof (const animation& a, int piece)
{
    // The first entry naming the piece wins; a piece without an entry gets zero offsets and stays
    // in place.
    for (size_t k = 0; k < a.randomid.size(); ++k)
        if (a.randomid[k] == piece)
            return { a.randomx[k], a.randomy[k], a.randomblend[k] };
    return {};
}

// Takes the lower-left corner and size in panel units, y up, and passes them as fractions of the
// panel.
void setpos (juce::OpenGLShaderProgram& p, float x, float y, float w, float h)
{
    p.setUniform ("pos", x / panelw, y / panelh, w / panelw, h / panelh);
}

// Leaves `unit` active, so a later raw glBindTexture acts on that unit until another one is
// chosen.
void bindtexture (int unit, const juce::OpenGLTexture& texture)
{
    glActiveTexture (GL_TEXTURE0 + static_cast<GLenum> (unit));
    glBindTexture (GL_TEXTURE_2D, texture.getTextureID());
}

// A pass that draws one texture in the panel's language at the screen's density.
void beginlanguagepass (juce::OpenGLShaderProgram& p, const juce::OpenGLTexture& texture, float dpi, bool japanese)
{
    // The program must be in use before its uniforms are set, because setUniform writes to the
    // current program.
    p.use();
    bindtexture (0, texture);
    p.setUniform ("tex", 0);
    p.setUniform ("dpi", dpi);
    p.setUniform ("isjp", japanese ? 1.0f : 0.0f);
}

// A disc of diameter `d` whose lower-left corner is (x, y), in half panel
// units with y up (the 736 x 668 texel grid of the artwork).
void drawdisc (juce::OpenGLShaderProgram& p, float x, float y, float d, float dpi)
{
    // Half units run 0..736 and 0..668, so dividing by 368 and 334 and subtracting 1 gives clip
    // space: x = 368 lands at 0, the middle.
    p.setUniform ("knobpos", x / panelw - 1.0f, y / panelh - 1.0f);
    p.setUniform ("knobscale", d / panelw, d / panelh);
    p.setUniform ("size", d / 2.0f * dpi);
    loomworks_gui::drawunitquad (p);
}

void setcolours (juce::OpenGLShaderProgram& p, const float* in, const float* out)
{
    p.setUniform ("colin", in[0], in[1], in[2]);
    p.setUniform ("colout", out[0], out[1], out[2]);
}
} // namespace

// The order of the passes is the stacking order. The passes also share GL state (the array buffer,
// the blend mode, the program in use), so moving one can change how the next ones draw.
void VelloranAudioProcessorEditor::renderOpenGL()
{
    draw_begin();
    switchlanguage();
    // This buffer holds the unit quad for the passes below and stays bound; drawcurveline borrows
    // it and puts the quad back.
    glBindBuffer (GL_ARRAY_BUFFER, arraybuffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (square), square, GL_DYNAMIC_DRAW);
    const bool offscreen = postbuffer.isValid();
    if (offscreen)
        glBindFramebuffer (GL_FRAMEBUFFER, postbuffer.getFrameBufferID());
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const int slot = panel.selectedslot;
    // Curve 0 in slot 0 is a real curve, while in slots 1 to 4 it means the slot is empty and
    // drawnone takes the curve's place.
    const bool curveshown = panel.curveslots[static_cast<size_t> (slot)] > 0 || slot == 0;
    drawbase();
    if (slot > 0 && panel.curveslots[static_cast<size_t> (slot)] == 0)
        drawnone();
    drawtabs();
    if (curveshown)
    {
        // Additive blending, once set here, also covers the circles and the slider panel, until
        // normal alpha blending returns for the slider rows.
        glBlendFunc (GL_SRC_ALPHA, GL_ONE);
        if (! panel.tapview)
            drawcurveline();
    }
    drawcirclesbelow (curveshown);
    if (motion.sliderpanelheight > 0.2f)
        drawsliderpanel();
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (motion.sliderpanelshown)
        drawsliderrows();
    drawcirclesabove();
    drawlengthlabel();
    // drawchooser and drawhands both rely on this program being in use and on the `dpi` and
    // `hover` values set here; neither calls use() itself.
    spriteshader->use();
    spriteshader->setUniform ("dpi", dpi);
    spriteshader->setUniform ("hover", -1.0f);
    // The frame number indexes the chooser's sprite table; frames 0 to 16 are drawn, and a higher
    // one means no chooser.
    if (motion.chooserframe <= 16)
        drawchooser();
    drawhands();
    // The post pass samples the offscreen buffer, so drawing has to go back to the window first.
    if (offscreen)
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    drawpost();
    // Comes after the post pass so that the text keeps its own colours instead of being read as
    // channel code.
    drawdiagnostics();
    captureframe();
}

void VelloranAudioProcessorEditor::drawbase()
{
    auto& p = *baseshader;
    p.use();
    bindtexture (0, basetexture);
    p.setUniform ("basetex", 0);
    if (japanese)
    {
        bindtexture (1, basejptexture);
        p.setUniform ("basetexjp", 1);
    }
    bindtexture (2, disptexture);
    p.setUniform ("disptex", 2);
    p.setUniform ("isjp", japanese ? 1.0f : 0.0f);
    p.setUniform ("shineprog", motion.shineprog);
    p.setUniform ("hidecube", static_cast<float> (motion.hidecube[0]), static_cast<float> (motion.hidecube[1]));
    const auto& id = motion.randomid;
    // The shader gets all four glitch entries and matches the pieces itself, whereas the other
    // passes look up their own piece with glitchof.
    p.setUniform ("randomid", static_cast<float> (id[0]), static_cast<float> (id[1]), static_cast<float> (id[2]), static_cast<float> (id[3]));
    p.setUniform ("randomx", motion.randomx[0], motion.randomx[1], motion.randomx[2], motion.randomx[3]);
    p.setUniform ("randomy", motion.randomy[0], motion.randomy[1], motion.randomy[2], motion.randomy[3]);
    p.setUniform ("randomblend", motion.randomblend[0], motion.randomblend[1], motion.randomblend[2], motion.randomblend[3]);
    // Up to a density of 2 the shader gets 1, above it 0.6 of the density: 2.5 gives 1.5 and 3
    // gives 1.8.
    p.setUniform ("dpi", dpi > 2.0f ? std::max (1.0f, 0.6f * dpi) : 1.0f);
    loomworks_gui::drawunitquad (p);
}

void VelloranAudioProcessorEditor::drawnone()
{
    auto& p = *noneshader;
    beginlanguagepass (p, nonetexture, dpi, japanese);
    // One unit larger on each side than the curve area, which starts at (12, 74) and measures 284
    // x 200.
    setpos (p, 11.0f, 73.0f, 286.0f, 202.0f);
    p.setUniform ("time", motion.nonetime);
    loomworks_gui::drawunitquad (p);
}

void VelloranAudioProcessorEditor::drawtabs()
{
    auto& p = *labelshader;
    beginlanguagepass (p, labeltexture, dpi, japanese);
    for (int i = 0; i < 5; ++i)
    {
        const int shown = panel.curveslots[static_cast<size_t> (i)];
        // Only slot 0 passes index 0; an empty slot among the others passes -1, so it is not
        // labelled as curve 0.
        p.setUniform ("index", static_cast<float> (i == 0 ? shown : (shown == 0 ? -1 : shown)));
        // Slot 0 is a full-height tab at x = 300. The others fill two columns, odd slots above
        // even ones: slot 1 at (320, 174), slot 2 at (320, 74), slot 3 at (340, 174), slot 4 at
        // (340, 74).
        setpos (p, 300.0f + 20.0f * static_cast<float> ((i + 1) / 2), 74.0f + 100.0f * static_cast<float> (i % 2), 20.0f,
                i == 0 ? 200.0f : 100.0f);
        p.setUniform ("select", i == panel.selectedslot ? 2.0f : 0.0f);
        // Height over width of the tab: 200 / 20 or 100 / 20.
        p.setUniform ("ratio", i == 0 ? 10.0f : 5.0f);
        const auto g = glitchof (motion, 36 + i);
        // The shift fades as the blend grows towards 1 in either direction. Its vertical factor is
        // halved for slot 0, whose tab is twice as tall.
        const float keep = 1.0f - std::abs (g.blend);
        p.setUniform ("uvoffset", g.x * keep * 0.05f, g.y * keep * (i == 0 ? 0.005f : 0.01f), g.blend * 0.03f);
        loomworks_gui::drawunitquad (p);
    }
}

void VelloranAudioProcessorEditor::drawcurveline()
{
    auto& p = *lineshader;
    p.use();
    const GLint position = glGetAttribLocation (p.getProgramID(), "aPos");
    // Replaces the unit quad in the shared array buffer with the band's vertices, three floats
    // each.
    glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (sizeof (view.visvertices)), view.visvertices.data(), GL_DYNAMIC_DRAW);
    p.setUniform ("dpi", dpi);
    // The location is -1 if the linked program has no active `aPos`; the draw is then skipped, but
    // the quad is still restored.
    if (position >= 0)
    {
        glEnableVertexAttribArray (static_cast<GLuint> (position));
        glVertexAttribPointer (static_cast<GLuint> (position), 3, GL_FLOAT, GL_FALSE, 3 * sizeof (float), nullptr);
        glDrawArrays (GL_TRIANGLE_STRIP, 0, curveview::vertices);
        glDisableVertexAttribArray (static_cast<GLuint> (position));
    }
    // Puts the unit quad back; without it the next drawunitquad would read curve vertices.
    glBufferData (GL_ARRAY_BUFFER, sizeof (square), square, GL_DYNAMIC_DRAW);
}

// Handles and points of the shown curve, then the knob bodies.
void VelloranAudioProcessorEditor::drawcirclesbelow (bool curveshown)
{
    auto& p = *circleshader;
    p.use();
    if (curveshown)
    {
        const auto& points = panel.displayedcurve();
        if (! panel.tapview)
        {
            p.setUniform ("fill", 0.3f);
            for (size_t j = 0; j + 1 < points.size(); ++j)
            {
                if (! points[j].enabled)
                    continue;
                // A handle sits between an enabled point and the next enabled one, so a point
                // marked for deletion in a drag is bridged at once, as in the sampled line.
                size_t k = j + 1;
                while (k < points.size() && ! points[k].enabled)
                    ++k;
                if (k == points.size())
                    break;
                const auto& a = points[j];
                const auto& b = points[k];
                // 1.42 is 284 / 200, the area's width over its height, so both tests ask for more
                // than 4 panel units: 0.02 * 200. Flatter or narrower segments get no handle.
                if (! ((b.x - a.x) * 1.42f > 0.02f && std::abs (b.y - a.y) > 0.02f))
                    continue;
                // The curve's weight halfway along the segment, computed as in handleweight of
                // curvegestures.cpp, so that the pointer put back after a drag lands on the drawn
                // handle.
                const float e = a.tension == 0.5f ? 0.5f : static_cast<float> (curve::calctension (0.5, a.tension));
                // Half units: the area's origin (12, 74) becomes (24, 148), and 8.682 is half the
                // disc's diameter. Between y = 0 and y = 1 with e = 0.5 the centre is at height
                // 200 + 148 = 348.
                const float x = 284.0f * (a.x + b.x) + 24.0f - 8.682f;
                const float y = 400.0f * (a.y * (1.0f - e) + b.y * e) + 148.0f - 8.682f;
                // Handles covered by the open list get a white inside. The test uses the height
                // the list is heading for, not its animated height, so the colour does not change
                // midway.
                const bool underlist = motion.sliderpanelshown && x >= 398.0f && y <= 2.0f * (66.0f + panel.sliderpaneltarget);
                setcolours (p, underlist ? white : dark, dark);
                drawdisc (p, x, y, 17.364f, dpi);
            }
        }
        p.setUniform ("fill", 0.29033273f);
        setcolours (p, white, dark);
        // Drawn after the handles, so a point covers a handle close to it. Disabled points vanish
        // while still in the list.
        for (const auto& point : points)
            if (point.enabled)
                drawdisc (p, 568.0f * point.x + 24.0f - 12.682f, 400.0f * point.y + 148.0f - 12.682f, 25.364f, dpi);
    }
    p.setUniform ("fill", 0.78380978f);
    setcolours (p, white, dark);
    for (int j = 0; j < panel.knobcount; ++j)
    {
        const auto g = glitchof (motion, 48 + j);
        // Knob centres lie 121.2 half units apart, 60.6 panel units. The glitch offset is in panel
        // units, hence the factor 2.
        drawdisc (p, 23.38f + 121.2f * static_cast<float> (j) + 2.0f * g.x, 36.42f + 2.0f * g.y, 83.26f, dpi);
    }
}

void VelloranAudioProcessorEditor::drawsliderpanel()
{
    auto& p = *panelshader;
    const float h = motion.sliderpanelheight;
    p.use();
    setpos (p, 195.0f, 73.0f, 102.0f, h + 6.0f);
    // Measures the quad, less one unit, in cells of 5 units: 101 / 5 = 20.2 across and (h + 5) / 5
    // up, so h = 39 gives 8.8. The third value is a cell's size in pixels.
    p.setUniform ("size", 20.2f, h / 5.0f + 1.0f, 5.0f * dpi);
    p.setUniform ("offset", 1.0f / 102.0f, 1.0f / (h + 6.0f));
    loomworks_gui::drawunitquad (p);
}

void VelloranAudioProcessorEditor::drawsliderrows()
{
    const int n = static_cast<int> (panel.visiblesliders.size());
    // Bounded by all three lists, so a row is drawn only when it has both a name and a value.
    for (int r = 0; r < n && r < panel.slidernames.size() && r < panel.slidervalues.size(); ++r)
    {
        // Row r has hover code hovercode::firstsliderrow + r.
        const bool hovered = panel.hover == r - 30;
        // Hovering swaps the second and third channels of the code.
        const float fg[4] { 0.0f, hovered ? 0.0f : 1.0f, hovered ? 1.0f : 0.0f, 1.0f };
        const float bg[4] { fg[0], fg[1], fg[2], 0.0f };
        // Text positions count down from the top. The last row ends at 261, the list's lower edge
        // (334 - 73), and earlier rows stack upwards: with three rows the first is at 235.
        const float y = (261.0f - 13.0f * static_cast<float> (n - 1 - r)) / panelh;
        tahoma8.draw_string (fg, bg, panel.slidernames[r], 0, 204.0f / panelw, y, 0.0f, 1.0f);
        tahoma8.draw_string (fg, bg, panel.slidervalues[r], 1, 297.0f / panelw, y, 1.0f, 1.0f);
    }
}

// Knob indicator dots, then the four chooser buttons.
void VelloranAudioProcessorEditor::drawcirclesabove()
{
    auto& p = *circleshader;
    p.use();
    // The dot is the same colour inside and out, so no fill is set for it here.
    setcolours (p, dark, dark);
    for (int j = 0; j < panel.knobcount; ++j)
    {
        const auto g = glitchof (motion, 48 + j);
        // Values 0, 0.5 and 1 turn the dot to -144, 0 and +144 degrees, measured clockwise from
        // straight up.
        const float theta = (panel.knobs[static_cast<size_t> (j)].shown() - 0.5f) * 0.8f * juce::MathConstants<float>::twoPi;
        // Same centre and glitch piece as the knob body in drawcirclesbelow, so the dot moves with
        // its knob; change the two together.
        drawdisc (p, 52.51f + 121.2f * static_cast<float> (j) + 17.5f * std::sin (theta) + 2.0f * g.x,
                  65.55f + 17.5f * std::cos (theta) + 2.0f * g.y, 25.0f, dpi);
    }
    p.setUniform ("fill", 0.6969697f);
    for (int j = 0; j < 4; ++j)
    {
        // Button j belongs to slot j + 1, since slot 0 has no chooser; the open one has its
        // colours swapped.
        const bool open = panel.chooserslot == j + 1;
        setcolours (p, open ? dark : white, open ? white : dark);
        const auto g = glitchof (motion, 54 + j);
        drawdisc (p, (j <= 1 ? 643.5f : 683.5f) + 2.0f * g.x, (j % 2 == 0 ? 351.5f : 151.5f) + 2.0f * g.y, 33.0f, dpi);
    }
}

void VelloranAudioProcessorEditor::drawlengthlabel()
{
    const auto g = glitchof (motion, 51);
    readout.time[0] = motion.lengthtime[0];
    readout.time[1] = motion.lengthtime[1];
    // The vertical offset is subtracted because text positions run downwards while glitch offsets
    // run upwards.
    const float x = (205.0f + 2.0f * g.x) / panelw, y = (279.0f - 2.0f * g.y) / panelh;
    const float ink[4] { 1.0f, 0.0f, 0.0f, 1.0f }, inkclear[4] { 1.0f, 0.0f, 0.0f, 0.0f };
    const float paper[4] { 1.0f, 1.0f, 0.0f, 1.0f }, paperclear[4] { 1.0f, 1.0f, 0.0f, 0.0f };
    readout.draw_string (ink, inkclear, panel.lengthlabel, 0, x, y, 0.5f, 0.5f);
    readout.draw_string (paper, paperclear, panel.lengthlabel, 1, x, y, 0.5f, 0.5f);
}

void VelloranAudioProcessorEditor::setsprite (const int* entry, float boxw, float boxh, float atlasw, float atlash)
{
    const float sx = static_cast<float> (entry[spritesx]), sy = static_cast<float> (entry[spritesy]);
    const float w = static_cast<float> (entry[spritew]), h = static_cast<float> (entry[spriteh]);
    const float dx = static_cast<float> (entry[spritedx]), dy = static_cast<float> (entry[spritedy]);
    auto& p = *spriteshader;
    // Table entries hold a trimmed sprite's offset from the top of its box, while the shader wants
    // the lower edge from the bottom: in a box of 100, dy = 10 and h = 30 give 0.6.
    p.setUniform ("texpos", dx / boxw, 1.0f - (h + dy) / boxh, w / boxw, h / boxh);
    p.setUniform ("texcoords", sx / atlasw, 1.0f - (h + sy) / atlash, w / atlasw, h / atlash);
}

void VelloranAudioProcessorEditor::drawchooser()
{
    auto& p = *spriteshader;
    const int language = japanese ? 1 : 0;
    const float atlasw = static_cast<float> (paperwidth[language]), atlash = static_cast<float> (paperheight[language]);
    bindtexture (0, papertexture);
    p.setUniform ("tex", 0);
    p.setUniform ("rot", panel.chooserangle);
    setpos (p, -2.0f, 13.0f, 320.0f, 320.0f);
    setsprite (choosersprites[language][motion.chooserframe], chooserbox, chooserbox, atlasw, atlash);
    p.setUniform ("isshadow", 1.0f);
    // The same quad is drawn twice, first as an additive shadow and then as the paper over it.
    glBlendFunc (GL_SRC_ALPHA, GL_ONE);
    loomworks_gui::drawunitquad (p);
    p.setUniform ("isshadow", 0.0f);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    loomworks_gui::drawunitquad (p);
    // The strike mark waits for frame 0 and skips cell 0, "None", which any number of slots may
    // show.
    if (panel.chooserconflict && motion.chooserframe == 0 && panel.hover > 0)
    {
        p.setUniform ("hover", static_cast<float> (panel.hover));
        setsprite (choosersprites[language][chooserstrike], chooserbox, chooserbox, atlasw, atlash);
        loomworks_gui::drawunitquad (p);
        // The hands use the same program next and must not inherit the hovered cell.
        p.setUniform ("hover", -1.0f);
    }
}

void VelloranAudioProcessorEditor::drawhands()
{
    auto& p = *spriteshader;
    bindtexture (0, handstexture);
    p.setUniform ("tex", 0);
    // Both shadows go down before either hand, so neither shadow falls on the other hand.
    for (const bool shadow : { true, false })
    {
        p.setUniform ("isshadow", shadow ? 1.0f : 0.0f);
        glBlendFunc (GL_SRC_ALPHA, shadow ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        for (int hand = 0; hand < 2; ++hand)
        {
            const auto& h = motion.hands[static_cast<size_t> (hand)];
            setpos (p, h.x, panelh - h.y, 128.0f, 128.0f);
            // Turns the sprite by what is left between the phase and its nearest pose: phase 3
            // gives 0, 3.25 gives -0.125 on pose 3, and 3.75 gives 0.125 on pose 4.
            p.setUniform ("rot", (0.5f - std::fmod (0.5f + h.phase, 1.0f)) * 0.5f);
            const int pose = static_cast<int> (std::round (h.phase)) % 16;
            // The table holds 32 sprites per hand, two sets of 16 poses: hand 1, set 1, pose 4 is
            // entry 52.
            const int sprite = 32 * hand + 16 * std::min (1, static_cast<int> (std::round (h.set))) + pose;
            setsprite (handsprites[std::clamp (sprite, 0, handentries - 1)], handbox, handbox, handsatlaswidth, handsatlasheight);
            loomworks_gui::drawunitquad (p);
        }
    }
}

void VelloranAudioProcessorEditor::drawpost()
{
    auto& p = *postshader;
    p.use();
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, postbuffer.getTextureID());
    p.setUniform ("buffertex", 0);
    bindtexture (1, overlaytexture);
    p.setUniform ("overlaytex", 1);
    // The panel covers 368 / 600 by 334 / 600 of the overlay. Scaling the offset by the remainder
    // keeps that window inside the texture for offsets from 0 to 1.
    p.setUniform ("overlaypos", panelw / 600.0f, panelh / 600.0f, (1.0f - panelw / 600.0f) * motion.overlayoffset[0],
                  (1.0f - panelh / 600.0f) * motion.overlayoffset[1]);
    p.setUniform ("overlayorientation", static_cast<float> (motion.overlayorientation));
    p.setUniform ("unalignedoffset", motion.unalignedoffset[0], motion.unalignedoffset[1]);
    p.setUniform ("unalignedspeed", motion.unalignedspeed[0], motion.unalignedspeed[1]);
    p.setUniform ("unalignedamount", motion.unalignedamount[0], motion.unalignedamount[1]);
    p.setUniform ("chromatic", 0.3f / (static_cast<float> (getWidth()) * platformscale)); // a third of a physical pixel
    loomworks_gui::drawunitquad (p);
    // Binding the overlay left unit 1 active; unit 0 is selected again for whatever draws next.
    glActiveTexture (GL_TEXTURE0);
}

void VelloranAudioProcessorEditor::drawdiagnostics()
{
    const auto text = audioprocessor.getdebugtext();
    if (text.isEmpty())
        return;
    const float fg[4] { 1.0f, 1.0f, 1.0f, 1.0f }, bg[4] { 0.0f, 0.0f, 0.0f, 0.5f };
    ownfont.draw_string (fg, bg, text, 0, 0.01f, 0.99f, 0.0f, 1.0f);
}
