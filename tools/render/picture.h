#pragma once
// The preset as a picture: the volume curve and the assigned curves over the
// tail, above the envelope of the synthesised impulse (and the shimmer's), both
// on one time axis, with the program's name and settings as a title.
#include "renderer.h"
#include "source/processor/VelloranAudioProcessor.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

juce::Image drawpicture (VelloranAudioProcessor& p, const impulsepair& impulse, double rate);

// Writes `image` as PNG to `path` (a pendingfile's temporary); throws rendererror.
void writepng (const juce::Image& image, const std::string& path, const std::string& name);
