/*
 * Draws the bar by rewriting one terminal line with a carriage return. The flag `shown` links the
 * two halves: update sets it on the first draw, and finish erases only when it is set.
 */
#include "progressbar.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

progressbar::progressbar (bool on)
    : enabled (on && ::isatty (STDERR_FILENO) != 0), start (std::chrono::steady_clock::now()), lastdraw (start)
{
}

progressbar::~progressbar() { finish(); }

void progressbar::update (double fraction)
{
    if (! enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start < std::chrono::seconds (1) || (shown && now - lastdraw < std::chrono::milliseconds (100)))
        return;
    lastdraw = now;
    shown = true;
    fraction = std::clamp (fraction, 0.0, 1.0);
    constexpr int width = 40;
    // Rounded to the nearest cell, while the percentage is cut off: 0.999 fills all 40 cells but
    // reads 99%.
    const int filled = static_cast<int> (fraction * width + 0.5);
    const std::string bar = std::string (static_cast<size_t> (filled), '#') + std::string (static_cast<size_t> (width - filled), '-');
    std::fprintf (stderr, "\rrendering [%s] %3d%%", bar.c_str(), static_cast<int> (fraction * 100.0));
    std::fflush (stderr);
}

void progressbar::finish()
{
    if (! shown)
        return;
    // Makes a second call, such as the destructor's after an explicit finish, do nothing.
    shown = false;
    // 60 blanks cover the drawn line, which is 57 characters wide.
    std::fprintf (stderr, "\r%60s\r", "");
    std::fflush (stderr);
}
