#pragma once
// The clap_process of one block on the plug-in's main ports, as the tests'
// hosts hand it over: over buffers the caller owns, with empty event lists
// and no transport until the caller sets others. Set up before the block, so
// that the process call itself allocates nothing on the host's side.
#include "tests/claphost/claphost.h"

namespace claphost
{
class processblock
{
public:
    // One pointer per channel in `inputs` and `outputs` (the same pointers
    // for a block in place); steady time unknown (-1).
    processblock (float** inputs, float** outputs, uint32_t channels, uint32_t frames);
    processblock (const processblock&) = delete;
    processblock& operator= (const processblock&) = delete;

    // `in` and `out` (either may be null: the empty lists) stay the caller's.
    void events (const inputevents* in, outputevents* out);

    clap_process process {};

private:
    clap_audio_buffer inbuffer {};
    clap_audio_buffer outbuffer {};
    inputevents none;
    outputevents discard;
};
} // namespace claphost
