#pragma once
// The UI scale factors offered for a display: candidates L / renderscale for
// L = 1, 1.25, 1.5, 1.75, 2, 2.5, 3, 3.5, 4, 4.75, 5.5, ... 10 (steps of one,
// two, then three `step`s), while the panel fits strictly inside the display's
// user area; at most 17 entries. Plain arithmetic, no GL.
#include <vector>

struct scalechoice
{
    std::vector<float> scales;
    // Entry nearest the stored scale (a later entry wins a tie).
    int index = 0;
};

// `userwidth` x `userheight`: the primary display's user area in logical pixels.
// When not even L = 1 fits, the list holds that one entry (the panel's design
// size), so that every reader can index it.
scalechoice computescalelist (float userwidth, float userheight, float renderscale, float storedscale,
                              int panelwidth, int panelheight, float step);
