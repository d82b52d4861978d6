// The CPU time inside processReplacing of Tamborix FREE and of LSP Trigger MIDI
// Mono (Debian's lsp-plugins-vst, at its default settings), both loaded from
// their files through the same host library (tools/host) and fed the same
// takes at 44.1 kHz in blocks of 512: digital silence, noise at -50 dBFS,
// dense strokes, and a recorded take of snare hits and side-sticks
// (hydrogen-drumkits one-shots with kick and hi-hat bleed, built by
// tools/corpus). Tamborix FREE runs each take with Debug off and on; the
// recorded take as a user plays it (Auto Input for its calibration part, then
// off) and with Auto Input left on throughout.
//
// Each figure is the best of a few runs, each with new instances, so that a
// busy machine disturbs it less; inside a run ours and the peer stream the
// take side by side, taking turns every few seconds of audio. The ratio is LSP's time
// over ours: above 1, ours is the faster.
//
//   peer_speed_bench [--runs N] [--seconds S] [--peer FILE|none] [--plugin FILE] [--kits DIR]
//                    [--take NAME] [--debug off|on]
//
// --take and --debug pick one row (bench/instructions.sh counts its
// instructions under callgrind); --peer none leaves the peer out.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_signals.h"
#include "tools/corpus/gm_bleed.h"
#include "tools/corpus/kits.h"
#include "tools/corpus/one_shot.h"
#include "tools/corpus/patterns.h"
#include "tools/corpus/take_builder.h"
#include "tools/host/hosted_plugin.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr int kSampleRate = 44100;
// Tamborix FREE's parameters the benchmark sets.
constexpr int32_t kAutoInput = 1, kDefaultsApplied = 20, kDebug = 30;

const char* const kPeerPaths[] = {
    "/usr/lib/vst/lsp-plugins/trigger-midi-mono.so",
    "/usr/lib/lxvst/lsp-plugins/trigger-midi-mono.so",
    "/usr/local/lib/vst/lsp-plugins/trigger-midi-mono.so",
};
constexpr const char* kPeerName = "Trigger MIDI Mono";

struct Take {
    std::string name;
    std::vector<float> audio;
    double calibrationSeconds = -1.0;  // Auto Input goes off at this time; below 0: never
};

enum class Plugin { ours, peer };

// One instance streaming a take, a stretch of blocks at a time.
class Runner {
public:
    Runner(const host::PluginModule& module, Plugin which, const Take& take, bool debug)
        : which(which), take(take), blocks(take.audio.size() / kBlock) {
        host::HostSettings settings;
        settings.sampleRate = kSampleRate;
        settings.blockSize = kBlock;
        settings.record = false;  // the host keeps nothing: its own work stays out of the figure
        std::string error;
        plugin = host::HostedPlugin::create(module, settings, error);
        if (!plugin) {
            std::fprintf(stderr, "peer_speed_bench: %s\n", error.c_str());
            std::exit(1);
        }
        if (which == Plugin::ours) {
            plugin->setParameter(kDefaultsApplied, 1.0f);  // no defaults file while measuring
            plugin->setParameter(kDebug, debug ? 1.0f : 0.0f);
        }
        calibrationEnd = take.calibrationSeconds < 0.0
                             ? blocks
                             : static_cast<size_t>(take.calibrationSeconds * kSampleRate) / kBlock;
        plugin->resume();
    }
    bool done() const { return next >= blocks; }
    void runBlocks(size_t n) {
        for (const size_t end = std::min(blocks, next + n); next < end; ++next) {
            if (which == Plugin::ours && next == calibrationEnd) plugin->setParameter(kAutoInput, 0.0f);
            plugin->process(take.audio.data() + next * kBlock, nullptr, kBlock);
        }
    }
    // Seconds inside processReplacing per sample so far.
    double secondsPerSample() const { return plugin->pluginSeconds() / static_cast<double>(next * kBlock); }

private:
    Plugin which;
    const Take& take;
    size_t blocks, calibrationEnd = 0, next = 0;
    std::unique_ptr<host::HostedPlugin> plugin;
};

// The plug-ins stream the take side by side, taking turns every few seconds of
// audio (some milliseconds of work), so that the machine's drift, which on a
// shared machine moves a run's time by a third, falls on all of them alike.
constexpr size_t kBlocksPerTurn = 256;
void runSideBySide(std::vector<Runner>& runners) {
    for (bool any = true; any;) {
        any = false;
        for (Runner& r : runners)
            if (!r.done()) {
                r.runBlocks(kBlocksPerTurn);
                any = true;
            }
    }
}

// The recorded take: one recorded kit's snare and side-stick layers, played
// as the corpus plays them, with a calibration part first.
bool recordedTake(const std::string& kitRoot, double seconds, Take& take, std::string& error) {
    const KitSource* kit = nullptr;
    for (const KitSource& k : corpusKits())
        if (std::strcmp(k.name, "forzee") == 0) kit = &k;
    if (!kit) {
        error = "no recorded kit";
        return false;
    }
    KitSounds sounds;
    for (int c = 0; c < 2; ++c)
        for (const std::string& f : c ? kit->sideStickLayers : kit->snareLayers) {
            OneShot s;
            const std::string path = kitRoot + "/" + kit->folder + "/" + f;
            if (!loadOneShot(path, kSampleRate, s)) {
                error = path + " cannot be read (is hydrogen-drumkits installed?)";
                return false;
            }
            (c ? sounds.sideStick : sounds.snare).push_back(std::move(s));
        }
    GmBleedSounds bleed;
    std::string bleedError;
    ::mkdir(TAMBORIX_BENCH_WORK, 0755);
    const bool withBleed = renderGmBleed(kDefaultSoundFont, TAMBORIX_BENCH_WORK, kSampleRate, bleed, bleedError);
    if (!withBleed) std::fprintf(stderr, "peer_speed_bench: no kick or hi-hat bleed (%s)\n", bleedError.c_str());
    CorpusRandom rng(2024);
    const TakePlan plan = planTake(rng, seconds, true);
    TakeSettings st;
    st.sampleRate = kSampleRate;
    st.gain = 0.6;
    st.noiseRms = 4e-4;  // -68 dBFS of preamp hiss
    st.kickBleed = withBleed ? 0.1 : 0.0;
    st.hatBleed = withBleed ? 0.04 : 0.0;
    BuiltTake built = buildTake(plan, sounds, bleed, st, rng);
    take.audio = std::move(built.audio);
    take.calibrationSeconds = plan.calibrationEnd;
    return true;
}

std::string findPeer(const std::string& given) {
    if (!given.empty()) return given;
    for (const char* p : kPeerPaths)
        if (FILE* f = std::fopen(p, "rb")) {
            std::fclose(f);
            return p;
        }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    double seconds = 378.0;
    std::string peerPath, ourPath = TAMBORIX_PLUGIN_PATH, kitRoot = kDefaultKitRoot, onlyTake, onlyDebug;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--seconds") seconds = std::max(10.0, std::atof(argv[i + 1]));
        else if (a == "--peer") peerPath = argv[i + 1];
        else if (a == "--plugin") ourPath = argv[i + 1];
        else if (a == "--kits") kitRoot = argv[i + 1];
        else if (a == "--take") onlyTake = argv[i + 1];
        else if (a == "--debug") onlyDebug = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: peer_speed_bench [--runs N] [--seconds S] [--peer FILE|none] [--plugin FILE] "
                                 "[--kits DIR] [--take NAME] [--debug off|on]\n");
            return 2;
        }
    }

    std::string error;
    auto ours = host::PluginModule::load(ourPath, error);
    if (!ours) {
        std::fprintf(stderr, "peer_speed_bench: %s: %s\n", ourPath.c_str(), error.c_str());
        return 1;
    }
    std::unique_ptr<host::PluginModule> peer;
    const bool withoutPeer = peerPath == "none";
    peerPath = withoutPeer ? "" : findPeer(peerPath);
    if (withoutPeer) {
        std::printf("Only Tamborix FREE is measured.\n");
    } else if (peerPath.empty()) {
        std::printf("LSP Trigger MIDI Mono is not installed (Debian package lsp-plugins-vst; `make bench` installs it\n"
                    "as root): only Tamborix FREE is measured.\n");
    } else if (!(peer = host::PluginModule::load(peerPath, error))) {
        std::printf("LSP Trigger MIDI Mono does not load (%s): only Tamborix FREE is measured.\n", error.c_str());
    } else {
        // The file must hold the plug-in compared with, not another one.
        host::HostSettings probe;
        probe.record = false;
        auto instance = host::HostedPlugin::create(*peer, probe, error);
        if (!instance || instance->effectName() != kPeerName) {
            std::printf("%s is not LSP Trigger MIDI Mono: only Tamborix FREE is measured.\n", peerPath.c_str());
            peer.reset();
        }
    }

    const size_t generated = static_cast<size_t>(20.0 * kSampleRate);
    std::vector<Take> takes;
    takes.push_back({"silence", std::vector<float>(generated, 0.0f)});
    takes.push_back({"noise -50 dBFS", bench_signals::steadyNoise(generated)});
    takes.push_back({"dense strokes", bench_signals::denseStrokes(generated)});
    Take recorded{"recorded take", {}};
    if (!recordedTake(kitRoot, seconds, recorded, error)) {
        std::printf("No recorded take (%s).\n", error.c_str());
    } else {
        std::printf("recorded take: %.0f s, Auto Input off from %.1f s (its calibration part) in the first of its rows\n",
                    seconds, recorded.calibrationSeconds);
        Take throughout = recorded;
        throughout.name = "recorded, Auto Input on";
        throughout.calibrationSeconds = -1.0;
        takes.push_back(std::move(recorded));
        takes.push_back(std::move(throughout));
    }

    std::printf("processReplacing at 44.1 kHz in blocks of %d, best of %d runs; ns per sample (times real time);\n"
                "ratio: the median over the runs of LSP's time over ours in the same run\n",
                kBlock, runs);
    std::printf("%-26s %-6s %22s %24s %8s\n", "take", "Debug", "Tamborix FREE", "LSP Trigger MIDI Mono", "ratio");
    for (const Take& take : takes) {
        if (!onlyTake.empty() && take.name != onlyTake) continue;
        if (!onlyTake.empty()) std::printf("samples per run: %zu\n", take.audio.size() / kBlock * kBlock);
        // Each run has new instances: the peer and ours with Debug off side
        // by side (runSideBySide), then the peer and ours with Debug on. Two
        // instances of ours never run at once: they would share the
        // crosstalk gate. Times are the fastest run's; the ratio is the median
        // over the runs of the two times of the same run, which saw the same
        // machine.
        for (bool debug : {false, true}) {
            if (!onlyDebug.empty() && onlyDebug != (debug ? "on" : "off")) continue;
            double ourTime = -1.0, peerTime = -1.0;
            auto keepFastest = [](double& fastest, double t) {
                if (fastest < 0.0 || t < fastest) fastest = t;
            };
            std::vector<double> ratios;
            for (int r = 0; r < runs; ++r) {
                std::vector<Runner> runners;
                runners.reserve(2);
                runners.emplace_back(*ours, Plugin::ours, take, debug);
                if (peer) runners.emplace_back(*peer, Plugin::peer, take, false);
                runSideBySide(runners);
                keepFastest(ourTime, runners[0].secondsPerSample());
                if (!peer) continue;
                keepFastest(peerTime, runners[1].secondsPerSample());
                ratios.push_back(runners[1].secondsPerSample() / runners[0].secondsPerSample());
            }
            std::printf("%-26s %-6s %10.2f (%8.0fx)", take.name.c_str(), debug ? "on" : "off", ourTime * 1e9,
                        1.0 / (ourTime * kSampleRate));
            if (peer) {
                std::sort(ratios.begin(), ratios.end());
                const size_t m = ratios.size();
                const double median = m % 2 ? ratios[m / 2] : 0.5 * (ratios[m / 2 - 1] + ratios[m / 2]);
                std::printf("   %10.2f (%8.0fx) %8.2f\n", peerTime * 1e9, 1.0 / (peerTime * kSampleRate), median);
            } else {
                std::printf("\n");
            }
        }
    }
    return 0;
}
