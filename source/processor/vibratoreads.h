#pragma once
// Where the vibrato reads its delay line, for a run of samples whose write
// positions do not wrap: the first of the vibrato's two passes per channel.
// It never touches the line, so it runs as vector code; the second pass
// writes the line and interpolates at these positions.
//
//   reads[i] = samplerate + (firstpos + i - delay_i)    (a float)
//   delay_i  = (0.5 sin (2 pi (offset + cycles[i])) + 0.5) sweeps[i] 0.04 (samplerate - 1)
//
// The delay is up to 40 ms times the swept excursion; the samplerate added
// keeps the position positive for the caller's truncation.
void vibratoreads (float* reads, const double* sweeps, const double* cycles, double offset, int firstpos,
                   int samplerate, int length);
