#pragma once
// A plain LV2 host on lilv, for the benchmarks (no JUCE in its process). It
// offers a plug-in what common hosts (jalv, Ardour) offer at instantiation:
// URID map and unmap, options (maximum, minimum and nominal block length, the
// sample rate), bounded block length, and the worker, which runs on a thread
// of the host's with its responses delivered after each run. Every port is
// connected: audio to the host's buffers, control ports to their defaults,
// atom ports to sequences (patch:Set messages the host queued go to the
// control input at the next run). Not thread-safe beyond that: one thread
// sets up, queues messages and runs.
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "tests/lv2host/uridmap.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace benchsupport
{
// The URID map and unmap the host hands out, as the LV2 tests' host does.
using lv2urids = lv2test::uridmap;

// The plug-ins on an LV2 path (LV2_PATH syntax), loaded once.
class lv2world
{
public:
    explicit lv2world (const std::string& lv2path);
    ~lv2world();
    lv2world (const lv2world&) = delete;
    lv2world& operator= (const lv2world&) = delete;
    // Null when no such plug-in is on the path.
    const LilvPlugin* find (const std::string& uri) const;
    LilvWorld* world = nullptr;
};

class lv2instance
{
public:
    // Instantiates at `rate` for blocks of at most `maxblock`; `error` says
    // why when `instance` is null.
    lv2instance (lv2world& world, const LilvPlugin* plugin, double rate, int maxblock);
    ~lv2instance();
    lv2instance (const lv2instance&) = delete;
    lv2instance& operator= (const lv2instance&) = delete;

    LilvInstance* instance = nullptr;
    std::string error;

    // The plug-in's patch:writable parameter whose URI ends with `suffix`;
    // empty when none does.
    std::string writable (const std::string& suffix) const;
    // The parameter the plug-in itself uses: the URI it mapped through this
    // host that ends with `suffix`, else the writable one. Metadata can
    // disagree with the code: Debian's LSP 1.2.5 declares its file
    // parameters under <http://lsp-plug.in//ports#>, but maps (and answers
    // patch:Set to) <http://lsp-plug.in/plugins/lv2/<plug-in>/ports#>.
    std::string property (const std::string& suffix);
    // Control ports by symbol: false (NaN) when there is no such port.
    bool setcontrol (const std::string& symbol, float value);
    float control (const std::string& symbol) const;
    // patch:Set messages for the next run.
    void setfloat (const std::string& property, float value);
    void setpath (const std::string& property, const std::string& path);

    void activate();
    void deactivate();
    // The host's buffers of the audio ports (maxblock samples each), in port order.
    std::vector<float*> inputs, outputs;
    // Audio thread: the control input's queued messages, `run` of `frames`
    // (<= maxblock), then the worker's responses and end_run.
    void run (int frames);

private:
    struct worker;
    void connect (uint32_t index, const LilvPort* lilvport);
    void queue (std::vector<uint8_t> atom);
    void writecontrolinput();

    const LilvPlugin* plugin = nullptr;
    LilvWorld* world = nullptr;
    lv2urids urids;
    int maxblock = 0;
    float rate = 0.0f;
    int32_t minblock = 1;
    LV2_URID sequenceurid = 0, chunkurid = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<std::pair<std::vector<uint64_t>, bool>> atoms; // buffer, input
    uint64_t* controlinput = nullptr;
    std::vector<std::vector<uint8_t>> pending;
    std::unique_ptr<worker> work;
    bool active = false;
};
} // namespace benchsupport
