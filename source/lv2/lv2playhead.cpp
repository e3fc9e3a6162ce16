/*
 * Keeps a running copy of the host's transport. mapuris has to run first, because read recognises
 * objects, keys and number types by the mapped ids. read takes over what a position message holds,
 * advance then moves that position on by the frames processed, and getPosition reports the result
 * to the processor. Fields are optional: one that is missing or out of range keeps its earlier
 * value, and the has flags record which were ever received.
 */
#include "source/lv2/lv2playhead.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>

// Mapping is done once up front, so that read only has to compare integers.
void lv2playhead::mapuris (LV2_URID_Map& map)
{
    const auto m = [&map] (const char* uri) { return map.map (map.handle, uri); };
    object = m (LV2_ATOM__Object);
    blank = m (LV2_ATOM__Blank);
    position = m (LV2_TIME__Position);
    floattype = m (LV2_ATOM__Float);
    doubletype = m (LV2_ATOM__Double);
    inttype = m (LV2_ATOM__Int);
    longtype = m (LV2_ATOM__Long);
    bpm = m (LV2_TIME__beatsPerMinute);
    speedkey = m (LV2_TIME__speed);
    framekey = m (LV2_TIME__frame);
    barkey = m (LV2_TIME__bar);
    barbeat = m (LV2_TIME__barBeat);
    beatsperbar = m (LV2_TIME__beatsPerBar);
    beatunit = m (LV2_TIME__beatUnit);
}

namespace
{
// A number atom of any of the four kinds; false for anything else.
bool number (const LV2_Atom* a, LV2_URID f, LV2_URID d, LV2_URID i, LV2_URID l, double& out)
{
    if (a == nullptr)
        return false;
    if (a->type == f && a->size >= sizeof (float))
        out = reinterpret_cast<const LV2_Atom_Float*> (a)->body;
    else if (a->type == d && a->size >= sizeof (double))
        out = reinterpret_cast<const LV2_Atom_Double*> (a)->body;
    else if (a->type == i && a->size >= sizeof (int32_t))
        out = reinterpret_cast<const LV2_Atom_Int*> (a)->body;
    else if (a->type == l && a->size >= sizeof (int64_t))
        out = static_cast<double> (reinterpret_cast<const LV2_Atom_Long*> (a)->body);
    else
        return false;
    // Refuses NaN and infinity. out has been written by then, so callers may use it only when the
    // result is true.
    return std::isfinite (out);
}
} // namespace

void lv2playhead::read (const LV2_Atom* atom)
{
    // Blank is the older type for the same object layout, which some hosts still send. The size
    // test comes before the cast, so otype is there to be read.
    if (atom == nullptr || (atom->type != object && atom->type != blank) || atom->size < sizeof (LV2_Atom_Object_Body))
        return;
    const auto* o = reinterpret_cast<const LV2_Atom_Object*> (atom);
    if (o->body.otype != position)
        return;
    const LV2_Atom *b = nullptr, *s = nullptr, *fr = nullptr, *ba = nullptr, *bb = nullptr, *bpb = nullptr, *bu = nullptr;
    // Leaves the pointer null for a key the object lacks, which number refuses. The closing 0 ends
    // the argument list.
    lv2_atom_object_get (o, bpm, &b, speedkey, &s, framekey, &fr, barkey, &ba, barbeat, &bb, beatsperbar, &bpb, beatunit, &bu, 0);
    const auto get = [this] (const LV2_Atom* a, double& out) { return number (a, floattype, doubletype, inttype, longtype, out); };

    double v = 0.0;
    if (get (b, v) && v > 0.0 && v < 1.0e6)
    {
        tempo = v;
        hastempo = true;
    }
    if (get (s, v) && std::abs (v) < 1.0e3)
        speed = v;
    if (get (fr, v) && std::abs (v) < 1.0e15)
    {
        frame = v;
        hasframe = true;
    }
    double perbar = 0.0, unit = 0.0;
    // Both halves are needed together. The lower bound of 1 keeps the denominator from being zero
    // in the divisions below and in advance.
    if (get (bpb, perbar) && get (bu, unit) && perbar >= 1.0 && unit >= 1.0 && perbar < 1000.0 && unit < 1000.0)
    {
        numerator = static_cast<int> (perbar);
        denominator = static_cast<int> (unit);
        hassignature = true;
    }
    double barnumber = 0.0, beat = 0.0;
    if (hassignature && get (ba, barnumber) && get (bb, beat) && std::abs (barnumber) < 1.0e12)
    {
        // Converts beats to quarter notes. In 6/8 a beat is 0.5 quarters, so bar 2, beat 3 gives a
        // bar start of 2 * 6 * 0.5 = 6 and a position of 7.5. This counts the earlier bars as
        // having the current signature.
        const double quarters = 4.0 / denominator;
        bar = static_cast<int64_t> (barnumber);
        barstart = static_cast<double> (bar) * numerator * quarters;
        ppq = barstart + beat * quarters;
        hasbeats = true;
    }
    known = true;
}

void lv2playhead::advance (uint32_t frames, double rate)
{
    // Stored even while stopped or unknown, because getPosition needs it to turn frames into
    // seconds.
    samplerate = rate;
    if (! known || speed == 0.0 || rate <= 0.0)
        return;
    const double moved = frames * speed;
    // The clamp keeps the value within what getPosition can convert to a 64-bit integer.
    frame = std::clamp (frame + moved, -1.0e15, 1.0e15);
    if (hasbeats)
    {
        // At 48000 Hz, 120 BPM and speed 1, 24000 frames are half a second and move the position
        // by one quarter.
        ppq += moved / rate * tempo / 60.0;
        const double barlength = numerator * 4.0 / denominator;
        // A block may cross several bar lines, so whole bars are counted. In 4/4 with the bar
        // start at 4, a position of 9 gives floor(1.25) = 1, moving the start to 8.
        const double bars = std::floor ((ppq - barstart) / barlength);
        if (bars >= 1.0 && bars < 1.0e12)
        {
            barstart += bars * barlength;
            bar += static_cast<int64_t> (bars);
        }
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> lv2playhead::getPosition() const
{
    if (! known)
        return {};
    PositionInfo p;
    if (hastempo)
        p.setBpm (tempo);
    if (hassignature)
        p.setTimeSignature (TimeSignature { numerator, denominator });
    if (hasframe)
    {
        // floor rather than a plain cast, so that a position before zero rounds down too: -0.5
        // becomes -1.
        p.setTimeInSamples (static_cast<int64_t> (std::floor (frame)));
        if (samplerate > 0.0)
            p.setTimeInSeconds (frame / samplerate);
    }
    if (hasbeats)
    {
        p.setPpqPosition (ppq);
        p.setPpqPositionOfLastBarStart (barstart);
        p.setBarCount (bar);
    }
    // Any speed other than zero counts as playing, including backwards.
    p.setIsPlaying (speed != 0.0);
    return p;
}
