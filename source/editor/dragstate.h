#pragma once
// What a pointer gesture remembers between its press, drags and release.
#include <juce_graphics/juce_graphics.h>

struct dragstate
{
    // Knobs and slider rows.
    float dragstart = 0.0f;          // normalised value at the press (rebased when fine mode toggles)
    float dragoffset = 0.0f;         // overshoot absorber (x, or tension for handles)
    bool finemode = false;
    juce::Point<int> pressposition;  // screen position of the press
    int slider = -1;                 // slider of a pressed row (the list may change during the drag)
    // Curve points and handles.
    float startx = 0.0f, starty = 0.0f;  // point x and y (handle: tension) at the press, rebased on fine mode
    float pressx = 0.0f, pressy = 0.0f;  // point x and y (handle: tension) at the press
    float yoffset = 0.0f;                // y overshoot absorber
    float xexcess = 0.0f, yexcess = 0.0f;
    int axislock = -1;                   // -1 free, 0 undecided, 1 horizontal only, 2 vertical only
    float axisref[4] {};                 // applied x, applied y, virtual x, virtual y
    bool reordered = false;              // the dragged point changed its index
};
