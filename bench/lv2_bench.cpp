// The LV2 plug-in in a plain lilv host (lv2host.h; no JUCE in this process but
// the copy inside the bundle), beside LSP's Impulse Reverb Stereo (Debian's
// lsp-plugins-lv2, when installed) and zita-convolver, all on impulses of the
// same length (6.1 s), stereo, 48 kHz, one block per period on an absolute
// schedule, the audio thread at normal priority (as in a host without
// real-time rights; zita's threads too), every thread of the process counted.
//
//   BM_lv2_zita      zita-convolver (zitastereo.h) on a decaying-noise impulse.
//   BM_lv2_lsp       LSP Impulse Reverb Stereo: the same impulse written to a
//                    32-bit float WAV in this program's temporary folder and
//                    set through its file parameter "ifn0" (a patch:Set with
//                    an atom:Path value on its control input; the URI is the
//                    one it maps, see lv2instance::property); loaded when its
//                    "ifl0" port reports 6100 ms, then 2 s more. Its
//                    convolvers 0 (left in, track 1, left out) and 3 (right
//                    in, track 2, right out) on file 1, the other two off:
//                    two convolutions, as the others do. The host runs its
//                    worker on a thread of its own (counted). Skipped with a
//                    message when LSP is not installed.
//   BM_lv2_velloran  the built bundle (build/Velloran_artefacts/Release/LV2),
//                    Length 1.0 and Curve 4 = None (no Shimmer) set on
//                    their control ports. The host cannot see which
//                    impulse is in use: it plays clicks into silence until the tail heard lasts
//                    as long as a 6.1 s impulse (tail_s), then 1 s of noise.
//
// Arguments: block, s (audio seconds). Cases of one block run in the order
// zita, LSP, Velloran; the ratios are to the earlier cases of this run.
//
// Counters
//   rtf          audio seconds / CPU seconds of every thread of the process
//   vs_lsp, vs_zita  rtf / the rtf of BM_lv2_lsp, BM_lv2_zita with the same block
//   max_us, p999_us, worst_pct, p999_pct, over, over_half, max_cpu_us
//                worst and 99.9th-percentile callback (wall), against the period
//   threads, others_cpu_pct, wakeups_per_s, <name>_cpu_pct, <name>_wakeups_per_s
//                every thread but the audio thread, by name (zita's threads,
//                and JUCE's but its timer thread, give none: "unnamed",
//                see measure.h)
//   rss_mb       growth of resident memory from before instantiation to the
//                start of the run (after earlier cases it may reuse memory
//                they freed: velloran_bench_memory measures per instance in a
//                fresh process); process_rss_mb the whole process then
//   latency      the latency the plug-in reports (samples)
//   allocs       heap calls made in the callbacks (run, worker responses)
//
// Run (about a minute in all on a quiet machine):
//   cmake --build build --target velloran_bench_lv2
//   build/bench/velloran_bench_lv2
//   build/bench/velloran_bench_lv2 --benchmark_filter=block:64
#include "bench/lv2host.h"
#include "bench/measure.h"
#include "bench/signals.h"
#include "bench/zitastereo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace
{
namespace fs = std::filesystem;

constexpr int rate = 48000;
constexpr double impulseseconds = 6.1;
constexpr const char* velloranuri = "https://orchardly.example/velloran";
constexpr const char* lspuri = "http://lsp-plug.in/plugins/lv2/impulse_reverb_stereo";

int impulselength() { return static_cast<int> (std::round (impulseseconds * rate)); }

// The built bundle's folder first, then the system's plug-ins (LSP, and the
// LV2 specifications lilv reads port classes from).
benchsupport::lv2world& world()
{
    static benchsupport::lv2world plugins (fs::path (VELLORAN_LV2_BUNDLE).parent_path().string() + ":/usr/lib/lv2");
    return plugins;
}

// This program's temporary folder, removed at exit.
struct tempfolder
{
    fs::path path;
    tempfolder()
    {
        std::string pattern = (fs::temp_directory_path() / "velloran-lv2bench-XXXXXX").string();
        if (mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }
    ~tempfolder()
    {
        std::error_code ignored;
        if (! path.empty())
            fs::remove_all (path, ignored);
    }
};

const fs::path& tempdir()
{
    static tempfolder folder;
    return folder.path;
}

std::map<std::string, std::map<int, double>>& rtfs()
{
    static std::map<std::string, std::map<int, double>> values;
    return values;
}

void ratios (benchmark::State& state, int block, const std::string& self)
{
    for (const auto& [name, peer] : { std::pair<std::string, std::string> { "vs_lsp", "lsp" }, { "vs_zita", "zita" } })
    {
        if (peer == self)
            continue;
        const auto found = rtfs()[peer].find (block);
        if (found != rtfs()[peer].end())
            state.counters[name] = state.counters["rtf"] / found->second;
    }
}

// Paced blocks of silence (`inputs` zeroed) while `waiting` holds, at most `seconds`.
template <typename Waiting>
bool runwhile (benchsupport::lv2instance& plugin, int block, double seconds, Waiting&& waiting)
{
    benchsupport::pacer pace (static_cast<double> (block) / rate);
    const auto end = benchsupport::wallnanos() + static_cast<int64_t> (seconds * 1e9);
    while (waiting())
    {
        if (benchsupport::wallnanos() > end)
            return false;
        for (auto* in : plugin.inputs)
            std::fill_n (in, block, 0.0f);
        pace.wait();
        plugin.run (block);
    }
    return true;
}

// Paced blocks: a click, then silence until the output has stayed below
// 1e-6 for 0.5 s. Returns the seconds from the click to the last louder sample.
double probetail (benchsupport::lv2instance& plugin, int block)
{
    benchsupport::pacer pace (static_cast<double> (block) / rate);
    int64_t at = 0, last = 0;
    while (at - last < rate / 2 && at < 12 * rate)
    {
        for (auto* in : plugin.inputs)
        {
            std::fill_n (in, block, 0.0f);
            in[0] = at == 0 ? 1.0f : 0.0f;
        }
        pace.wait();
        plugin.run (block);
        for (auto* out : plugin.outputs)
            for (int i = 0; i < block; ++i)
                if (std::abs (out[i]) > 1e-6f)
                    last = std::max (last, at + i);
        at += block;
    }
    return static_cast<double> (last) / rate;
}

// The paced run and the counters every case prints.
template <typename Callback>
void run (benchmark::State& state, int block, int64_t rss0, std::vector<float*> inputs, Callback&& callback)
{
    const auto rss = benchsupport::residentbytes();
    benchsupport::noiseblocks noise (2, rate);
    const double period = static_cast<double> (block) / rate;
    benchsupport::pacedrun (state, period, period, [&] { noise.copynext (inputs.data(), block); }, callback);
    state.counters["rss_mb"] = static_cast<double> (rss - rss0) / 1e6;
    state.counters["process_rss_mb"] = static_cast<double> (rss) / 1e6;
}

void BM_lv2_zita (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const auto rss0 = benchsupport::residentbaseline();
    benchsupport::zitastereo zita;
    if (! zita.start (benchsupport::decayingnoise (2, impulselength()), block, false))
    {
        state.SkipWithError ("zita-convolver refused the configuration");
        return;
    }
    std::vector<std::vector<float>> buffers (2, std::vector<float> (static_cast<size_t> (block)));
    std::vector<float*> channels { buffers[0].data(), buffers[1].data() };
    const benchsupport::audiothreadpriority priority (false);
    run (state, block, rss0, channels, [&] { zita.process (channels.data()); });
    state.counters["late"] = zita.late;
    rtfs()["zita"][block] = state.counters["rtf"];
}

void BM_lv2_lsp (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const LilvPlugin* plugin = world().find (lspuri);
    if (plugin == nullptr)
    {
        state.SkipWithError ("LSP Impulse Reverb Stereo is not installed (Debian: apt-get install lsp-plugins-lv2)");
        return;
    }
    const auto wav = (tempdir() / "hall.wav").string();
    if (tempdir().empty() || ! benchsupport::writewav (wav, benchsupport::decayingnoise (2, impulselength()), rate))
    {
        state.SkipWithError ("the impulse file could not be written");
        return;
    }
    const auto rss0 = benchsupport::residentbaseline();
    benchsupport::lv2instance lsp (world(), plugin, rate, block);
    const auto file = lsp.property ("/ports#ifn0");
    if (lsp.instance == nullptr || file.empty())
    {
        state.SkipWithError (lsp.instance == nullptr ? lsp.error.c_str() : "LSP lists no file parameter ifn0");
        return;
    }
    // Convolver 0: left in, file 1 track 1, left out; 3: right in, file 1
    // track 2, right out (the others' defaults, which mix across, are "None").
    lsp.setcontrol ("csf0", 1.0f);
    lsp.setcontrol ("cst0", 0.0f);
    lsp.setcontrol ("csf3", 1.0f);
    lsp.setcontrol ("cst3", 1.0f);
    lsp.setpath (file, wav);
    lsp.activate();
    const benchsupport::audiothreadpriority priority (false);
    // Loaded when it reports the file's length (ms); then time to set up.
    const bool loaded = runwhile (lsp, block, 30.0, [&] { return std::abs (lsp.control ("ifl0") - impulseseconds * 1000.0) > 10.0; });
    if (! loaded)
    {
        state.SkipWithError ("LSP never reported the impulse file as loaded");
        return;
    }
    runwhile (lsp, block, 2.0, [] { return true; });
    run (state, block, rss0, lsp.inputs, [&] { lsp.run (block); });
    state.counters["latency"] = lsp.control ("out_latency");
    rtfs()["lsp"][block] = state.counters["rtf"];
    ratios (state, block, "lsp");
}

void BM_lv2_velloran (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const LilvPlugin* plugin = world().find (velloranuri);
    if (plugin == nullptr)
    {
        state.SkipWithError ("no Velloran bundle in " VELLORAN_LV2_BUNDLE " (build the target Velloran_LV2)");
        return;
    }
    const auto rss0 = benchsupport::residentbaseline();
    benchsupport::lv2instance velloran (world(), plugin, rate, block);
    if (velloran.instance == nullptr || ! velloran.setcontrol ("length", 1.0f) || ! velloran.setcontrol ("curve4", 0.0f))
    {
        state.SkipWithError (velloran.instance == nullptr ? velloran.error.c_str() : "no length or curve4 port");
        return;
    }
    velloran.activate();
    const benchsupport::audiothreadpriority priority (false);
    // Its own impulse first, then the one for Length 1.0.
    double tail = 0.0;
    const auto end = benchsupport::wallnanos() + static_cast<int64_t> (90e9);
    while (tail < 0.75 * impulseseconds && benchsupport::wallnanos() < end)
        tail = probetail (velloran, block);
    if (tail < 0.75 * impulseseconds)
    {
        state.SkipWithError (("the tail heard is " + std::to_string (tail) + " s, not about 6.1 s").c_str());
        return;
    }
    benchsupport::noiseblocks settle (2, rate, 11);
    benchsupport::pacer pace (static_cast<double> (block) / rate);
    for (int i = 0; i < rate / block; ++i)
    {
        settle.copynext (velloran.inputs.data(), block);
        pace.wait();
        velloran.run (block);
    }
    run (state, block, rss0, velloran.inputs, [&] { velloran.run (block); });
    state.counters["tail_s"] = tail;
    state.counters["latency"] = velloran.control ("latency");
    ratios (state, block, "velloran");
}
} // namespace

#define VELLORAN_LV2(block, seconds)                                                                                  \
    BENCHMARK (BM_lv2_zita)->Args ({ block, seconds })->ArgNames ({ "block", "s" })                                   \
        ->Iterations (static_cast<int64_t> (seconds) * rate / block)->Unit (benchmark::kMicrosecond)->UseRealTime(); \
    BENCHMARK (BM_lv2_lsp)->Args ({ block, seconds })->ArgNames ({ "block", "s" })                                    \
        ->Iterations (static_cast<int64_t> (seconds) * rate / block)->Unit (benchmark::kMicrosecond)->UseRealTime(); \
    BENCHMARK (BM_lv2_velloran)->Args ({ block, seconds })->ArgNames ({ "block", "s" })                               \
        ->Iterations (static_cast<int64_t> (seconds) * rate / block)->Unit (benchmark::kMicrosecond)->UseRealTime()

VELLORAN_LV2 (256, 20);
VELLORAN_LV2 (64, 20);
