/*
 * Advances the panel's decorative motion by small steps and leaves the results in public fields.
 * Targets and positions are kept apart: pointhands, or the closing branch of chooser, writes where
 * each hand should go, and updatehands lets the hands drift there through the smoothers. The flag
 * halfrate carries over from tick to tick so that note and hands move on alternate ticks. Apart
 * from randcubes, random values come from one seeded generator, so adding, removing or reordering
 * a draw changes every later frame for a given seed.
 */
#include "source/editor/animation.h"

#include <cmath>

animation::animation (int64_t seed) : random (seed)
{
    for (auto* d : { &dampedset, &dampedx, &dampedy, &dampedphase })
        d->reset (0.0, 0.07, -1.0, 15, 2);
    for (auto* d : { &inertiax, &inertiay, &inertiaphase })
        d->reset (0.0, 0.2, -1.0, 15, 2);
    // Both hands start outside the panel at a random height, at rest.
    for (size_t i = 0; i < 2; ++i)
    {
        // Targets and smoother values all take the hand's own starting pose, so the first
        // updatehands has no distance to cover and the hands don't sweep in from zero.
        auto& h = hands[i];
        h.y = 191.0f - 40.0f * draw();
        handlocaltargets[i] = { h.x, h.y, h.phase, h.set };
        handtargets[i] = { h.x, h.y, h.phase };
        dampedset.values[i] = h.set;
        dampedx.values[i] = inertiax.values[i] = h.x;
        dampedy.values[i] = inertiay.values[i] = h.y;
        dampedphase.values[i] = inertiaphase.values[i] = h.phase;
    }
}

void animation::advance (controls& c)
{
    // The initial -1 lies below shineend, so the shine rests until something raises shineprog.
    // Started at 0, it takes 22 steps to fall below shineend and stop.
    if (shineprog >= shineend)
        shineprog -= 0.03f;
    chooser (c);
    readoutandpanel (c);
    glitches();
}

void animation::advancenone()
{
    // Counts 1, 2, 3 and steps on the third call. The wrap at 10000 keeps the float from growing
    // without bound.
    if (++nonecounter > 2)
    {
        nonetime = std::fmod (nonetime + 0.0005f, 10000.0f);
        nonecounter = 0;
    }
}

// The note opens (frames 17 -> 0) while a slot's chooser is open and folds
// (0 -> 17) when it closes, one frame every second tick; the hands follow.
void animation::chooser (controls& c)
{
    // The starting value 10000 is cut to 17, the folded state, by the min in the closing branch on
    // the first tick with no chooser open.
    int b = chooserframe;
    const bool t = halfrate;
    bool handsmoved = false;
    if (c.chooserslot >= 1)
    {
        // Fully folded, so this opening gets a fresh tilt: a resting angle within 0.075 radians
        // either way and an extra spin within 0.125.
        if (b == 17)
        {
            chooserbaseangle = (draw() - 0.5f) * 0.15f;
            chooserspin = (draw() - 0.5f) * 0.25f;
        }
        // Frame 1 doesn't wait for its turn: it goes to 0 on the very next tick, while the other
        // frames move only when halfrate was set.
        if (b == 1 || t)
            b = std::max (0, b - 1);
        if (t)
        {
            if (b != 0)
                updateangle (c, b);
            updatehands();
            handsmoved = true;
        }
    }
    else if (b == 0)
    {
        // The slot has just closed with the note still open: send both hands back outside the
        // panel. On a hand tick the frame stays at 0, and the following tick moves it to 1.
        chooserspin = (draw() - 0.5f) * 0.25f;
        handtargets[0][0] = -128.0f;
        handtargets[1][0] = 368.0f;
        handtargets[0][1] = 191.0f - 40.0f * draw();
        handtargets[1][1] = 191.0f - 40.0f * draw();
        handtargets[0][2] -= 12.0f;
        handtargets[1][2] += 12.0f;
        handlocaltargets[0][3] = handlocaltargets[1][3] = 3.5f;
        if (t)
        {
            updatehands();
            handsmoved = true;
        }
        else
            b = 1;
    }
    else if (t)
    {
        b = std::min (17, b + 1);
        if (b != 17)
            updateangle (c, b);
        updatehands();
        handsmoved = true;
    }
    chooserframe = b;
    // A tick that moved the hands is followed by one that doesn't, which gives the alternation.
    halfrate = ! handsmoved;
}

void animation::updateangle (controls& c, int frame)
{
    // The spin fades with the cube of frame / 16: all of it at frame 16, an eighth at frame 8. The
    // last term is a jitter of up to 0.01 radians.
    const float f = static_cast<float> (frame) * 0.0625f;
    c.chooserangle = f * f * f * chooserspin + chooserbaseangle + (draw() - 0.5f) * 0.02f;
}

void animation::updatehands()
{
    // The smoothing time depends on this hand's pose set but is stored in smoothers shared by both
    // hands, so it must be written before each hand's steps. Set 0 gives 0.07, set 1 gives 0.12
    // and set 3.5 about 0.9, so a withdrawn hand drifts slowly.
    for (int i = 0; i < 2; ++i)
    {
        auto& h = hands[static_cast<size_t> (i)];
        const auto& target = handtargets[static_cast<size_t> (i)];
        h.set = static_cast<float> (dampedset.nextvalue (handlocaltargets[static_cast<size_t> (i)][3], i));
        const double easing = 1.0 - h.set;
        const double time = 0.07 + 0.05 * (1.0 - easing * easing * easing);
        dampedx.smoothtime = dampedy.smoothtime = dampedphase.smoothtime = time;
        h.x = static_cast<float> (inertiax.nextvalue (dampedx.nextvalue (target[0], i), i));
        h.y = static_cast<float> (inertiay.nextvalue (dampedy.nextvalue (target[1], i), i));
        // Sixteen phase units make one full turn. The goal leans with the hand's speed along that
        // direction, so this comes after the x and y steps.
        const double theta = juce::MathConstants<double>::twoPi * target[2] / 16.0;
        const double goal = target[2] + 0.003 * (std::cos (theta) * dampedx.velocities[static_cast<size_t> (i)]
                                                 + std::sin (theta) * dampedy.velocities[static_cast<size_t> (i)]);
        h.phase = static_cast<float> (inertiaphase.nextvalue (dampedphase.nextvalue (goal, i), i));
    }
}

void animation::readoutandpanel (controls& c)
{
    const int h = c.hover;
    const bool chooserclosed = c.chooserslot <= 0;
    const auto labellength = static_cast<float> (c.lengthlabel.length());
    bool open = false;
    // While the length knob is hovered, the second counter runs down to -1; elsewhere it climbs
    // one per tick to the label's length. Only a counter that got all the way up restarts the
    // pair, so a brief exit doesn't replay the reveal.
    if (h >= 0 && h < c.knobcount && c.knobs[static_cast<size_t> (h)].parameter == paramindex::length && chooserclosed)
    {
        if (lengthtime[1] >= labellength)
            lengthtime = { 0.0f, -1.0f };
        else
            lengthtime = { std::min (lengthtime[0] + 1.0f, 999.0f), std::max (lengthtime[1] - 1.0f, -1.0f) };
    }
    else
    {
        lengthtime[1] = std::min (lengthtime[1] + 1.0f, labellength);
        open = chooserclosed && (h == hovercode::curvearea || h < -20 || h >= c.knobcount);
    }
    // Covers 40 % of the remaining distance per tick: towards a target of 65 the height goes 0,
    // 26, 41.6. When closed it shrinks by the factor 0.6.
    sliderpanelheight = 0.6f * sliderpanelheight + (open ? 0.4f * c.sliderpaneltarget : 0.0f);
    sliderpanelshown = open;
}

void animation::glitches()
{
    // The clock starts at 1000, so the first tick already draws a set; after that about every
    // tenth does.
    glitchclock += 0.1f;
    if (glitchclock < 1.0f)
        return;
    glitchclock -= std::floor (glitchclock);
    for (size_t k = 0; k < 4; ++k)
    {
        if (! (draw() > 0.3f))
            continue;
        // Each piece is cleared with a chance of 7 % and given a new id from 0 to 63 with 31.5 %;
        // otherwise it keeps its id and placement.
        if (draw() <= 0.1f)
            randomid[k] = -1;
        else if (draw() > 0.5f)
            randomid[k] = static_cast<int8_t> (std::floor (64.0f * draw()));
        else
            continue;
        randomx[k] = 2.0f * draw() - 1.0f;
        randomy[k] = 2.0f * draw() - 1.0f;
        // The square root favours high values, so the blend lies nearer 1 than -1 more often.
        randomblend[k] = 2.0f * std::sqrt (draw()) - 1.0f;
    }
    if (draw() > 0.2f)
        for (auto* v : { &unalignedoffset[0], &unalignedoffset[1], &unalignedspeed[0], &unalignedspeed[1],
                         &unalignedamount[0], &unalignedamount[1] })
            *v = draw();
    overlayorientation = static_cast<int> (std::floor (4.0f * draw()));
    overlayoffset = { draw(), draw() };
}

void animation::randcubes (int64_t seed)
{
    // A local generator makes the pair depend on the seed alone and leaves the animation's own
    // sequence undisturbed.
    juce::Random r (seed);
    hidecube[0] = static_cast<int8_t> (11 + static_cast<int> (std::floor (9.0f * r.nextFloat())));
    int second = hidecube[0];
    while (second == hidecube[0])
        second = 11 + static_cast<int> (std::floor (9.0f * r.nextFloat()));
    hidecube[1] = static_cast<int8_t> (second);
}

void animation::pointhands (int current, int previous, const controls& c)
{
    const bool jp = c.japanese;
    // Even cells belong to the left hand, odd ones to the right. Code -1 gives -1, which matches
    // neither hand.
    auto column = [] (int code) { return code % 2; };
    for (int i = 0; i < 2; ++i)
    {
        auto& local = handlocaltargets[static_cast<size_t> (i)];
        const float side = i == 0 ? -1.0f : 1.0f;
        if (current != -1 && column (current) == i)
        {
            // Aims at the cell's row from the hand's own side, with a little scatter. Cell 5 in
            // the English layout is column 1, row 2: x about 163 + 130 = 293, y about 64 + 122 =
            // 186.
            local[0] = (2.0f * draw() - 1.0f) * 5.0f + (jp ? 158.0f : 163.0f) + 130.0f * side;
            local[1] = (2.0f * draw() - 1.0f) * 5.0f + std::floor (static_cast<float> (current) * 0.5f) * (jp ? 31.0f : 32.0f)
                       + (jp ? 133.0f : 122.0f);
            local[2] = (2.0f * draw() - 1.0f) * 0.3f - 4.0f * side;
            local[3] = 0.0f;
        }
        else if (column (previous) == i)
        {
            local[0] += (2.0f * draw() - 1.0f) * 5.0f + 10.0f * side;
            local[1] += (2.0f * draw() - 1.0f) * 20.0f;
            local[2] = (2.0f * static_cast<float> (column (previous)) - 1.0f) * 2.0f * draw();
            local[3] = 1.0f;
        }
        else
            continue;
        // Turns note coordinates into panel coordinates, the inverse of the turn in
        // controls::hitchooser, so the hand stays on its cell when the note is tilted. The offsets
        // of 64 lead from the aimed point to the box's left and bottom edges.
        const float a = c.chooserangle, u = local[0] - 160.0f, w = local[1] - 160.0f;
        auto& target = handtargets[static_cast<size_t> (i)];
        target[0] = u * std::cos (a) + w * std::sin (a) + 158.0f - 64.0f;
        target[1] = -u * std::sin (a) + w * std::cos (a) + 161.0f + 64.0f;
        // 1024 is 64 whole turns of 16, so it leaves the pose unchanged while keeping the phase
        // positive.
        target[2] = 1024.0f + local[2] - 16.0f * a / juce::MathConstants<float>::twoPi;
    }
}
