#include "source/editor/VelloranAudioProcessorEditor.h"

#include "source/editor/panelshaders.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <BinaryData.h>

using namespace juce::gl;

namespace
{
// Wraps help texts at the width every caller of the line breaking uses.
constexpr int helpwidth = 150;
} // namespace

VelloranAudioProcessorEditor::VelloranAudioProcessorEditor (VelloranAudioProcessor& owner)
    : VelloranAudioProcessorEditor (owner, juce::Time::currentTimeMillis())
{
}

VelloranAudioProcessorEditor::VelloranAudioProcessorEditor (VelloranAudioProcessor& owner, int64_t animationseed)
    : juce::AudioProcessorEditor (owner), audioprocessor (owner), motion (animationseed)
{
    loomworks_gui::processor = &owner;
    component = this;
    width = 368;
    height = 334;

    japanese = previousjapanese = owner.japanese();
    looknfeel.scale = owner.uiscale() > 0.0 ? static_cast<float> (owner.uiscale()) : defaultscale;
    owner.readprogram (owner.getCurrentProgram(), [&] (const pluginpreset& slot)
    {
        panel.setup (slot, owner.selectedcurveslot(), japanese, [this] (const juce::String& text) { return looknfeel.add_line_breaks (text, helpwidth); });
    });

    juce::StringArray ids;
    for (const auto& entry : parametertable)
        ids.add (entry.id);
    listentoparameters (owner.apvts(), ids);

    rebuildview();
    motion.randcubes (owner.livestate().seed);
    lookandfeel = &looknfeel;

    if (owner.uiscale() == -1.0)
        owner.storeuiscale (defaultscale);
    dpi = static_cast<float> (owner.uiscale());
    scalelist = { dpi };
    scaleindex = 0;
    setSize (static_cast<int> (368.0f * dpi), static_cast<int> (std::floor (334.0f * dpi)));
    setOpaque (true);

    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setRenderer (this);
    context.attachTo (*this);
    startTimer (33);
}

VelloranAudioProcessorEditor::~VelloranAudioProcessorEditor()
{
    juce::PopupMenu::dismissAllActiveMenus();
    stoplistening (audioprocessor.apvts());
    stopTimer();
    // The render thread releases every GL object (openGLContextClosing) while
    // they all still exist.
    context.detach();
}

void VelloranAudioProcessorEditor::rebuildview() { view.calcvis (panel); }

// The base class would put the scale on the editor as a transform: JUCE then
// sizes the GL surface from the transformed area but renders at the screen's
// scale, and only a corner of the panel shows. JUCE's scale is relative to
// the screen's; the host's scale here is absolute.
void VelloranAudioProcessorEditor::setScaleFactor (float newScale)
{
    if (std::isfinite (newScale) && newScale > 0.0f)
        sethostscale (newScale * platformscalenow());
}

void VelloranAudioProcessorEditor::newOpenGLContextCreated()
{
    add_font (tahoma8);
    add_font (readout);
    baseshader = add_shader (panelshaders::base.vertex, panelshaders::base.fragment);
    noneshader = add_shader (panelshaders::none.vertex, panelshaders::none.fragment);
    labelshader = add_shader (panelshaders::label.vertex, panelshaders::label.fragment);
    lineshader = add_shader (panelshaders::line.vertex, panelshaders::line.fragment);
    circleshader = add_shader (panelshaders::circle.vertex, panelshaders::circle.fragment);
    panelshader = add_shader (panelshaders::panel.vertex, panelshaders::panel.fragment);
    spriteshader = add_shader (panelshaders::sprite.vertex, panelshaders::sprite.fragment);
    postshader = add_shader (panelshaders::post.vertex, panelshaders::post.fragment);

    const auto clamp = GL_CLAMP_TO_EDGE;
    add_texture (basetexture, BinaryData::base_en_png, BinaryData::base_en_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    if (japanese)
        add_texture (basejptexture, BinaryData::base_jp_png, BinaryData::base_jp_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    add_texture (disptexture, BinaryData::disp_png, BinaryData::disp_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    add_texture (nonetexture, BinaryData::none_png, BinaryData::none_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    add_texture (labeltexture, BinaryData::curvelabels_png, BinaryData::curvelabels_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    if (japanese)
        add_texture (papertexture, BinaryData::paper_jp_png, BinaryData::paper_jp_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    else
        add_texture (papertexture, BinaryData::paper_en_png, BinaryData::paper_en_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    add_texture (handstexture, BinaryData::hands_png, BinaryData::hands_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    add_texture (overlaytexture, BinaryData::overlay_png, BinaryData::overlay_pngSize, GL_LINEAR, GL_LINEAR,
                 GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT);
    add_frame_buffer (postbuffer, 368, 334, true, true, GL_LINEAR, GL_LINEAR, clamp, clamp);
    add_font (ownfont);
    glGenBuffers (1, &arraybuffer);
    // JUCE leaves a new context current on the render thread until its first
    // whole frame. An editor closed before that frame (a host that opens and
    // closes at once) is then shut down from the message thread while the
    // context is still current on the render thread: the X server refuses the
    // switch and the driver keeps the context and its window buffers for ever.
    // Nothing in JUCE draws after this call, and every frame makes the context
    // current again, so let go of it here.
    juce::OpenGLContext::deactivateCurrentContext();
}

void VelloranAudioProcessorEditor::openGLContextClosing() { draw_close(); }

// Render thread, at the start of a frame: the faces follow the language.
void VelloranAudioProcessorEditor::switchlanguage()
{
    if (japanese == previousjapanese)
        return;
    previousjapanese = japanese;
    const auto clamp = GL_CLAMP_TO_EDGE;
    remove_texture (papertexture);
    if (japanese)
    {
        add_texture (papertexture, BinaryData::paper_jp_png, BinaryData::paper_jp_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
        add_texture (basejptexture, BinaryData::base_jp_png, BinaryData::base_jp_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
    }
    else
    {
        add_texture (papertexture, BinaryData::paper_en_png, BinaryData::paper_en_pngSize, GL_LINEAR, GL_LINEAR, clamp, clamp);
        remove_texture (basejptexture);
    }
}

void VelloranAudioProcessorEditor::timerCallback()
{
    ++ticks;
    takeoverpendingparameters();
    // The host's modulation (set on the audio thread) shows on the knobs.
    for (const auto& pot : audioprocessor.potentiometers())
        panel.modulationchanged (pot.entry->id, pot.modulation.load());
    motion.advance (panel);
    pickuppresetchanges();
    motion.advancenone();
    applyrescale();
    // The audio thread only counts bad input samples; they are logged here.
    audioprocessor.reportnonfiniteinput();
    // A frame is drawn when something it shows has changed (and whenever the
    // window needs one: JUCE repaints on exposure and resizing by itself).
    const auto signature = framesignature();
    if (signature != lastsignature || renderscale < 0.0f)
    {
        lastsignature = signature;
        ++framesrequested;
        requestframe();
    }
}

// After a preset or state load, a paste or a reset the processor's curves and
// seed changed behind the editor's back, and a state load may have selected
// another slot (the editor must show the curve the processor's edits change).
void VelloranAudioProcessorEditor::pickuppresetchanges()
{
    if (! audioprocessor.takecurvereload())
        return;
    panel.selectedslot = audioprocessor.selectedcurveslot();
    audioprocessor.readprogram (audioprocessor.getCurrentProgram(), [&] (const pluginpreset& slot)
    {
        for (size_t c = 0; c < panel.curves.size() && c < slot.curves.size(); ++c)
            panel.curves[c] = slot.curves[c].points;
    });
    rebuildview();
    panel.recalcsliders();
    motion.randcubes (audioprocessor.livestate().seed);
}

void VelloranAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const int j = parameterindexof (parameterID);
    if (j < 0)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyparameter (j, newValue);
    else
    {
        // Host automation on another thread: only stored here; the timer
        // rebuilds labels, the slider list and the curve view.
        pendingvalues[static_cast<size_t> (j)].store (newValue, std::memory_order_relaxed);
        pendingmask.fetch_or (1u << j, std::memory_order_release);
    }
}

void VelloranAudioProcessorEditor::takeoverpendingparameters()
{
    const uint32_t mask = pendingmask.exchange (0, std::memory_order_acquire);
    for (int j = 0; j < static_cast<int> (pendingvalues.size()); ++j)
        if ((mask & (1u << j)) != 0)
            applyparameter (j, pendingvalues[static_cast<size_t> (j)].load (std::memory_order_relaxed));
}

void VelloranAudioProcessorEditor::applyparameter (int index, float value)
{
    if (panel.parameterchanged (parameterat (index).id, value))
        rebuildview();
}

void VelloranAudioProcessorEditor::requestcapture()
{
    framecaptured = false;
    capturerequested = true;
    requestframe();
}

void VelloranAudioProcessorEditor::captureframe()
{
    if (! capturerequested.exchange (false))
        return;
    const auto scale = static_cast<float> (context.getRenderingScale());
    capturedframe = readframe (juce::roundToInt (static_cast<float> (getWidth()) * scale),
                                    juce::roundToInt (static_cast<float> (getHeight()) * scale));
    framecaptured = true;
}
