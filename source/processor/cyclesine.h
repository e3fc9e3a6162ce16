#pragma once
// sin (2 pi x) for a phase x given in cycles, 0 <= x < 2^28: the vibrato's
// LFO, once per sample and channel. The phase is folded to the nearest
// quarter cycle exactly (quarters are exact in binary), and what is left,
// at most an eighth of a cycle, goes through the sine's or the cosine's
// series, cut where the next term is below 1e-16. Within 1e-15 of std::sin,
// without its cost.

inline double sineofcycles (double cycles)
{
    const int quarters = static_cast<int> (4.0 * cycles + 0.5);
    const double a = 6.283185307179586476925 * (cycles - 0.25 * quarters);
    const double b = a * a;
    const double sine = a * (1.0 + b * (-1.0 / 6.0 + b * (1.0 / 120.0 + b * (-1.0 / 5040.0 + b * (1.0 / 362880.0
                        + b * (-1.0 / 39916800.0 + b * (1.0 / 6227020800.0 + b * (-1.0 / 1307674368000.0))))))));
    const double cosine = 1.0 + b * (-0.5 + b * (1.0 / 24.0 + b * (-1.0 / 720.0 + b * (1.0 / 40320.0
                          + b * (-1.0 / 3628800.0 + b * (1.0 / 479001600.0 + b * (-1.0 / 87178291200.0
                          + b * (1.0 / 20922789888000.0))))))));
    // Selects, not branches: the same in scalar and in vector code.
    const double odd = (quarters & 1) != 0 ? cosine : sine;
    return (quarters & 2) != 0 ? -odd : odd;
}
