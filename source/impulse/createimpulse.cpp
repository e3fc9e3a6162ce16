/*
 * Synthesises an impulse as signed random taps that are panned, filtered and split between a
 * reverb and a shimmer output, then scaled down by their energy. configure has to run before
 * build, because it sizes the buffer lists and prepares the filters. build then allocates,
 * synthesises, normalises and publishes by setting impulseready. The loops poll building for each
 * sample they write, so clearing that flag from another thread ends the work without a result.
 */
#include "source/impulse/createimpulse.h"

#include "source/parameters/mappings.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
double cutoff (double v) { return mapping::cutoffhz (v); }
double resonance (double v) { return mapping::resonanceq (v); }

// The filter's coefficients are recomputed from single-precision cutoff and
// resonance, only when one of them changed (each change costs a tan()).
// Cut-offs at or above Nyquist (20 kHz at a low sample rate) would make tan()
// wrap and the filter blow up, so they are held just below it.
struct filtersetting
{
    // Negative start values differ from any real cutoff or resonance, so the first apply sets both
    // on the filter.
    float cutoff = -1.0f;
    float resonance = -1.0f;

    void apply (juce::dsp::StateVariableTPTFilter<float>& filter, double hz, double q, int samplerate)
    {
        // At 32000 Hz, for example, a cutoff of 20000 is held at 15680.
        const auto newcutoff = static_cast<float> (std::min (hz, 0.49 * samplerate));
        const auto newresonance = static_cast<float> (q);
        if (newresonance != resonance)
            filter.setResonance (resonance = newresonance);
        if (newcutoff != cutoff)
            filter.setCutoffFrequency (cutoff = newcutoff);
    }
};

// Curve value -> quantity, recomputed only when the value moved.
struct cachedmap
{
    // This has to be a value that no curve yields; otherwise the first call would return 0 without
    // running the map.
    double input = -1.0;
    double output = 0.0;

    template <typename Map>
    double operator() (double v, Map&& map)
    {
        if (v != input)
        {
            input = v;
            output = map (v);
        }
        return output;
    }
};
} // namespace

void createimpulse::configure (int rate, int channelcount)
{
    samplerate = rate;
    channels = channelcount;
    // Stereo shares one buffer with two channels, while six channels get six buffers of one
    // channel.
    const auto buffers = static_cast<size_t> (channelcount <= 2 ? 1 : channelcount);
    reverbimpulse.assign (buffers, {});
    shimmerimpulse.assign (buffers, {});
    reverbwrite.assign (static_cast<size_t> (channelcount), nullptr);
    shimmerwrite.assign (static_cast<size_t> (channelcount), nullptr);

    // The maximum block size is 1 because synthesise feeds the filters one sample at a time.
    const juce::dsp::ProcessSpec spec { static_cast<double> (rate), 1u, static_cast<juce::uint32> (channelcount) };
    highpassfilter.prepare (spec);
    lowpassfilter.prepare (spec);
    highpassfilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowpassfilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
}

// Stores one write pointer per channel, so that synthesise and normalise need not know which
// buffer layout is in use. A null shimmer pointer means there is no shimmer output. The new
// buffers are not cleared here; synthesise writes each sample of them.
void createimpulse::allocateoutput()
{
    const int shimmerlength = shimmerinuse ? impulselength : 0;
    if (channels <= 2)
    {
        reverbimpulse[0] = juce::AudioBuffer<float> (channels, impulselength);
        shimmerimpulse[0] = juce::AudioBuffer<float> (shimmerinuse ? channels : 0, shimmerlength);
        for (int k = 0; k < channels; ++k)
        {
            reverbwrite[static_cast<size_t> (k)] = reverbimpulse[0].getWritePointer (k);
            shimmerwrite[static_cast<size_t> (k)] = shimmerinuse ? shimmerimpulse[0].getWritePointer (k) : nullptr;
        }
        return;
    }
    for (int k = 0; k < channels; ++k)
    {
        const auto i = static_cast<size_t> (k);
        reverbimpulse[i] = juce::AudioBuffer<float> (1, impulselength);
        shimmerimpulse[i] = juce::AudioBuffer<float> (shimmerinuse ? 1 : 0, shimmerlength);
        reverbwrite[i] = reverbimpulse[i].getWritePointer (0);
        shimmerwrite[i] = shimmerinuse ? shimmerimpulse[i].getWritePointer (0) : nullptr;
    }
}

void createimpulse::build()
{
    // The starter has already marked the build under way, so that a cancel that
    // arrives before the build gets going is not lost.
    if (channels < 1)
    {
        impulseready.exchange (true);
        building.exchange (false);
        return;
    }
    try
    {
        allocateoutput();
    }
    catch (const std::bad_alloc&)
    {
        // The impulse in use stays; the next request builds again.
        for (auto* list : { &reverbimpulse, &shimmerimpulse })
            for (auto& buffer : *list)
                buffer = {};
        building.exchange (false);
        if (onfailure)
            onfailure ("Not enough memory for a " + juce::String (impulselength / static_cast<double> (samplerate), 1)
                       + " s impulse on " + juce::String (channels) + " channels; the previous one stays in use");
        return;
    }
    // Without the reset, the filter state left by the previous build would ring into the start of
    // this one.
    highpassfilter.reset();
    lowpassfilter.reset();

    double energy = 0.0;
    // Either step returns false only after building was cleared, so there is no flag left to reset
    // here.
    if (! synthesise (energy) || ! normalise (energy))
        return;

    // Ready is set before building is cleared. impulsebuilder::idle reads the two in the opposite
    // order, so it cannot mistake a build that is just finishing for no build at all.
    impulseready.exchange (true);
    building.exchange (false);
}

// Fills the outputs and adds up the energy of the random taps. The result depends on the order of
// the random draws, so adding, removing or moving one changes what a given seed produces.
bool createimpulse::synthesise (double& energy)
{
    juce::Random random (seed);
    // Requiring two channels also keeps the division by channels - 1 below from being by zero.
    const bool pan = curveinuse[5] && channels > 1;
    filtersetting highsetting, lowsetting;
    cachedmap highcutmap, lowcutmap, highresmap, lowresmap;
    for (int j = 0; j < impulselength; ++j)
    {
        curvevalues[0] = volumeiterator.next();
        for (size_t s = 0; s < 4; ++s)
            curvevalues[static_cast<size_t> (slotcurves[s])] = slotiterators[s].next();

        double gain = curvevalues[0];
        // The sign is drawn once per sample and shared by all channels, whether or not a tap
        // follows.
        if (! (random.nextFloat() > 0.5f))
            gain = -gain;

        const double highcut = highcutmap (curvevalues[1], cutoff);
        const double lowcut = lowcutmap (curvevalues[3], cutoff);
        highsetting.apply (highpassfilter, highcut, highresmap (curvevalues[2], resonance), samplerate);
        lowsetting.apply (lowpassfilter, lowcut, lowresmap (curvevalues[4], resonance), samplerate);
        const double position = curvevalues[5];
        const double density = curvevalues[6];
        const double probability = mapping::tapprobability (density);
        const double share = curvevalues[7];

        for (int k = 0; k < channels; ++k)
        {
            double x = 0.0;
            // Past contentlength the input is silence, but the filters keep running so that their
            // tails ring out.
            if (j < contentlength)
            {
                // A point reached on the volume curve gives a tap at full gain in each channel. It
                // uses no random draw and is not counted in the energy.
                if (volumeiterator.pointreached)
                    x = gain;
                else if (probability > random.nextFloat())
                {
                    const double a = random.nextFloat();
                    // Energy is taken before gain, pan and filters, so the later scaling follows
                    // the number and size of the taps and not the volume curve.
                    energy += a * a;
                    x = a * gain;
                }
            }
            if (pan)
            {
                // Position 0 spreads q from 0 on the first channel to 1 on the last, 0.5 gives
                // each channel 0.5, and 1 reverses the spread. The factor below is then 0 for q =
                // 0, about 1 for q = 0.5 and about 1.71 for q = 1.
                const double q = static_cast<double> (k) / (channels - 1) * (1.0 - 2.0 * position) + position;
                x *= 0.7071067812 * std::sin (1.5707963268 * q) + q;
            }
            // Both filters run even when their output is not used, so their state is current when
            // a curve moves the cutoff back into range.
            const float low = lowpassfilter.processSample (k, static_cast<float> (x));
            if (lowcut < 20000.0)
                x = low;
            const float high = highpassfilter.processSample (k, static_cast<float> (x));
            if (highcut > 20.0)
                x = high;

            if (! building.load())
                return false;
            reverbwrite[static_cast<size_t> (k)][j] = static_cast<float> ((1.0 - share) * x);
            if (shimmerinuse)
                shimmerwrite[static_cast<size_t> (k)][j] = static_cast<float> (share * x);
        }
        // Cleared only after the channel loop, so that each channel gets the tap.
        volumeiterator.pointreached = false;
    }
    return true;
}

bool createimpulse::normalise (double energy)
{
    // The sum is divided by the channel count but not by the length. An energy of 200 on two
    // channels gives 10 and a scale of 0.1; values below 1 count as 1, so a sparse impulse is
    // never amplified.
    const double rms = std::sqrt (energy / channels);
    const double scale = 1.0 / std::max (rms, 1.0);
    for (auto* list : { &reverbwrite, &shimmerwrite })
    {
        for (int k = 0; k < channels; ++k)
        {
            float* samples = (*list)[static_cast<size_t> (k)];
            if (samples == nullptr)
                continue;
            for (int j = 0; j < impulselength; ++j)
            {
                if (! building.load())
                    return false;
                samples[j] = static_cast<float> (samples[j] * scale);
            }
        }
    }
    return true;
}
