#pragma once
// The drawn band of the displayed curve: 568 samples taken with the same
// sampler the impulse uses (what is drawn is what is heard), two vertices per
// sample 2.3 units either side of the curve, as one 1136-vertex triangle strip
// of (x, y, side) with x and y as fractions of the panel (y up).
#include "source/curves/curveiterator.h"
#include "source/editor/controls.h"

#include <array>

class curveview
{
public:
    static constexpr int samples = 568;
    static constexpr int vertices = 2 * samples;

    // Rebuilds `visvertices` from `points` (a valid curve; disabled points are
    // skipped). Allocates nothing once the iterator's copy has room.
    void calcvis (const std::vector<point>& points);
    // The curve of the panel's selected slot. An empty slot leaves the strip
    // as it is (the line pass does not draw it then).
    void calcvis (const controls& panel);

    std::array<float, 3 * vertices> visvertices {};

private:
    curveiterator iterator;
    std::array<double, samples> values {};
};
