// tamborix-refine-probe: the development tool the refinement was tuned with.
// Runs the refinement on the takes of one corpus part and scores it, with the
// plug-in's own notes (renderer CSVs written with --refine off) or without any
// (every stroke must then come from the audio). Constants can be overridden as
// NAME=VALUE; --verdicts prints why each onset candidate became a stroke or
// not, --class-errors every matched stroke whose class came out wrong.
#include "tools/audio/audio_file.h"
#include "tools/corpus/csv.h"
#include "tools/corpus/score.h"
#include "refine/streaming_refiner.h"
#include "tools/render/refine/refine.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Ties the name typed on the command line to a member of RefineConstants, so that one loop in main
// can set any listed constant.
struct NamedConstant {
    const char* name;
    double RefineConstants::*field;
};

// The name is made from the member itself, so the two cannot drift apart when a constant is
// renamed. Only members of type double fit the table.
#define CONSTANT(n) {#n, &RefineConstants::n}
// A constant missing from this table cannot be overridden: main refuses its name as unknown.
const NamedConstant kConstants[] = {
    CONSTANT(hopMs), CONSTANT(windowMs), CONSTANT(kickBandHz), CONSTANT(lowBandHz), CONSTANT(midBandHz), CONSTANT(highBandHz),
    CONSTANT(hatBandHz), CONSTANT(riseLagMs), CONSTANT(riseSpanMs), CONSTANT(kickOnsetWeight), CONSTANT(noiseMarginDb),
    CONSTANT(noisePercentile), CONSTANT(pickRadiusMs), CONSTANT(attackMs), CONSTANT(attackSoundMs),
    CONSTANT(pickStrength), CONSTANT(addStrength), CONSTANT(keepStrength), CONSTANT(runStrength), CONSTANT(runGapMs), CONSTANT(runBelowLastDb), CONSTANT(shadowMs), CONSTANT(shadowBelowDb), CONSTANT(shadowStrength), CONSTANT(loudPercentile),
    CONSTANT(addBelowLoudDb), CONSTANT(keepBelowLoudDb), CONSTANT(kickOverLowDb), CONSTANT(kickRiseOverLowDb), CONSTANT(kickBelowLoudDb),
    CONSTANT(hatBrightHz), CONSTANT(hatBelowLoudDb), CONSTANT(hatLowRiseDb), CONSTANT(hatOverLowDb), CONSTANT(maskMs), CONSTANT(maskShare), CONSTANT(wireEchoMs), CONSTANT(wireEchoLowRiseDb),
    CONSTANT(noteBeforeOnsetMs), CONSTANT(noteAfterOnsetMs), CONSTANT(onsetSearchMs),
    CONSTANT(onsetFraction), CONSTANT(onsetHighPassHz), CONSTANT(levelWindowMs), CONSTANT(brightnessWindowMs),
    CONSTANT(sideStickAboveHz), CONSTANT(sideStickLowShare), CONSTANT(hitBelowHz), CONSTANT(hitLowShare),
    CONSTANT(ringingHeadLowRiseDb), CONSTANT(lateBodyDb), CONSTANT(bodyEarlyMs), CONSTANT(bodySearchMs), CONSTANT(bodyRiseDb), CONSTANT(sustainFromMs), CONSTANT(sustainToMs), CONSTANT(sustainLeastMs),
    CONSTANT(knockLowFallDb), CONSTANT(knockMidFallDb), CONSTANT(knockHighFallDb), CONSTANT(wiresMidFallDb), CONSTANT(darkSideSticksLeast), CONSTANT(wiresOnLeast), CONSTANT(kitBrightnessOctaves), CONSTANT(kitLowShareSpread),
    CONSTANT(kitSustainSpreadDb), CONSTANT(kitSectionLeast), CONSTANT(kitApart), CONSTANT(kitNearer), CONSTANT(takeGroupLeast), CONSTANT(takeWiresApartDb), CONSTANT(takeStickMidFallDb), CONSTANT(takeStickHighFallDb), CONSTANT(clickHighFallDb), CONSTANT(wiresHighFallDb), CONSTANT(headHoldLowFallDb), CONSTANT(headHoldLowShare), CONSTANT(wiresOffLeast), CONSTANT(splitApart), CONSTANT(splitMajority), CONSTANT(oneSoundLeast), CONSTANT(splitNearer),
    CONSTANT(ringModelMs), CONSTANT(ringModelLeast), CONSTANT(ringModelBelowLoudDb), CONSTANT(ringSettleMs), CONSTANT(ghostFromMs),
    CONSTANT(ghostToMs), CONSTANT(ghostLeastRise), CONSTANT(ghostExcessDb), CONSTANT(ghostBelowLastDb), CONSTANT(ghostStrayDb),
};
#undef CONSTANT

// The enum's value is the index, so the names must stay in the order of CandidateVerdict::Verdict,
// and a verdict added there needs a name here.
const char* verdictName(CandidateVerdict::Verdict v) {
    static const char* names[] = {"stroke", "weak", "small", "kick", "hi-hat", "ring", "same-attack"};
    return names[static_cast<int>(v)];
}

// The truth stroke within 5 ms of a sample, or null.
const TruthStroke* strokeAt(const std::vector<TruthStroke>& truth, long sample, int rate) {
    const TruthStroke* best = nullptr;
    // The strict comparison keeps the earlier entry of the list when two strokes are equally
    // close.
    for (const TruthStroke& t : truth)
        if (!best || std::labs(t.sample - sample) < std::labs(best->sample - sample)) best = &t;
    // At 48000 the limit is 240 samples. The closest stroke is found first and then tested, so an
    // empty truth list also gives null.
    return best && std::labs(best->sample - sample) <= rate / 200 ? best : nullptr;
}

// The truth stroke a note is scored against: the closest one from 60 ms
// before the note to 10 ms after it, as the scorer admits them.
const TruthStroke* strokeNear(const std::vector<TruthStroke>& truth, long sample, int rate) {
    const TruthStroke* best = nullptr;
    for (const TruthStroke& t : truth) {
        const long d = sample - t.sample;
        // d is positive when the note comes after the stroke. At 48000 it may run from -480 to
        // 2880: for a note at 10000, strokes at 9000 and 10400 both qualify and the second wins,
        // while one at 10600 is refused.
        if (d < -rate / 100 || d > rate * 60 / 1000) continue;
        if (!best || std::labs(d) < std::labs(sample - best->sample)) best = &t;
    }
    return best;
}

// Loads the plug-in's notes in file order, with the sample taken back to the moment of decision: a
// plugin_sample of 4801 becomes 4800. A class other than "side-stick" is read as a hit.
bool readPluginNotes(const std::string& path, std::vector<PluginNote>& out, std::string& error) {
    CsvTable t;
    if (!readCsv(path, t, error)) return false;
    const int ps = t.column("plugin_sample"), pc = t.column("class"), pv = t.column("velocity");
    // Checked before any row is read, since a missing column is -1 and would be used as an index
    // below.
    if (ps < 0 || pc < 0 || pv < 0) {
        error = path + ": not a renderer notes file";
        return false;
    }
    for (const auto& r : t.rows)  // the plug-in stamps a stroke decided at sample k with k + 1
        out.push_back({std::atol(r[ps].c_str()) - 1, r[pc] == "side-stick", std::atoi(r[pv].c_str())});
    return true;
}

// The take as a host streams it: audio in blocks, the plug-in's notes as it
// decided them, through the streaming refinement with this look-ahead. Each
// stroke is written at its onset (the host moves it back by the latency).
std::vector<RefinedNote> streamTake(const audio::Sound& take, std::vector<PluginNote> plugin, const RefineSettings& s,
                                    double lookAheadMs, const RefineConstants& c) {
    constexpr size_t kBlock = 512;
    StreamingRefiner refiner;
    // The latency is read further down to size the padding, so the refiner has to be prepared with
    // this rate and look-ahead before that.
    refiner.prepare(take.sampleRate, lookAheadMs, c);
    refiner.setSettings(s);
    // The delivery loop stops at the first note beyond the block, so the notes must be in time
    // order. Notes on the same sample keep their file order. The list is this function's own copy,
    // so the caller's order is untouched.
    std::stable_sort(plugin.begin(), plugin.end(), [](const PluginNote& a, const PluginNote& b) { return a.sample < b.sample; });
    // The take, then silence for the last strokes' look-ahead.
    std::vector<float> audio(take.channel1);
    // The tail is the latency plus a fifth of a second: with a latency of 4800 samples at 48000,
    // 14400 zeros are added. Without it, strokes near the end of the take could still be waiting
    // inside the refiner when the loop stops.
    audio.resize(audio.size() + static_cast<size_t>(refiner.latency()) + static_cast<size_t>(static_cast<int>(take.sampleRate) / 5), 0.0f);
    std::vector<RefinedNote> out;
    size_t next = 0;
    for (size_t at = 0; at < audio.size(); at += kBlock) {
        const size_t n = std::min(kBlock, audio.size() - at);
        // Notes that fall inside this block go in before its audio, so the refiner knows of them
        // when it processes those samples. The first block takes the notes before sample 512, the
        // second those before 1024. `next` carries over between blocks, so a note is handed over
        // once.
        for (; next < plugin.size() && plugin[next].sample < static_cast<long>(at + n); ++next)
            refiner.addDetectorNote(plugin[next].sample, plugin[next].sideStick);
        refiner.process(audio.data() + at, n);
        StreamStroke st;
        // One block may finish no stroke or several, so the queue is emptied after each.
        while (refiner.popStroke(st)) {
            RefinedNote r;
            r.sample = st.onset;
            r.sideStick = st.sideStick;
            r.velocity = st.velocity;
            r.level = st.level;
            // A stroke that goes back to a detector note counts as kept, one found in the audio
            // alone as added. Measurements such as brightness and sustain are not filled in here,
            // so --class-errors has none to show for a streamed take.
            r.origin = st.detectorSample >= 0 ? RefinedNote::Origin::kept : RefinedNote::Origin::added;
            out.push_back(r);
        }
    }
    return out;
}

// The notes as tamborix-score reads them.
bool writeNotes(const std::string& path, const std::vector<ScoredNote>& notes) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "sample,class,velocity\n");
    for (const ScoredNote& n : notes) std::fprintf(f, "%ld,%s,%d\n", static_cast<long>(n.sample), strokeClassName(n.cls), n.velocity);
    // Closing flushes the buffered lines, so a full disk can show up here and must count as a
    // failure.
    return std::fclose(f) == 0;
}

}  // namespace

// Reads the options, then takes the manifest row by row: choose, load, refine, score, print. The
// exit status is 2 for a bad command line and 1 when a file cannot be read or written, which stops
// the run at that take. The scores themselves do not affect the status.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tamborix-refine-probe MANIFEST.csv PART|SOURCE|TAKE [--plugin-notes=DIR] [--trust-class] [--stream=MS]\n"
                     "       [--calibration-only | --without-calibration] [--kind=KIND] [--notes-out=DIR] [--per-take] [--verdicts] [--class-errors] [--class-all] [NAME=VALUE...]\n");
        return 2;
    }
    const std::string part = argv[2];
    bool perTake = false, verdicts = false, classErrors = false, classAll = false, trustClass = false, calibrationOnly = false,
         withoutCalibration = false;
    std::string pluginDir, kind, notesOut;
    double streamMs = -1.0;  // the streaming refinement's look-ahead, < 0: the offline one
    RefineConstants c;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // rfind with position 0 tests whether the argument starts with the text, and the number
        // given to substr or added to c_str() is that text's length, so both must change together.
        // The NAME=VALUE test has to stay after these options, because they contain '=' too.
        if (a.rfind("--plugin-notes=", 0) == 0) pluginDir = a.substr(15);
        else if (a == "--trust-class") trustClass = true;
        else if (a.rfind("--stream=", 0) == 0) streamMs = std::atof(a.c_str() + 9);  // the plug-in's Auto Input was off (--calibrate)
        else if (a == "--per-take") perTake = true;
        else if (a.rfind("--kind=", 0) == 0) kind = a.substr(7);  // only the takes of this kind (e.g. fast)
        else if (a.rfind("--notes-out=", 0) == 0) notesOut = a.substr(12);  // each take's notes, for tamborix-score
        else if (a == "--calibration-only") calibrationOnly = true;  // the takes that begin with a calibration section
        else if (a == "--without-calibration") withoutCalibration = true;  // the other takes
        else if (a == "--verdicts") verdicts = true;
        else if (a == "--class-errors") classErrors = true;
        else if (a == "--class-all") classErrors = classAll = true;  // every matched stroke, right or wrong
        else if (a.find('=') != std::string::npos) {
            // "pickRadiusMs=30" gives the key pickRadiusMs, and the value is read just past the
            // '='. Text that is not a number reads as 0.
            const std::string key = a.substr(0, a.find('='));
            bool found = false;
            for (const NamedConstant& n : kConstants)
                if (key == n.name) c.*(n.field) = std::atof(a.c_str() + key.size() + 1), found = true;
            // A misspelt name ends the run, so that scores of the default constants are not taken
            // for those of the intended change.
            if (!found) {
                std::fprintf(stderr, "tamborix-refine-probe: unknown constant %s\n", key.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "tamborix-refine-probe: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    CsvTable m;
    std::string error;
    if (!readCsv(argv[1], m, error)) {
        std::fprintf(stderr, "tamborix-refine-probe: %s\n", error.c_str());
        return 1;
    }
    const int cp = m.column("part"), ct = m.column("take"), cw = m.column("wav"), cu = m.column("truth"),
              cc = m.column("calibration"), cs = m.column("source"), ck = m.column("kind");
    // Only these four columns are required. Calibration, source and kind may be missing, which is
    // why each is tested for -1 where it is used.
    if (cp < 0 || ct < 0 || cw < 0 || cu < 0) {
        std::fprintf(stderr, "tamborix-refine-probe: %s: not a corpus manifest\n", argv[1]);
        return 1;
    }
    // Counts are added up over the takes and the score is formatted from the sums, so a take with
    // many strokes weighs more than a short one.
    ScoreCounts pooled;
    for (const auto& row : m.rows) {
        // A part, a source or one take.
        if (row[cp] != part && row[ct] != part && (cs < 0 || row[cs] != part)) continue;
        // The column holds the section's length in seconds; 0 or an empty cell means the take has
        // none.
        const bool hasCalibration = cc >= 0 && std::atof(row[cc].c_str()) > 0.0;
        // The two options exclude each other: given together they leave no take.
        if ((calibrationOnly && !hasCalibration) || (withoutCalibration && hasCalibration)) continue;
        // In a manifest without a kind column, --kind selects nothing.
        if (!kind.empty() && (ck < 0 || row[ck] != kind)) continue;
        const std::string& name = row[ct];
        audio::Sound take;
        std::vector<TruthStroke> truth;
        if (!audio::readAudioFile(row[cw], take, error) || !readTruthCsv(row[cu], truth, error)) {
            std::fprintf(stderr, "tamborix-refine-probe: %s: cannot be read\n", row[cw].c_str());
            return 1;
        }
        RefineSettings s;
        std::vector<PluginNote> plugin;
        // Without --plugin-notes the list stays empty and every stroke has to come from the audio.
        // --trust-class is looked at only in here, so it has no effect on its own.
        if (!pluginDir.empty()) {
            if (!readPluginNotes(pluginDir + "/" + name + ".csv", plugin, error)) {
                std::fprintf(stderr, "tamborix-refine-probe: %s\n", error.c_str());
                return 1;
            }
            // The section's end is turned from seconds into a sample index only when the class is
            // trusted: 6.1 s at 48000 becomes 292799.
            s.trustPluginClass = trustClass;
            // With --calibrate (the plug-in's Auto Input went off), the refinement knows the section.
            if (trustClass && cc >= 0) s.calibrationEnd = std::lround(std::atof(row[cc].c_str()) * take.sampleRate) - 1;
        }
        RefineReport report;
        // Candidates are asked for only when they will be printed.
        report.wantCandidates = verdicts;
        const int rate = static_cast<int>(take.sampleRate);
        // The report goes to the offline refinement alone, so --verdicts prints no lines together
        // with --stream.
        const std::vector<RefinedNote> refined =
            streamMs >= 0.0 ? streamTake(take, plugin, s, streamMs, c)
                            : refineNotes(take.channel1.data(), take.channel1.size(), rate, plugin, s, &report, c);

        std::vector<ScoredNote> notes;
        // The scorer takes only sample, class and velocity; the measurements stay in `refined` for
        // the --class-errors lines below.
        for (const RefinedNote& n : refined)
            notes.push_back({n.sample, n.sideStick ? StrokeClass::sideStick : StrokeClass::hit, n.velocity});
        const ScoreCounts sc = scoreTake(truth, notes, rate);
        // The directory must already exist, since opening a file for writing does not create it.
        // Files are named after the take, so another run into the same directory replaces them.
        if (!notesOut.empty() && !writeNotes(notesOut + "/" + name + ".csv", notes)) {
            std::fprintf(stderr, "tamborix-refine-probe: %s/%s.csv cannot be written\n", notesOut.c_str(), name.c_str());
            return 1;
        }
        if (perTake) std::printf("%-24s %s\n", name.c_str(), formatScore(sc).c_str());
        pooled.add(sc);

        for (const CandidateVerdict& v : report.candidates) {
            // TRUE means that a real stroke lies within 5 ms of the candidate, whatever the
            // verdict was. A TRUE line with a verdict other than "stroke" therefore shows a stroke
            // turned down, and a FALSE line with "stroke" shows one accepted where the truth has
            // none.
            const TruthStroke* t = strokeAt(truth, v.onset, rate);
            std::printf("VERDICT %s %s t=%.4f %s rise=%.1f below=%.1f kick=%.1f low=%.1f mid=%.1f high=%.1f hat=%.1f br=%.0f "
                        "plugin=%d add=%.0f/%.0f/%.0f/%.0f/%.0f steep=%.1f sus=%.0f/%.0f/%.0f ring=%.1f stray=%.1f truth=%s\n",
                        name.c_str(), t ? "TRUE " : "FALSE", v.onset / double(rate), verdictName(v.verdict), v.riseDb,
                        v.belowLoudDb, v.kickExcessDb, v.lowRiseDb, v.midRiseDb, v.highRiseDb, v.hatRiseDb, v.brightness,
                        v.pluginNote, v.addedDb[0], v.addedDb[1], v.addedDb[2], v.addedDb[3], v.addedDb[4], v.steepDb, v.sustainDb[0], v.sustainDb[1], v.sustainDb[2], v.ringDb, v.ringStrayDb, t ? strokeClassName(t->cls) : "-");
        }
        if (classErrors) {
            for (const RefinedNote& n : refined) {
                const TruthStroke* t = strokeNear(truth, n.sample, rate);
                // A note with no truth stroke in reach has no class to compare and is left out,
                // even with --class-all. Notes are matched one by one, so two of them can be
                // listed against the same stroke.
                if (!t || (!classAll && (t->cls == StrokeClass::sideStick) == n.sideStick)) continue;
                // pluginNote is an index into `plugin`, so that list must keep the order it had
                // when it was given to refineNotes. A negative index means no plug-in note lies
                // behind the stroke and prints as "-".
                const char* said = n.pluginNote < 0 ? "-" : plugin[static_cast<size_t>(n.pluginNote)].sideStick ? "ss" : "hit";
                // `off` is positive when the note is later than the truth: 48 samples at 48000
                // print as 1.0 ms.
                std::printf("%s %s t=%.4f off=%.1fms truth=%s said=%s br=%.0f low=%.2f lowrise=%.1f sustain=%s low=%.1f mid=%.1f high=%.1f "
                            "plugin=%s level=%.3f peak=%.3f\n",
                            (t->cls == StrokeClass::sideStick) == n.sideStick ? "CLASSOK " : "CLASSERR", name.c_str(),
                            n.sample / double(rate), (n.sample - t->sample) * 1000.0 / rate, strokeClassName(t->cls),
                            n.sideStick ? "ss" : "hit", n.brightness, n.lowShare,
                            n.lowRiseDb, n.sustain.known ? "yes" : "no", n.sustain.lowDb, n.sustain.midDb, n.sustain.highDb, said, t->level, n.level);
            }
        }
    }
    // This line is printed even when no take was chosen; it then shows the score of empty counts.
    std::printf("pooled %s: %s\n", part.c_str(), formatScore(pooled).c_str());
    return 0;
}
