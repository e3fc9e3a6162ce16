#pragma once
// The renderer's own decoder for the WAV and AIFF sample layouts JUCE's
// readers get wrong (pcmlayout.h): integers of any size from 1 to 32 bits,
// left-justified in containers of 1 to 4 bytes as both formats store them
// (the padding bits below the significant ones are ignored), and 64-bit
// floats. Reads block by block from the file; nothing is allocated from the
// header's claims.
#include "audioinput.h"
#include "pcmlayout.h"

#include <memory>

// An input of `frames` frames laid out as `layout` says (selfdecodes).
std::unique_ptr<audioinput> pcminput (const juce::File& file, const pcmlayout& layout, int64_t frames);

// The frames of `layout` that `filesize` bytes really hold: at most the
// header's claim and the sample data's size.
int64_t pcmframesheld (const pcmlayout& layout, int64_t filesize);

// One sample from its container's bytes, as a float (integers scaled to -1..1).
float decodesample (const uint8_t* bytes, const pcmlayout& layout);
