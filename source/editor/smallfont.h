#pragma once
// The small font of the slider list: atlas tahoma8_png, a regular face in the
// red channel (table 0) and a bold face in the green channel (table 1).
#include "framework/cool_font.h"

class smallfont : public cool_font
{
public:
    smallfont();
};
