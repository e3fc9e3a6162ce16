#pragma once
// Everything that moves on the panel between user actions, advanced by the
// editor's 33 ms timer: the logo's shine, the curve chooser note and the two
// hands that point into it, the length readout's letter reveal, the slider
// panel's height, the glitch set (displaced pieces, misregistration, overlay
// placement), the scrolling None pattern, and the two hidden squares of the
// seed grid. No GL; message thread only.
#include "framework/functions.h"
#include "source/editor/controls.h"

#include <array>
#include <cstdint>

struct handrecord
{
    float x, y, phase, set; // box left edge, box bottom edge from the top, pose phase, pose set
};

class animation
{
public:
    // `seed` seeds the random draws (the editor uses the clock).
    explicit animation (int64_t seed);

    // Timer steps 1 to 4 (shine, chooser and hands, readout and slider panel,
    // glitches), in that order.
    void advance (controls& c);
    // Timer step 6: the None pattern scrolls one step every third tick.
    void advancenone();
    // The hidden seed-grid squares for a preset seed: two different ids 11..19,
    // always the same two for the same seed.
    void randcubes (int64_t seed);
    // Pointer handler, chooser open, when the hover code changes from `previous`
    // to `current`: the hand of the new cell's column points at it, the other
    // withdraws from where it pointed.
    void pointhands (int current, int previous, const controls& c);

    float shineprog = -1.0f;
    int chooserframe = 10000;
    float chooserbaseangle = 0.0f;
    float chooserspin = 0.0f;
    bool halfrate = true;
    std::array<handrecord, 2> hands { { { -128.0f, 171.0f, 1012.0f, 3.5f }, { 368.0f, 171.0f, 1036.0f, 3.5f } } };
    std::array<std::array<float, 4>, 2> handlocaltargets {};
    std::array<std::array<float, 3>, 2> handtargets {};
    float sliderpanelheight = 0.0f;
    bool sliderpanelshown = false;
    float glitchclock = 1000.0f;
    std::array<int8_t, 2> hidecube { -1, -1 };
    std::array<int8_t, 4> randomid { 0, 0, 0, 0 };
    std::array<float, 4> randomx {}, randomy {}, randomblend {};
    std::array<float, 2> unalignedoffset {}, unalignedspeed {}, unalignedamount {};
    int overlayorientation = 0;
    std::array<float, 2> overlayoffset {};
    float nonetime = 0.0f;
    int nonecounter = 0;
    std::array<float, 2> lengthtime { -1.0f, -1.0f };
    juce::Random random;

    static constexpr float shineend = -0.65761f;

private:
    void chooser (controls& c);
    void updatehands();
    void updateangle (controls& c, int frame);
    void readoutandpanel (controls& c);
    void glitches();
    float draw() { return random.nextFloat(); }

    // Per quantity, one channel per hand.
    functions::dampendvalue dampedset, dampedx, dampedy, dampedphase;
    functions::inertiadampened inertiax, inertiay, inertiaphase;
};
