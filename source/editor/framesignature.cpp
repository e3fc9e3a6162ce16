// Whether the next frame would differ from the last one drawn: a hash of
// everything the render passes read. The timer asks for a frame only when it
// changed, so an editor that shows nothing moving costs next to nothing (a
// full redraw is the whole panel, drawn on the CPU by software renderers).
#include "source/editor/VelloranAudioProcessorEditor.h"
#include "source/processor/VelloranAudioProcessor.h"

namespace
{
struct hasher
{
    uint64_t h = 1469598103934665603ull;
    void bytes (const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void add (const T& v) { bytes (&v, sizeof (v)); }
    void add (const juce::String& s) { bytes (s.toRawUTF8(), s.getNumBytesAsUTF8()); }
};
} // namespace

uint64_t VelloranAudioProcessorEditor::framesignature() const
{
    hasher h;
    const auto& m = motion;
    const auto& c = panel;
    h.add (dpi);
    h.add (japanese);
    h.add (c.selectedslot);
    h.add (c.curveslots);
    h.add (c.tapview);
    h.add (c.hover);
    h.add (c.chooserslot);
    h.add (c.chooserangle);
    h.add (c.chooserconflict);
    h.add (c.sliderpaneltarget);
    h.add (c.lengthlabel);
    for (int k = 0; k < c.knobcount; ++k)
        h.add (c.knobs[static_cast<size_t> (k)].shown());
    for (const auto& text : c.slidernames)
        h.add (text);
    for (const auto& text : c.slidervalues)
        h.add (text);
    for (const auto& p : c.displayedcurve())
        h.add (p.x), h.add (p.y), h.add (p.tension), h.add (p.enabled);
    h.bytes (view.visvertices.data(), sizeof (view.visvertices));
    h.add (m.shineprog);
    h.add (m.chooserframe);
    h.add (m.hands);
    h.add (m.sliderpanelheight);
    h.add (m.sliderpanelshown);
    h.add (m.hidecube);
    h.add (m.randomid);
    h.add (m.randomx);
    h.add (m.randomy);
    h.add (m.randomblend);
    h.add (m.unalignedoffset);
    h.add (m.unalignedspeed);
    h.add (m.unalignedamount);
    h.add (m.overlayorientation);
    h.add (m.overlayoffset);
    h.add (m.lengthtime);
    if (c.selectedslot > 0 && c.curveslots[static_cast<size_t> (c.selectedslot)] == 0)
        h.add (m.nonetime);
    h.add (audioprocessor.getdebugtext());
    return h.h;
}
