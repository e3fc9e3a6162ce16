#pragma once
// Per-channel value followers that give movement a physical feel.
// `nextvalue` allocates nothing and touches only its channel's entries; `reset`
// allocates (call it outside the audio path).
#include <vector>

namespace functions
{
// Follows a target like a critically damped spring: fast start, no overshoot.
class dampendvalue
{
public:
    void reset (double value, double time, double maximumspeed, int rate, int channels);
    double nextvalue (double target, int channel);

    std::vector<double> values;
    std::vector<double> velocities;
    double smoothtime = 1.0;
    double maxspeed = -1.0;
    int rate = 44100;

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
class inertiadampened
{
public:
    void reset (double value, double inertia, double maximumspeed, int rate, int channels);
    double nextvalue (double target, int channel);

    std::vector<double> values;
    std::vector<double> velocities;
    double inertia = 1.0;
    double maxspeed = -1.0;
    int rate = 44100;
};
} // namespace functions
