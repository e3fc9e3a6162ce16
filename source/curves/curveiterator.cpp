/*
 * Walks a curve from left to right: reset copies the points and rewinds, then each call of next
 * moves one sample on and either lands on the waiting point or interpolates towards it. next sets
 * pointreached but does not clear it, so a caller that wants to see the next landing clears it.
 */
#include "source/curves/curveiterator.h"

void curveiterator::reset (const curve& c, int lengthin) { reset (c.points, lengthin); }

void curveiterator::reset (const std::vector<point>& source, int lengthin)
{
    points = source;
    length = lengthin;
    position = -1;
    if (! points.empty())
    {
        points.front().x = 0.0f;
        points.back().x = 1.0f;
    }
    pointreached = true;
    prevpoint = 0;
    nextpoint = 0;
    const int count = static_cast<int> (points.size());
    if (count > 0 && ! points.front().enabled)
    {
        nextpoint = 1;
        while (nextpoint < count - 1 && ! points[static_cast<size_t> (nextpoint)].enabled)
            ++nextpoint;
    }
}

double curveiterator::next()
{
    ++position;
    const int count = static_cast<int> (points.size());
    const double p = static_cast<double> (position) / static_cast<double> (length - 1);
    if (p >= 1.0)
    {
        // Flags the end point once; later calls just hold its y.
        if (static_cast<double> (position - 1) / static_cast<double> (length - 1) < 1.0)
            pointreached = true;
        return points.back().y;
    }
    const auto& q = points[static_cast<size_t> (nextpoint)];
    // The second test forces a landing when the samples left just suffice for the points left:
    // with x 0, 0.8, 0.9, 1 and length 5, sample 2 (p 0.5) already takes the point at 0.8.
    if (p >= q.x || count - nextpoint >= length - position)
    {
        pointreached = true;
        prevpoint = nextpoint;
        ++nextpoint;
        while (nextpoint < count - 1 && ! points[static_cast<size_t> (nextpoint)].enabled)
            ++nextpoint;
        if (nextpoint >= count)
            nextpoint = count - 1;
        return q.y;
    }
    return segmentvalue (p);
}

double curveiterator::segmentvalue (double p) const
{
    const auto& a = points[static_cast<size_t> (prevpoint)];
    const auto& b = points[static_cast<size_t> (nextpoint)];
    const float span = b.x - a.x;
    double u = (p - a.x) / static_cast<double> (span);
    // The left point's tension shapes the whole segment.
    if (a.tension != 0.5f)
        u = curve::calctension (u, a.tension);
    return a.y * (1.0 - u) + b.y * u;
}
