// The editor's scales and sizes: the scale list and `dpi` (render thread, at
// the start of a frame), the host's scale, the menu's choice and a host's
// resizing (message thread), and the component's size that follows them.
// See the comment on `sethostscale` in loomworks_gui.h for the three scales.
#include "framework/loomworks_dsp.h"
#include "framework/loomworks_gui.h"
#include "framework/loomworks_look_n_feel.h"

#include <algorithm>
#include <cmath>

// Render thread: the context's rendering scale and the host's scale decide
// the scale list; `dpi` follows the chosen entry.
void loomworks_gui::updatescale()
{
    const auto platform = static_cast<float> (context.getRenderingScale());
    const float host = hostscale();
    const float effective = host > 0.0f ? host : platform;
    if (renderscale != effective || platformscale != platform)
    {
        renderscale = effective;
        platformscale = platform;
        rebuildscalelist (effective, platform);
        rescalepending = true;
    }
    dpi = renderscale * currentscale();
}

// The user area is measured in the platform's pixels; the list is made in the
// host's, so that every entry fits the screen at the host's scale.
void loomworks_gui::rebuildscalelist (float effective, float platform)
{
    if (! usescalelist)
        return;
    const auto area = userarea();
    const float topanel = platform / effective;
    const float stored = processor != nullptr ? static_cast<float> (processor->uiscale()) : defaultscale;
    auto choice = computescalelist (static_cast<float> (area.getWidth()) * topanel, static_cast<float> (area.getHeight()) * topanel,
                                    effective, stored, width, height, scalestep);
    scalelist = std::move (choice.scales);
    scaleindex = choice.index;
}

float loomworks_gui::currentscale() const
{
    if (scalelist.empty())
        return dpi > 0.0f && renderscale > 0.0f ? dpi / renderscale : defaultscale;
    return scalelist[static_cast<size_t> (std::clamp<juce::int64> (scaleindex, 0, static_cast<juce::int64> (scalelist.size()) - 1))];
}

float loomworks_gui::platformscalenow() const
{
    if (platformscale > 0.0f)
        return platformscale;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr && display->scale > 0.0 ? static_cast<float> (display->scale) : 1.0f;
}

void loomworks_gui::sethostscale (float scale)
{
    hostscalesetting.store (std::max (0.0f, scale), std::memory_order_relaxed);
    const float platform = platformscalenow();
    rebuildscalelist (scale > 0.0f ? scale : platform, platform);
    resizecomponent();
}

float loomworks_gui::unitscale() const
{
    const float host = hostscale();
    return host > 0.0f ? currentscale() * host / platformscalenow() : currentscale();
}

juce::Point<int> loomworks_gui::componentsize (float unit) const
{
    return { static_cast<int> (static_cast<float> (width) * unit), static_cast<int> (std::floor (static_cast<float> (height) * unit)) };
}

juce::Point<int> loomworks_gui::physicalsize (int k) const
{
    float unit = unitscale();
    if (k >= 0 && k < static_cast<int> (scalelist.size()))
        unit *= scalelist[static_cast<size_t> (k)] / currentscale();
    const float platform = platformscalenow();
    const auto size = componentsize (unit);
    return { juce::roundToInt (static_cast<float> (size.x) * platform), juce::roundToInt (static_cast<float> (size.y) * platform) };
}

// Fonts that are not panel-sized draw in the panel's pixels at the UI scale:
// the component's size without the host's part of the scale.
juce::Point<int> loomworks_gui::fontarea (float platform) const
{
    if (component == nullptr)
        return { 100, 100 };
    const float host = hostscale();
    const float factor = host > 0.0f ? platform / host : 1.0f;
    return { juce::roundToInt (static_cast<float> (component->getWidth()) * factor),
             juce::roundToInt (static_cast<float> (component->getHeight()) * factor) };
}

void loomworks_gui::applyrescale()
{
    if (! rescalepending || component == nullptr)
        return;
    rescalepending = false;
    resizecomponent();
}

// Message thread: the component, the fonts and the popup look take the size
// and scale of the current entry.
void loomworks_gui::resizecomponent()
{
    if (component == nullptr)
        return;
    const float s = currentscale();
    const float unit = unitscale();
    const auto size = componentsize (unit);
    component->setSize (size.x, size.y);
    const float host = hostscale();
    const float pixeldpi = (host > 0.0f ? host : platformscalenow()) * s;
    const auto area = fontarea (platformscalenow());
    for (auto* font : fonts)
    {
        if (font->designsize)
        {
            font->dpi = pixeldpi;
            font->width = static_cast<int> (static_cast<float> (size.x) / unit);
            font->height = static_cast<int> (static_cast<float> (size.y) / unit);
        }
        else
        {
            font->width = area.x;
            font->height = area.y;
        }
    }
    if (lookandfeel != nullptr)
        lookandfeel->scale = unit;
}

bool loomworks_gui::choosescale (int k)
{
    if (k < 0 || k >= static_cast<int> (scalelist.size()))
        return false;
    if (askresize && ! askresize (physicalsize (k)))
        return false;
    scaleindex = k;
    if (processor != nullptr)
        processor->storeuiscale (scalelist[static_cast<size_t> (k)]);
    resizecomponent();
    return true;
}

bool loomworks_gui::takesize (juce::Point<int> size)
{
    for (int k = 0; k < static_cast<int> (scalelist.size()); ++k)
    {
        if (physicalsize (k) != size)
            continue;
        if (k != scaleindex)
        {
            scaleindex = k;
            if (processor != nullptr)
                processor->storeuiscale (scalelist[static_cast<size_t> (k)]);
        }
        resizecomponent();
        return true;
    }
    return false;
}

juce::Point<int> loomworks_gui::fittingsize (juce::Point<int> size) const
{
    int best = 0;
    for (int k = 0; k < static_cast<int> (scalelist.size()); ++k)
    {
        const auto candidate = physicalsize (k);
        if (candidate.x <= size.x && candidate.y <= size.y)
            best = k;
    }
    return physicalsize (best);
}
