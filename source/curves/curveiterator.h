#pragma once
// Samples one curve sequentially, one value per output step, over a private copy
// of its points. Reports when a sample lands on a point (`pointreached`).
// `reset` allocates (the copy); `next` allocates nothing and only walks forward.
#include "source/curves/curve.h"

#include <vector>

class curveiterator
{
public:
    // Start sampling `c` in `length` (at least 2) samples.
    void reset (const curve& c, int length);
    void reset (const std::vector<point>& points, int length);
    double next();

    bool pointreached = false;
    int length = 0;
    int position = -1;
    std::vector<point> points;
    int nextpoint = 0;
    int prevpoint = 0;

private:
    double segmentvalue (double p) const;
};
