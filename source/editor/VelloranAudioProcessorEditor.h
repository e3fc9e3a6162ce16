#pragma once
// The plug-in's editor: a fixed 368 x 334 panel scaled to the screen, drawn
// entirely with OpenGL in the printed-paper look. This file is its lifecycle:
// construction order, the GL objects made when the context comes up and
// released when it goes, the timer, the parameter listener and destruction.
// The panel's model lives in `controls` (regions, hover, labels), `animation`
// and `curveview`; the frame is drawn by renderOpenGL (editorrender.cpp); the
// pointer gestures and the menu have files of their own.
//
// Threads: everything here runs on the message thread except
// newOpenGLContextCreated, renderOpenGL and openGLContextClosing (render
// thread). Frames are requested so that JUCE renders them under the message
// lock; parameter changes from other threads are stored in atomics and taken
// over by the next timer tick.
#include "framework/loomworks_gui.h"
#include "source/editor/LookNFeel.h"
#include "source/editor/animation.h"
#include "source/editor/controls.h"
#include "source/editor/curveview.h"
#include "source/editor/dragstate.h"
#include "source/editor/handmedown.h"
#include "source/editor/smallfont.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class VelloranAudioProcessor;

class VelloranAudioProcessorEditor : public juce::AudioProcessorEditor, public loomworks_gui
{
public:
    // The animation's random draws are seeded from the clock.
    explicit VelloranAudioProcessorEditor (VelloranAudioProcessor& owner);
    // Seeded as given, before anything draws from it (tools and tests that
    // need the same frame on every run).
    VelloranAudioProcessorEditor (VelloranAudioProcessor& owner, int64_t animationseed);
    ~VelloranAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics&) override {}
    // JUCE's VST3 and LV2 wrappers pass a host's scale here; it goes into the
    // window's size (sethostscale), never a transform.
    void setScaleFactor (float newScale) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The right-click menu for the current hover code, and what each entry does.
    juce::PopupMenu buildmenu();
    void menuresult (int result);
    juce::String helptext() const;
    // The id of the parameter that the control under the pointer sets (a
    // knob, a slider row, a curve slot or the open chooser's slot); empty
    // when there is none.
    juce::String hoveredparameter() const;

    // A host's own items for the parameter under the pointer (automation,
    // modulation, MIDI learn, ...): added to the right-click menu, with item
    // ids from `firsthostitem`, and handed back when chosen. Unset or empty:
    // the menu is the editor's own.
    std::function<juce::PopupMenu (const juce::String& parameterid, int firstid)> hostitems;
    std::function<void (int id)> hostperform;
    static constexpr int firsthostitem = 1000;

    // Message thread: the next rendered frame is read back into `capturedframe`
    // (tools and tests); `framecaptured` turns true once it is there.
    void requestcapture();
    std::atomic<bool> framecaptured { false };
    juce::Image capturedframe;
    // Timer ticks since construction, and frames asked for.
    int ticks = 0;
    int framesrequested = 0;

    // Opens the vendor's page (the logo); tests replace it.
    static std::function<void (const juce::URL&)> openbrowser;
    static const juce::URL vendorpage;

    VelloranAudioProcessor& audioprocessor;
    controls panel;
    dragstate drag;
    curveview view;
    animation motion;
    LookNFeel looknfeel;

    std::shared_ptr<juce::OpenGLShaderProgram> baseshader, noneshader, labelshader, lineshader, circleshader,
        panelshader, spriteshader, postshader;
    juce::OpenGLTexture basetexture, basejptexture, disptexture, nonetexture, labeltexture, papertexture,
        handstexture, overlaytexture;
    juce::OpenGLFrameBuffer postbuffer;
    smallfont tahoma8;
    handmedown readout;
    bool japanese = false;
    bool previousjapanese = false;

private:
    void rebuildview();
    void pickuppresetchanges();
    void takeoverpendingparameters();
    void applyparameter (int index, float value);
    void switchlanguage();
    void captureframe();
    // A hash of everything the next frame would show (framesignature.cpp).
    uint64_t framesignature() const;
    uint64_t lastsignature = 0;

    // Gestures (gestures.cpp, curvegestures.cpp).
    juce::RangedAudioParameter* parameter (const juce::String& id) const;
    void setparameter (const juce::String& id, float normalised);
    void gesture (const juce::String& id, bool begin);
    int hoverat (const juce::MouseEvent& e);
    void sethover (int code);
    void dragcontrol (const juce::MouseEvent& e);
    void releasecontrol (const juce::MouseEvent& e);
    void presscurve (int index);
    void dragcurve (const juce::MouseEvent& e);
    void draghandle (int j, float dy, float k, bool fine);
    void dragpoint (int j, float dx, float dy, float k, const juce::MouseEvent& e);
    void lockaxis (bool ctrl, float& wantx, float& wanty, float vx, float vy);
    int reorderpoint (int j, float wantx);
    void releasecurve (const juce::MouseEvent& e);
    void finishpointdrag (int j);
    void doubleclickcurve (const juce::MouseEvent& e, int code);
    void pressslot (int code, const juce::MouseEvent& e);
    void selectslot (int slot);
    void releasechooser();
    static void placepointer (const juce::MouseEvent& e, juce::Point<float> screen);
    // The right-click menu (contextmenu.cpp).
    void showmenu();

    // Render passes (editorrender.cpp), in frame order.
    void drawbase();
    void drawnone();
    void drawtabs();
    void drawcurveline();
    void drawcirclesbelow (bool curveshown);
    void drawsliderpanel();
    void drawsliderrows();
    void drawcirclesabove();
    void drawlengthlabel();
    void drawchooser();
    void drawhands();
    void drawpost();
    void drawdiagnostics();
    void setsprite (const int* entry, float boxw, float boxh, float atlasw, float atlash);

    // Parameter values set on other threads, waiting for the timer.
    std::array<std::atomic<float>, paramindex::count> pendingvalues {};
    std::atomic<uint32_t> pendingmask { 0 };
    static_assert (paramindex::count <= 32, "one bit of pendingmask per parameter");
    std::atomic<bool> capturerequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelloranAudioProcessorEditor)
};
