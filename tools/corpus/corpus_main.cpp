// tamborix-corpus: builds the development corpus of snare takes with exact
// truth from recorded drum kits, a tuning part and a test part.
#include "tools/audio/audio_file.h"
#include "tools/corpus/gm_bleed.h"
#include "tools/corpus/kits.h"
#include "tools/corpus/patterns.h"
#include "tools/corpus/synth_snare.h"
#include "tools/corpus/take_builder.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage() {
    std::printf(
        "usage: tamborix-corpus [--out DIR] [--kits DIR] [--soundfont FILE.sf2] [--takes N] [--seconds S]\n"
        "Builds snare takes with exact truth from recorded one-shots (Debian's hydrogen-drumkits)\n"
        "and General MIDI kick and hi-hat bleed (fluidsynth, fluid-soundfont-gm).\n"
        "Writes DIR/tune/*.wav, DIR/test/*.wav, a TAKE.truth.csv beside each take and DIR/manifest.csv.\n"
        "  --out DIR        output folder (default build/corpus)\n"
        "  --kits DIR       drum-kit folder (default %s)\n"
        "  --soundfont F    General MIDI sound font (default %s)\n"
        "  --takes N        mixed takes per kit (default 6)\n"
        "  --fast-takes N   takes of fast passages per kit (default 1)\n"
        "  --seconds S      length of a take (default 24)\n"
        "example: tamborix-corpus --out /tmp/corpus --takes 4\n",
        kDefaultKitRoot, kDefaultSoundFont);
}

// The kick and hi-hat of the take, for looking into false notes.
bool writeBleedCsv(const std::string& path, const std::vector<BleedHit>& bleed, int rate) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "time,sample,drum,level\n");
    for (const BleedHit& b : bleed)
        std::fprintf(f, "%.6f,%ld,%s,%.6f\n", static_cast<double>(b.sample) / rate, b.sample,
                     b.drum == BleedDrum::kick ? "kick" : "hi-hat", b.level);
    return std::fclose(f) == 0;
}

// An existing folder counts as success, so a run can be repeated. mkdir makes one level only: the
// parent of --out must already exist.
bool makeDir(const std::string& d) { return ::mkdir(d.c_str(), 0755) == 0 || errno == EEXIST; }

// Velocities the sound font's kits are rendered at, one layer each.
constexpr int kSoundFontVelocities[] = {28, 50, 72, 96, 127};
constexpr int kSyntheticLayers = 6;

// Fills out with the snare and side-stick layers of one kit at the given rate, from the source
// that k.kind names: synthesis, the sound font or, for the remaining case, recorded files under
// root. On false, out may hold part of the layers.
bool loadKit(const std::string& root, const std::string& soundFont, const std::string& workDir, const KitSource& k,
             int rate, KitSounds& out, std::string& error) {
    out = {};
    if (k.kind == KitKind::procedural) {
        // Both seeds come from the kit and not from the take, so all takes of a kit ask for the
        // same voicing.
        out = synthSnareKit(randomSynthVoicing(k.voiceSeed), rate, kSyntheticLayers, k.voiceSeed + 1);
        return true;
    }
    if (k.kind == KitKind::soundFont) {
        // Round 0 is the snare (General MIDI key 38) and round 1 the side stick (key 37), at five
        // velocities each, so a kit takes ten renders.
        for (int c = 0; c < 2; ++c)
            for (int velocity : kSoundFontVelocities) {
                OneShot s;
                if (!renderGmDrum(soundFont, workDir, rate, {k.program, c ? 37 : 38, velocity}, s, error))
                    return false;
                (c ? out.sideStick : out.snare).push_back(std::move(s));
            }
        return true;
    }
    for (int c = 0; c < 2; ++c) {
        for (const std::string& f : c ? k.sideStickLayers : k.snareLayers) {
            OneShot s;
            const std::string path = root + "/" + k.folder + "/" + f;
            if (!loadOneShot(path, rate, s)) {
                error = path + ": cannot be read (is hydrogen-drumkits installed?)";
                return false;
            }
            (c ? out.sideStick : out.snare).push_back(std::move(s));
        }
    }
    return true;
}

}  // namespace

// Checks the options, makes the folders, then works through the takes of each kit: load the
// sounds, draw a plan and settings, build, write the WAV with its two CSV files and add a manifest
// row. Bad options end with 2, failures while working with 1. The first failure stops the run and
// leaves earlier takes on disk.
int main(int argc, char** argv) {
    std::string out = "build/corpus", kitRoot = kDefaultKitRoot, soundFont = kDefaultSoundFont;
    int takes = 6, fastTakes = 1;
    double seconds = 24.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop doesn't read it as
        // an option: in --takes 4 the 4 is consumed here.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tamborix-corpus: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (a == "--out") out = value();
        else if (a == "--kits") kitRoot = value();
        else if (a == "--soundfont") soundFont = value();
        else if (a == "--takes") takes = std::atoi(value());
        else if (a == "--fast-takes") fastTakes = std::atoi(value());
        else if (a == "--seconds") seconds = std::atof(value());
        else {
            std::fprintf(stderr, "tamborix-corpus: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    // atoi and atof turn a word into 0, so --takes abc and --seconds abc are refused here.
    if (takes < 1 || fastTakes < 0 || seconds < 5.0) {
        std::fprintf(stderr, "tamborix-corpus: --takes must be at least 1, --fast-takes at least 0 and --seconds at least 5\n");
        return 2;
    }
    // The order makes out before its subfolders. gm is the work folder for the sound-font renders.
    if (!makeDir(out) || !makeDir(out + "/tune") || !makeDir(out + "/test") || !makeDir(out + "/gm")) {
        std::fprintf(stderr, "tamborix-corpus: %s: cannot create the folders\n", out.c_str());
        return 1;
    }
    FILE* manifest = std::fopen((out + "/manifest.csv").c_str(), "w");
    if (!manifest) {
        std::fprintf(stderr, "tamborix-corpus: %s/manifest.csv: cannot be written\n", out.c_str());
        return 1;
    }
    std::fprintf(manifest, "part,take,rate,calibration,strokes,wav,truth,source,kind\n");

    std::string error;
    // Enters the seeds and the choice of clipped takes, so inserting or reordering kits changes
    // the takes of the kits that move.
    int kitIndex = 0;
    // Indexed by test: strokes of the tuning part at 0, of the test part at 1.
    long total[2] = {0, 0};
    for (const KitSource& kit : corpusKits()) {
        const bool test = kit.part == CorpusPart::test;
        const std::string part = test ? "test" : "tune";
        for (int t = 0; t < takes + fastTakes; ++t) {
            // The fast takes come after the mixed ones, with seeds of their own.
            const bool fast = t >= takes;
            const int rate = (t % 2) ? 48000 : 44100;
            // A test kit at index 3 with fast take 6 gets 2000 + 291 + 50 + 6 = 2347. A mixed take
            // keeps its seed whatever --takes says; fast takes are numbered after the mixed ones,
            // so theirs shift with it.
            const uint64_t seed = (test ? 2000u : 1000u) + 97u * kitIndex + (fast ? 50u : 0u) + t;
            // One generator serves the plan, the settings and buildTake in that order. Adding,
            // removing or moving a draw changes what is drawn after it in the take.
            CorpusRandom rng(seed);
            KitSounds sounds;
            GmBleedSounds gm;
            // Loaded anew for each take because the rate alternates between 44100 and 48000.
            if (!loadKit(kitRoot, soundFont, out + "/gm", kit, rate, sounds, error) ||
                !renderGmBleed(soundFont, out + "/gm", rate, gm, error)) {
                std::fprintf(stderr, "tamborix-corpus: %s\n", error.c_str());
                return 1;
            }
            // Mixed takes 1, 4, 7 and so on: two of the default six.
            const bool calibration = !fast && t % 3 == 1;
            TakePlan plan = fast ? planFastTake(rng, seconds) : planTake(rng, seconds, calibration);
            TakeSettings st;
            st.sampleRate = rate;
            st.clip = t == 3 && (kitIndex % 3 == 0);
            st.gain = st.clip ? 1.8 : rng.uniform(0.25, 0.9);
            // Noise floors from quiet to noisy across the takes of a kit.
            const double noiseDb = fast ? -70.0 : -85.0 + 35.0 * (takes > 1 ? static_cast<double>(t) / (takes - 1) : 0.5);
            // Decibels to amplitude: -60 dB gives 0.001. With six mixed takes the base climbs from
            // -85 to -50 in steps of 7, and a single one sits at -67.5; the draw moves it by up to
            // 3 dB.
            st.noiseRms = std::pow(10.0, (noiseDb + rng.uniform(-3.0, 3.0)) / 20.0);
            // Tied to the gain, so the kick stays at 8 to 25 percent of it and the hi-hat at 3 to
            // 8.
            st.kickBleed = st.gain * rng.uniform(0.08, 0.25);
            st.hatBleed = st.gain * rng.uniform(0.03, 0.08);
            BuiltTake take = buildTake(plan, sounds, gm, st, rng);
            char name[64];
            // For a kit named oak, mixed take 4 becomes oak-04-44k-cal. The buffer cuts names
            // after 63 characters, so kit names must stay well below that.
            std::snprintf(name, sizeof name, "%s-%02d-%dk%s%s%s", kit.name, t, rate / 1000, calibration ? "-cal" : "",
                          st.clip ? "-clip" : "", fast ? "-fast" : "");
            const std::string wav = out + "/" + part + "/" + name + ".wav";
            const std::string truth = out + "/" + part + "/" + name + ".truth.csv";
            const std::string bleedPath = out + "/" + part + "/" + name + ".bleed.csv";
            std::string why;
            if (!audio::writeFloatWavFile(wav, take.audio.data(), nullptr, take.audio.size(), static_cast<uint32_t>(rate),
                                          why) ||
                !writeTruthCsv(truth, take.truth, rate) || !writeBleedCsv(bleedPath, take.bleed, rate)) {
                std::fprintf(stderr, "tamborix-corpus: %s: cannot be written\n", wav.c_str());
                return 1;
            }
            // The nine fields follow the header row written above, so change both together.
            std::fprintf(manifest, "%s,%s,%d,%.3f,%zu,%s,%s,%s,%s\n", part.c_str(), name, rate, plan.calibrationEnd,
                         take.truth.size(), wav.c_str(), truth.c_str(), kit.source, fast ? "fast" : "mixed");
            total[test] += static_cast<long>(take.truth.size());
        }
        ++kitIndex;
    }
    std::fclose(manifest);
    std::printf("corpus in %s: tuning part %ld strokes, test part %ld strokes\n", out.c_str(), total[0], total[1]);
    return 0;
}
