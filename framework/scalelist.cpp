/*
 * Builds the list of UI scales a display can hold by walking up from the smallest, and marks on
 * the way which one lies closest to the scale in store.
 */
#include "framework/scalelist.h"

#include <cmath>

scalechoice computescalelist (float userwidth, float userheight, float renderscale, float storedscale, int panelwidth,
                              int panelheight, float step)
{
    scalechoice choice;
    float best = 100.0f;
    float l = 1.0f;
    for (int i = 0; i < 17; ++i)
    {
        const float candidate = l / renderscale;
        if (! (userwidth > static_cast<float> (panelwidth) * candidate && userheight > static_cast<float> (panelheight) * candidate))
            break;
        choice.scales.push_back (candidate);
        const float distance = std::abs (candidate - storedscale);
        if (distance <= best)
        {
            best = distance;
            choice.index = i;
        }
        // With step 0.25, entry 4 has l = 2, entry 8 has 4 and entry 16 reaches 10.
        l += step * static_cast<float> (i < 4 ? 1 : (i < 8 ? 2 : 3));
    }
    if (choice.scales.empty())
    {
        choice.scales.push_back (1.0f / renderscale);
        choice.index = 0;
    }
    return choice;
}
