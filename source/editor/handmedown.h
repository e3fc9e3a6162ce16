#pragma once
// The animated font of the length readout: its own atlas and glyph table (the
// same table for the red and green channels) and shaders that reveal the text
// letter by letter. The uniform "time" holds the reveal window: time.x is the
// last revealed letter, time.y the first; the letters at and just behind the
// front are displaced while they appear.
#include "framework/cool_font.h"

class handmedown : public cool_font
{
public:
    handmedown();

    // Reveal window, set by the render pass before each draw.
    float time[2] { -1.0f, -1.0f };

protected:
    void setextrauniforms() override;
};
