// Edit operations on the selected curve of the current slot (message thread).
// Each one cancels the build under way, changes the curve under the curve
// guard, and requests a new build.
#include "source/processor/VelloranAudioProcessor.h"
#include "source/parameters/parametertable.h"

int VelloranAudioProcessor::selectedcurve() const
{
    const int slot = selectedslot;
    if (slot < 1 || slot > 4)
        return 0;
    return std::clamp (static_cast<int> (currentstate.values[static_cast<size_t> (paramindex::curve1 + slot - 1)]), 0, 7);
}

template <typename Change>
void VelloranAudioProcessor::editcurve (int index, Change&& change)
{
    cancelbuild();
    {
        const std::lock_guard<curveguard> guard (curvelock);
        auto& c = presets[static_cast<size_t> (currentpreset.load())].curves[static_cast<size_t> (index)];
        change (c);
    }
    requestrebuild();
}

// The editor's view of the slots may lag a host's automation of a slot choice
// by a timer tick, so an index from it is checked against the curve it lands on.
void VelloranAudioProcessor::movetension (int pointindex, float tension)
{
    editcurve (selectedcurve(), [&] (curve& c)
    {
        if (pointindex >= 0 && pointindex < static_cast<int> (c.points.size()))
            c.points[static_cast<size_t> (pointindex)].tension = std::clamp (tension, 0.0f, 1.0f);
    });
}

void VelloranAudioProcessor::deletepoint (int pointindex)
{
    editcurve (selectedcurve(), [&] (curve& c)
    {
        // The end points are never deleted.
        if (pointindex >= 1 && pointindex < static_cast<int> (c.points.size()) - 1)
            c.points.erase (c.points.begin() + pointindex);
    });
}

int VelloranAudioProcessor::insertpoint (float x, float y)
{
    int index = 0;
    editcurve (selectedcurve(), [&] (curve& c)
    {
        const int count = static_cast<int> (c.points.size());
        x = std::clamp (x, 0.0f, 1.0f);
        index = 1;
        while (index < count && ! (c.points[static_cast<size_t> (index)].x > x))
            ++index;
        point p { x, std::clamp (y, 0.0f, 1.0f), c.points[static_cast<size_t> (index - 1)].tension, true };
        c.points.insert (c.points.begin() + index, p);
    });
    return index;
}

void VelloranAudioProcessor::movepoint (int pointindex, float x, float y)
{
    editcurve (selectedcurve(), [&] (curve& c)
    {
        const int count = static_cast<int> (c.points.size());
        if (pointindex < 0 || pointindex >= count)
            return;
        // The curve's invariants hold whatever the caller sends: the ends stay
        // at x 0 and 1, a middle point between its neighbours.
        auto& p = c.points[static_cast<size_t> (pointindex)];
        if (pointindex > 0 && pointindex < count - 1)
            p.x = std::clamp (x, c.points[static_cast<size_t> (pointindex - 1)].x, c.points[static_cast<size_t> (pointindex + 1)].x);
        p.y = std::clamp (y, 0.0f, 1.0f);
    });
}

bool VelloranAudioProcessor::replacecurvepoints (const std::vector<point>& points)
{
    return replacecurvepoints (selectedcurve(), points);
}

bool VelloranAudioProcessor::replacecurvepoints (int index, const std::vector<point>& points)
{
    if (index < 0 || index >= curveindex::count || ! curve::isvalid (points))
        return false;
    editcurve (index, [&] (curve& c)
    {
        c.points = points;
        for (auto& p : c.points)
            p.enabled = true;
    });
    return true;
}

void VelloranAudioProcessor::reseed (int64_t seed) { seedprogram (currentpreset, seed); }

void VelloranAudioProcessor::seedprogram (int index, int64_t seed)
{
    presets[static_cast<size_t> (index)].seed = seed;
    if (index != currentpreset)
        return;
    currentstate.seed = seed;
    requestrebuild();
}

void VelloranAudioProcessor::resetcurve()
{
    const curve replacement (defaultcurvelist()[static_cast<size_t> (selectedcurve())].defaultcurve, ',');
    editcurve (selectedcurve(), [&] (curve& c) { c = replacement; });
    requestcurvereload();
}

void VelloranAudioProcessor::pastecurve (const juce::String& text)
{
    editcurve (selectedcurve(), [&] (curve& c)
    {
        const auto backup = c.tostring (',');
        try
        {
            c = curve (text, ',');
        }
        catch (...)
        {
            c = curve (backup, ',');
        }
    });
    requestcurvereload();
}

juce::String VelloranAudioProcessor::copycurve()
{
    const std::lock_guard<curveguard> guard (curvelock);
    return presets[static_cast<size_t> (currentpreset.load())].curves[static_cast<size_t> (selectedcurve())].tostring (',');
}
