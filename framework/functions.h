#pragma once
// Per-channel value followers that give movement a physical feel.
// `nextvalue` allocates nothing and touches only its channel's entries; `reset`
// allocates (call it outside the audio path).
#include <cstddef>
#include <vector>

namespace functions
{
// What every follower keeps: a value and a velocity per channel, a speed
// limit (none at or below 0) and the rate at which values are taken.
class follower
{
public:
    std::vector<double> values;
    std::vector<double> velocities;
    double maxspeed = -1.0;
    int rate = 44100;

    // At `target` and at rest on `channel`: `nextvalue` would return the
    // target and change nothing.
    bool settledat (double target, int channel) const
    {
        const auto k = static_cast<size_t> (channel);
        return values[k] == target && velocities[k] == 0.0;
    }

protected:
    // Every channel at `value`, at rest.
    void start (double value, double maximumspeed, int ratein, int channels);
};

// Follows a target like a critically damped spring: fast start, no overshoot.
class dampendvalue : public follower
{
public:
    void reset (double value, double time, double maximumspeed, int rate, int channels);
    double nextvalue (double target, int channel);

    double smoothtime = 1.0;

private:
    void updatecoefficients();
    struct inputs
    {
        double smoothtime = -1.0;
        int rate = 0;
    } coefficientsfor;
    struct
    {
        double t = 0.0, omega = 0.0, e = 0.0;
    } coefficients;
};

// Follows a target with inertia: may overshoot, then settles.
class inertiadampened : public follower
{
public:
    void reset (double value, double inertia, double maximumspeed, int rate, int channels);
    double nextvalue (double target, int channel);

    double inertia = 1.0;
};
} // namespace functions
