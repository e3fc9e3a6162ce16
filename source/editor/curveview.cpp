/*
 * Samples the curve every half unit from x = 12 and offsets each sample 2.3 units both ways along
 * a normal averaged from the slopes to its two neighbours. The band stays in `visvertices` until
 * the next rebuild, so a change to the points shows only after another calcvis.
 */
#include "source/editor/curveview.h"

#include <cmath>

void curveview::calcvis (const std::vector<point>& points)
{
    if (points.size() < 2)
        return;
    iterator.reset (points, samples);
    for (auto& v : values)
        v = iterator.next();
    auto height = [] (double v) { return 74.0 + 200.0 * v; };
    // The last sample has no successor, so its right-hand slope runs to the curve's end point.
    const double last = height (iterator.points.back().y);
    const double halfpi = juce::MathConstants<double>::halfPi;
    for (int i = 0; i < samples; ++i)
    {
        const double x = 12.0 + 0.5 * i;
        const double y = height (values[static_cast<size_t> (i)]);
        const double before = i == 0 ? y : height (values[static_cast<size_t> (i - 1)]);
        const double after = i + 1 == samples ? last : height (values[static_cast<size_t> (i + 1)]);
        const double aprev = std::atan2 (y - before, 0.5) + halfpi;
        const double anext = std::atan2 (after - y, 0.5) + halfpi;
        // Flat into a 200-unit jump gives about 1.57 and 3.14; the mean 2.36 then yields to 3.14.
        double a = 0.5 * (aprev + anext);
        // At a corner sharper than a radian the steeper side decides.
        if (std::abs (aprev - anext) > 1.0)
            a = std::abs (after - y) < std::abs (y - before) ? aprev : anext;
        auto* v = &visvertices[static_cast<size_t> (6 * i)];
        v[0] = static_cast<float> ((x + 2.3 * std::cos (a)) / 368.0);
        v[1] = static_cast<float> ((y + 2.3 * std::sin (a)) / 334.0);
        v[2] = 0.0f;
        v[3] = static_cast<float> ((x - 2.3 * std::cos (a)) / 368.0);
        v[4] = static_cast<float> ((y - 2.3 * std::sin (a)) / 334.0);
        v[5] = 1.0f;
    }
}

void curveview::calcvis (const controls& panel)
{
    if (panel.displayedcurveindex() == 0 && panel.selectedslot != 0)
        return;
    calcvis (panel.displayedcurve());
}
