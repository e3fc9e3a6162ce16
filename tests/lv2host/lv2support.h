#pragma once
// The test host for the LV2 plug-in, on lilv (the library behind most LV2
// hosts): the built bundle installed into a fresh folder on LV2_PATH, and
// instances with every port connected as hosts connect them.
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "tests/lv2host/uridmap.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lv2test
{
constexpr const char* pluginuri = "https://orchardly.example/velloran";
namespace fs = std::filesystem;

// A copy of the built bundle in a fresh plug-in folder, as an installer leaves it.
fs::path installbundle();
std::string readfile (const fs::path& path);

// A lilv world over a freshly installed copy of the bundle.
class installedworld
{
public:
    installedworld();
    ~installedworld();
    installedworld (const installedworld&) = delete;
    installedworld& operator= (const installedworld&) = delete;
    // A node owned by the world wrapper.
    const LilvNode* uri (const std::string& text);
    const LilvNode* string (const std::string& text);
    // The one value of `property` on `subject` as text ("" when there is none).
    std::string text (const LilvNode* subject, const std::string& property);
    const LilvPort* port (const std::string& symbol);

    fs::path folder;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;

private:
    std::vector<LilvNode*> nodes;
};

// A property the plug-in stored (its URI, type URI and bytes).
struct storedproperty
{
    std::string key, type;
    std::string value;
};

// One instance at 48 kHz. `maxblock` is the maxBlockLength the host announces
// (none when empty); the host's buffers hold `buffer` frames.
class hostedplugin
{
public:
    hostedplugin (installedworld& w, std::optional<int32_t> maxblock = 512, int buffer = 8192, double rate = 48000.0);
    ~hostedplugin();
    hostedplugin (const hostedplugin&) = delete;
    hostedplugin& operator= (const hostedplugin&) = delete;

    LilvInstance* instance = nullptr;
    bool setcontrol (const std::string& symbol, float value);
    float control (const std::string& symbol) const;
    // Fills the inputs with noise (or silence, or leaves them as they are)
    // and runs `frames`.
    enum input
    {
        noise,
        silence,
        asis
    };
    void run (int frames, input fill = noise);
    // The next run's event input starts with the host's transport: stopped,
    // at `bpm` beats a minute in 4/4.
    void sendtempo (double bpm);
    // Runs blocks of noise until the output differs from the input (the
    // first impulse is in use), a few milliseconds apart for its build;
    // false when it never does.
    bool playuntilreverb (int block);
    void activate();
    std::vector<std::vector<float>> inputs, outputs;
    // Output samples of every run so far that were not finite numbers.
    long nonfiniteoutputs = 0;

    // The state interface as a host calls it.
    std::vector<storedproperty> save();
    LV2_State_Status restore (const std::string& key, const std::string& type, const std::string& value);
    // The chunk the plug-in saved (the text of its state property).
    std::string chunk();

    uridmap urids;

private:
    installedworld& world;
    std::vector<float> controls;
    std::vector<uint64_t> events, notifications;
    struct
    {
        LV2_URID sequence, chunk, position, bpm, speed, beatsperbar, beatunit;
    } uri {};
    LV2_Atom_Forge forge {};
    double tempo = 0.0;
    std::vector<LV2_Options_Option> options;
    int32_t announced = 0;
    bool active = false;
    uint32_t seed = 1;
};

// Voluntary context switches of every thread of this process so far.
int64_t processwakeups();
// Wake-ups of the process per second while this thread sleeps for `seconds`.
double wakeupspersecond (double seconds);
// The process's peak resident memory so far, in kB.
int64_t peakresidentkb();
} // namespace lv2test
