#include "framework/functions.h"

#include <algorithm>
#include <cmath>

namespace functions
{
void follower::start (double value, double maximumspeed, int ratein, int channels)
{
    values.assign (static_cast<size_t> (std::max (0, channels)), value);
    velocities.assign (static_cast<size_t> (std::max (0, channels)), 0.0);
    maxspeed = maximumspeed;
    rate = ratein;
}

void dampendvalue::reset (double value, double time, double maximumspeed, int ratein, int channels)
{
    start (value, maximumspeed, ratein, channels);
    smoothtime = time;
}

double dampendvalue::nextvalue (double target, int channel)
{
    const auto k = static_cast<size_t> (channel);
    const double v = values[k];
    const double u = velocities[k];
    if (smoothtime != coefficientsfor.smoothtime || rate != coefficientsfor.rate)
        updatecoefficients();
    const double t = coefficients.t;
    const double omega = coefficients.omega;
    const double e = coefficients.e;
    double change = v - target;
    if (maxspeed > 0.0)
        change = std::clamp (change, -maxspeed * t, maxspeed * t);
    const double goal = v - change;
    const double temp = (omega * change + u) / rate;
    double out = goal + (change + temp) * e;
    double velocity = (u - omega * temp) * e;
    // Past the goal: at rest there. Stuck short of it, where the step rounds
    // to nothing (about 1e-13 of the goal, a few seconds after a move): at
    // rest there too, instead of working out the same value forever.
    const bool past = (goal - v > 0.0) == (out > goal);
    const bool stuck = out == v && std::abs (change) <= 1e-9 * std::abs (goal);
    if (past || stuck)
    {
        out = goal;
        velocity = 0.0;
    }
    values[k] = out;
    velocities[k] = velocity;
    return out;
}

// The spring's constants follow smoothtime and rate, which callers may change
// between calls; worked out once per change instead of once per sample.
void dampendvalue::updatecoefficients()
{
    coefficientsfor = { smoothtime, rate };
    coefficients.t = std::max (0.0001, smoothtime);
    coefficients.omega = 2.0 / coefficients.t;
    const double x = coefficients.omega / rate;
    coefficients.e = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
}

void inertiadampened::reset (double value, double inertiain, double maximumspeed, int ratein, int channels)
{
    start (value, maximumspeed, ratein, channels);
    inertia = inertiain;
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
