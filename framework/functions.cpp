#include "framework/functions.h"

#include <algorithm>

namespace functions
{
void dampendvalue::reset (double value, double time, double maximumspeed, int ratein, int channels)
{
    values.assign (static_cast<size_t> (std::max (0, channels)), value);
    velocities.assign (static_cast<size_t> (std::max (0, channels)), 0.0);
    smoothtime = time;
    maxspeed = maximumspeed;
    rate = ratein;
}

double dampendvalue::nextvalue (double target, int channel)
{
    const auto k = static_cast<size_t> (channel);
    const double v = values[k];
    const double u = velocities[k];
    const double t = std::max (0.0001, smoothtime);
    const double omega = 2.0 / t;
    const double x = omega / rate;
    const double e = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
    double change = v - target;
    if (maxspeed > 0.0)
        change = std::clamp (change, -maxspeed * t, maxspeed * t);
    const double goal = v - change;
    const double temp = (omega * change + u) / rate;
    double out = goal + (change + temp) * e;
    double velocity = (u - omega * temp) * e;
    if ((goal - v > 0.0) == (out > goal))
    {
        out = goal;
        velocity = 0.0;
    }
    values[k] = out;
    velocities[k] = velocity;
    return out;
}

void inertiadampened::reset (double value, double inertiain, double maximumspeed, int ratein, int channels)
{
    values.assign (static_cast<size_t> (std::max (0, channels)), value);
    velocities.assign (static_cast<size_t> (std::max (0, channels)), 0.0);
    inertia = inertiain;
    maxspeed = maximumspeed;
    rate = ratein;
}

double inertiadampened::nextvalue (double target, int channel)
{
    const auto k = static_cast<size_t> (channel);
    const double d = static_cast<float> (target - values[k]);
    const double velocity = d * (1.0 - inertia) + inertia * velocities[k];
    values[k] += velocity;
    velocities[k] = velocity;
    return values[k];
}
} // namespace functions
