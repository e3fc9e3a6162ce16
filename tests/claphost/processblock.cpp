/*
 * Fills a clap_process with pointers to this object's own members, so the object must outlive each
 * process call that uses it.
 */
#include "tests/claphost/processblock.h"

namespace claphost
{
processblock::processblock (float** inputs, float** outputs, uint32_t channels, uint32_t frames)
{
    inbuffer = { inputs, nullptr, channels, 0, 0 };
    outbuffer = { outputs, nullptr, channels, 0, 0 };
    process.steady_time = -1;
    process.frames_count = frames;
    process.audio_inputs = &inbuffer;
    process.audio_outputs = &outbuffer;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    events (nullptr, nullptr);
}

void processblock::events (const inputevents* in, outputevents* out)
{
    // Passing null again returns to the object's own lists.
    process.in_events = (in != nullptr ? in : &none)->get();
    process.out_events = (out != nullptr ? out : &discard)->get();
}
} // namespace claphost
