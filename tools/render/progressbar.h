#pragma once
// A one-line progress bar on stderr. It shows only when stderr is a terminal and
// the run has taken longer than about a second (short runs stay silent), redraws
// at most ten times a second, and erases itself when done.
#include <chrono>

class progressbar
{
public:
    explicit progressbar (bool enabled);
    ~progressbar();
    void update (double fraction);
    void finish();

private:
    bool enabled;
    bool shown = false;
    std::chrono::steady_clock::time_point start, lastdraw;
};
